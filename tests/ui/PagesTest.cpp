// The three option pages inside the main dialog: their starting values, their
// checks and messages, the "Style" page coming forward, the output file's
// browse button, and what the "Textures" page publishes.
#include "DialogFixture.h"
#include "ui/Resource.h"

#include <QCheckBox>
#include <QDir>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace ui_tests;

namespace {

// Both shortcuts go through dlg at the moment of the call, so they still work in tests that reset
// the dialog and open a second one. A widget pointer fetched before dlg.reset() belongs to the old
// dialog and has to be fetched again.
class PagesTest : public DialogFixture {
  protected:
    QLineEdit* TextureBox(int id) const { return Item<QLineEdit>(dlg->TexturesPage(), id); }
    bool Checked(int id) const { return hw::IsDlgButtonChecked(dlg->TexturesPage(), id); }
};

// The style is checked twice, through the three radio buttons and through CheckedStyle(), which
// ties the button ids to the enum values.
TEST_F(PagesTest, StylePageStartsWithXStyleAndCellsOf32) {
    EXPECT_EQ(StyleBox(hw::IDC_H_FACTOR)->text(), "1");
    EXPECT_EQ(StyleBox(hw::IDC_X_SIZE)->text(), "32");
    EXPECT_EQ(StyleBox(hw::IDC_Y_SIZE)->text(), "32");
    EXPECT_TRUE(hw::IsDlgButtonChecked(dlg->StylePage(), hw::IDC_CROSS_STYLE));
    EXPECT_FALSE(hw::IsDlgButtonChecked(dlg->StylePage(), hw::IDC_BACKSLASH_STYLE));
    EXPECT_FALSE(hw::IsDlgButtonChecked(dlg->StylePage(), hw::IDC_SLASH_STYLE));
    EXPECT_EQ(dlg->StylePage()->CheckedStyle(), hw::SplitStyle::Cross);
}

TEST_F(PagesTest, TheSplitStylesExcludeEachOther) {
    // Page 1 has to be in front before its radio buttons are clicked, as it would for a user.
    Tabs(*dlg)->SelectPage(1);
    QTest::mouseClick(Item<QRadioButton>(dlg->StylePage(), hw::IDC_BACKSLASH_STYLE),
                      Qt::LeftButton);
    EXPECT_EQ(dlg->StylePage()->CheckedStyle(), hw::SplitStyle::Backslash);
    // The test never unchecks the old button itself: the click on the new one has to do it.
    EXPECT_FALSE(hw::IsDlgButtonChecked(dlg->StylePage(), hw::IDC_CROSS_STYLE));
    QTest::mouseClick(Item<QRadioButton>(dlg->StylePage(), hw::IDC_SLASH_STYLE), Qt::LeftButton);
    EXPECT_EQ(dlg->StylePage()->CheckedStyle(), hw::SplitStyle::Slash);
    EXPECT_FALSE(hw::IsDlgButtonChecked(dlg->StylePage(), hw::IDC_BACKSLASH_STYLE));
}

// One row: the id of the box to spoil, the text typed into it, and the exact message expected when
// the page is left.
struct StyleCheck {
    int box;
    const char* typed;
    const char* message;
};

// The parameter interface adds GetParam() to the dialog fixture. Each row runs as a test of its
// own with a new fixture object, so a bad value from one row can't reach the next.
class StyleChecksTest : public DialogFixture, public ::testing::WithParamInterface<StyleCheck> {};

// A bad value on the "Style" page, then a click on the "General" tab: one
// message, the "Style" page comes back alone, the focus in the bad box.
TEST_P(StyleChecksTest, LeavingTheStylePageChecksItsBoxes) {
    const StyleCheck& c = GetParam();
    Load(MakeImage(64, 64));
    // The figure is noted before the bad value goes in, so that the later comparison shows a
    // refused value left it alone.
    const QString before = Figure(hw::IDC_MAX_MAP_SIZE)->text();
    ClickTab(1);
    ASSERT_EQ(VisiblePages(), std::vector<int>{1});
    Retype(StyleBox(c.box), QString::fromLatin1(c.typed));
    ClickTab(0);
    // Comparing the whole list also proves there was just one message. Bringing the page back and
    // moving the focus must not set off a second check.
    EXPECT_EQ(messages.Texts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_EQ(Tabs(*dlg)->GetCurSel(), 1);
    EXPECT_EQ(VisiblePages(), std::vector<int>{1});
    EXPECT_EQ(QApplication::focusWidget(), StyleBox(c.box));
    // The whole text has to be selected, so that typing replaces it. In the rows with an empty box
    // both sides are empty.
    EXPECT_EQ(StyleBox(c.box)->selectedText(), StyleBox(c.box)->text());
    EXPECT_EQ(Figure(hw::IDC_MAX_MAP_SIZE)->text(), before);

    // Put right, the page lets the user go and the figures follow.
    messages.Clear();
    // 8 lies within 1 to 60 as well as 4 to 8000, so the same value puts any row right.
    Retype(StyleBox(c.box), QStringLiteral("8"));
    ClickTab(0);
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join('|').toStdString();
    EXPECT_EQ(VisiblePages(), std::vector<int>{0});
}

// 0 and 61 stand one step outside the range 1 to 60, and 8001 one step above 4 to 8000. An empty
// box fails earlier, as no number at all, and so gets the other message; 0 is a number and gets
// the one about the range.
INSTANTIATE_TEST_SUITE_P(
    Boxes, StyleChecksTest,
    ::testing::Values(
        StyleCheck{hw::IDC_H_FACTOR, "61", "Please enter an integer between 1 and 60."},
        StyleCheck{hw::IDC_H_FACTOR, "0", "Please enter an integer between 1 and 60."},
        StyleCheck{hw::IDC_H_FACTOR, "", "Please enter a positive integer."},
        StyleCheck{hw::IDC_X_SIZE, "8001", "Please enter an integer between 4 and 8000."},
        StyleCheck{hw::IDC_Y_SIZE, "", "Please enter a positive integer."}));

TEST_F(PagesTest, ASizeBoxIsCheckedWhenItLosesTheFocus) {
    Load(MakeImage(64, 64));
    ClickTab(1);
    // 3 is one below the smallest size. Typing it must stay silent, since the check belongs to the
    // loss of focus and not to each key.
    Retype(StyleBox(hw::IDC_X_SIZE), QStringLiteral("3"));
    EXPECT_TRUE(messages.shown.empty());
    StyleBox(hw::IDC_Y_SIZE)->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(messages.Texts(), QStringList{"Please enter an integer between 4 and 8000."});
    // The focus was sent to the Y box but has to end up back in the X box, where the bad value is.
    EXPECT_EQ(QApplication::focusWidget(), StyleBox(hw::IDC_X_SIZE));
    EXPECT_EQ(VisiblePages(), std::vector<int>{1});

    // A good size is taken in on leaving its box, and the figures follow it.
    messages.Clear();
    Retype(StyleBox(hw::IDC_X_SIZE), QStringLiteral("4"));
    StyleBox(hw::IDC_H_FACTOR)->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(messages.shown.empty());
    // The size is in the page's options while the page is still in front; no change of tab is
    // needed for the two size boxes.
    EXPECT_EQ(dlg->StylePage()->Options().xSize, 4u);
    // A side of 64 pixels counts as 63 cells: 63 * 4 = 252 for the new X size, 63 * 32 = 2016 for
    // the Y size left at its start value.
    EXPECT_EQ(Figure(hw::IDC_MAX_MAP_SIZE)->text(), "252x2016x256");
}

// The height factor behaves unlike the size boxes: losing the focus does not take it in, hiding
// the page does. The same figure is therefore read twice, once after each step.
TEST_F(PagesTest, TheHeightFactorIsTakenInWhenThePageIsLeft) {
    Load(MakeImage(64, 64));
    ClickTab(1);
    Retype(StyleBox(hw::IDC_H_FACTOR), QStringLiteral("2"));
    StyleBox(hw::IDC_X_SIZE)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Figure(hw::IDC_MAX_MAP_SIZE)->text(),
              "2016x2016x256"); // the H factor box asks for nothing
    ClickTab(2);
    // Doubling the factor moves the height from 256 to 511, which fits 255 * factor + 1. The two
    // widths stay at 63 * 32 = 2016.
    EXPECT_EQ(Figure(hw::IDC_MAX_MAP_SIZE)->text(), "2016x2016x511");
    EXPECT_TRUE(messages.shown.empty());
}

// The signal spies sit inside the table and are built in place there, because a spy can't be
// copied. For the same reason the loop takes its rows by reference.
TEST_F(PagesTest, APagePutAwayOnItsOwnAsksForFreshFiguresOnce) {
    const struct {
        const char* name;
        int index;
        QWidget* page;
        QSignalSpy asked;
    } pages[] = {
        {"General",
         0,
         dlg->GeneralPage(),
         {dlg->GeneralPage(), &hw::CGeneralPage::FiguresOutOfDate}},
        {"Style", 1, dlg->StylePage(), {dlg->StylePage(), &hw::CStylePage::FiguresOutOfDate}},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        ClickTab(p.index);
        // The count is taken after the page has come forward, so signals sent while it was being
        // shown don't matter and the next line measures the hiding alone.
        const auto before = p.asked.count();
        // Tab 2 is the way out for both rows because the "Textures" page is not in the table;
        // going there hides just the page under test.
        ClickTab(2);
        EXPECT_EQ(p.asked.count(), before + 1);
        EXPECT_TRUE(p.page->isHidden());
    }
    // A page hidden with the whole dialog does not ask.
    ClickTab(1);
    const auto before = pages[1].asked.count();
    // Qt sends a hide event to the visible children of a window that is hidden, so the page has to
    // tell this case from being put away by a change of tab.
    dlg->hide();
    EXPECT_EQ(pages[1].asked.count(), before);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PagesTest, ClosingWithABadStyleValueSaysNothing) {
    ClickTab(1);
    // 99 is over the limit of 60 and would be refused on a change of tab. The height factor's box
    // has no check on losing the focus, so a message here could come only from closing the dialog.
    Retype(StyleBox(hw::IDC_H_FACTOR), QStringLiteral("99"));
    QTest::mouseClick(Item<QPushButton>(dlg.get(), hw::IDCANCEL), Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PagesTest, BrowseAsksForAQuakeMapAndTakesTheChosenPath) {
    // The recorder answers the page's file requests with its path and keeps what was asked for, so
    // no real file dialog opens.
    CFileDialogRecorder files;
    files.path = QStringLiteral("/maps/valley.map");
    QLineEdit* box = Item<QLineEdit>(dlg->GeneralPage(), hw::IDC_MAP_FILE);
    EXPECT_EQ(box->text(), "terrain.map");
    QTest::mouseClick(Item<QPushButton>(dlg->GeneralPage(), hw::IDC_BROWSE), Qt::LeftButton);
    ASSERT_EQ(files.requests.size(), 1u);
    // This refers into the recorder's own list, which the second click on Browse may grow, so
    // everything about the first request is read before that click.
    const hw::FileDialogRequest& r = files.requests[0];
    // The request is of the open kind although the file is an output, with the prompts for
    // overwriting and for creating both switched on.
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.filterName, "Quake map");
    EXPECT_EQ(r.filterPattern, "*.map");
    EXPECT_EQ(r.defaultExtension, "map");
    EXPECT_TRUE(r.overwritePrompt);
    EXPECT_TRUE(r.createPrompt);
    EXPECT_EQ(box->text(), "/maps/valley.map");
    // The text in the box and the value the page hands out are compared separately, since a chosen
    // path has to reach both. After a cancelled choice both have to keep the earlier path.
    EXPECT_EQ(dlg->GeneralPage()->MapFile(), "/maps/valley.map");

    files.path.clear(); // cancelled
    QTest::mouseClick(Item<QPushButton>(dlg->GeneralPage(), hw::IDC_BROWSE), Qt::LeftButton);
    EXPECT_EQ(box->text(), "/maps/valley.map");
    EXPECT_EQ(dlg->GeneralPage()->MapFile(), "/maps/valley.map");
}

// The texture boxes hold 255 characters; the map file's box a path as long as
// the system takes, so that a typed name is never cut short without a word.
TEST_F(PagesTest, TextureBoxesHoldAtMost255CharactersTheMapFileBoxAWholePath) {
    // 300 characters are more than a texture box takes, so finding them whole shows that the map
    // file's box does not share that limit.
    const QString longPath(300, QLatin1Char('a'));
    QLineEdit* mapFile = Item<QLineEdit>(dlg->GeneralPage(), hw::IDC_MAP_FILE);
    Retype(mapFile, longPath);
    EXPECT_EQ(mapFile->text(), longPath);
#if defined(__linux__)
    // Linux counts the closing zero in its path limit of 4096, which leaves 4095 characters for
    // the name.
    EXPECT_EQ(mapFile->maxLength(), 4095);
#endif
    for (int id :
         {hw::IDC_FACE_TEXTURE, hw::IDC_SIDE_TEXTURE, hw::IDC_RED_TEXTURE, hw::IDC_GREEN_TEXTURE,
          hw::IDC_BLUE_TEXTURE, hw::IDC_STEEP_TEXTURE, hw::IDC_HIGH_TEXTURE})
        EXPECT_EQ(TextureBox(id)->maxLength(), 255) << id;
}

TEST_F(PagesTest, LongTextPutInByTheProgramIsKeptWholeNotCut) {
    // A chosen path longer than the box's limit stays whole, and taking it in
    // says what is wrong instead of exporting to a shortened name.
    CFileDialogRecorder files;
    // The limit is read from the box before Browse is used, for two reasons: it depends on the
    // system, and putting in a longer text may change the box's own maxLength.
    const int limit = Item<QLineEdit>(dlg->GeneralPage(), hw::IDC_MAP_FILE)->maxLength();
    // The six characters of "/maps/" come on top of as many letters as the box allows, so the path
    // is six characters too long on any system.
    files.path = QStringLiteral("/maps/") + QString(limit, QLatin1Char('d'));
    QTest::mouseClick(Item<QPushButton>(dlg->GeneralPage(), hw::IDC_BROWSE), Qt::LeftButton);
    // QLineEdit cuts a text set by the program at maxLength, so a plain setText() under the old
    // limit would lose the last six characters.
    EXPECT_EQ(Item<QLineEdit>(dlg->GeneralPage(), hw::IDC_MAP_FILE)->text(), files.path);
    // UpdateData(true) reads the boxes into the page and returns false when a check fails. The
    // check still uses the original limit, as the number in the message shows.
    EXPECT_FALSE(dlg->GeneralPage()->UpdateData(true));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("Please enter no more than %1 characters.").arg(limit));

