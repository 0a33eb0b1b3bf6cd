// The three option pages inside the main dialog: their starting values, their
// checks and messages, the "Style" page coming forward, the output file's
// browse button, and what the "Textures" page publishes.
#include "DialogFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace ui_tests;

namespace {

class PagesTest : public DialogFixture {
protected:
    QLineEdit* TextureBox(int id) const { return Item<QLineEdit>(dlg->m_pTexturesPage, id); }
    bool Checked(int id) const { return hw::IsDlgButtonChecked(dlg->m_pTexturesPage, id); }
};

TEST_F(PagesTest, StylePageStartsWithXStyleAndCellsOf32)
{
    EXPECT_EQ(StyleBox(1003)->text(), "1");
    EXPECT_EQ(StyleBox(1005)->text(), "32");
    EXPECT_EQ(StyleBox(1006)->text(), "32");
    EXPECT_TRUE(hw::IsDlgButtonChecked(dlg->m_pStylePage, 1012));
    EXPECT_FALSE(hw::IsDlgButtonChecked(dlg->m_pStylePage, 1011));
    EXPECT_FALSE(hw::IsDlgButtonChecked(dlg->m_pStylePage, 1014));
    EXPECT_EQ(dlg->m_pStylePage->CheckedStyle(), hw::SplitStyle::Cross);
}

TEST_F(PagesTest, TheSplitStylesExcludeEachOther)
{
    dlg->m_tabPages->SelectPage(1);
    QTest::mouseClick(Item<QRadioButton>(dlg->m_pStylePage, 1011), Qt::LeftButton);
    EXPECT_EQ(dlg->m_pStylePage->CheckedStyle(), hw::SplitStyle::Backslash);
    EXPECT_FALSE(hw::IsDlgButtonChecked(dlg->m_pStylePage, 1012));
    QTest::mouseClick(Item<QRadioButton>(dlg->m_pStylePage, 1014), Qt::LeftButton);
    EXPECT_EQ(dlg->m_pStylePage->CheckedStyle(), hw::SplitStyle::Slash);
    EXPECT_FALSE(hw::IsDlgButtonChecked(dlg->m_pStylePage, 1011));
}

struct StyleCheck {
    int box;
    const char* typed;
    const char* message;
};

class StyleChecksTest : public DialogFixture, public ::testing::WithParamInterface<StyleCheck> {};

// A bad value on the "Style" page, then a click on the "General" tab: one
// message, the "Style" page comes back alone, the focus in the bad box.
TEST_P(StyleChecksTest, LeavingTheStylePageChecksItsBoxes)
{
    const StyleCheck& c = GetParam();
    Load(MakeImage(64, 64));
    const QString before = Figure(1016)->text();
    ClickTab(1);
    ASSERT_EQ(VisiblePages(), std::vector<int>{1});
    Retype(StyleBox(c.box), QString::fromLatin1(c.typed));
    ClickTab(0);
    EXPECT_EQ(messages.Texts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_EQ(dlg->m_tabPages->GetCurSel(), 1);
    EXPECT_EQ(VisiblePages(), std::vector<int>{1});
    EXPECT_EQ(QApplication::focusWidget(), StyleBox(c.box));
    EXPECT_EQ(StyleBox(c.box)->selectedText(), StyleBox(c.box)->text());
    EXPECT_EQ(Figure(1016)->text(), before);

    // Put right, the page lets the user go and the figures follow.
    messages.Clear();
    Retype(StyleBox(c.box), QStringLiteral("8"));
    ClickTab(0);
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join('|').toStdString();
    EXPECT_EQ(VisiblePages(), std::vector<int>{0});
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, StyleChecksTest,
    ::testing::Values(StyleCheck{1003, "61", "Please enter an integer between 1 and 60."},
                      StyleCheck{1003, "0", "Please enter an integer between 1 and 60."},
                      StyleCheck{1003, "", "Please enter a positive integer."},
                      StyleCheck{1005, "8001", "Please enter an integer between 4 and 8000."},
                      StyleCheck{1006, "", "Please enter a positive integer."}));

TEST_F(PagesTest, ASizeBoxIsCheckedWhenItLosesTheFocus)
{
    Load(MakeImage(64, 64));
    ClickTab(1);
    Retype(StyleBox(1005), QStringLiteral("3"));
    EXPECT_TRUE(messages.shown.empty());
    StyleBox(1006)->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(messages.Texts(), QStringList{"Please enter an integer between 4 and 8000."});
    EXPECT_EQ(QApplication::focusWidget(), StyleBox(1005));
    EXPECT_EQ(VisiblePages(), std::vector<int>{1});

    // A good size is taken in on leaving its box, and the figures follow it.
    messages.Clear();
    Retype(StyleBox(1005), QStringLiteral("4"));
    StyleBox(1003)->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(dlg->m_pStylePage->m_nXSize, 4u);
    EXPECT_EQ(Figure(1016)->text(), "252x2016x256");
}

TEST_F(PagesTest, TheHeightFactorIsTakenInWhenThePageIsLeft)
{
    Load(MakeImage(64, 64));
    ClickTab(1);
    Retype(StyleBox(1003), QStringLiteral("2"));
    StyleBox(1005)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Figure(1016)->text(), "2016x2016x256"); // the H factor box asks for nothing
    ClickTab(2);
    EXPECT_EQ(Figure(1016)->text(), "2016x2016x511");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PagesTest, ClosingWithABadStyleValueSaysNothing)
{
    ClickTab(1);
    Retype(StyleBox(1003), QStringLiteral("99"));
    QTest::mouseClick(Item<QPushButton>(dlg.get(), 2), Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PagesTest, BrowseAsksForAQuakeMapAndTakesTheChosenPath)
{
    CFileDialogRecorder files;
    files.path = QStringLiteral("/maps/valley.map");
    QLineEdit* box = Item<QLineEdit>(dlg->m_pGeneralPage, 1007);
    EXPECT_EQ(box->text(), "terrain.map");
    QTest::mouseClick(Item<QPushButton>(dlg->m_pGeneralPage, 1044), Qt::LeftButton);
    ASSERT_EQ(files.requests.size(), 1u);
    const hw::FileDialogRequest& r = files.requests[0];
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.filterName, "Quake map");
    EXPECT_EQ(r.filterPattern, "*.map");
    EXPECT_EQ(r.defaultExtension, "map");
    EXPECT_TRUE(r.overwritePrompt);
    EXPECT_TRUE(r.createPrompt);
    EXPECT_EQ(box->text(), "/maps/valley.map");
    EXPECT_EQ(dlg->m_pGeneralPage->m_strMapFile, "/maps/valley.map");

    files.path.clear(); // cancelled
    QTest::mouseClick(Item<QPushButton>(dlg->m_pGeneralPage, 1044), Qt::LeftButton);
    EXPECT_EQ(box->text(), "/maps/valley.map");
    EXPECT_EQ(dlg->m_pGeneralPage->m_strMapFile, "/maps/valley.map");
}

// The texture boxes hold 255 characters; the map file's box a path as long as
// the system takes, so that a typed name is never cut short without a word.
TEST_F(PagesTest, TextureBoxesHoldAtMost255CharactersTheMapFileBoxAWholePath)
{
    const QString longPath(300, QLatin1Char('a'));
    QLineEdit* mapFile = Item<QLineEdit>(dlg->m_pGeneralPage, 1007);
    Retype(mapFile, longPath);
    EXPECT_EQ(mapFile->text(), longPath);
#if defined(__linux__)
    EXPECT_EQ(mapFile->maxLength(), 4095);
#endif
    for (int id : {1036, 1040, 1041, 1042, 1043})
        EXPECT_EQ(TextureBox(id)->maxLength(), 255) << id;
}

TEST_F(PagesTest, LongTextPutInByTheProgramIsKeptWholeNotCut)
{
    // A chosen path longer than the box's limit stays whole, and taking it in
    // says what is wrong instead of exporting to a shortened name.
    CFileDialogRecorder files;
    const int limit = Item<QLineEdit>(dlg->m_pGeneralPage, 1007)->maxLength();
    files.path = QStringLiteral("/maps/") + QString(limit, QLatin1Char('d'));
    QTest::mouseClick(Item<QPushButton>(dlg->m_pGeneralPage, 1044), Qt::LeftButton);
    EXPECT_EQ(Item<QLineEdit>(dlg->m_pGeneralPage, 1007)->text(), files.path);
    EXPECT_FALSE(dlg->m_pGeneralPage->UpdateData(true));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("Please enter no more than %1 characters.").arg(limit));

