#pragma once
// The "&Help" command: the help page in the desktop's browser.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace hw {

// The help page for a program working in workingDir: help/main.html below it
// when that exists, otherwise the first installed page found in one of
// installedHelpDirs, otherwise (nothing found anywhere) the one below
// workingDir still, so the desktop's own complaint names the place we looked.
QUrl HelpPageUrl(const QString& workingDir, const QStringList& installedHelpDirs);

// Where an installed program keeps its help page: beside its own installation
// first, so a moved installation still finds it, then where it was installed.
QStringList InstalledHelpDirs();

// Opens the help page for the current working directory as ShellOpen opens a
// link: the desktop's opener, else the program registered for web pages.
// Nothing is reported when both fail.
void OnOpenHelp();

} // namespace hw
