#pragma once
// The one set of stand-ins the widget tests use for what would block or reach
// outside: message boxes, the desktop (beep, wait cursor), file dialogs and
// progress windows. Each takes the real one's place while it lives, records
// what it was asked and answers as the test says. Given an EventLog, they also
// write what happened into it in order ("box: <text>", "wait on", "wait off",
// "beep", "progress: <text>"). Beside them: finding a control by id and typing
// into a box as a user does.

#include "base/UserMessage.h"
#include "platform/DialogTemplate.h"
#include "platform/Platform.h"
#include "platform/Progress.h"
#include "tests/support/Waiting.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hw::test {

using EventLog = std::vector<std::string>;

class CDesktopRecorder final : public IDesktop {
  public:
    CDesktopRecorder() { SetDesktop(this); }
    explicit CDesktopRecorder(EventLog& log) : m_log(&log) { SetDesktop(this); }
    ~CDesktopRecorder() override { SetDesktop(nullptr); }
    CDesktopRecorder(const CDesktopRecorder&) = delete;
    CDesktopRecorder& operator=(const CDesktopRecorder&) = delete;

    void Beep() override {
        ++beeps;
        Log("beep");
    }
    void BeginWaitCursor() override {
        ++depth;
        Log("wait on");
    }
    void EndWaitCursor() override {
        --depth;
        Log("wait off");
    }

    int beeps = 0;
    int depth = 0; // wait cursors standing

  private:
    void Log(const char* what) {
        if (m_log)
            m_log->push_back(what);
    }
    EventLog* m_log = nullptr;
};

struct ShownMessage {
    QString text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    int waitDepth = 0; // wait cursors standing while the box was up (with a desktop)
};

class CMessageRecorder final : public IMessageBoxes {
  public:
    CMessageRecorder() { SetMessageBoxes(this); }
    CMessageRecorder(EventLog& log, const CDesktopRecorder& desktop)
        : m_log(&log), m_desktop(&desktop) {
        SetMessageBoxes(this);
    }
    ~CMessageRecorder() override { SetMessageBoxes(nullptr); }
    CMessageRecorder(const CMessageRecorder&) = delete;
    CMessageRecorder& operator=(const CMessageRecorder&) = delete;

    MessageResult Show(QWidget*, const QString& text, MessageIcon icon,
                       MessageButtons buttons) override {
        shown.push_back({text, icon, buttons, m_desktop ? m_desktop->depth : 0});
        if (m_log)
            m_log->push_back("box: " + text.toStdString());
        return answer;
    }

    QStringList Texts() const {
        QStringList texts;
        for (const ShownMessage& m : shown)
            texts << m.text;
        return texts;
    }
    void Clear() { shown.clear(); }

    std::vector<ShownMessage> shown;
    MessageResult answer = MessageResult::Ok;

  private:
    EventLog* m_log = nullptr;
    const CDesktopRecorder* m_desktop = nullptr;
};

class CFileDialogRecorder final : public IFileDialogs {
  public:
    CFileDialogRecorder() { SetFileDialogs(this); }
    ~CFileDialogRecorder() override { SetFileDialogs(nullptr); }
    CFileDialogRecorder(const CFileDialogRecorder&) = delete;
    CFileDialogRecorder& operator=(const CFileDialogRecorder&) = delete;

    QString Choose(QWidget*, const FileDialogRequest& request) override {
        requests.push_back(request);
        return path;
    }

    std::vector<FileDialogRequest> requests;
    QString path; // empty: the user cancels
};

// Stands in for the modal loop of the program's own dialogs: answer gets the
// dialog, shown, and does with it what the user would (fill boxes, click OK),
// then says how it ended; without one the dialog is cancelled.
class CModalDialogRecorder final : public IModalDialogs {
  public:
    CModalDialogRecorder() { SetModalDialogs(this); }
    ~CModalDialogRecorder() override { SetModalDialogs(nullptr); }
    CModalDialogRecorder(const CModalDialogRecorder&) = delete;
    CModalDialogRecorder& operator=(const CModalDialogRecorder&) = delete;

    int Run(QDialog& dialog) override {
        ++runs;
        titles << dialog.windowTitle();
        // Shown as the desktop shows it, in front, and the window before it
        // active again once it is gone, so the keys that follow reach it.
        QWidget* before = QApplication::activeWindow();
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        dialog.activateWindow();
        (void)QTest::qWaitForWindowActive(&dialog, kWaitMs);
        const int result = answer ? answer(dialog) : QDialog::Rejected;
        dialog.hide();
        if (before) {
            before->activateWindow();
            (void)QTest::qWaitForWindowActive(before, kWaitMs);
        }
        return result;
    }

    int runs = 0;
    QStringList titles;
    std::function<int(QDialog&)> answer;
};

// Progress that counts its steps and answers `cancelAt` (0: never) with a cancel.
class CProgressRecorder final : public IProgressDialogs {
  public:
    CProgressRecorder(EventLog& log, const CDesktopRecorder& desktop)
        : m_log(log), m_desktop(desktop) {
        SetProgressDialogs(this);
    }
    ~CProgressRecorder() override { SetProgressDialogs(nullptr); }
    CProgressRecorder(const CProgressRecorder&) = delete;
    CProgressRecorder& operator=(const CProgressRecorder&) = delete;

    std::unique_ptr<IProgress> Begin(QWidget*, const QString& text) override {
        m_log.push_back("progress: " + text.toStdString());
        lastDone = 0;
        return std::make_unique<Job>(*this);
    }

    int steps = 0;
    int stepsWithoutWait = 0;
    std::uint64_t lastDone = 0;
    std::uint64_t lastTotal = 0;
    int cancelAt = 0;
    std::function<void()> onStep; // runs in every step, before its answer

  private:
    struct Job final : IProgress {
        explicit Job(CProgressRecorder& owner) : m_owner(owner) {}
        bool Step(std::uint64_t done, std::uint64_t total) override {
            ++m_owner.steps;
            if (m_owner.m_desktop.depth <= 0)
                ++m_owner.stepsWithoutWait;
            EXPECT_GE(done, m_owner.lastDone);
            m_owner.lastDone = done;
            m_owner.lastTotal = total;
            if (m_owner.onStep)
                m_owner.onStep();
            return m_owner.cancelAt == 0 || m_owner.steps < m_owner.cancelAt;
        }
        CProgressRecorder& m_owner;
    };

    EventLog& m_log;
    const CDesktopRecorder& m_desktop;
};

// The control with that id, or a failure naming the id.
template <class T = QWidget> T* Item(const QWidget* host, int id) {
    T* item = GetDlgItemAs<T>(host, id);
    EXPECT_NE(item, nullptr) << "no control " << id;
    return item;
}

// Replaces the text of a box the way a user does: select everything, type.
inline void Retype(QLineEdit* box, const QString& text) {
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

inline void Retype(QWidget* host, int id, const QString& text) {
    auto* box = GetDlgItemAs<QLineEdit>(host, id);
    ASSERT_NE(box, nullptr) << "no box " << id;
    Retype(box, text);
}

} // namespace hw::test