    // A stored texture name longer than the limit comes back from a run as it was.
    const std::string stored(300, 'x');
    // The old dialog goes first, then the setting is changed, then a new dialog is opened that
    // reads it. In another order the new dialog would miss the name, or the old one could write
    // over it.
    dlg.reset();
    settings.TextureSide = stored;
    Open();
    EXPECT_EQ(TextureBox(hw::IDC_SIDE_TEXTURE)->text().size(), 300);
    // Closing must not write a shortened name back. The setting is compared after the dialog is
    // gone, so anything published on the way out is covered too.
    dlg->reject();
    dlg.reset();
    EXPECT_EQ(settings.TextureSide, stored);
}

TEST_F(PagesTest, TexturesPageShowsTheDefaultsOfAFirstRun) {
    // These two buttons are a pair: the bright one stands for ColourMethod 1 and the other for 0,
    // as the next test shows.
    EXPECT_TRUE(Checked(hw::IDC_CRAYSCALE));
    EXPECT_FALSE(Checked(hw::IDC_BRIGHT));
    for (int id : {hw::IDC_TEXTURES_BY_COLOUR, hw::IDC_DETAIL_FACE, hw::IDC_DETAIL_RED,
                   hw::IDC_DETAIL_GREEN, hw::IDC_DETAIL_BLUE})
        EXPECT_FALSE(Checked(id)) << id;
    EXPECT_EQ(TextureBox(hw::IDC_FACE_TEXTURE)->text(), "e3u1/grass1_2");
    EXPECT_EQ(TextureBox(hw::IDC_SIDE_TEXTURE)->text(), "e2u1/rocks24_2");
    EXPECT_EQ(TextureBox(hw::IDC_RED_TEXTURE)->text(), "e3u3/grass1_6");
    EXPECT_EQ(TextureBox(hw::IDC_GREEN_TEXTURE)->text(), "e3u1/grass1_2");
    EXPECT_EQ(TextureBox(hw::IDC_BLUE_TEXTURE)->text(), "e1u1/grass1_4");
}

