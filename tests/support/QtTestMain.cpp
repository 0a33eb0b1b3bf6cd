// The main of every test program that needs widgets: one QApplication for the
// whole run, headless, made only when tests run (listing them needs no
// display), with the per-user settings store moved into a temporary folder so
// that no test reads or writes the user's own.
#include "platform/CSettingsStore.h"
#include "ui/CHillwrightApp.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(hw::kRegistryKey));
    QCoreApplication::setApplicationName(QString::fromLatin1(hw::CHillwrightApp::kApplicationName));
    QTemporaryDir userStore;
    if (!userStore.isValid())
        return 2;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userStore.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userStore.path());
    return RUN_ALL_TESTS();
}
