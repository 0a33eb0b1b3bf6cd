// The end of a Windows session (logging off, shutting down), as the system
// announces it to the program's windows: the session may end, the dialog ends
// as after a termination signal, and the settings are saved.
#include "UiTestSupport.h"

#include "platform/CSettingsStore.h"
#include "platform/StopSignals.h"
#include "ui/CHillwrightApp.h"
#include "ui/CHillwrightDlg.h"
#include "ui/CTexturesPage.h"
#include "ui/Resource.h"

#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

#include <windows.h>

#include "platform/NoWindowsMacros.h"

namespace {

TEST(SessionEnd, TheDialogEndsAndTheSettingsAreSaved) {
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        GTEST_SKIP() << "the session's end comes as a message to a real window";
    hw::ListenForStopSignals();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    ui_tests::CMessageRecorder messages;
    hw::CHillwrightApp app;
    bool asked = false;
    LRESULT answer = FALSE;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<hw::CHillwrightDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        hw::CheckDlgButton(dlg->TexturesPage(), hw::IDC_DETAIL_BLUE, true);
        answer = SendMessageW(reinterpret_cast<HWND>(dlg->winId()), WM_QUERYENDSESSION, 0,
                              ENDSESSION_LOGOFF);
        asked = true;
    });
    // Should the message go unheard, the test ends the dialog itself, and fails.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] {
        ADD_FAILURE() << "the dialog stayed open after the session's end";
        if (QWidget* dlg = QApplication::activeModalWidget())
            dlg->close();
    });
    bound.start(60000);
    {
        hw::CSettingsStore store(path);
        EXPECT_FALSE(app.InitInstance(store));
    }
    bound.stop();
    EXPECT_TRUE(asked);
    EXPECT_EQ(answer, TRUE) << "the program held up the end of the session";
    EXPECT_EQ(hw::StopExitCode(), 128 + SIGTERM);
    hw::ClearStopSignal();
    EXPECT_TRUE(messages.shown.empty());
    const QSettings stored(path, QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("Settings/DetailBlue")).toInt(), 1);
}

} // namespace
