#include "ui/CHillwrightApp.h"

#include "platform/CSettingsStore.h"
#include "ui/CHillwrightDlg.h"

#include <QCoreApplication>

CHillwrightApp theApp;

CHillwrightApp::CHillwrightApp() = default;
CHillwrightApp::~CHillwrightApp() = default;

bool CHillwrightApp::InitInstance()
{
    hw::CSettingsStore store(QString::fromLatin1(hw::kRegistryKey),
                             QCoreApplication::applicationName());
    return InitInstance(store);
}

bool CHillwrightApp::InitInstance(hw::ISettingsStore& store)
{
    hw::LoadSettings(store, m_settings);
    {
        CHillwrightDlg dlg(m_settings);
        m_pMainWnd = &dlg;
        dlg.exec();
        m_pMainWnd = nullptr;
    }
    // Whichever way the dialog ended, what the "Textures" page published is kept.
    hw::SaveSettings(store, m_settings);
    return false;
}
