// Start-up: the settings are loaded before the dialog opens and saved after it
// has closed, whichever way it closed.
#include "UiTestSupport.h"

#include "platform/CSettingsStore.h"
#include "ui/CGeneralPage.h"
#include "ui/CHillwrightApp.h"
#include "ui/CHillwrightDlg.h"
#include "ui/CPageTabCtrl.h"
#include "ui/CStylePage.h"
#include "ui/CTexturesPage.h"
#include "ui/Resource.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace ui_tests;

namespace {

// Runs the whole start-up against an ini file in a temporary folder, then checks what the dialog
// shows and what the file holds afterwards. A test first seeds the file with Store, then calls
// Run, which works on the open dialog from a queued callback and ends it, and last reads the file
// back with Stored. The folder, the message recorder and the app belong to one test, as gtest
// builds a new fixture for each. The two tests at the end do without the fixture: one uses the
// per-user store, the other a path that cannot be written.
class AppTest : public ::testing::Test {
  protected:
    // The folder starts empty, so a test that stores nothing before Run is a first run.
    QString StorePath() const { return dir.filePath(QStringLiteral("settings.ini")); }

    // Runs start-up on the test's store; `inside` acts on the open dialog,
    // then the dialog is ended by `close` (it must end it).
    void Run(const std::function<void(hw::CHillwrightDlg&)>& inside,
             const std::function<void(hw::CHillwrightDlg&)>& close) {
        // Set only once the dialog was found, so a callback that never came or found no dialog
        // fails the check after InitInstance.
        bool ran = false;
        // Queued before InitInstance, which does not return while the dialog is open: the callback
        // runs in the dialog's own event loop. The locals captured by reference are still alive
        // then.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<hw::CHillwrightDlg*>(QApplication::activeModalWidget());
            // This leaves only the callback, not the test; `ran` stays false and Run reports that
            // too.
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(app.MainWnd(), dlg);
            ran = true;
            if (inside)
                inside(*dlg);
            close(*dlg);
            // A `close` that did not work would keep InitInstance waiting and hang the whole run,
            // so it is recorded as a failure and the dialog is ended here.
            if (dlg->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                dlg->reject();
            }
        });
        // Gone when Run returns, so Stored reads the file with no store object open on it.
        hw::CSettingsStore store(StorePath());
        // False is the expected answer after a run that went well, not a sign of failure.
        EXPECT_FALSE(app.InitInstance(store));
        EXPECT_TRUE(ran);
        // The app must not keep a pointer to the dialog that has ended.
        EXPECT_EQ(app.MainWnd(), nullptr);
    }

    // Presses the button with the mouse, as a user would, instead of calling reject() directly.
    static void ClickClose(hw::CHillwrightDlg& dlg) {
        QTest::mouseClick(hw::GetDlgItemAs<QPushButton>(&dlg, hw::IDCANCEL), Qt::LeftButton);
    }

    // Takes the name without its group and opens the file anew on each call. A missing key reads
    // as 0 or as an empty string, so a check against 0 does not prove that the key was written;
    // the key count in the first-run test does.
    QVariant Stored(const char* name) const {
        QSettings raw(StorePath(), QSettings::IniFormat);
        return raw.value(QStringLiteral("Settings/") + QLatin1String(name));
    }

    // Must come before Run: QSettings writes the value out when `raw` goes, so it is in the file
    // by the time the program loads it.
    void Store(const char* name, const QVariant& value) {
        QSettings raw(StorePath(), QSettings::IniFormat);
        raw.setValue(QStringLiteral("Settings/") + QLatin1String(name), value);
    }

    // Declared first and so destroyed last: the folder outlives the app.
    QTemporaryDir dir;
    CMessageRecorder messages;
    hw::CHillwrightApp app;
};