// Two different rules turn stored numbers into buttons. For the colour method exactly 1 means
// bright and the other values here mean the other button; for a detail flag any number but 0 means
// checked. The row {7, -1} is therefore shown as not bright with red checked, and published as 0
// and 1.
TEST_F(PagesTest, StoredValuesAreShownAndPublishedAsZeroOrOne) {
    struct Case {
        std::int32_t colourMethod;
        std::int32_t detailRed;
        bool bright;
        bool redChecked;
    };
    const Case cases[] = {
        {1, 0, true, false}, {2, 5, false, true}, {7, -1, false, true}, {0, 1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colourMethod);
        dlg.reset();
        settings = hw::DefaultSettings();
        settings.ColourMethod = c.colourMethod;
        settings.DetailRed = c.detailRed;
        // An empty name is a value of its own: it has to be shown and published as empty and not
        // be replaced by the default texture.
        settings.TextureFace = "";
        Open();
        EXPECT_EQ(Checked(hw::IDC_BRIGHT), c.bright);
        EXPECT_EQ(Checked(hw::IDC_CRAYSCALE), !c.bright);
        EXPECT_EQ(Checked(hw::IDC_DETAIL_RED), c.redChecked);
        EXPECT_EQ(TextureBox(hw::IDC_FACE_TEXTURE)->text(), "");
        // The page publishes on being hidden, so it has to come forward first before it can be put
        // away.
        ClickTab(2);
        ClickTab(0); // hiding the page publishes it
        EXPECT_EQ(settings.ColourMethod, c.bright ? 1 : 0);
        EXPECT_EQ(settings.DetailRed, c.redChecked ? 1 : 0);
        EXPECT_EQ(settings.TextureFace, "");
    }
}

