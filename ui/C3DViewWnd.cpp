/*
 * Keeps a window's 3D drawing of the terrain in step with the dialog that owns it. A change in the
 * dialog's controls restarts a short timer through OptionsChanged; when it runs out, Refresh reads
 * the dialog into a ViewSource, compares it with the one kept from the last build and, if they
 * differ, builds new meshes and hands them to the drawing widget. When there is nothing to draw, a
 * message page takes the drawing's place in a stack. The kept ViewSource is the state the methods
 * share: it decides whether to rebuild and whether the camera stays where it is.
 */
#include "ui/C3DViewWnd.h"

#include "platform/DialogTemplate.h"
#include "save/ExportRun.h"
#include "terrain/ImageTerrain.h"
#include "terrain/TerrainLayers.h"
#include "ui/C3DViewWidget.h"
#include "ui/CHillwrightDlg.h"
#include "ui/CQ2LimitsLine.h"
#include "ui/CSlider.h"
#include "ui/CStylePage.h"
#include "ui/CTexturesPage.h"
#include "ui/Resource.h"
#include "ui/view3d/TerrainMesh.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace hw {

namespace {

// Cross leaves the switch for the final return. With no default label a compiler can still warn
// about a style added later, and the function returns a name whatever the value.
QString StyleName(SplitStyle style) {
    switch (style) {
    case SplitStyle::Backslash:
        return QStringLiteral("\\ style");
    case SplitStyle::Slash:
        return QStringLiteral("// style");
    case SplitStyle::Cross:
        break;
    }
    return QStringLiteral("X style");
}

// Auto shares the final return, so it reads as "Structural" in the legend.
QString VisName(VisTerrain vis) {
    switch (vis) {
    case VisTerrain::Skeleton:
        return QStringLiteral("Skeleton");
    case VisTerrain::Detail:
        return QStringLiteral("Detail");
    case VisTerrain::Auto:
    case VisTerrain::Structural:
        break;
    }
    return QStringLiteral("Structural");
}

// Reads the tints and the error from the mesh and the rest from the source, so it has to run
// before the mesh is moved away.
QStringList LegendOf(const ViewSource& source, const TerrainMesh& mesh) {
    const TerrainInput& in = source.input;
    QStringList lines;
    lines << QStringLiteral("Grid square: %1 x %2 units (X x Y), %3 brushes, %4")
                 .arg(in.xSize)
                 .arg(in.ySize)
                 .arg(static_cast<qulonglong>(mesh.prismCount))
                 .arg(StyleName(source.style));
    if (mesh.summary.simplified)
        lines << QStringLiteral("Simplified: within %1 units of the exact heights")
                     .arg(static_cast<qlonglong>(mesh.summary.errorReached));
    static const char* const kTintNames[] = {"red", "green", "blue", "sand", "rock", "snow"};
    static_assert(std::size(kTintNames) == kTintCount);
    // These are indexes into kTintNames in the order the legend shows them: sand first (3), then
    // red, green, blue, rock and snow. Tints the mesh did not use get no line.
    for (std::size_t t : {3u, 0u, 1u, 2u, 4u, 5u}) {
        if (!mesh.tints.used[t])
            continue;
        // Both values go into one arg call, which fills the places in a single pass; with chained
        // calls a texture name containing "%2" would itself be filled in.
        QString line = QStringLiteral("%1: %2").arg(
            QLatin1String(kTintNames[t]), QString::fromStdString(mesh.tints.textureOfTint[t]));
        // What the ground rules give a tint of their own, and where.
        if (t == kTintSteep)
            line += QStringLiteral(", steeper than %1 degrees").arg(source.settings.SteepAngle);
        else if (t == kTintHigh)
            line += QStringLiteral(", above %1 units").arg(source.settings.HighAbove);
        lines << line;
    }
    // The detail switches count only while the texture is chosen by colour; then any one of them
    // is enough for the line on stripes.
    const bool detail = source.settings.TextureByColour &&
                        (source.settings.DetailFace || source.settings.DetailRed ||
                         source.settings.DetailGreen || source.settings.DetailBlue);
    if (detail)
        lines << QStringLiteral("Striped: detail brushes");
    return lines;
}

} // namespace

