// The dialog driven from the keyboard alone: changing pages with Ctrl+Tab,
// Ctrl+PageDown and the arrow keys on the tab strip, the context menu from
// any control, and two whole runs through the three pages to a written map.
#include "DialogFixture.h"
#include "ui/Resource.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace ui_tests;

namespace {

class KeyboardTest : public DialogFixture {
  protected:
    static QWidget* Focus() { return QApplication::focusWidget(); }

    // Presses key on whatever has the focus.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = Focus();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
    }

    // Tab (or Shift+Tab) until target has the focus; fails after a full round.
    static void TabTo(QWidget* target, bool backwards = false) {
        for (int i = 0; i < 60 && Focus() != target; ++i)
            Press(backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                  backwards ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(Focus(), target) << "Tab never reached " << target->objectName().toStdString();
    }

    // Types text into the box that has the focus, replacing what it held.
    static void TypeOver(const QString& text) {
        Press(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Focus(), text);
    }

    // The entries of the menu that open() brings up, as "text|shortcut",
    // closed again without a choice; empty when no menu came up. The dialog
    // is active again afterwards, with the focus where it was.
    QStringList MenuShownBy(const std::function<void()>& open) {
        QWidget* const focus = Focus();
        QStringList entries;
        QTimer::singleShot(0, [&entries] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions()) {
                    QString entry = action->text();
                    if (!action->shortcut().isEmpty() && action->isShortcutVisibleInContextMenu())
                        entry += QStringLiteral("|") + action->shortcut().toString();
                    entries << entry;
                }
                menu->close();
            }
        });
        open();
        QApplication::processEvents();
        // The test platform gives no window the activation back by itself.
        dlg->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get(), hw::test::kWaitMs));
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
        return entries;
    }

    int Page() const { return Tabs(*dlg)->GetCurSel(); }
    QWidget* Bar() const { return Tabs(*dlg)->tabBar(); }
};

TEST_F(KeyboardTest, CtrlTabAndCtrlPageKeysStepThroughThePagesRoundAbout) {
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
    };
    const Step steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Tab, Qt::ControlModifier, 2},
        {Qt::Key_Tab, Qt::ControlModifier, 0}, // round to the first
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 2},
        {Qt::Key_PageDown, Qt::ControlModifier, 0},
        {Qt::Key_PageUp, Qt::ControlModifier, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
    };
    // From a box outside the pages and from a box inside one alike.
    for (QWidget* start :
         {static_cast<QWidget*>(GridBox()), Item(dlg->TexturesPage(), hw::IDC_RED_TEXTURE)}) {
        SCOPED_TRACE(start->objectName().toStdString());
        Tabs(*dlg)->SelectPage(start == GridBox() ? 0 : 2);
        start->setFocus(Qt::OtherFocusReason);
        Tabs(*dlg)->SelectPage(0);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.page);
            Press(step.key, step.modifiers);
            EXPECT_EQ(Page(), step.page);
            EXPECT_EQ(VisiblePages(), std::vector<int>{step.page});
        }
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(KeyboardTest, PageKeysCheckTheStylePageAsAClickDoes) {
    Load(MakeImage(64, 64));
    Tabs(*dlg)->SelectPage(1);
    Retype(StyleBox(hw::IDC_H_FACTOR), QStringLiteral("61"));
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Tab, Qt::KeyboardModifiers(Qt::ControlModifier)},
          std::pair{Qt::Key_PageUp, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        messages.Clear();
        Press(key, modifiers);
        EXPECT_EQ(messages.Texts(), QStringList{"Please enter an integer between 1 and 60."});
        EXPECT_EQ(Page(), 1);
        EXPECT_EQ(VisiblePages(), std::vector<int>{1});
        EXPECT_EQ(Focus(), StyleBox(hw::IDC_H_FACTOR));
        EXPECT_EQ(StyleBox(hw::IDC_H_FACTOR)->selectedText(), "61");
    }
}

