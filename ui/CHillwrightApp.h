#pragma once
// The application object: it owns the persisted settings for the whole run,
// loads them, runs the main dialog and saves them however the dialog ended.

#include "settings/AppSettings.h"

class QWidget;

namespace hw {

class CHillwrightApp {
  public:
    // The program's own name: caption of its boxes and name of its settings.
    static constexpr const char* kApplicationName = "Hillwright";

    CHillwrightApp();
    ~CHillwrightApp();
    CHillwrightApp(const CHillwrightApp&) = delete;
    CHillwrightApp& operator=(const CHillwrightApp&) = delete;

    // Start-up on the user's own settings store. Answers false: the program
    // ends when the dialog has, without a message loop of its own.
    bool InitInstance();
    // The same on a given store.
    bool InitInstance(ISettingsStore& store);

    // The settings of the run, loaded by InitInstance and saved after the dialog.
    AppSettings& Settings() { return m_settings; }
    // The main dialog while it runs; null otherwise.
    QWidget* MainWnd() const { return m_pMainWnd; }

  private:
    AppSettings m_settings;
    QWidget* m_pMainWnd = nullptr;
};

extern CHillwrightApp theApp;

} // namespace hw
