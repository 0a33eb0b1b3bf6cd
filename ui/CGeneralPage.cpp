#include "ui/CGeneralPage.h"

#include "platform/Platform.h"
#include "platform/StringTable.h"
#include "settings/OptionLimits.h"
#include "ui/CHillwrightDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

CGeneralPage::CGeneralPage(QWidget* parent) : hw::CChildDialog(IDD, parent) {
    m_stSurFaces = hw::GetDlgItemAs<QLabel>(this, hw::IDC_SURFACES);
    m_stMaxMapSize = hw::GetDlgItemAs<QLabel>(this, hw::IDC_MAX_MAP_SIZE);
    m_stFaces = hw::GetDlgItemAs<QLabel>(this, hw::IDC_FACES);
    m_stPolyhedrons = hw::GetDlgItemAs<QLabel>(this, hw::IDC_POLYHEDRONS);
    m_stLastExport = hw::GetDlgItemAs<QLabel>(this, kLastExportLine);
    m_stQ2Limits = hw::GetDlgItemAs<QLabel>(this, kQ2LimitsLine);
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
        SendUpdateFigures(this);
}
