/*
 * Gives the program its modal boxes, file dialogs, beep and wait cursor through replaceable
 * interfaces, with Qt implementations as the default. Each accessor returns the installed
 * replacement or, when its pointer is null, the Qt object, and looks this up anew on every call.
 * The setters only store a pointer: nothing here owns or deletes a replacement, so it must outlive
 * its installation. There is no locking around these pointers.
 */
#include "platform/Platform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

namespace hw {

namespace {

// None, like a value outside the enum, ends in NoIcon.
QMessageBox::Icon ToQtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

class CQtMessageBoxes final : public IMessageBoxes {
  public:
    MessageResult Show(QWidget* parent, const QString& text, MessageIcon icon,
                       MessageButtons buttons) override {
        QMessageBox box(ToQtIcon(icon), QCoreApplication::applicationName(), text,
                        QMessageBox::NoButton, parent);
        // Messages can hold file names; left to detect the format itself, Qt could take a text
        // with angle brackets for markup.
        box.setTextFormat(Qt::PlainText);
        if (buttons == MessageButtons::SaveDiscardCancel) {
            box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Save);
            // Escape and closing the window count as Cancel, so unsaved work is let go only by an
            // explicit Discard.
            box.setEscapeButton(QMessageBox::Cancel);
            switch (box.exec()) {
            case QMessageBox::Save:
                return MessageResult::Save;
            case QMessageBox::Discard:
                return MessageResult::Discard;
            default:
                return MessageResult::Cancel;
            }
        }
        if (buttons == MessageButtons::OkCancel) {
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Cancel);
        } else {
            box.setStandardButtons(QMessageBox::Ok);
            // A box with one button has nothing to refuse: closing it also answers Ok, and callers
            // never see Cancel from it.
            box.setEscapeButton(QMessageBox::Ok);
        }
        return box.exec() == QMessageBox::Ok ? MessageResult::Ok : MessageResult::Cancel;
    }
};

// An open dialog that may name a file that is not there yet asks before it
// hands the name back, as the desktop's own open dialog does with that option.
bool ConfirmCreate(QWidget* parent, const QString& path) {
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(),
                    QStringLiteral("%1\nThis file does not exist.\nCreate the file?")
                        .arg(QFileInfo(path).fileName()),
                    QMessageBox::Yes | QMessageBox::No, parent);
    // The file name is part of the text and must be shown as typed, not read as markup.
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

class CQtFileDialogs final : public IFileDialogs {
  public:
    QString Choose(QWidget* parent, const FileDialogRequest& request) override {
        QFileDialog dialog(parent, QCoreApplication::applicationName());
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Naming a new file is what the create prompt is there for.
        dialog.setFileMode(request.save || request.createPrompt ? QFileDialog::AnyFile
                                                                : QFileDialog::ExistingFile);
        // Qt reads the pattern from the brackets: "Bitmap" and "*.bmp" become "Bitmap (*.bmp)".
        // Passing both values to one arg call keeps a percent sign in the name from being taken
        // for a placeholder.
        QStringList filters{
            QStringLiteral("%1 (%2)").arg(request.filterName, request.filterPattern)};
        for (const auto& [name, pattern] : request.moreFilters)
            filters << QStringLiteral("%1 (%2)").arg(name, pattern);
        dialog.setNameFilters(filters); // the first one preselected
        // With "map" as the suffix, a typed "hills" comes back as "hills.map", and that completed
        // name is the one the existence check below looks at.
        if (!request.defaultExtension.isEmpty())
            dialog.setDefaultSuffix(request.defaultExtension);
        if (!request.directory.isEmpty())
            dialog.setDirectory(request.directory);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        // Only a save dialog asks before replacing a file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite,
                         !(request.save && request.overwritePrompt));
        // Refusing to create the file runs the same dialog object again instead of cancelling. If
        // "hills.map" is missing, No returns to the dialog, Yes returns the path, and only
        // cancelling the dialog itself gives the empty string.
        for (;;) {
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return {};
            // Both file modes set above allow a single name, so the first entry is the whole
            // choice.
            const QString path = dialog.selectedFiles().constFirst();
            if (!request.save && request.createPrompt && !QFileInfo::exists(path) &&
                !ConfirmCreate(&dialog, path))
                continue;
            return path;
        }
    }
};

class CQtDesktop final : public IDesktop {
  public:
    void Beep() override { QApplication::beep(); }
    // Qt stacks override cursors, so every Begin needs exactly one End. Nested CWaitCursor scopes
    // therefore keep the wait cursor until the outermost one ends.
    void BeginWaitCursor() override { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    void EndWaitCursor() override { QGuiApplication::restoreOverrideCursor(); }
};

class CQtModalDialogs final : public IModalDialogs {
  public:
    int Run(QDialog& dialog) override { return dialog.exec(); }
};

// These objects exist before main creates the application object. That works because they hold no
// state and touch Qt only when called.
CQtMessageBoxes g_qtMessageBoxes;
CQtFileDialogs g_qtFileDialogs;
CQtDesktop g_qtDesktop;

IMessageBoxes* g_messageBoxes = nullptr;
IFileDialogs* g_fileDialogs = nullptr;
IDesktop* g_desktop = nullptr;
CQtModalDialogs g_qtModalDialogs;
IModalDialogs* g_modalDialogs = nullptr;

} // namespace

IMessageBoxes& MessageBoxes() {
    return g_messageBoxes ? *g_messageBoxes : g_qtMessageBoxes;
}
IFileDialogs& FileDialogs() {
    return g_fileDialogs ? *g_fileDialogs : g_qtFileDialogs;
}
IDesktop& Desktop() {
    return g_desktop ? *g_desktop : g_qtDesktop;
}

void SetMessageBoxes(IMessageBoxes* boxes) {
    g_messageBoxes = boxes;
}
void SetFileDialogs(IFileDialogs* dialogs) {
    g_fileDialogs = dialogs;
}
// CWaitCursor asks Desktop() once on entry and again on exit. Changing the desktop inside such a
// scope would send Begin to one object and End to another, leaving the cursor stack unbalanced.
void SetDesktop(IDesktop* desktop) {
    g_desktop = desktop;
}
IModalDialogs& ModalDialogs() {
    return g_modalDialogs ? *g_modalDialogs : g_qtModalDialogs;
}
void SetModalDialogs(IModalDialogs* dialogs) {
    g_modalDialogs = dialogs;
}

MessageResult AfxMessageBox(QWidget* parent, const QString& text, MessageIcon icon,
                            MessageButtons buttons) {
    // A program message that names no icon is a warning, as the framework
    // shows its boxes.
    if (icon == MessageIcon::None)
        icon = MessageIcon::Exclamation;
    // The icon is settled before the call, so a replacement installed by a test receives
    // Exclamation, not None.
    return MessageBoxes().Show(parent, text, icon, buttons);
}

std::string CoreFileName(const QString& name) {
#ifdef _WIN32
    // toStdString yields UTF-8 whatever the system's code page, which is what PathFromUtf8
    // expects.
    return name.toStdString();
#else
    return QFile::encodeName(name).toStdString();
#endif
}

} // namespace hw
