/*
 * Runs a page of controls, looked up by id, through which the rest of the program shows texts and
 * learns the user's choices. Texts come in through the Show methods; choices go out through
 * signals and CheckedTarget. The map file's name lives in m_strMapFile and passes to and from its
 * box through DoDataExchange. The limits label and the gauges share one fixed rectangle, which
 * LayOutLimits divides again when the gauges report changed rows.
 */
#include "ui/CGeneralPage.h"

#include "platform/Platform.h"
#include "platform/StringTable.h"
#include "settings/OptionLimits.h"
#include "ui/CLimitGauges.h"
#include "ui/CQ2LimitsLine.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

namespace hw {

CGeneralPage::CGeneralPage(QWidget* parent) : CChildDialog(IDD, parent) {
    m_stFigures = {
        GetDlgItemAs<QLabel>(this, IDC_POLYHEDRONS), GetDlgItemAs<QLabel>(this, IDC_FACES),
        GetDlgItemAs<QLabel>(this, IDC_MAX_MAP_SIZE), GetDlgItemAs<QLabel>(this, IDC_SURFACES)};
    m_stLastExport = GetDlgItemAs<QLabel>(this, IDC_LAST_EXPORT);
    m_stQ2Limits = GetDlgItemAs<QLabel>(this, IDC_Q2_LIMITS);
    if (m_stQ2Limits) {
        // Keep the label's whole room now: LayOutLimits shrinks the label later, and the full size
        // could not be read back from it.
        m_rcLimits = m_stQ2Limits->geometry();
        m_pGaugeArea = new QScrollArea(this);
        m_pGaugeArea->setFrameShape(QFrame::NoFrame);
        m_pGaugeArea->setWidgetResizable(true);
        m_pGaugeArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_pGauges = new CLimitGauges;
        m_pGauges->setAccessibleDescription(QStringLiteral("What the map uses of each limit"));
        m_pGaugeArea->setWidget(m_pGauges);
        m_pGaugeArea->viewport()->setAutoFillBackground(false);
        // This has to follow setWidget, which turns background filling on for the widget it is
        // given.
        m_pGauges->setAutoFillBackground(false);
        m_pGaugeArea->hide();
        connect(m_pGauges, &CLimitGauges::RowsChanged, this, [this] { LayOutLimits(); });
    }
    if (auto* browse = GetDlgItemAs<QPushButton>(this, IDC_BROWSE))
        connect(browse, &QPushButton::clicked, this, &CGeneralPage::OnBrowse);
    // In a radio group the button that comes on speaks for both.
    for (int id : {IDC_TARGET_QUAKE2, IDC_TARGET_QBSP}) {
        if (auto* button = GetDlgItemAs<QAbstractButton>(this, id))
            connect(button, &QAbstractButton::toggled, this, [this](bool on) {
                if (on)
                    emit TargetChanged();
            });
    }
    CheckDlgButton(this, IDC_TARGET_QUAKE2, true);
    // Called from here and not from a base constructor, where the virtual DoDataExchange of this
    // class could not be reached yet.
    OnInitDialog();
}

void CGeneralPage::ShowTarget(TargetId target) {
    CheckDlgButton(this, target == TargetId::Qbsp ? IDC_TARGET_QBSP : IDC_TARGET_QUAKE2, true);
}

TargetId CGeneralPage::CheckedTarget() const {
    return IsDlgButtonChecked(this, IDC_TARGET_QBSP) ? TargetId::Qbsp : TargetId::Quake2;
}

bool CGeneralPage::OnInitDialog() {
    UpdateData(false);
    EnableToolTips(this);
    return true;
}

void CGeneralPage::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, IDC_MAP_FILE, m_strMapFile);
    // A path may be as long as the system allows; cutting it would write the
    // map under another name without a word.
    DDV_MaxChars(dx, m_strMapFile, kMaxPathLength);
}

void CGeneralPage::ShowFigures(const FigureTexts& texts, std::initializer_list<std::size_t> which) {
    for (const std::size_t i : which) {
        if (i < m_stFigures.size() && m_stFigures[i])
            m_stFigures[i]->setText(texts[i]);
    }
}

