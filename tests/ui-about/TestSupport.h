#pragma once
// Stand-ins for the desktop that record what the code under test asked of it
// and answer as the test says (each replaces the real one while it lives), and
// mouse input sent straight to a widget.

#include "platform/Platform.h"
#include "platform/ShellOpen.h"
#include "tests/support/UiFakes.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <vector>

namespace hw::test {

class CShellRecorder final : public IShell {
  public:
    CShellRecorder() { SetShell(this); }
    ~CShellRecorder() override { SetShell(nullptr); }

    bool OpenUrl(const QUrl& url) override {
        openedUrls.push_back(url);
        return openUrlAnswer;
    }
    QString HtmlHandlerCommand() override {
        ++handlerQueries;
        return handlerCommand;
    }
    int StartProgram(const QString& program, const QStringList& arguments) override {
        started.push_back({program, arguments});
        return startAnswer;
    }

    bool openUrlAnswer = true;
    QString handlerCommand;
    int startAnswer = kOpenSucceeded;

    std::vector<QUrl> openedUrls;
    int handlerQueries = 0;
    std::vector<ProgramCall> started;
};

// The about tests' names for the shared recorders.
using CMessageBoxRecorder = CMessageRecorder;

inline void MouseMove(QWidget* widget, QPoint to) {
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(widget->mapToGlobal(to)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// A left click near the widget's top left corner.
inline void MouseClick(QWidget* widget) {
    const QPointF at(2, 2);
    const QPointF global(widget->mapToGlobal(at.toPoint()));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

} // namespace hw::test
