/*
 * Collects the data folders whose paths were set at compile time, and searches the disk for a
 * named folder, the working folder first.
 */
#include "ui/DataFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace hw {

QStringList InstalledDataDirs() {
    QStringList dirs;
#ifdef HW_DATA_DIR_FROM_BINDIR
    // applicationDirPath() needs the application object, so without one this entry is left out.
    if (QCoreApplication::instance())
        dirs << QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                                    .filePath(QStringLiteral(HW_DATA_DIR_FROM_BINDIR)));
#endif
#ifdef HW_DATA_INSTALL_DIR
    const QString installed = QDir::cleanPath(QStringLiteral(HW_DATA_INSTALL_DIR));
    // Both paths went through cleanPath, so a program still in its installed place lists its
    // folder once.
    if (!dirs.contains(installed))
        dirs << installed;
#endif
    return dirs;
}

QString FindDataFolder(const QString& workingDir, const QString& name,
                       const QStringList& dataDirs) {
    const QString local = QDir(workingDir).filePath(name);
    // A plain file of that name doesn't count, and the search goes on.
    if (QFileInfo(local).isDir())
        return QDir::cleanPath(local);
    for (const QString& dir : dataDirs) {
        const QString installed = QDir(dir).filePath(name);
        if (QFileInfo(installed).isDir())
            return QDir::cleanPath(installed);
    }
    return {};
}

} // namespace hw
