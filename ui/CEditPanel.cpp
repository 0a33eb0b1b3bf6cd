/*
 * Builds a window of brush controls and keeps the height editor's brush equal to what they show. A
 * changed control runs BrushChanged, which reads the controls into a new BrushSettings and hands
 * it to the editor. The editor answers through StateChanged and PointerHeight, which refresh the
 * buttons and the text lines. The panel keeps no brush of its own; showing its window turns
 * editing on and hiding it turns editing off.
 */
#include "ui/CEditPanel.h"

#include "image/ImageBuilder.h"
#include "ui/CHeightEditor.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace hw {

namespace {

struct ToolEntry {
    EditTool tool;
    const char* caption;
    const char* hint;
};
// The order here only sets the order of the buttons: ids and hints go by the tool value, not by
// the position in the table.
constexpr ToolEntry kTools[] = {
    {EditTool::Raise, "&Raise", "Raise: lifts the ground under the brush, most at its centre."},
    {EditTool::Lower, "&Lower", "Lower: sinks the ground under the brush, most at its centre."},
    {EditTool::Flatten, "&Flatten",
     "Flatten: brings the ground under the brush to the height under the first click."},
    {EditTool::Smooth, "S&mooth", "Smooth: evens out bumps and steps under the brush."},
    {EditTool::Pin, "&Pin",
     "Pin: sets the height below at the clicked point and blends it out over the radius."},
};

} // namespace

// Qt::Window gives the panel a frame of its own, while dialog stays its parent and deletes it.
CEditPanel::CEditPanel(CHeightEditor& editor, QWidget* dialog)
    : QWidget(dialog, Qt::Window), m_editor(editor) {
    setObjectName(QStringLiteral("EditHeights"));
    setWindowTitle(QStringLiteral("Edit Heights"));
    auto* layout = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    m_pTools = new QButtonGroup(this);
    for (const ToolEntry& entry : kTools) {
        auto* button = new QRadioButton(QString::fromLatin1(entry.caption), this);
        // The enum value serves as the button's id, so Brush() can cast checkedId() straight back
        // to a tool.
        m_pTools->addButton(button, static_cast<int>(entry.tool));
        tools->addWidget(button);
    }
    layout->addLayout(tools);

    auto* shapes = new QHBoxLayout;
    // A group of its own keeps shapes and tools apart; radio buttons under one parent would
    // otherwise switch each other off.
    m_pShapes = new QButtonGroup(this);
    for (const auto& [shape, caption] : {std::pair{BrushShape::Round, "R&ound brush"},
                                         std::pair{BrushShape::Square, "S&quare brush"}}) {
        auto* button = new QRadioButton(QString::fromLatin1(caption), this);
        m_pShapes->addButton(button, static_cast<int>(shape));
        shapes->addWidget(button);
    }
    shapes->addStretch(1);
    layout->addLayout(shapes);

    auto* form = new QFormLayout;
    m_pRadius = new QSpinBox(this);
    m_pRadius->setRange(0, kMaxRadius);
    m_pRadius->setSuffix(QStringLiteral(" pixels"));
    form->addRow(QStringLiteral("R&adius:"), m_pRadius);
    m_pStrength = new QSpinBox(this);
    m_pStrength->setRange(1, kMaxStrength);
    m_pStrength->setSingleStep(256);
    m_pStrength->setToolTip(QStringLiteral("How far a height moves in one pass of the brush, in "
                                           "16-bit steps (65535 is the whole range)"));
    form->addRow(QStringLiteral("S&trength:"), m_pStrength);
    m_pHeight = new QSpinBox(this);
    m_pHeight->setRange(0, 65535);
    // The arrows move by 256: from 0, 255 clicks reach 65280 and the next is cut off at 65535.
    m_pHeight->setSingleStep(256);
    m_pHeight->setToolTip(QStringLiteral("The 16-bit height Pin sets (0 to 65535)"));
    form->addRow(QStringLiteral("Pin &height:"), m_pHeight);
    layout->addLayout(form);

    m_pHint = new QLabel(this);
    m_pHint->setWordWrap(true);
    layout->addWidget(m_pHint);
    // The height under the cursor, to choose Pin's height by.
    m_pPointer = new QLabel(this);
    // Holds room for one line while the label is empty, so the rows below stay put when the text
    // comes and goes.
    m_pPointer->setMinimumHeight(m_pPointer->fontMetrics().height());
    layout->addWidget(m_pPointer);

    auto* buttons = new QHBoxLayout;
    m_pUndo = new QPushButton(QStringLiteral("&Undo"), this);
    m_pRedo = new QPushButton(QStringLiteral("R&edo"), this);
    m_pSave = new QPushButton(QStringLiteral("&Save Height Map..."), this);
    buttons->addWidget(m_pUndo);
    buttons->addWidget(m_pRedo);
    buttons->addStretch(1);
    buttons->addWidget(m_pSave);
    layout->addLayout(buttons);
    m_pState = new QLabel(this);
    m_pState->setEnabled(false);
    layout->addWidget(m_pState);

    // Fill the controls before connecting them. Otherwise the first setChecked would run
    // BrushChanged with the boxes still at their minimums, radius 0 and strength 1, and that brush
    // would go to the editor.
    const BrushSettings& brush = editor.Brush();
    m_pTools->button(static_cast<int>(brush.tool))->setChecked(true);
    m_pShapes->button(static_cast<int>(brush.shape))->setChecked(true);
    m_pRadius->setValue(static_cast<int>(brush.radius));
    m_pStrength->setValue(static_cast<int>(brush.strength));
    m_pHeight->setValue(brush.height);

    connect(m_pTools, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            BrushChanged();
    });
    connect(m_pShapes, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            BrushChanged();
    });
    for (QSpinBox* box : {m_pRadius, m_pStrength, m_pHeight})
        connect(box, &QSpinBox::valueChanged, this, &CEditPanel::BrushChanged);
    // The undo keys work in this window too, but for its boxes, which keep
    // their own.
    m_editor.AddUndoKeys(*this, Qt::WindowShortcut);
    connect(m_pUndo, &QPushButton::clicked, &m_editor, &CHeightEditor::Undo);
    connect(m_pRedo, &QPushButton::clicked, &m_editor, &CHeightEditor::Redo);
    connect(m_pSave, &QPushButton::clicked, &m_editor, [this] { m_editor.SaveAs(); });
    connect(&m_editor, &CHeightEditor::StateChanged, this, &CEditPanel::ShowState);
    connect(&m_editor, &CHeightEditor::PointerHeight, this, [this](int height) {
        m_pPointer->setText(height < 0 ? QString()
                                       : QStringLiteral("Under the cursor: %1 (level %2)")
                                             .arg(height)
                                             .arg(Level8(static_cast<std::uint16_t>(height))));
    });
    // None of the connections has fired yet, so set the hint, the greyed boxes and the button
    // states by hand. This also sends the editor any value that the boxes cut to their ranges.
    BrushChanged();
    ShowState();
}