TEST_F(PagesTest, HidingTheTexturesPageTakesTheBoxesInAndPublishes) {
    ClickTab(2);
    Retype(TextureBox(hw::IDC_SIDE_TEXTURE), QStringLiteral("cliff/side"));
    Retype(TextureBox(hw::IDC_BLUE_TEXTURE), QStringLiteral("water/blue"));
    QTest::mouseClick(Item(dlg->TexturesPage(), hw::IDC_TEXTURES_BY_COLOUR), Qt::LeftButton);
    QTest::mouseClick(Item(dlg->TexturesPage(), hw::IDC_DETAIL_BLUE), Qt::LeftButton);
    // This reading in the middle fixes the moment of publishing: the new name is in the box, but
    // the settings still hold the old one until the tab changes.
    EXPECT_EQ(settings.TextureSide, "e2u1/rocks24_2"); // nothing published while in front
    ClickTab(1);
    EXPECT_EQ(settings.TextureSide, "cliff/side");
    EXPECT_EQ(settings.TextureBlue, "water/blue");
    EXPECT_EQ(settings.TextureByColour, 1);
    EXPECT_EQ(settings.DetailBlue, 1);
    // A flag that was not clicked stays 0, so the click on the blue one did not spill over.
    EXPECT_EQ(settings.DetailFace, 0);
    // "Textures by colour" enables and disables nothing.
    for (int id : {hw::IDC_FACE_TEXTURE, hw::IDC_SIDE_TEXTURE, hw::IDC_RED_TEXTURE,
                   hw::IDC_GREEN_TEXTURE, hw::IDC_BLUE_TEXTURE, hw::IDC_DETAIL_FACE,
                   hw::IDC_DETAIL_RED, hw::IDC_DETAIL_GREEN, hw::IDC_DETAIL_BLUE})
        EXPECT_TRUE(Item(dlg->TexturesPage(), id)->isEnabled()) << id;
}