    // A stored texture name longer than the limit comes back from a run as it was.
    const std::string stored(300, 'x');
    dlg.reset();
    settings.TextureSide = stored;
    Open();
    EXPECT_EQ(TextureBox(1040)->text().size(), 300);
    dlg->reject();
    dlg.reset();
    EXPECT_EQ(settings.TextureSide, stored);
}

TEST_F(PagesTest, TexturesPageShowsTheDefaultsOfAFirstRun)
{
    EXPECT_TRUE(Checked(1034));
    EXPECT_FALSE(Checked(1035));
    for (int id : {1038, 1045, 1047, 1048, 1049})
        EXPECT_FALSE(Checked(id)) << id;
    EXPECT_EQ(TextureBox(1036)->text(), "e3u1/grass1_2");
    EXPECT_EQ(TextureBox(1040)->text(), "e2u1/rocks24_2");
    EXPECT_EQ(TextureBox(1041)->text(), "e3u3/grass1_6");
    EXPECT_EQ(TextureBox(1042)->text(), "e3u1/grass1_2");
    EXPECT_EQ(TextureBox(1043)->text(), "e1u1/grass1_4");
}

TEST_F(PagesTest, StoredValuesAreShownAndPublishedAsZeroOrOne)
{
    struct Case {
        std::int32_t colourMethod;
        std::int32_t detailRed;
        bool bright;
        bool redChecked;
    };
    const Case cases[] = {{1, 0, true, false}, {2, 5, false, true}, {7, -1, false, true},
                          {0, 1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colourMethod);
        dlg.reset();
        settings = hw::DefaultSettings();
        settings.ColourMethod = c.colourMethod;
        settings.DetailRed = c.detailRed;
        settings.TextureFace = "";
        Open();
        EXPECT_EQ(Checked(1035), c.bright);
        EXPECT_EQ(Checked(1034), !c.bright);
        EXPECT_EQ(Checked(1047), c.redChecked);
        EXPECT_EQ(TextureBox(1036)->text(), "");
        ClickTab(2);
        ClickTab(0); // hiding the page publishes it
        EXPECT_EQ(settings.ColourMethod, c.bright ? 1 : 0);
        EXPECT_EQ(settings.DetailRed, c.redChecked ? 1 : 0);
        EXPECT_EQ(settings.TextureFace, "");
    }
}