TEST_F(KeyboardTest, TheTabStripIsATabStopWhereTheArrowsChangePages) {
    EXPECT_EQ(Bar()->focusPolicy(), Qt::TabFocus);
    TabTo(Bar());
    Press(Qt::Key_Right);
    EXPECT_EQ(Page(), 1);
    Press(Qt::Key_Right);
    EXPECT_EQ(Page(), 2);
    Press(Qt::Key_Left);
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(VisiblePages(), std::vector<int>{1});
    EXPECT_EQ(Focus(), Bar());
    // The next Tab goes into the page shown.
    Press(Qt::Key_Tab);
    EXPECT_TRUE(dlg->StylePage()->isAncestorOf(Focus()));
    // A click on a tab leaves the focus where it was.
    GridBox()->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(Tabs(*dlg)->tabBar(), Qt::LeftButton, {},
                      Tabs(*dlg)->tabBar()->tabRect(2).center());
    EXPECT_EQ(Page(), 2);
    EXPECT_EQ(Focus(), GridBox());
}

TEST_F(KeyboardTest, TheMenuKeyAndShiftF10OpenTheDialogsMenuFromAnyControl) {
    // Every entry, with its shortcut where it has one.
    QStringList about;
    for (QAction* entry : dlg->MenuEntries())
        about << entry->text() + (entry->shortcut().isEmpty()
                                      ? QString()
                                      : QStringLiteral("|") + entry->shortcut().toString());
    ASSERT_TRUE(about.contains(QStringLiteral("&About Hillwright...")));
    Tabs(*dlg)->SelectPage(1);
    QWidget* const controls[] = {GridBox(), StyleBox(hw::IDC_X_SIZE), Item(dlg.get(), hw::IDOK),
                                 Bar()};
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        control->setFocus(Qt::OtherFocusReason);
        // The Menu key reaches the focused control as a request from the keyboard.
        EXPECT_EQ(MenuShownBy([&] {
                      QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                                control->mapToGlobal(QPoint(2, 2)));
                      QCoreApplication::sendEvent(control, &request);
                  }),
                  about);
        EXPECT_EQ(MenuShownBy([&] { QTest::keyClick(control, Qt::Key_F10, Qt::ShiftModifier); }),
                  about);
    }
    // A right click on an edit box keeps the box's own menu.
    const QStringList own = MenuShownBy([&] {
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2),
                                GridBox()->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(GridBox(), &click);
    });
    EXPECT_FALSE(own.isEmpty());
    EXPECT_FALSE(own.contains(QStringLiteral("&About Hillwright...")));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(KeyboardTest, MenuEntriesShowTheirShortcutsWhichWorkWithTheMenuClosed) {
    int runs = 0;
    // One line adds an entry with its shortcut.
    dlg->AddMenuEntry(QStringLiteral("&Seventh entry"), QKeySequence(Qt::CTRL | Qt::Key_7),
                      [&runs] { ++runs; });
    GridBox()->setFocus(Qt::OtherFocusReason);
    const QStringList shown = MenuShownBy([] { Press(Qt::Key_F10, Qt::ShiftModifier); });
    EXPECT_TRUE(shown.contains(QStringLiteral("&About Hillwright...")));
    EXPECT_TRUE(shown.contains(QStringLiteral("3D &View...|") +
                               QKeySequence(Qt::CTRL | Qt::Key_3).toString()));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.back(),
              QStringLiteral("&Seventh entry|") + QKeySequence(Qt::CTRL | Qt::Key_7).toString());
    EXPECT_EQ(runs, 0);
    Press(Qt::Key_7, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
    Tabs(*dlg)->SelectPage(2);
    Item(dlg->TexturesPage(), hw::IDC_SIDE_TEXTURE)->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_7, Qt::ControlModifier);
    EXPECT_EQ(runs, 2);
}

