#pragma once
// What the program needs of the desktop beyond plain widgets: modal boxes, file
// dialogs, the wait cursor, the beep and opening documents. Everything modal
// goes through these interfaces so tests can replace them and never block.

#include "base/UserMessage.h"

#include <QPair>
#include <QString>
#include <QStringList>

#include <string>

class QDialog;
class QWidget;

namespace hw {

// SaveDiscardCancel is the standard question before unsaved work is let go.
enum class MessageButtons { Ok, OkCancel, SaveDiscardCancel };
enum class MessageResult { Ok, Cancel, Save, Discard };

class IMessageBoxes {
  public:
    virtual ~IMessageBoxes() = default;
    // The caption is always the application name.
    virtual MessageResult Show(QWidget* parent, const QString& text, MessageIcon icon,
                               MessageButtons buttons) = 0;
};

struct FileDialogRequest {
    bool save = false;                          // false: open dialog
    QString filterName;                         // "Bitmap", "Quake map"
    QString filterPattern;                      // "*.bmp", "*.map"
    QList<QPair<QString, QString>> moreFilters; // further name and pattern pairs, offered after it
    QString defaultExtension;                   // "" or "map"
    bool overwritePrompt = false;
    bool createPrompt = false;
    QString directory; // the folder to start in; "" for the dialog's own choice
    QString fileName;  // a name offered in the box ("hills.png"); "" for none
};

class IFileDialogs {
  public:
    virtual ~IFileDialogs() = default;
    // The chosen full path, or an empty string when the user cancelled.
    virtual QString Choose(QWidget* parent, const FileDialogRequest& request) = 0;
};

class IDesktop {
  public:
    virtual ~IDesktop() = default;
    virtual void Beep() = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
};

// Runs one of the program's own dialogs modally ("New...", the About box).
class IModalDialogs {
  public:
    virtual ~IModalDialogs() = default;
    // QDialog::Accepted or QDialog::Rejected, as the dialog ended.
    virtual int Run(QDialog& dialog) = 0;
};

// The program's current implementations; tests install their own.
IMessageBoxes& MessageBoxes();
IFileDialogs& FileDialogs();
IDesktop& Desktop();
void SetMessageBoxes(IMessageBoxes* boxes); // nullptr restores the Qt one
void SetFileDialogs(IFileDialogs* dialogs);
void SetDesktop(IDesktop* desktop);
IModalDialogs& ModalDialogs();
void SetModalDialogs(IModalDialogs* dialogs); // nullptr restores QDialog::exec

// Shows a message through MessageBoxes() with the application name as caption;
// without an icon of its own it carries the exclamation mark.
MessageResult AfxMessageBox(QWidget* parent, const QString& text,
                            MessageIcon icon = MessageIcon::None,
                            MessageButtons buttons = MessageButtons::Ok);

// A file name as the core takes it (image/SystemPath.h): UTF-8 on Windows,
// which hands it to the system as UTF-16; the system's own bytes elsewhere.
std::string CoreFileName(const QString& name);

// Keeps the wait cursor for a scope.
class CWaitCursor {
  public:
    CWaitCursor() { Desktop().BeginWaitCursor(); }
    ~CWaitCursor() { Desktop().EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

} // namespace hw