TEST_F(PagesTest, HidingTheTexturesPageTakesTheBoxesInAndPublishes)
{
    ClickTab(2);
    Retype(TextureBox(1040), QStringLiteral("cliff/side"));
    Retype(TextureBox(1043), QStringLiteral("water/blue"));
    QTest::mouseClick(Item(dlg->m_pTexturesPage, 1038), Qt::LeftButton);
    QTest::mouseClick(Item(dlg->m_pTexturesPage, 1049), Qt::LeftButton);
    EXPECT_EQ(settings.TextureSide, "e2u1/rocks24_2"); // nothing published while in front
    ClickTab(1);
    EXPECT_EQ(settings.TextureSide, "cliff/side");
    EXPECT_EQ(settings.TextureBlue, "water/blue");
    EXPECT_EQ(settings.TextureByColour, 1);
    EXPECT_EQ(settings.DetailBlue, 1);
    EXPECT_EQ(settings.DetailFace, 0);
    // "Textures by colour" enables and disables nothing.
    for (int id : {1036, 1040, 1041, 1042, 1043, 1045, 1047, 1048, 1049})
        EXPECT_TRUE(Item(dlg->m_pTexturesPage, id)->isEnabled()) << id;
}

TEST_F(PagesTest, ApplyToSettingsTakesInANameTypedWhileThePageIsInFront)
{
    ClickTab(2);
    Retype(TextureBox(1041), QStringLiteral("lava/red"));
    QTest::mouseClick(Item(dlg->m_pTexturesPage, 1035), Qt::LeftButton);
    dlg->m_pTexturesPage->ApplyToSettings();
    EXPECT_EQ(settings.TextureRed, "lava/red");
    EXPECT_EQ(settings.ColourMethod, 1);
    EXPECT_EQ(dlg->m_pTexturesPage->m_strRedTexture, "lava/red");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PagesTest, ApplyToSettingsKeepsTheMethodWhenNoMethodIsChecked)
{
    dlg.reset();
    settings.ColourMethod = 1;
    Open();
    hw::CheckDlgButton(dlg->m_pTexturesPage, 1035, false);
    dlg->m_pTexturesPage->ApplyToSettings();
    EXPECT_EQ(settings.ColourMethod, 1);
}

TEST_F(PagesTest, AFailedSizeCheckGivesTheBoxBackWithItsTextSelected)
{
    Load(MakeImage(64, 64));
    ClickTab(1);
    for (const int box : {1005, 1006}) {
        SCOPED_TRACE(box);
        messages.Clear();
        Retype(StyleBox(box), QStringLiteral("3"));
        // Leaving by mouse and by Tab alike.
        for (const Qt::FocusReason reason : {Qt::MouseFocusReason, Qt::TabFocusReason}) {
            StyleBox(1003)->setFocus(reason);
            EXPECT_EQ(QApplication::focusWidget(), StyleBox(box));
            EXPECT_EQ(StyleBox(box)->selectedText(), "3");
        }
        EXPECT_EQ(messages.shown.size(), 2u);
        // What is typed next replaces the bad value.
        QTest::keyClicks(StyleBox(box), QStringLiteral("8000"));
        EXPECT_EQ(StyleBox(box)->text(), "8000");
        messages.Clear();
        StyleBox(1003)->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(PagesTest, BrowseStartsInTheFolderOfTheMapName)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString maps = root.filePath(QStringLiteral("maps"));
    ASSERT_TRUE(QDir().mkpath(maps));
    CFileDialogRecorder files;
    QLineEdit* box = Item<QLineEdit>(dlg->m_pGeneralPage, 1007);
    struct Case {
        QString typed;
        QString folder;
    };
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
        QTest::mouseClick(Item<QPushButton>(dlg->m_pGeneralPage, 1044), Qt::LeftButton);
        ASSERT_FALSE(files.requests.empty());
        EXPECT_EQ(files.requests.back().directory, c.folder);
    }
}

} // namespace