TEST_F(AppTest, AFirstRunShowsTheDefaultsAndLeavesEveryValue) {
    Run(
        [](hw::CHillwrightDlg& dlg) {
            EXPECT_TRUE(hw::IsDlgButtonChecked(dlg.TexturesPage(), hw::IDC_CRAYSCALE));
            for (int id : {hw::IDC_BRIGHT, hw::IDC_TEXTURES_BY_COLOUR, hw::IDC_DETAIL_FACE,
                           hw::IDC_DETAIL_RED, hw::IDC_DETAIL_GREEN, hw::IDC_DETAIL_BLUE,
                           hw::IDC_STEEP, hw::IDC_HIGH})
                EXPECT_FALSE(hw::IsDlgButtonChecked(dlg.TexturesPage(), id)) << id;
            EXPECT_EQ(hw::GetDlgItemText(dlg.TexturesPage(), hw::IDC_FACE_TEXTURE),
                      "e3u1/grass1_2");
            EXPECT_EQ(hw::GetDlgItemText(dlg.TexturesPage(), hw::IDC_BLUE_TEXTURE),
                      "e1u1/grass1_4");
            // The ground rules' values wait, greyed, for their check boxes.
            const std::pair<int, const char*> waiting[] = {
                {hw::IDC_STEEP_TEXTURE, "e2u1/rocks24_2"},
                {hw::IDC_STEEP_ANGLE, "40"},
                {hw::IDC_HIGH_TEXTURE, "e1u1/floor1_3"},
                {hw::IDC_HIGH_ABOVE, "192"}};
            // Both halves matter: a disabled box already shows its value, so checking its rule
            // later needs no filling in.
            for (const auto& [id, text] : waiting) {
                EXPECT_EQ(hw::GetDlgItemText(dlg.TexturesPage(), id), text) << id;
                EXPECT_FALSE(hw::GetDlgItem(dlg.TexturesPage(), id)->isEnabled()) << id;
            }
            // The stock game; "Simplify" off, its mode the fit with a quarter kept free.
            EXPECT_TRUE(hw::IsDlgButtonChecked(dlg.GeneralPage(), hw::IDC_TARGET_QUAKE2));
            EXPECT_FALSE(hw::IsDlgButtonChecked(dlg.StylePage(), hw::IDC_SIMPLIFY));
            EXPECT_TRUE(hw::IsDlgButtonChecked(dlg.StylePage(), hw::IDC_FIT));
            EXPECT_EQ(hw::GetDlgItemText(dlg.StylePage(), hw::IDC_RESERVE), "25");
            // With "Simplify" off the two mode buttons are disabled as well, though one of them is
            // checked.
            for (int id : {hw::IDC_FIT, hw::IDC_BUDGET, hw::IDC_RESERVE, hw::IDC_MAX_ERROR})
                EXPECT_FALSE(hw::GetDlgItem(dlg.StylePage(), id)->isEnabled()) << id;
        },
        ClickClose);
    // Showing the defaults and reading the pages back changes nothing.
    EXPECT_EQ(app.Settings(), hw::DefaultSettings());
    QSettings raw(StorePath(), QSettings::IniFormat);
    raw.beginGroup(QStringLiteral("Settings"));
    // Every setting is written, not only changed ones. A setting added to or removed from the
    // store changes this count.
    EXPECT_EQ(raw.childKeys().size(), 28);
    EXPECT_EQ(Stored("VisTerrain").toInt(), 0);
    EXPECT_EQ(Stored("Target").toInt(), 0);
    EXPECT_EQ(Stored("SimplifyFit").toInt(), 1);
    EXPECT_EQ(Stored("FitReserve").toInt(), 25);
    EXPECT_EQ(Stored("SteepAngle").toInt(), 40);
    EXPECT_EQ(Stored("HighAbove").toInt(), 192);
    EXPECT_EQ(Stored("TextureHigh").toString(), "e1u1/floor1_3");
    EXPECT_EQ(Stored("Simplify").toInt(), 0);
    EXPECT_EQ(Stored("SimplifyMaxError").toInt(), 2);
    EXPECT_EQ(Stored("SimplifyMaxBrushes").toInt(), 8000);
    EXPECT_EQ(Stored("TextureSide").toString(), "e2u1/rocks24_2");
    EXPECT_EQ(Stored("ColourMethod").toInt(), 0);
}