// "Steep" and "High" grey their own texture and number boxes while they are
// off, and the page publishes them with everything else.
TEST_F(PagesTest, GroundRulesGreyTheirBoxesAndArePublishedWithThePage) {
    ClickTab(2);
    const auto enabled = [&](int id) { return Item(dlg->TexturesPage(), id)->isEnabled(); };
    for (int id :
         {hw::IDC_STEEP_TEXTURE, hw::IDC_STEEP_ANGLE, hw::IDC_HIGH_TEXTURE, hw::IDC_HIGH_ABOVE})
        EXPECT_FALSE(enabled(id)) << id;
    QTest::mouseClick(Item(dlg->TexturesPage(), hw::IDC_STEEP), Qt::LeftButton);
    EXPECT_TRUE(enabled(hw::IDC_STEEP_TEXTURE));
    EXPECT_TRUE(enabled(hw::IDC_STEEP_ANGLE));
    // Switching on "Steep" frees its own two boxes and leaves those of "High" grey; the two rules
    // work independently.
    EXPECT_FALSE(enabled(hw::IDC_HIGH_TEXTURE));
    EXPECT_FALSE(enabled(hw::IDC_HIGH_ABOVE));
    Retype(TextureBox(hw::IDC_STEEP_TEXTURE), QStringLiteral("rock/cliff"));
    // The leading zero does not make the number octal: "033" is published as 33, not 27.
    Retype(TextureBox(hw::IDC_STEEP_ANGLE), QStringLiteral("033"));
    QTest::mouseClick(Item(dlg->TexturesPage(), hw::IDC_HIGH), Qt::LeftButton);
    EXPECT_TRUE(enabled(hw::IDC_HIGH_TEXTURE));
    EXPECT_TRUE(enabled(hw::IDC_HIGH_ABOVE));
    Retype(TextureBox(hw::IDC_HIGH_TEXTURE), QStringLiteral("snow/top"));
    // 15301 is the highest value the box accepts; the checks further down refuse 15302.
    Retype(TextureBox(hw::IDC_HIGH_ABOVE), QStringLiteral("15301"));
    ClickTab(1);
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join('|').toStdString();
    EXPECT_EQ(settings.TextureBySlope, 1);
    EXPECT_EQ(settings.TextureSteep, "rock/cliff");
    EXPECT_EQ(settings.SteepAngle, 33);
    EXPECT_EQ(settings.TextureByHeight, 1);
    EXPECT_EQ(settings.TextureHigh, "snow/top");
    EXPECT_EQ(settings.HighAbove, 15301);
    EXPECT_EQ(dlg->TexturesPage()->Names().steep, "rock/cliff");
    EXPECT_EQ(dlg->TexturesPage()->Names().high, "snow/top");

    // Switched off again, the rules keep their values for the next time.
    ClickTab(2);
    QTest::mouseClick(Item(dlg->TexturesPage(), hw::IDC_STEEP), Qt::LeftButton);
    ClickTab(1);
    // Switching the rule off changes its flag alone. The angle stays at 33 in the settings
    // although its box is grey again, and the "High" rule stays on.
    EXPECT_EQ(settings.TextureBySlope, 0);
    EXPECT_EQ(settings.SteepAngle, 33);
    EXPECT_FALSE(enabled(hw::IDC_STEEP_ANGLE));
    EXPECT_EQ(settings.TextureByHeight, 1);
}