// The spans' contents are compared, not their addresses, since two sources hold separate copies of
// equal data. The pixels are covered by the comparison of the grids.
bool ViewSource::SameAs(const ViewSource& o) const {
    const TerrainInput& a = input;
    const TerrainInput& b = o.input;
    // Edited heights may change a 16-bit height and not its 8-bit level.
    return grid == o.grid && std::ranges::equal(a.heights16, b.heights16) && a.width == b.width &&
           a.height == b.height && a.colours == b.colours && a.gridSize == b.gridSize &&
           a.hFactor == b.hFactor && a.xSize == b.xSize && a.ySize == b.ySize &&
           settings == o.settings && style == o.style && simplify == o.simplify &&
           imageName == o.imageName;
}

// A copied source's spans would still view the vectors of the one it was copied from. Call this
// again whenever one of the vectors is refilled, too.
void ViewSource::PointInput() {
    input.pixels = grid;
    input.heights16 = heights16;
    input.rgb = rgb;
}

C3DViewWnd::C3DViewWnd(CHillwrightDlg& dialog) : QWidget(&dialog, Qt::Window), m_dialog(dialog) {
    setObjectName(QStringLiteral("3DView"));
    // Closing hides the window without deleting it, so the drawing and the source it was built
    // from are still there when it is shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(800, 600);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    m_chkWireframe = new QCheckBox(QStringLiteral("&Wireframe"), this);
    m_chkStructure = new QCheckBox(QStringLiteral("&Structure"), this);
    m_chkStructure->setToolTip(
        QStringLiteral("The brushes that stay structural for vis, in orange; the rest is detail"));
    m_pHome = new QPushButton(QStringLiteral("Whole &terrain"), this);
    m_pHome->setToolTip(QStringLiteral("Home: the view of the whole terrain"));
    auto* help = new QLabel(
        QStringLiteral("Left drag or arrows: orbit. Right or middle drag, "
                       "Shift+arrows: pan. Wheel, +/-: zoom. W: wireframe. S: structure."),
        this);
    help->setEnabled(false);
    bar->addWidget(m_chkWireframe);
    bar->addWidget(m_chkStructure);
    bar->addWidget(m_pHome);
    bar->addWidget(help, 1);
    layout->addLayout(bar);

    // Refresh reaches the stack and the label through ShowMessage, so both have to exist before
    // the constructor's call to it. The drawing joins the stack later, once there is terrain to
    // draw.
    m_pStack = new QStackedWidget(this);
    m_pMessage = new QLabel(this);
    m_pMessage->setAlignment(Qt::AlignCenter);
    m_pMessage->setWordWrap(true);
    m_pStack->addWidget(m_pMessage);
    layout->addWidget(m_pStack, 1);

    // Changes less than 60 ms apart lead to a single look at the dialog, 60 ms after the last one.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(60);
    connect(&m_refreshTimer, &QTimer::timeout, this, &C3DViewWnd::Refresh);
    // The page's values as the last check left them.
    StyleValuesTaken();
    // StyleValuesTaken has already started the timer; the direct Refresh stops it, so the first
    // build does not wait and is not looked at twice.
    FollowControls();
    Refresh();
}

// Without a Style page the earlier values stay, and a refresh is still asked for.
void C3DViewWnd::StyleValuesTaken() {
    if (const CStylePage* page = m_dialog.StylePage()) {
        const CStylePage::StyleOptions taken = page->Options();
        // The values are matched to the fields of StyleValues by position. The fields share one
        // type, so a changed order there would compile and mix them up.
        m_style = {taken.hFactor,  taken.xSize,      taken.ySize,
                   taken.maxError, taken.maxBrushes, taken.gap};
    }
    OptionsChanged();
}

C3DViewWnd::~C3DViewWnd() = default;