void CGeneralPage::ShowExportLine(const QString& fileName, const QString& written,
                                  const QString& toolTip) {
    if (!m_stLastExport)
        return;
    // The name on a line of its own, a long one giving way in its middle; the
    // figures below it stay whole.
    const QString prefix = QStringLiteral("Written: ");
    const QFontMetrics metrics = m_stLastExport->fontMetrics();
    // In a label 300 pixels wide with a prefix of 60, the name gets 238. A label narrower than the
    // prefix gives a negative room, which is raised to 0 below.
    const int room = m_stLastExport->width() - metrics.horizontalAdvance(prefix) - 2;
    const QString name = metrics.elidedText(fileName, Qt::ElideMiddle, std::max(room, 0));
    // The three texts go in with one arg call, so a file name that holds %3 is not taken for a
    // place marker.
    m_stLastExport->setText(QStringLiteral("%1%2\n%3").arg(prefix, name, written));
    m_stLastExport->setToolTip(toolTip);
}

void CGeneralPage::ClearExportLine() {
    if (m_stLastExport) {
        m_stLastExport->clear();
        m_stLastExport->setToolTip(QString());
    }
}

void CGeneralPage::AttachLimitsLine(CQ2LimitsLine& counter) const {
    counter.SetLabel(m_stQ2Limits);
    counter.SetGauges(m_pGauges);
}

void CGeneralPage::LayOutLimits() {
    if (!m_stQ2Limits || !m_pGaugeArea)
        return;
    if (m_pGauges->Rows() == 0) {
        m_pGaugeArea->hide();
        m_stQ2Limits->setGeometry(m_rcLimits);
        return;
    }
    const QString text = m_stQ2Limits->text();
    const int lineHeight = m_stQ2Limits->fontMetrics().height();
    const int textHeight = text.isEmpty() ? 0 : m_stQ2Limits->heightForWidth(m_rcLimits.width());
    // Say the room starts at y 100 and is 120 high, a line is 15 and the text wraps to 30: the
    // label gets 30, the gap is 5, and the gauges start at 135 and get 85. The + 1 below is needed
    // because QRect::bottom() is the last row inside, 219 here.
    const int labelHeight =
        std::min(std::max(textHeight, text.isEmpty() ? 0 : lineHeight), m_rcLimits.height());
    m_stQ2Limits->setGeometry(m_rcLimits.x(), m_rcLimits.y(), m_rcLimits.width(), labelHeight);
    const int gap = labelHeight > 0 ? lineHeight / 3 : 0;
    const int top = m_rcLimits.y() + labelHeight + gap;
    m_pGaugeArea->setGeometry(m_rcLimits.x(), top, m_rcLimits.width(),
                              std::max(lineHeight, m_rcLimits.bottom() + 1 - top));
    m_pGaugeArea->show();
}

void CGeneralPage::OnBrowse() {
    FileDialogRequest request;
    request.save = false;
    request.filterName = QStringLiteral("Quake map");
    request.filterPattern = QStringLiteral("*.map");
    request.defaultExtension = QStringLiteral("map");
    request.overwritePrompt = true;
    request.createPrompt = true;
    // The folder of the name in the box, where the map would be written now.
    const QString current = GetDlgItemText(this, IDC_MAP_FILE).trimmed();
    if (!current.isEmpty()) {
        // A bare name such as terrain.map resolves against the current directory. A folder that
        // does not exist is left out of the request.
        const QFileInfo info(current);
        if (info.absoluteDir().exists())
            request.directory = info.absolutePath();
    }
    const QString path = FileDialogs().Choose(this, request);
    if (path.isEmpty())
        return;
    // Set the member along with the box, so MapFile() is right without another UpdateData.
    m_strMapFile = path;
    SetDlgItemText(this, IDC_MAP_FILE, m_strMapFile);
}

// A page hidden along with its parent gets this event too, but isHidden() is true only for a
// widget that was itself hidden.
void CGeneralPage::hideEvent(QHideEvent* event) {
    CChildDialog::hideEvent(event);
    // Only a page put away on its own asks; one hidden with the whole dialog does not.
    if (isHidden())
        emit FiguresOutOfDate();
}

} // namespace hw
