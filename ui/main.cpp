// The desktop program: one dialog that turns a height map into a Quake 2 map.

#include "platform/CSettingsStore.h"
#include "platform/StopSignals.h"
#include "ui/CHillwrightApp.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    hw::InstallStopSignals();
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(hw::kRegistryKey));
    QCoreApplication::setApplicationName(QString::fromLatin1(hw::CHillwrightApp::kApplicationName));
    hw::ListenForStopSignals();
    hw::theApp.InitInstance();
    return hw::StopExitCode();
}