// Call it once: a second call would connect the same controls again. It finds the controls that
// exist at that moment, so ones added to a page later are not followed.
void C3DViewWnd::FollowControls() {
    // The split style, the colour method, the texture names and switches, and
    // the grid size box (whose valid values the dialog passes to the slider
    // first) all take effect without asking for figures; the rest comes
    // through the dialog's figure refresh.
    for (QWidget* page : {static_cast<QWidget*>(m_dialog.StylePage()),
                          static_cast<QWidget*>(m_dialog.TexturesPage())}) {
        if (!page)
            continue;
        // The search goes through nested children as well. Choosing another radio button toggles
        // two of them, and the timer merges the two calls.
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
            connect(button, &QAbstractButton::toggled, this, &C3DViewWnd::OptionsChanged);
    }
    if (CTexturesPage* textures = m_dialog.TexturesPage()) {
        for (QLineEdit* box : textures->findChildren<QLineEdit*>())
            connect(box, &QLineEdit::textChanged, this, &C3DViewWnd::OptionsChanged);
    }
    if (auto* gridBox = qobject_cast<QLineEdit*>(GetDlgItem(&m_dialog, IDC_GRID_SIZE)))
        connect(gridBox, &QLineEdit::textChanged, this, &C3DViewWnd::OptionsChanged);
    // A fit found by the dialog's count changes the simplified surface.
    if (CQ2LimitsLine* limits = m_dialog.LimitsLine())
        connect(limits, &CQ2LimitsLine::Counted, this, &C3DViewWnd::OptionsChanged);
}

// Starting a running timer sets it back to its full interval, which is what merges a burst of
// changes.
void C3DViewWnd::OptionsChanged() {
    m_refreshTimer.start();
}

// The kept source takes the new name first, so the next Refresh still sees the same image: the
// camera stays, and if nothing else changed the meshes are not rebuilt. The window title follows
// in that Refresh.
void C3DViewWnd::ImageRenamed(const QString& name) {
    if (m_source)
        m_source->imageName = name;
    OptionsChanged();
}

// Builds a source that owns its data, without touching the window's state. A missing image,
// palette, page or slider gives none.
std::optional<ViewSource> C3DViewWnd::ReadSource(CHillwrightDlg& dialog, const StyleValues& style) {
    const CStylePage* stylePage = dialog.StylePage();
    const CTexturesPage* texturesPage = dialog.TexturesPage();
    const auto* slider = GetDlgItemAs<CSlider>(&dialog, IDC_SLIDER);
    if (!dialog.Image() || !dialog.ImagePalette() || !stylePage || !texturesPage || !slider)
        return std::nullopt;
    ExportOptions options;
    // A slider value of 0 or less becomes 1 before the cast, which would turn -1 into 4294967295.
    options.gridSize = static_cast<std::uint32_t>(std::max(1L, slider->GetValue()));
    options.hFactor = style.hFactor;
    options.xSize = style.xSize;
    options.ySize = style.ySize;
    options.style = stylePage->CheckedStyle();
    options.orientation = stylePage->CheckedOrientation();
    options.gap = style.gap;
    ViewSource source;
    try {
        source.input =
            MakeTerrainInput(*dialog.Image(), *dialog.ImagePalette(), options, source.grid);
    } catch (const std::invalid_argument&) {
        // Options the terrain code rejects are treated like a missing image, so Refresh shows its
        // message. Other exceptions pass through.
        return std::nullopt;
    }
    // The heights and colours are copied while planesOwner still holds the planes they are read
    // from. Only then is it released and are the spans turned to the copies; in another order they
    // could be read after their memory is gone.
    source.heights16.assign(source.input.heights16.begin(), source.input.heights16.end());
    source.rgb.assign(source.input.rgb.begin(), source.input.rgb.end());
    source.input.planesOwner.reset();
    source.PointInput();
    source.style = options.style;
    // "Simplify" as it stands, as Done takes it, with its limits as last taken in.
    // Fitted to the target, it is the map at the error the dialog's count
    // found (the exact cells until it has found one).
    if (IsDlgButtonChecked(stylePage, IDC_SIMPLIFY)) {
        // With the budget box checked both typed limits apply. Otherwise only the fitted error is
        // set, and without one both limits stay empty.
        if (IsDlgButtonChecked(stylePage, IDC_BUDGET)) {
            source.simplify.maxError = style.maxError;
            source.simplify.maxBrushes = style.maxBrushes;
        } else if (const CQ2LimitsLine* limits = dialog.LimitsLine()) {
            if (const std::optional<std::uint32_t> fitted = limits->FittedError())
                source.simplify.maxError = *fitted;
        }
    }
    // What the export would take if "Done" were pressed now.
    source.settings = texturesPage->AsShown(dialog.Settings());
    // The seal and the vis choice as the page shows them decide the structure.
    source.settings.SealInSkyBox = StoredFlag(stylePage->SealChecked());
    // This and the seal have to follow the assignment of the whole settings above, which would
    // overwrite them.
    source.settings.VisTerrain = StoredVisTerrain(stylePage->CheckedVis());
    source.imageName = dialog.ImageName();
    return source;
}