// A budget and an error a user stored stay for the budget mode; the target,
// the mode and the reserve come back as they were left.
TEST_F(AppTest, TheTargetTheModeAndTheReserveAreKept) {
    // Each number differs from its default (9 against 2, 3000 against 8000, 40 against 25), so a
    // default shown in its place would be noticed.
    Store("Target", 1);
    Store("Simplify", 1);
    Store("SimplifyMaxError", 9);
    Store("SimplifyMaxBrushes", 3000);
    Store("FitReserve", 40);
    Run(
        [](hw::CHillwrightDlg& dlg) {
            EXPECT_TRUE(hw::IsDlgButtonChecked(dlg.GeneralPage(), hw::IDC_TARGET_QBSP));
            // No mode stored: the fit, with the budget's boxes waiting.
            EXPECT_TRUE(hw::IsDlgButtonChecked(dlg.StylePage(), hw::IDC_FIT));
            EXPECT_TRUE(hw::GetDlgItem(dlg.StylePage(), hw::IDC_RESERVE)->isEnabled());
            EXPECT_FALSE(hw::GetDlgItem(dlg.StylePage(), hw::IDC_MAX_ERROR)->isEnabled());
            EXPECT_EQ(hw::GetDlgItemText(dlg.StylePage(), hw::IDC_RESERVE), "40");
            EXPECT_EQ(hw::GetDlgItemText(dlg.StylePage(), hw::IDC_MAX_ERROR), "9");
            EXPECT_EQ(hw::GetDlgItemText(dlg.StylePage(), hw::IDC_MAX_BRUSHES), "3000");
            // The budget mode takes the boxes; the reserve waits.
            hw::GetDlgItemAs<QAbstractButton>(dlg.StylePage(), hw::IDC_BUDGET)->click();
            EXPECT_FALSE(hw::GetDlgItem(dlg.StylePage(), hw::IDC_RESERVE)->isEnabled());
            EXPECT_TRUE(hw::GetDlgItem(dlg.StylePage(), hw::IDC_MAX_ERROR)->isEnabled());
            EXPECT_TRUE(hw::GetDlgItem(dlg.StylePage(), hw::IDC_MAX_BRUSHES)->isEnabled());
            // click() needs an enabled button but not a visible one, so no tab has to be selected
            // first.
            hw::GetDlgItemAs<QAbstractButton>(dlg.GeneralPage(), hw::IDC_TARGET_QUAKE2)->click();
        },
        ClickClose);
    EXPECT_EQ(Stored("Target").toInt(), 0);
    EXPECT_EQ(Stored("SimplifyFit").toInt(), 0);
    // The reserve's box was disabled when the dialog closed; its value is saved all the same.
    EXPECT_EQ(Stored("FitReserve").toInt(), 40);
    EXPECT_EQ(Stored("SimplifyMaxError").toInt(), 9);
    EXPECT_EQ(Stored("SimplifyMaxBrushes").toInt(), 3000);
}

TEST_F(AppTest, StoredTwoAndFiveAreShownAsCrayscaleAndCheckedAndSavedAsZeroAndOne) {
    Store("ColourMethod", 2);
    Store("DetailRed", 5);
    Store("TextureFace", QString());
    Run(
        [](hw::CHillwrightDlg& dlg) {
            EXPECT_TRUE(hw::IsDlgButtonChecked(dlg.TexturesPage(), hw::IDC_CRAYSCALE));
            EXPECT_TRUE(hw::IsDlgButtonChecked(dlg.TexturesPage(), hw::IDC_DETAIL_RED));
            // An empty name could not stand in the map: the default takes its place.
            EXPECT_EQ(hw::GetDlgItemText(dlg.TexturesPage(), hw::IDC_FACE_TEXTURE),
                      hw::kDefaultTextureFace);
        },
        ClickClose);
    // The file gets the values as the page showed them, so the odd numbers do not outlast one run.
    EXPECT_EQ(Stored("ColourMethod").toInt(), 0);
    EXPECT_EQ(Stored("DetailRed").toInt(), 1);
    EXPECT_EQ(Stored("TextureFace").toString(), hw::kDefaultTextureFace);
}

TEST_F(AppTest, EveryWayOfClosingSavesWhatThePageShows) {
    const std::pair<const char*, std::function<void(hw::CHillwrightDlg&)>> ways[] = {
        {"Close", ClickClose},
        {"Escape", [](hw::CHillwrightDlg& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); }},
        {"close box", [](hw::CHillwrightDlg& dlg) { dlg.close(); }},
    };
    // The passes share one file, so each must store something other than the last: method goes 1,
    // 0, 1 and the text typed/1, typed/0, typed/1. The first pass starts from the default 0. A way
    // of closing that did not save would leave the earlier values and fail.
    int method = 1;
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        Run(
            [method](hw::CHillwrightDlg& dlg) {
                // Chosen and left in front: nothing hid the page before the end.
                Tabs(dlg)->SelectPage(2);
                QTest::mouseClick(hw::GetDlgItem(dlg.TexturesPage(),
                                                 method == 1 ? hw::IDC_BRIGHT : hw::IDC_CRAYSCALE),
                                  Qt::LeftButton);
                auto* face = hw::GetDlgItemAs<QLineEdit>(dlg.TexturesPage(), hw::IDC_FACE_TEXTURE);
                // The focus stays in this box until `close` acts, so the text has to be saved
                // without the user having left the box.
                face->setFocus();
                face->selectAll();
                QTest::keyClicks(face, QStringLiteral("typed/%1").arg(method));
            },
            close);
        EXPECT_EQ(Stored("ColourMethod").toInt(), method);
        EXPECT_EQ(Stored("TextureFace").toString(), QStringLiteral("typed/%1").arg(method));
        method = 1 - method;
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AppTest, WhatOneRunSavesTheNextRunShows) {
    Run(
        [](hw::CHillwrightDlg& dlg) {
            // The page is brought to the front because a box on a hidden page cannot take the
            // focus.
            Tabs(dlg)->SelectPage(2);
            for (int id : {hw::IDC_TEXTURES_BY_COLOUR, hw::IDC_DETAIL_FACE, hw::IDC_DETAIL_GREEN})
                QTest::mouseClick(hw::GetDlgItem(dlg.TexturesPage(), id), Qt::LeftButton);
            auto* green = hw::GetDlgItemAs<QLineEdit>(dlg.TexturesPage(), hw::IDC_GREEN_TEXTURE);
            green->setFocus();
            green->selectAll();
            QTest::keyClicks(green, QStringLiteral("moss/green"));
            // The Textures page is hidden again before the end, the opposite of the test above:
            // its values must be saved from there too.
            Tabs(dlg)->SelectPage(0);
        },
        ClickClose);
    // Wipes what the app object still holds, so the second run can only show what it loaded from
    // the file.
    app.Settings() = hw::AppSettings{};
    Run(
        [](hw::CHillwrightDlg& dlg) {
            for (int id : {hw::IDC_TEXTURES_BY_COLOUR, hw::IDC_DETAIL_FACE, hw::IDC_DETAIL_GREEN})
                EXPECT_TRUE(hw::IsDlgButtonChecked(dlg.TexturesPage(), id)) << id;
            EXPECT_FALSE(hw::IsDlgButtonChecked(dlg.TexturesPage(), hw::IDC_DETAIL_RED));
            EXPECT_EQ(hw::GetDlgItemText(dlg.TexturesPage(), hw::IDC_GREEN_TEXTURE), "moss/green");
        },
        ClickClose);
}

