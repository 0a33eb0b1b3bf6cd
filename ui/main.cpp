// The desktop program: one dialog that turns a height map into a Quake 2 map.

#include "ui/CHillwrightApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Pellmoor"));
    QCoreApplication::setApplicationName(QString::fromLatin1(CHillwrightApp::kApplicationName));
    theApp.InitInstance();
    return 0;
}