// Each early return leaves a fitting page in the stack. The new source is stored before the checks
// that can end in a message, so a repeated look with the same options stops at the comparison and
// that message stays.
void C3DViewWnd::Refresh() {
    m_refreshTimer.stop();
    std::optional<ViewSource> source = ReadSource(m_dialog, m_style);
    setWindowTitle(source && !source->imageName.isEmpty()
                       ? QStringLiteral("%1 - 3D view").arg(source->imageName)
                       : QStringLiteral("3D view"));
    if (!source) {
        // With the kept source gone, the next image is built even if it is the same one, and its
        // camera starts at home.
        m_source.reset();
        ShowMessage(QStringLiteral("No height map loaded.\n\nLoad one with the \"...\" button "
                                   "of the main window; the view follows it."));
        return;
    }
    // An edit keeps the camera where it is: the same image, changed.
    const bool sameImage = m_source && m_source->grid.size() == source->grid.size() &&
                           m_source->input.width == source->input.width &&
                           m_source->imageName == source->imageName;
    if (m_source && m_source->SameAs(*source))
        return;
    // Whether this is the same image was worked out above, because the old source is lost here.
    // The width is part of that test since 512 x 256 and 256 x 512 have equally many pixels.
    m_source = std::move(source);
    m_source->PointInput();

    if (CellsAcross(m_source->input) * CellsDown(m_source->input) == 0) {
        ShowMessage(QStringLiteral("The height map is no larger than one grid square: there "
                                   "are no brushes to show."));
        return;
    }
    // The probe waits until there are brushes to draw, and its answer and reason are kept for
    // later messages.
    if (!m_bGlChecked) {
        m_bGlChecked = true;
        m_bGlAvailable = Probe3DView(&m_strGlReason);
    }
    if (!m_bGlAvailable) {
        ShowMessage(QStringLiteral("The 3D view needs OpenGL 3.3, which this system does not "
                                   "offer.\n\n%1")
                        .arg(m_strGlReason));
        return;
    }
    // The drawing is made once, after the probe has said yes, and is reused for later terrains.
    if (!m_pView) {
        m_pView = new C3DViewWidget(this);
        m_pStack->addWidget(m_pView);
        connect(m_chkWireframe, &QCheckBox::toggled, m_pView, &C3DViewWidget::SetWireframe);
        // The box and the drawing follow each other. This does not go round in circles, because
        // setChecked emits toggled only when the state changes.
        connect(m_pView, &C3DViewWidget::WireframeToggled, m_chkWireframe, &QCheckBox::setChecked);
        connect(m_pHome, &QPushButton::clicked, m_pView, &C3DViewWidget::HomeView);
        // A connection passes on later toggles only, so the box's present state is handed over
        // here.
        m_pView->SetWireframe(m_chkWireframe->isChecked());
        connect(m_chkStructure, &QCheckBox::toggled, m_pView, &C3DViewWidget::SetShowStructure);
        connect(m_pView, &C3DViewWidget::ShowStructureToggled, this, [this](bool on) {
            // ShowLegend reads the check box, so the box is set first.
            m_chkStructure->setChecked(on);
            ShowLegend();
        });
        m_pView->SetShowStructure(m_chkStructure->isChecked());
    }
    // The copy gets the grid size to draw at, while the kept source holds the dialog's own for the
    // next comparison. The copy's spans still view the kept source's vectors, which must stay as
    // they are during the build.
    TerrainInput drawn = m_source->input;
    drawn.gridSize = DrawnGridSize(*m_source);
    TerrainMesh full =
        BuildTerrainMesh(drawn, m_source->settings, m_source->style, m_source->simplify);
    if (full.summary.refused) {
        const std::uint64_t budget = m_source->simplify.maxBrushes.value_or(0);
        ShowMessage(QString::fromStdString(BordersNeedMessage(full.summary.bordersNeed, budget)));
        return;
    }
    TerrainMesh coarse;
    // A full mesh of 200000 brushes is above the limit of 150000, so a second one is built at a
    // grid size chosen for 60000. At 150000 or fewer the coarse mesh stays empty.
    if (full.prismCount > C3DViewWidget::kCoarseAbove) {
        TerrainInput in = drawn;
        in.gridSize = CoarseGridSize(in, C3DViewWidget::kCoarseBudget);
        coarse = BuildTerrainMesh(in, m_source->settings, m_source->style, m_source->simplify);
    }
    m_legend = LegendOf(*m_source, full);
    if (drawn.gridSize != m_source->input.gridSize)
        m_legend << QStringLiteral(
                        "Drawn at grid size %1: the map's %2 brushes are too many to draw")
                        .arg(drawn.gridSize)
                        .arg(static_cast<qulonglong>(ExactPrismCount(m_source->input)));
    m_strStructure = QStringLiteral("Orange: structural for vis (%1), %2 brushes")
                         .arg(VisName(full.vis))
                         .arg(static_cast<qulonglong>(full.structuralCount));
    ++m_nBuilds;
    // The full mesh is moved away here, so the legend and the structure line had to be made from
    // it before. The empty legend is a placeholder that ShowLegend replaces at once.
    m_pView->SetMeshes(std::move(full), std::move(coarse), {}, !sameImage);
    ShowLegend();
    m_pStack->setCurrentWidget(m_pView);
    m_chkWireframe->setEnabled(true);
    m_chkStructure->setEnabled(true);
    m_pHome->setEnabled(true);
}

