#include "ui/CGeneralPage.h"

#include "platform/Platform.h"
#include "platform/StringTable.h"
#include "settings/OptionLimits.h"
#include "ui/CQ2LimitsLine.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

CGeneralPage::CGeneralPage(QWidget* parent) : hw::CChildDialog(IDD, parent) {
    m_stFigures = {hw::GetDlgItemAs<QLabel>(this, hw::IDC_POLYHEDRONS),
                   hw::GetDlgItemAs<QLabel>(this, hw::IDC_FACES),
                   hw::GetDlgItemAs<QLabel>(this, hw::IDC_MAX_MAP_SIZE),
                   hw::GetDlgItemAs<QLabel>(this, hw::IDC_SURFACES)};
    m_stLastExport = hw::GetDlgItemAs<QLabel>(this, hw::IDC_LAST_EXPORT);
    m_stQ2Limits = hw::GetDlgItemAs<QLabel>(this, hw::IDC_Q2_LIMITS);
    if (auto* browse = hw::GetDlgItemAs<QPushButton>(this, hw::IDC_BROWSE))
        connect(browse, &QPushButton::clicked, this, &CGeneralPage::OnBrowse);
    OnInitDialog();
}

bool CGeneralPage::OnInitDialog() {
    UpdateData(false);
    hw::EnableToolTips(this);
    return true;
}

void CGeneralPage::DoDataExchange(hw::CDataExchange& dx) {
    hw::DDX_Text(dx, hw::IDC_MAP_FILE, m_strMapFile);
    // A path may be as long as the system allows; cutting it would write the
    // map under another name without a word.
    hw::DDV_MaxChars(dx, m_strMapFile, hw::kMaxPathLength);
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
    hw::FileDialogRequest request;
    request.save = false;
    request.filterName = QStringLiteral("Quake map");
    request.filterPattern = QStringLiteral("*.map");
    request.defaultExtension = QStringLiteral("map");
    request.overwritePrompt = true;
    request.createPrompt = true;
    // The folder of the name in the box, where the map would be written now.
    const QString current = hw::GetDlgItemText(this, hw::IDC_MAP_FILE).trimmed();
    if (!current.isEmpty()) {
        const QFileInfo info(current);
        if (info.absoluteDir().exists())
            request.directory = info.absolutePath();
    }
    const QString path = hw::FileDialogs().Choose(this, request);
    if (path.isEmpty())
        return;
    m_strMapFile = path;
    hw::SetDlgItemText(this, hw::IDC_MAP_FILE, m_strMapFile);
}

void CGeneralPage::hideEvent(QHideEvent* event) {
    hw::CChildDialog::hideEvent(event);
    // Only a page put away on its own asks; one hidden with the whole dialog does not.
    if (isHidden())
        emit FiguresOutOfDate();
}
