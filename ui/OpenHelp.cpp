#include "ui/OpenHelp.h"

#include "platform/Platform.h"
#include "platform/ShellOpen.h"
#include "ui/DataFolders.h"

#include <QDir>
#include <QFileInfo>

namespace hw {

namespace {
const QString kHelpPage = QStringLiteral("main.html");
}

QUrl HelpPageUrl(const QString& workingDir, const QStringList& installedHelpDirs) {
    // fromLocalFile, not "file://" glued to the path: a folder named with '#',
    // '?', '%' or spaces must still give the address of this very file.
    const QString local = QDir(workingDir).filePath(QStringLiteral("help/") + kHelpPage);
    if (QFileInfo(local).isFile())
        return QUrl::fromLocalFile(QDir::cleanPath(local));
    for (const QString& dir : installedHelpDirs) {
        const QString installed = QDir(dir).filePath(kHelpPage);
        if (QFileInfo(installed).isFile())
            return QUrl::fromLocalFile(QDir::cleanPath(installed));
    }
    return QUrl::fromLocalFile(QDir::cleanPath(local));
}

QStringList InstalledHelpDirs() {
    QStringList dirs;
    for (const QString& data : InstalledDataDirs())
        dirs << QDir(data).filePath(QStringLiteral("help"));
    return dirs;
}

QString HelpNotOpenedMessage(const QUrl& url) {
    const QString page =
        url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    return QStringLiteral("No web browser or file opener could show the help page.\n"
                          "You can open it yourself:\n%1")
        .arg(page);
}

void OnOpenHelp(QWidget* parent) {
    // Through the same opener as the links, fallback included: the page is an
    // HTML file, just what the program registered for web pages shows.
    const QUrl url = HelpPageUrl(QDir::currentPath(), InstalledHelpDirs());
    if (ShellOpen(url.toString(QUrl::FullyEncoded)) <= 32)
        AfxMessageBox(parent, HelpNotOpenedMessage(url), MessageIcon::Information);
}

} // namespace hw
