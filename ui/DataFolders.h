#pragma once
// Where the program finds what comes with it besides itself: the help page
// and the sample height maps. Run from a source tree or a build folder they
// lie below the working folder or beside the build's programs; installed,
// in the installation's data folder (share/hillwright, or the program's own
// folder on Windows).

#include <QString>
#include <QStringList>

namespace hw {

// The installation's data folders, best first: the one beside the program's
// own installation, so a moved installation (or one staged with DESTDIR)
// still finds its files, then the one it was installed to.
QStringList InstalledDataDirs();

// The folder `name` (help, samples) below workingDir when it is there,
// otherwise the first of dataDirs that holds it; an empty string when none
// does.
QString FindDataFolder(const QString& workingDir, const QString& name, const QStringList& dataDirs);

} // namespace hw