// InitInstance without an argument chooses its store itself; the test looks at it through
// QSettings under the same two names. It is cleared before, so that leftovers cannot pass the
// checks, and after, so that later tests find it empty.
TEST(App, TheProgramsOwnStartUpUsesThePellmoorStore) {
    // main() has moved the per-user store into a temporary folder.
    QSettings(QStringLiteral("Pellmoor"), QStringLiteral("Hillwright")).clear();
    CMessageRecorder messages;
    hw::CHillwrightApp app;
    QTimer::singleShot(0, [] {
        if (auto* dlg = qobject_cast<hw::CHillwrightDlg*>(QApplication::activeModalWidget())) {
            // Off by default, so the 1 read back below can only come from this run.
            hw::CheckDlgButton(dlg->TexturesPage(), hw::IDC_DETAIL_BLUE, true);
            dlg->reject();
        }
    });
    EXPECT_FALSE(app.InitInstance());
    QSettings user(QStringLiteral("Pellmoor"), QStringLiteral("Hillwright"));
    EXPECT_EQ(user.value(QStringLiteral("Settings/DetailBlue")).toInt(), 1);
    // Untouched in the dialog, yet stored: the defaults are written here as well.
    EXPECT_EQ(user.value(QStringLiteral("Settings/TextureSide")).toString(), "e2u1/rocks24_2");
    user.clear();
}

} // namespace

// Settings that cannot be written are lost: the program says so, once, as it
// ends: on standard error, or in a box on Windows, where it has no console.
TEST(App, SettingsThatCannotBeSavedAreReportedOnce) {
    QTemporaryDir dir;
    // A folder where a file stands: nothing can be created below it, even by root.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString path = blocker + QStringLiteral("/settings.ini");
    CMessageRecorder messages;
    hw::CHillwrightApp app;
    QTimer::singleShot(0, [] {
        if (auto* dlg = QApplication::activeModalWidget())
            dlg->close();
    });
    // Capture starts before the program does and ends after the store is gone, so a report made at
    // any point between is counted.
    testing::internal::CaptureStderr();
    {
        // The inner block destroys the store before the captured text is read.
        hw::CSettingsStore store(path);
        app.InitInstance(store);
    }
    const std::string err = testing::internal::GetCapturedStderr();
#ifdef _WIN32
    EXPECT_EQ(err, "");
    // Stops the test here if the count is wrong, as the next lines read element 0.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("The settings could not be saved to %1.")
                                          .arg(QDir::toNativeSeparators(path)));
    EXPECT_EQ(messages.shown[0].icon, hw::MessageIcon::Exclamation);
#else
    // The whole of standard error is compared, so a second report or any other line would fail.
    // The path keeps Qt's forward slashes here, while the box shows native ones.
    const std::string expected =
        "Hillwright: the settings could not be saved to " + path.toStdString() + ".\n";
    EXPECT_EQ(err, expected);
    EXPECT_TRUE(messages.shown.empty());
#endif
}
