#include "platform/ShellOpen.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace hw {

namespace {

// Field codes that stand for the file or address to open; "1" is the
// placeholder of registrations written for the older shell.
bool IsTargetCode(QChar c) {
    return c == u'f' || c == u'F' || c == u'u' || c == u'U' || c == u'1';
}

// Every field code a desktop entry may carry. After the cut none of them has a
// value to give (we pass the target ourselves), so they are dropped.
bool IsFieldCode(QChar c) {
    return IsTargetCode(c) || QStringView(u"dDnNickvm").contains(c);
}

#ifndef _WIN32
// Reads a whole small text file; empty when it cannot be read.
QString ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}
#endif

// Calls back with (group, key, value) for each entry line of a desktop-style
// key file. Comments and blank lines are skipped.
template <typename F> void ForEachEntry(const QString& text, F&& onEntry) {
    QString group;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        onEntry(group, line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

QString UnescapeKeyFileValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case u's':
            out += u' ';
            break;
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        case u'r':
            out += u'\r';
            break;
        case u'\\':
            out += u'\\';
            break;
        default: // not an escape of the key file: the quoting level's business
            out += c;
            out += next;
            break;
        }
    }
    return out;
}

#ifndef _WIN32
// The desktop entries registered for web pages, best first.
QStringList HtmlHandlerCandidates() {
    const QString mimeType = QStringLiteral("text/html");
    QStringList ids;

    // xdg-mime knows the desktops' own settings; ask it first when it is there.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!xdgMime.isEmpty()) {
        QProcess query;
        query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
        if (query.waitForFinished(3000) && query.exitStatus() == QProcess::NormalExit &&
            query.exitCode() == 0) {
            const QString id = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
            if (!id.isEmpty())
                ids << id;
        }
        if (query.state() != QProcess::NotRunning)
            query.kill();
    }

    // Then the association files themselves, in the order the desktop reads them.
    QStringList files;
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(u':', Qt::SkipEmptyParts);
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        for (const QString& desktop : desktops)
            files << dir + u'/' + desktop + QStringLiteral("-mimeapps.list");
        files << dir + QStringLiteral("/mimeapps.list");
    }
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        files << dir + QStringLiteral("/mimeapps.list");
        files << dir + QStringLiteral("/defaults.list");
    }
    for (const QString& file : files)
        ids << DefaultDesktopEntries(ReadText(file), mimeType);
    ids.removeDuplicates();
    return ids;
}
#endif

#ifdef _WIN32
// The default value of a key below HKEY_CLASSES_ROOT, or empty.
QString ClassesRootDefault(const QString& subkey) {
    const QSettings key(QStringLiteral("HKEY_CLASSES_ROOT\\") + subkey, QSettings::NativeFormat);
    return key.value(QStringLiteral("Default")).toString();
}
#endif

class CDesktopShell final : public IShell {
  public:
    bool OpenUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }

#ifdef _WIN32
    // The open command of the class that .htm files belong to.
    QString HtmlHandlerCommand() override {
        const QString fileClass = ClassesRootDefault(QStringLiteral(".htm"));
        if (fileClass.isEmpty())
            return {};
        return ClassesRootDefault(fileClass + QStringLiteral("\\shell\\open\\command"));
    }
#else
    QString HtmlHandlerCommand() override {
        const QStringList dirs =
            QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
        for (const QString& id : HtmlHandlerCandidates()) {
            const QString path = FindDesktopEntry(id, dirs);
            if (path.isEmpty())
                continue;
            const QString exec = DesktopEntryExec(ReadText(path));
            if (!exec.isEmpty())
                return exec;
        }
        return {};
    }
#endif

    int StartProgram(const QString& program, const QStringList& arguments) override {
        QString path = program;
        // A bare name is looked for on the PATH, one with a folder taken as it is.
        if (!program.contains(u'/') && !QDir::isAbsolutePath(program) &&
            !(QDir::separator() == u'\\' && program.contains(u'\\'))) {
            path = QStandardPaths::findExecutable(program);
            if (path.isEmpty())
                return kOpenFileNotFound;
        }
        const QFileInfo info(path);
        if (!info.exists())
            return kOpenFileNotFound;
        if (!info.isFile() || !info.isExecutable())
            return kOpenAccessDenied;
        return QProcess::startDetached(path, arguments) ? kOpenSucceeded : kOpenOutOfResources;
    }
};

IShell* g_pShell = nullptr;

} // namespace

IShell& Shell() {
    static CDesktopShell desktopShell;
    return g_pShell ? *g_pShell : desktopShell;
}

void SetShell(IShell* shell) {
    g_pShell = shell;
}