CEditPanel::~CEditPanel() = default;

BrushSettings CEditPanel::Brush() const {
    BrushSettings brush;
    // checkedId() is -1 while no button is on; the max turns that into 0 before the cast.
    brush.tool = static_cast<EditTool>(std::max(0, m_pTools->checkedId()));
    brush.shape = static_cast<BrushShape>(std::max(0, m_pShapes->checkedId()));
    brush.radius = static_cast<std::uint32_t>(m_pRadius->value());
    brush.strength = static_cast<std::uint32_t>(m_pStrength->value());
    brush.height = static_cast<std::uint16_t>(m_pHeight->value());
    return brush;
}

QAbstractButton* CEditPanel::ToolButton(EditTool tool) const {
    return m_pTools->button(static_cast<int>(tool));
}

QAbstractButton* CEditPanel::ShapeButton(BrushShape shape) const {
    return m_pShapes->button(static_cast<int>(shape));
}

void CEditPanel::BrushChanged() {
    const BrushSettings brush = Brush();
    m_editor.SetBrush(brush);
    for (const ToolEntry& entry : kTools)
        if (entry.tool == brush.tool)
            m_pHint->setText(QString::fromLatin1(entry.hint));
    // Pin sets its height outright, so strength is greyed. The other tools take no height from the
    // box; Flatten gets its own in CHeightEditor::BeginStroke. Greyed boxes keep their values, and
    // Brush() still passes them on.
    m_pHeight->setEnabled(brush.tool == EditTool::Pin);
    m_pStrength->setEnabled(brush.tool != EditTool::Pin);
}

void CEditPanel::ShowState() {
    m_pUndo->setEnabled(m_editor.CanUndo());
    m_pRedo->setEnabled(m_editor.CanRedo());
    // Whether the map is saved is asked apart from the counts: undoing every stroke brings the
    // first count to 0, yet the map still shows as not saved.
    const EditHistory& history = m_editor.History();
    m_pState->setText(QStringLiteral("Strokes to undo: %1, to redo: %2%3")
                          .arg(static_cast<qulonglong>(history.UndoCount()))
                          .arg(static_cast<qulonglong>(history.RedoCount()))
                          .arg(m_editor.Unsaved() ? QStringLiteral("; not saved") : QString()));
}

void CEditPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_editor.SetEditing(true);
}

void CEditPanel::hideEvent(QHideEvent* event) {
    m_editor.SetEditing(false);
    QWidget::hideEvent(event);
}

void CEditPanel::keyPressEvent(QKeyEvent* event) {
    // Escape puts the window away, as it would a dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The panel does not ask to be deleted on closing, so close() only hides it; hideEvent
        // then ends editing, and the settings are still there at the next opening.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace hw
