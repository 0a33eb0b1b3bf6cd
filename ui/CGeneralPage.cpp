#include "ui/CGeneralPage.h"

#include "platform/Platform.h"
#include "platform/StringTable.h"
#include "settings/OptionLimits.h"
#include "ui/CQ2LimitsLine.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace hw {

CGeneralPage::CGeneralPage(QWidget* parent) : CChildDialog(IDD, parent) {
    m_stFigures = {
        GetDlgItemAs<QLabel>(this, IDC_POLYHEDRONS), GetDlgItemAs<QLabel>(this, IDC_FACES),
        GetDlgItemAs<QLabel>(this, IDC_MAX_MAP_SIZE), GetDlgItemAs<QLabel>(this, IDC_SURFACES)};
    m_stLastExport = GetDlgItemAs<QLabel>(this, IDC_LAST_EXPORT);
    m_stQ2Limits = GetDlgItemAs<QLabel>(this, IDC_Q2_LIMITS);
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
    const int room = m_stLastExport->width() - metrics.horizontalAdvance(prefix) - 2;
    const QString name = metrics.elidedText(fileName, Qt::ElideMiddle, std::max(room, 0));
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
        const QFileInfo info(current);
        if (info.absoluteDir().exists())
            request.directory = info.absolutePath();
    }
    const QString path = FileDialogs().Choose(this, request);
    if (path.isEmpty())
        return;
    m_strMapFile = path;
    SetDlgItemText(this, IDC_MAP_FILE, m_strMapFile);
}

void CGeneralPage::hideEvent(QHideEvent* event) {
    CChildDialog::hideEvent(event);
    // Only a page put away on its own asks; one hidden with the whole dialog does not.
    if (isHidden())
        emit FiguresOutOfDate();
}

} // namespace hw