// The whole way from the keyboard: Ctrl+Tab and Ctrl+PageDown between the
// pages, Tab between the controls, a value on every page, and the map
// written from the "Done" button.
TEST_F(KeyboardTest, AWholeRunWithThePageKeys) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString map = folder.filePath(QStringLiteral("keys.map"));
    Load(MakeImage(9, 9, [](std::uint32_t x, std::uint32_t y) { return int(x * 20 + y); }));

    Press(Qt::Key_Tab, Qt::ControlModifier); // to "Style"
    ASSERT_EQ(Page(), 1);
    TabTo(StyleBox(hw::IDC_H_FACTOR));
    TypeOver(QStringLiteral("3"));
    TabTo(StyleBox(hw::IDC_X_SIZE));
    TypeOver(QStringLiteral("48"));
    Press(Qt::Key_PageDown, Qt::ControlModifier); // to "Textures"
    ASSERT_EQ(Page(), 2);
    EXPECT_EQ(Figure(hw::IDC_MAX_MAP_SIZE)->text(), "384x256x766");
    TabTo(Item(dlg->TexturesPage(), hw::IDC_SIDE_TEXTURE));
    TypeOver(QStringLiteral("keys/side"));
    Press(Qt::Key_Tab, Qt::ControlModifier); // round to "General"
    ASSERT_EQ(Page(), 0);
    TabTo(Item(dlg->GeneralPage(), hw::IDC_MAP_FILE));
    TypeOver(map);
    TabTo(Item(dlg.get(), hw::IDOK));
    Press(Qt::Key_Space);

    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join('|').toStdString();
    QFile file(map);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains(" keys/side ")) << text.left(400).toStdString();
    EXPECT_EQ(settings.TextureSide, "keys/side");
    EXPECT_EQ(dlg->StylePage()->Options().hFactor, 3u);
    EXPECT_EQ(dlg->StylePage()->Options().xSize, 48u);
}

// The same from the tab strip: Tab onto it, the arrows between the pages, a
// refused value on the way, and Enter for "Done" from the strip itself.
TEST_F(KeyboardTest, AWholeRunFromTheTabStrip) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString map = folder.filePath(QStringLiteral("strip.map"));
    Load(MakeImage(9, 9));

    TabTo(Bar());
    Press(Qt::Key_Right); // "Style"
    ASSERT_EQ(Page(), 1);
    Press(Qt::Key_Tab);
    TabTo(StyleBox(hw::IDC_Y_SIZE));
    TypeOver(QStringLiteral("2")); // below 4
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(messages.Texts(), QStringList{"Please enter an integer between 4 and 8000."});
    // Refused on leaving: the box has the focus back, its text selected.
    ASSERT_EQ(Focus(), StyleBox(hw::IDC_Y_SIZE));
    QTest::keyClicks(Focus(), QStringLiteral("40"));
    EXPECT_EQ(StyleBox(hw::IDC_Y_SIZE)->text(), "40");
    messages.Clear();
    TabTo(Bar(), true);
    Press(Qt::Key_Right); // "Textures"
    ASSERT_EQ(Page(), 2);
    Press(Qt::Key_Tab);
    TabTo(Item(dlg->TexturesPage(), hw::IDC_FACE_TEXTURE));
    TypeOver(QStringLiteral("strip/face"));
    TabTo(Bar(), true);
    Press(Qt::Key_Left);
    Press(Qt::Key_Left); // "General"
    ASSERT_EQ(Page(), 0);
    Press(Qt::Key_Tab);
    TabTo(Item(dlg->GeneralPage(), hw::IDC_MAP_FILE));
    TypeOver(map);
    TabTo(Bar(), true);
    Press(Qt::Key_Return);

    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join('|').toStdString();
    QFile file(map);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(" strip/face "));
    EXPECT_EQ(dlg->StylePage()->Options().ySize, 40u);
    EXPECT_TRUE(dlg->isVisible());
}

} // namespace