// One row: the check box that switches a rule on, the number box belonging to it, the text typed
// there and the message expected.
struct GroundCheck {
    int rule, box;
    const char* typed;
    const char* message;
};

class GroundChecksTest : public DialogFixture, public ::testing::WithParamInterface<GroundCheck> {};

// A bad number under a rule that is on, then another tab: one message, the
// "Textures" page comes back with the focus in the box, nothing is published.
TEST_P(GroundChecksTest, LeavingTheTexturesPageChecksTheRulesNumbers) {
    const GroundCheck& c = GetParam();
    // This is a copy, not a reference, so the comparison after the refused change covers every
    // field that takes part in ==, the rule's own flag included.
    const hw::AppSettings before = settings;
    ClickTab(2);
    // The rule starts switched off with its box grey, so it has to be switched on before anything
    // can be typed there.
    QTest::mouseClick(Item(dlg->TexturesPage(), c.rule), Qt::LeftButton);
    auto* box = Item<QLineEdit>(dlg->TexturesPage(), c.box);
    Retype(box, QString::fromLatin1(c.typed));
    ClickTab(0);
    EXPECT_EQ(messages.Texts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_EQ(Tabs(*dlg)->GetCurSel(), 2);
    EXPECT_EQ(VisiblePages(), std::vector<int>{2});
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->selectedText(), box->text());
    EXPECT_EQ(settings, before);

    // What the page shows elsewhere (the 3D view) keeps the last good value.
    const hw::AppSettings shown = dlg->TexturesPage()->AsShown(settings);
    EXPECT_EQ(shown.SteepAngle, before.SteepAngle);
    EXPECT_EQ(shown.HighAbove, before.HighAbove);

    // Put right, the page lets the user go.
    messages.Clear();
    // 7 lies within both ranges, 1 to 89 and 1 to 15301, so it puts every row right.
    Retype(box, QStringLiteral("7"));
    ClickTab(0);
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join('|').toStdString();
    EXPECT_EQ(VisiblePages(), std::vector<int>{0});
    EXPECT_EQ(c.box == hw::IDC_STEEP_ANGLE ? settings.SteepAngle : settings.HighAbove, 7);

    // A bad number in the box of a rule that is off waits, unchecked, for the rule.
    messages.Clear();
    ClickTab(2);
    // The order matters: the bad text is typed while the rule is still on and its box enabled,
    // then the click switches the rule off. The page may now be left, and the setting keeps the 7
    // taken in before.
    Retype(box, QString::fromLatin1(c.typed));
    QTest::mouseClick(Item(dlg->TexturesPage(), c.rule), Qt::LeftButton);
    ClickTab(0);
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join('|').toStdString();
    EXPECT_EQ(VisiblePages(), std::vector<int>{0});
    EXPECT_EQ(c.box == hw::IDC_STEEP_ANGLE ? settings.SteepAngle : settings.HighAbove, 7);
}

