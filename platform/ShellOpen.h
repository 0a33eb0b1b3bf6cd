#pragma once
// Opening an address or a document the way the desktop does on a double click,
// and, when the desktop's own opener gives up, starting the program the desktop
// registered for web pages directly.
//
// Results follow the shell's old convention so one table of messages explains
// every failure: a code above 32 means the target was handed over, a code of 32
// or less names what went wrong.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace hw {

// Any value above 32 reads as success; this is the one we hand out.
inline constexpr int kOpenSucceeded = 33;
// The desktop's opener refused the target. It gives no reason, and "no program
// for this kind of address" is what it nearly always means.
inline constexpr int kOpenNoAssociation = 31;
// The program registered for web pages has no command we can run.
inline constexpr int kOpenAssociationIncomplete = 27;
// That program is not where its command says.
inline constexpr int kOpenFileNotFound = 2;
// It is there, but we may not run it.
inline constexpr int kOpenAccessDenied = 5;
// It is there and runnable, yet the system would not start it.
inline constexpr int kOpenOutOfResources = 0;

// What opening needs of the desktop. Tests install their own so that nothing is
// started and every call can be looked at.
class IShell {
  public:
    virtual ~IShell() = default;
    // The desktop's opener; true when it accepted the address.
    virtual bool OpenUrl(const QUrl& url) = 0;
    // The Exec line of the desktop entry registered for text/html, or empty
    // when there is none.
    virtual QString HtmlHandlerCommand() = 0;
    // Starts program with exactly these arguments and no shell in between,
    // without waiting for it. Returns one of the codes above.
    virtual int StartProgram(const QString& program, const QStringList& arguments) = 0;
};

IShell& Shell();
void SetShell(IShell* shell); // nullptr restores the desktop's own

// The address the desktop opener gets for a target: targets with a scheme
// ("https:", "mailto:", "file:") as they are, anything else as a local file.
QUrl TargetUrl(const QString& target);

// Opens target through Shell(): first the desktop's opener, then the program
// registered for web pages with the target as its last argument. Returns the
// code of the step that decided.
int ShellOpen(const QString& target);

// The command up to its placeholder for the target. The placeholder is a field
// code for files or addresses (%f %F %u %U) or the "%1" of older registrations;
// one standing between double quotes is looked for first, then a bare one. The
// command ends just before the placeholder found, which goes together with
// everything after it. Without a placeholder the command stays whole. "%%" is
// a literal percent sign, never the start of a placeholder.
QString CutAtPlaceholder(const QString& command);

// Splits a desktop entry's command into program and arguments by its quoting
// rules (double quotes; inside them a backslash escapes " ` $ and itself), and
// drops the field codes that are left ("%%" becomes "%"). nullopt when the
// quotes do not close.
std::optional<QStringList> SplitExecLine(const QString& command);

struct ProgramCall {
    QString program;
    QStringList arguments;
    friend bool operator==(const ProgramCall&, const ProgramCall&) = default;
};

// The program and arguments that open target with a registered command: the
// command cut at its placeholder and split, then the target as one more
// argument of its own. nullopt when no program is left.
std::optional<ProgramCall> HandlerCall(const QString& command, const QString& target);

// The desktop entries that the [Default Applications] group of a mimeapps.list
// (or defaults.list) text names for mimeType, in their order of preference.
QStringList DefaultDesktopEntries(const QString& mimeappsText, const QString& mimeType);

// The Exec value of a desktop entry file's [Desktop Entry] group, with the
// file's own escapes (\s \n \t \r \\) resolved; empty when absent.
QString DesktopEntryExec(const QString& desktopFileText);

// The file of desktop entry id (like "org.example.Browser.desktop") below one of
// the applications folders, or empty. An id with dashes may also live in a
// subfolder ("kde-foo.desktop" as "kde/foo.desktop").
QString FindDesktopEntry(const QString& desktopId, const QStringList& applicationDirs);

} // namespace hw