QUrl TargetUrl(const QString& target) {
    const QUrl url(target, QUrl::TolerantMode);
    // A single letter before the colon is a drive, not a scheme.
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}

int ShellOpen(const QString& target) {
    IShell& shell = Shell();
    if (shell.OpenUrl(TargetUrl(target)))
        return kOpenSucceeded;
    const int shellResult = kOpenNoAssociation;

    // The fallback hands the target to a program as an argument. An empty one
    // opens nothing, and one that starts with '-' would be read as an option.
    if (target.isEmpty() || target.startsWith(u'-'))
        return shellResult;
    const QString command = shell.HtmlHandlerCommand();
    if (command.isEmpty())
        return shellResult;
    const std::optional<ProgramCall> call = HandlerCall(command, target);
    if (!call)
        return kOpenAssociationIncomplete;
    return shell.StartProgram(call->program, call->arguments);
}

QString CutAtPlaceholder(const QString& command) {
    qsizetype quoted = -1;
    qsizetype bare = -1;
    for (qsizetype i = 0; i + 1 < command.size(); ++i) {
        if (command[i] != u'%')
            continue;
        const QChar code = command[i + 1];
        if (code == u'%') {
            ++i;
            continue;
        }
        if (!IsTargetCode(code))
            continue;
        if (bare < 0)
            bare = i;
        if (quoted < 0 && i > 0 && command[i - 1] == u'"' && i + 2 < command.size() &&
            command[i + 2] == u'"')
            quoted = i - 1;
    }
    const qsizetype cut = quoted >= 0 ? quoted : bare;
    return cut >= 0 ? command.left(cut) : command;
}

std::optional<QStringList> SplitExecLine(const QString& command) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command[i];
        if (inQuotes) {
            if (c == u'\\' && i + 1 < command.size() &&
                QStringView(u"\"`$\\").contains(command[i + 1]))
                word += command[++i];
            else if (c == u'"')
                inQuotes = false;
            else
                word += c;
        } else if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            if (c == u'"')
                inQuotes = true;
            else
                word += c;
            inWord = true;
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (inWord)
        words << word;

    QStringList result;
    for (const QString& w : words) {
        QString out;
        bool droppedCode = false;
        for (qsizetype j = 0; j < w.size(); ++j) {
            if (w[j] != u'%' || j + 1 == w.size()) {
                out += w[j];
                continue;
            }
            const QChar code = w[++j];
            if (code == u'%')
                out += u'%';
            else if (IsFieldCode(code))
                droppedCode = true;
            else {
                out += u'%';
                out += code;
            }
        }
        // A word that was nothing but field codes goes; an empty quoted word stays.
        if (droppedCode && out.isEmpty())
            continue;
        result << out;
    }
    return result;
}

std::optional<ProgramCall> HandlerCall(const QString& command, const QString& target) {
    std::optional<QStringList> words = SplitExecLine(CutAtPlaceholder(command));
    if (!words || words->isEmpty() || words->front().isEmpty())
        return std::nullopt;
    ProgramCall call;
    call.program = words->takeFirst();
    call.arguments = *words;
    call.arguments << target;
    return call;
}

QStringList DefaultDesktopEntries(const QString& mimeappsText, const QString& mimeType) {
    QStringList ids;
    ForEachEntry(mimeappsText, [&](const QString& group, const QString& key, const QString& value) {
        if (group != QStringLiteral("Default Applications") || key != mimeType)
            return;
        for (const QString& id : value.split(u';', Qt::SkipEmptyParts)) {
            const QString trimmed = id.trimmed();
            if (!trimmed.isEmpty())
                ids << trimmed;
        }
    });
    return ids;
}

QString DesktopEntryExec(const QString& desktopFileText) {
    QString exec;
    bool found = false;
    ForEachEntry(desktopFileText, [&](const QString& group, const QString& key,
                                      const QString& value) {
        if (!found && group == QStringLiteral("Desktop Entry") && key == QStringLiteral("Exec")) {
            exec = UnescapeKeyFileValue(value);
            found = true;
        }
    });
    return exec;
}

QString FindDesktopEntry(const QString& desktopId, const QStringList& applicationDirs) {
    if (desktopId.isEmpty() || desktopId.contains(u'/'))
        return {};
    for (const QString& dir : applicationDirs) {
        const QString direct = dir + u'/' + desktopId;
        if (QFileInfo(direct).isFile())
            return direct;
        if (!desktopId.contains(u'-'))
            continue;
        // Entries in subfolders carry the folder in their id, '/' turned into '-'.
        const QDir base(dir);
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString id = base.relativeFilePath(path);
            id.replace(u'/', u'-');
            if (id == desktopId)
                return path;
        }
    }
    return {};
}

} // namespace hw