// 0 and 90 lie just outside 1 to 89, 0 and 15302 just outside 1 to 15301. The empty box is refused
// as no number before a range comes into it.
INSTANTIATE_TEST_SUITE_P(
    Boxes, GroundChecksTest,
    ::testing::Values(GroundCheck{hw::IDC_STEEP, hw::IDC_STEEP_ANGLE, "0",
                                  "Please enter an integer between 1 and 89."},
                      GroundCheck{hw::IDC_STEEP, hw::IDC_STEEP_ANGLE, "90",
                                  "Please enter an integer between 1 and 89."},
                      GroundCheck{hw::IDC_STEEP, hw::IDC_STEEP_ANGLE, "",
                                  "Please enter a positive integer."},
                      GroundCheck{hw::IDC_HIGH, hw::IDC_HIGH_ABOVE, "0",
                                  "Please enter an integer between 1 and 15301."},
                      GroundCheck{hw::IDC_HIGH, hw::IDC_HIGH_ABOVE, "15302",
                                  "Please enter an integer between 1 and 15301."}));

TEST_F(PagesTest, ApplyToSettingsTakesInANameTypedWhileThePageIsInFront) {
    ClickTab(2);
    Retype(TextureBox(hw::IDC_RED_TEXTURE), QStringLiteral("lava/red"));
    QTest::mouseClick(Item(dlg->TexturesPage(), hw::IDC_BRIGHT), Qt::LeftButton);
    // Called directly, this does what hiding the page does, but with the page still in front, so a
    // caller gets the latest typing without a change of tab.
    dlg->TexturesPage()->ApplyToSettings();
    EXPECT_EQ(settings.TextureRed, "lava/red");
    EXPECT_EQ(settings.ColourMethod, 1);
    EXPECT_EQ(dlg->TexturesPage()->Names().red, "lava/red");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PagesTest, ApplyToSettingsKeepsTheMethodWhenNoMethodIsChecked) {
    dlg.reset();
    // The test starts from 1 because 0 is the default: a page that fell back to the default would
    // otherwise look the same as one that kept the value.
    settings.ColourMethod = 1;
    Open();
    // Clicking can't leave the pair with neither button checked, so the state is made by the
    // program.
    hw::CheckDlgButton(dlg->TexturesPage(), hw::IDC_BRIGHT, false);
    dlg->TexturesPage()->ApplyToSettings();
    EXPECT_EQ(settings.ColourMethod, 1);
}

