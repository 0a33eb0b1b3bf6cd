#pragma once
// The "&Help" command: the help page in the desktop's browser.

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace hw {

// The help page for a program working in workingDir: help/main.html below it
// when that exists, otherwise the first installed page found in one of
// installedHelpDirs, otherwise (nothing found anywhere) the one below
// workingDir still, so the desktop's own complaint names the place we looked.
QUrl HelpPageUrl(const QString& workingDir, const QStringList& installedHelpDirs);

// Where an installed program keeps its help page: the folder help in each of
// InstalledDataDirs().
QStringList InstalledHelpDirs();

// Opens the help page for the current working directory as ShellOpen opens a
// link: the desktop's opener, else the program registered for web pages.
// When both fail, a message over parent says so and names the page's file,
// so the user can open it another way.
void OnOpenHelp(QWidget* parent = nullptr);

// That message, for the page at url.
QString HelpNotOpenedMessage(const QUrl& url);

} // namespace hw