void C3DViewWnd::ShowLegend() {
    if (!m_pView)
        return;
    // Works on a copy, so that switching the structure on and off never piles up its line in
    // m_legend.
    QStringList legend = m_legend;
    // What the orange is, while it shows.
    if (m_chkStructure->isChecked())
        legend << m_strStructure;
    m_pView->SetLegend(std::move(legend));
}

// At grid size 1 a 2049 x 2049 map makes 2 * 2048 * 2048 = 8388608 brushes, over the cap of
// 524288, so a coarser grid is used. At grid size 4 it makes 2 * 512 * 512, exactly the cap, and
// keeps its own. Simplified maps and those of at most 1025 pixels a side are not capped.
std::uint32_t C3DViewWnd::DrawnGridSize(const ViewSource& source) {
    const TerrainInput& in = source.input;
    if (source.simplify.Enabled() ||
        (in.width <= kFullDetailSide && in.height <= kFullDetailSide) ||
        2 * CellsAcross(in) * CellsDown(in) <= kMaxDrawnBrushes)
        return in.gridSize;
    return CoarseGridSize(in, kMaxDrawnBrushes);
}

// The controls act on the drawing, which is now hidden, so they are disabled until Refresh shows
// it again.
void C3DViewWnd::ShowMessage(const QString& text) {
    m_pMessage->setText(text);
    m_pStack->setCurrentWidget(m_pMessage);
    m_chkWireframe->setEnabled(false);
    m_chkStructure->setEnabled(false);
    m_pHome->setEnabled(false);
}

// The label keeps its last text while the drawing is shown, so the stack's current page decides,
// not the text.
QString C3DViewWnd::Message() const {
    return m_pStack->currentWidget() == m_pMessage ? m_pMessage->text() : QString();
}

void C3DViewWnd::keyPressEvent(QKeyEvent* event) {
    // Escape puts the window away, as it would a dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Looks at once, without the timer, so that the window does not open on old terrain. If nothing
// changed while it was hidden, this ends at the comparison in Refresh.
void C3DViewWnd::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

} // namespace hw