TEST_F(PagesTest, AFailedSizeCheckGivesTheBoxBackWithItsTextSelected) {
    Load(MakeImage(64, 64));
    ClickTab(1);
    for (const int box : {hw::IDC_X_SIZE, hw::IDC_Y_SIZE}) {
        SCOPED_TRACE(box);
        messages.Clear();
        Retype(StyleBox(box), QStringLiteral("3"));
        // Leaving by mouse and by Tab alike.
        for (const Qt::FocusReason reason : {Qt::MouseFocusReason, Qt::TabFocusReason}) {
            // The first refusal puts the focus back into the box, so the second pass can leave it
            // again. Two attempts give the two messages counted below.
            StyleBox(hw::IDC_H_FACTOR)->setFocus(reason);
            EXPECT_EQ(QApplication::focusWidget(), StyleBox(box));
            EXPECT_EQ(StyleBox(box)->selectedText(), "3");
        }
        EXPECT_EQ(messages.shown.size(), 2u);
        // What is typed next replaces the bad value.
        QTest::keyClicks(StyleBox(box), QStringLiteral("8000"));
        EXPECT_EQ(StyleBox(box)->text(), "8000");
        messages.Clear();
        StyleBox(hw::IDC_H_FACTOR)->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(PagesTest, BrowseStartsInTheFolderOfTheMapName) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString maps = root.filePath(QStringLiteral("maps"));
    ASSERT_TRUE(QDir().mkpath(maps));
    CFileDialogRecorder files;
    QLineEdit* box = Item<QLineEdit>(dlg->GeneralPage(), hw::IDC_MAP_FILE);
    struct Case {
        QString typed;
        QString folder;
    };
    // The starting folder is the directory part of the typed name if that directory exists; the
    // file itself need not. A bare name counts as lying in the current directory, and for a
    // missing folder or an empty name no folder is passed on.
    const Case cases[] = {
        {maps + QStringLiteral("/valley.map"), maps},
        {maps + QStringLiteral("/not yet.map"), maps}, // a file still to be made
        {QStringLiteral("terrain.map"), QDir::currentPath()},
        {root.filePath(QStringLiteral("gone/valley.map")), QString()}, // no such folder
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Retype(box, c.typed);
        QTest::mouseClick(Item<QPushButton>(dlg->GeneralPage(), hw::IDC_BROWSE), Qt::LeftButton);
        // back() must not be called on an empty list, so the test stops here if Browse asked for
        // nothing.
        ASSERT_FALSE(files.requests.empty());
        // The recorder keeps the requests of earlier rows as well, so the last one belongs to this
        // row.
        EXPECT_EQ(files.requests.back().directory, c.folder);
    }
}

} // namespace
