#include "ui/CHillwrightApp.h"

#include "platform/CSettingsStore.h"
#include "platform/Platform.h"
#include "ui/CHillwrightDlg.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace hw {

CHillwrightApp theApp;

namespace {

// What the user must learn as the program ends: on standard error, or, on
// Windows, whose window programs have no console to write it to, in a box.
void ReportAtEnd(const std::string& sentence) {
#ifdef _WIN32
    QString text = QString::fromStdString(sentence);
    text[0] = text[0].toUpper();
    AfxMessageBox(nullptr, text, MessageIcon::Exclamation);
#else
    std::fprintf(stderr, "Hillwright: %s\n", sentence.c_str());
#endif
}

} // namespace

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
        ReportAtEnd(std::string("the dialog cannot be shown: ") + e.what());
    }
    // Whichever way the dialog ended, what the "Textures" page published is kept.
    SaveSettings(store, m_settings);
    if (!store.Flush()) {
        // Nobody else would ever know that the options were lost.
        const std::string where = store.Location();
        ReportAtEnd("the settings could not be saved" + (where.empty() ? "" : " to " + where) +
                    ".");
    }
    return false;
}

} // namespace hw
