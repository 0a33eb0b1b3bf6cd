// The main of every test program that needs widgets: one QApplication for the
// whole run, headless, made only when tests run (listing them needs no
// display), with the per-user settings store moved into a temporary folder so
// that no test reads or writes the user's own (on Windows, where that store
// is the registry, the user's key is one of the run's own). Qt's "-platform <name>" on the
// command line chooses another platform (Wine passes no QT_ variable on to a
// Windows program).
#include "platform/CSettingsStore.h"
#include "ui/CHillwrightApp.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <QDir>
#include <QString>

#include <windows.h>

#include "platform/NoWindowsMacros.h"

namespace {

// On Windows the user's store is the registry: HKEY_CURRENT_USER stands for a
// key of this run's own while it lasts, and goes with it.
class CPrivateUserKey {
  public:
    CPrivateUserKey()
        : m_name(QStringLiteral("Software\\Hillwright tests\\%1")
                     .arg(GetCurrentProcessId())
                     .toStdWString()) {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, m_name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &m_key, nullptr) == ERROR_SUCCESS)
            m_overridden = RegOverridePredefKey(HKEY_CURRENT_USER, m_key) == ERROR_SUCCESS;
    }
    ~CPrivateUserKey() {
        if (m_overridden)
            RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        if (m_key) {
            RegCloseKey(m_key);
            RegDeleteTreeW(HKEY_CURRENT_USER, m_name.c_str());
        }
    }
    CPrivateUserKey(const CPrivateUserKey&) = delete;
    CPrivateUserKey& operator=(const CPrivateUserKey&) = delete;
    bool IsValid() const { return m_overridden; }

  private:
    std::wstring m_name;
    HKEY m_key = nullptr;
    bool m_overridden = false;
};

} // namespace
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef _WIN32
    // Qt's warnings on standard error, beside the tests' output, not to the
    // debugger.
    qputenv("QT_FORCE_STDERR_LOGGING", "1");
    // The headless platform reads its fonts from one folder: the system's, or,
    // under Wine, whose system folder holds none, Wine's own.
    if (!qEnvironmentVariableIsSet("QT_QPA_FONTDIR")) {
        QString fonts = qEnvironmentVariable("WINDIR") + QStringLiteral("/Fonts");
        if (QDir(fonts).entryList({QStringLiteral("*.ttf")}, QDir::Files).isEmpty())
            fonts = QStringLiteral("Z:/usr/share/wine/fonts");
        qputenv("QT_QPA_FONTDIR", fonts.toLocal8Bit());
    }
#endif
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(hw::kRegistryKey));
    QCoreApplication::setApplicationName(QString::fromLatin1(hw::CHillwrightApp::kApplicationName));
    QTemporaryDir userStore;
    if (!userStore.isValid())
        return 2;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userStore.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userStore.path());
#ifdef _WIN32
    const CPrivateUserKey userKey;
    if (!userKey.IsValid())
        return 2;
#endif
    return RUN_ALL_TESTS();
}
