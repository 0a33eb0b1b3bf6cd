#include "ui/CHillwrightApp.h"

#include "platform/CSettingsStore.h"
#include "ui/CHillwrightDlg.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace hw {

CHillwrightApp theApp;

CHillwrightApp::CHillwrightApp() = default;
CHillwrightApp::~CHillwrightApp() = default;

bool CHillwrightApp::InitInstance() {
    CSettingsStore store(QString::fromLatin1(kRegistryKey), QCoreApplication::applicationName());
    return InitInstance(store);
}

bool CHillwrightApp::InitInstance(ISettingsStore& store) {
    LoadSettings(store, m_settings);
    try {
        CHillwrightDlg dlg(m_settings);
        m_pMainWnd = &dlg;
        dlg.exec();
        m_pMainWnd = nullptr;
    } catch (const std::exception& e) {
        // The dialog could not be built: nothing to show, but the settings
        // read at start are still written back, as after any run.
        m_pMainWnd = nullptr;
        std::fprintf(stderr, "Hillwright: the dialog cannot be shown: %s\n", e.what());
    }
    // Whichever way the dialog ended, what the "Textures" page published is kept.
    SaveSettings(store, m_settings);
    if (!store.Flush()) {
        // Nobody else would ever know that the options were lost.
        const std::string where = store.Location();
        std::fprintf(stderr, "Hillwright: the settings could not be saved%s%s.\n",
                     where.empty() ? "" : " to ", where.c_str());
    }
    return false;
}

} // namespace hw
