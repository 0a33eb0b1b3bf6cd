#include "ui/CAboutDlg.h"

#include "base/Version.h"
#include "platform/DialogTemplate.h"
#include "platform/Platform.h"
#include "resources/AboutInfo.h"

#include <QLabel>
#include <QPushButton>

// The About box's resources live in a static library; nothing else refers to
// them, so they are registered by hand before the first use.
static void InitAboutResources() {
    Q_INIT_RESOURCE(about);
}

namespace hw {

namespace {

// The template marks the texts that AboutInfo.h holds, and the version; fill them in.
void FillAboutTexts(DialogTemplate& dialog) {
    for (ControlTemplate& control : dialog.controls) {
        control.caption.replace(QLatin1String("{version}"), QLatin1String(kVersion));
        if (control.caption == QLatin1String("{secondLine}"))
            control.caption = QString::fromUtf8(about::kSecondLine);
        else if (control.caption == QLatin1String("{webSite}"))
            control.caption = QString::fromUtf8(about::kWebSite);
        else if (control.caption == QLatin1String("{authorLine}"))
            control.caption = QString::fromUtf8(about::kAuthorLine);
    }
}

void DDX_Control(CDataExchange& dx, int id, CLinkStatic& link) {
    if (link.GetLabel())
        return;
    auto* label = GetDlgItemAs<QLabel>(dx.m_pDlgWnd, id);
    Q_ASSERT(label);
    if (label)
        link.SubclassLabel(label);
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), CDialogData(this) {
    static const bool registered = (InitAboutResources(), true);
    Q_UNUSED(registered);

    m_linkWebSite.SetUnderlined(false);
    m_linkAuthor.SetUnderlined(false);
    m_linkAuthor.SetTarget(QStringLiteral("mailto:") + QString::fromUtf8(about::kAuthorEmail));

    DialogTemplate dialog = LoadDialogTemplate(IDD_ABOUTBOX);
    FillAboutTexts(dialog);
    BuildDialog(this, dialog);
    if (auto* ok = GetDlgItemAs<QPushButton>(this, IDOK))
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    UpdateData(false);
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Control(dx, IDC_WEBSITE, m_linkWebSite);
    DDX_Control(dx, IDC_AUTHOR, m_linkAuthor);
}

void ShowAboutBox(QWidget* parent) {
    CAboutDlg dialog(parent);
    ModalDialogs().Run(dialog);
}

} // namespace hw
