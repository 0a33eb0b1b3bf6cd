// "Done": its messages and their precedence, the limit question, what stays on
// disk when a run does not write, and the file compared with the command line's.
#include "LoadExportSupport.h"

#include "cli/CliApp.h"
#include "platform/StopSignals.h"
#include "quake2/Figures.h"
#include "ui/CGeneralPage.h"
#include "ui/CQ2LimitsLine.h"
#include "ui/CSlider.h"
#include "ui/CTexturesPage.h"
#include "ui/Resource.h"

#include <csignal>
#include <cstdlib>

#include <QCheckBox>
#include <QLocale>
#include <QProgressDialog>
#include <QTimer>

using namespace load_export_tests;

namespace {

// Put into the map file before a run, so that one comparison tells the outcome: equal means the
// run left the file alone, different means it wrote. A written map starts with "// ", which this
// text does not, so the two can't be confused.
constexpr const char* kOld = "the previous map\r\n";

// Adds the picture and the folder check that the tests below share. The dialog, the recorded
// boxes, the log and the folder come with the support header, and tests clear the records just
// before the step they measure.
class ExportTest : public DialogTest {
  protected:
    // Goes the whole way through a file on disk and the dialog's own loading. With clrUsed at 300
    // the picture still has to load, because the colour count is refused only later, by "Done".
    // The assertion ends this helper alone, not the test that called it.
    void LoadPicture(std::uint32_t w, std::uint32_t h, std::uint16_t clrUsed = 0) {
        hw::test::Bmp8 bmp = Picture(w, h, Ramp);
        bmp.clrUsed = clrUsed;
        LoadFile(WriteBmp("picture.bmp", bmp));
        ASSERT_NE(dlg->Image(), nullptr);
    }
    // Nothing but the file itself in the folder: no temporary file stayed.
    void ExpectOnlyInFolder(std::set<std::string> names) const {
        // The picture is added here, so callers name just the other files and must have loaded a
        // picture first. The set is taken by value, which leaves the caller's own untouched.
        names.insert("picture.bmp");
        EXPECT_EQ(Names(dir), names);
    }
};

// Several rows carry two faults at once, and the single message expected shows which check comes
// first. With a missing folder and no image, "Can't open file" wins over "Bitmap not loaded"; with
// a missing folder and 300 colours it wins over the colour message.
TEST_F(ExportTest, ARunThatDoesNotWriteSaysWhyAndLeavesTheFileAsItWas) {
    struct Case {
        const char* name;
        bool image;
        std::uint16_t clrUsed;
        // A function rather than a string, because the path is worked out inside the loop, after
        // SetUp has run again for that row.
        std::function<QString(const fs::path&)> mapFile; // given the folder
        const char* gridSize;                            // into the grid size box
        QStringList messages;
    };
    const auto target = [](const fs::path& d) {
        return QString::fromStdString((d / "t.map").string());
    };
    const auto missingFolder = [](const fs::path& d) {
        return QString::fromStdString((d / "no such folder" / "t.map").string());
    };
    const auto empty = [](const fs::path&) { return QString(); };
    // The rows follow the order of the checks: grid size, file name, opening the file, image,
    // colours. Where a grid size is too large, the 9 x 9 picture puts the top at 8, so 9 is the
    // first value refused.
    const Case cases[] = {
        {"grid size box empty", true, 0, target, "", {"Please enter a positive integer."}},
        {"grid size above the slider",
         true,
         0,
         target,
         "9",
         {"Please enter an integer between 1 and 8."}},
        {"no file name", true, 0, empty, "1", {"Please enter output file"}},
        {"no file name, no image", false, 0, empty, "1", {"Please enter output file"}},
        {"folder missing", true, 0, missingFolder, "1", {"Can't open file"}},
        {"folder missing, no image", false, 0, missingFolder, "1", {"Can't open file"}},
        {"folder missing, 300 colours", true, 300, missingFolder, "1", {"Can't open file"}},
        {"no image", false, 0, target, "1", {"Bitmap not loaded"}},
        {"300 colours", true, 300, target, "1", {"Number of Bitmap colors must be >0 and <=256"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old dialog goes before SetUp is called by hand, so each row starts with a dialog
        // that has no image. Otherwise the "no image" rows would run with the picture of the row
        // before.
        dlg.reset();
        SetUp();
        // A picture left by an earlier row would upset the list of names at the end, which expects
        // one only where the row loads it.
        fs::remove_all(dir / "picture.bmp");
        WriteText(dir / "t.map", kOld);
        if (c.image)
            LoadPicture(9, 9, c.clrUsed);
        SetMapFile(c.mapFile(dir));
        // A valid size goes in first by the usual way; the rows that test the box then type their
        // bad text over it. A size of "1" in the table therefore means nothing more to type.
        SetGridSize(1);
        if (std::string(c.gridSize) != "1")
            Retype(dlg.get(), hw::IDC_GRID_SIZE, QString::fromLatin1(c.gridSize));
        // Loading and typing may have left records of their own. From here on they hold only what
        // "Done" causes.
        boxes.shown.clear();
        log.clear();

        Done();

        // Copied because the open failure gets a second line that depends on the folder: the full
        // path followed by " was not found.". The other messages are compared as they stand in the
        // table.
        QStringList expected = c.messages;
        // The refusal to open says why, naming the file.
        if (expected == QStringList{QStringLiteral("Can't open file")})
            expected[0] +=
                QStringLiteral("\n") + c.mapFile(dir) + QStringLiteral(" was not found.");
        EXPECT_EQ(boxes.Texts(), expected);
        for (const Box& box : boxes.shown) {
            EXPECT_EQ(box.buttons, hw::MessageButtons::Ok);
            // A box must come up after the wait cursor has been taken off, or the user would have
            // to answer it under an hourglass.
            EXPECT_EQ(box.waitDepth, 0);
        }
        // Checked in the rows with an empty name or a missing folder as well, where t.map is not
        // even the target.
        EXPECT_EQ(Slurp(dir / "t.map"), kOld);
        std::set<std::string> names{"t.map"};
        if (c.image)
            names.insert("picture.bmp");
        // The whole list of names is compared, so a temporary file left behind by a run that
        // stopped would show up here.
        EXPECT_EQ(Names(dir), names);
        EXPECT_EQ(Tabs(*dlg)->GetCurSel(), 0);
    }
}

TEST_F(ExportTest, ASuccessfulRunSaysNothingAndKeepsTheTabInFront) {
    LoadPicture(9, 9);
    SetMapFile(dir / "t.map");
    WriteText(dir / "t.map", kOld);
    // Any page but the first would do: with the first in front, a run that wrongly went back to it
    // would pass unnoticed.
    ClickTab(2);
    log.clear();

    Done();

    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Tabs(*dlg)->GetCurSel(), 2);
    const std::string first = Slurp(dir / "t.map");
    EXPECT_NE(first, kOld);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix. On a failure the first 40 characters are printed instead of the whole map.
    EXPECT_EQ(first.rfind("// ", 0), 0u) << first.substr(0, 40);
    ExpectOnlyInFolder({"t.map"});
    // The writing runs under the wait cursor, which is off again at the end.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "wait on");
    EXPECT_EQ(log.back(), "wait off");
    EXPECT_EQ(desktop.depth, 0);

    // Pressed again, the run writes the same file afresh, whatever it holds now.
    WriteText(dir / "t.map", "changed meanwhile");
    Done();
    EXPECT_EQ(Slurp(dir / "t.map"), first);
    EXPECT_TRUE(boxes.shown.empty());
}

// The typed name has to reach the map although no change of page has taken it in, so "Done" must
// read the page itself before it writes.
TEST_F(ExportTest, DonePublishesTheTexturesPageAsItStandsEvenWhenItStopsLater) {
    LoadPicture(9, 9);
    SetMapFile(dir / "t.map");
    ClickTab(2);
    Retype(dlg->TexturesPage(), hw::IDC_SIDE_TEXTURE, QStringLiteral("rock/typed"));
    Done(); // the page is still in front: nothing hid it
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Tabs(*dlg)->GetCurSel(), 2);
    // The name is looked for together with the shift, rotation and scale that follow it and the
    // line end, which ties it to a brush face and not to some comment in the map.
    EXPECT_NE(Slurp(dir / "t.map").find(" rock/typed  0 0 0 1 1\r\n"), std::string::npos);

    // A run that stops at its first check has published all the same.
    ClickBox(hw::GetDlgItemAs<QAbstractButton>(dlg->TexturesPage(), hw::IDC_TEXTURES_BY_COLOUR));
    // An empty grid size makes the run stop with a message, yet the box just ticked must be found
    // in the settings below. Publishing therefore has to come before the checks.
    Retype(dlg.get(), hw::IDC_GRID_SIZE, QString());
    boxes.shown.clear();
    Done();
    EXPECT_EQ(boxes.Texts(), QStringList{"Please enter a positive integer."});
    EXPECT_EQ(dlg->Settings().TextureByColour, 1);
}

// The picture has both faults: 300 colours, and an H factor of 40 that makes it up to 40 x 255 + 1
// = 10201 high. Exactly one box may appear, as it makes no sense to ask about the size of a map
// that can't be written anyway.
TEST_F(ExportTest, TheColourCountIsRefusedBeforeTheLimitIsAsked) {
    LoadPicture(9, 9, 300);
    SetStyle(40, 32, 32); // far past the limit
    SetMapFile(dir / "t.map");
    WriteText(dir / "t.map", kOld);
    Done();
    EXPECT_EQ(boxes.Texts(), QStringList{"Number of Bitmap colors must be >0 and <=256"});
    EXPECT_EQ(Slurp(dir / "t.map"), kOld);
}

// Each value is written twice: to typed.map with the "Style" page in front, and to taken.map after
// a change of page has taken the value in. Equal files mean that both ways of reading the page
// agree.
TEST_F(ExportTest, DoneWritesTheStylePageAsItStandsInFront) {
    LoadPicture(9, 9);
    SetGridSize(4);
    struct Case {
        const char* name;
        int box;
        const char* typed;
    };
    const Case cases[] = {
        {"H factor", hw::IDC_H_FACTOR, "5"},
        {"X size", hw::IDC_X_SIZE, "48"},
        {"Y size", hw::IDC_Y_SIZE, "20"},
    };
    // The dialog is not made anew between rows, so the values add up: when the X size of 48 is
    // typed, the H factor of 5 is still in force.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Typed while the page is in front, and Done pressed at once.
        ClickTab(1);
        Retype(dlg->StylePage(), c.box, QString::fromLatin1(c.typed));
        SetMapFile(dir / "typed.map");
        ClickTab(1);
        boxes.shown.clear();
        Done();
        EXPECT_TRUE(boxes.shown.empty()) << boxes.Texts().join(" | ").toStdString();
        EXPECT_EQ(Tabs(*dlg)->GetCurSel(), 1);
        // The same values taken in by a change of page write the same map.
        ClickTab(0);
        SetMapFile(dir / "taken.map");
        Done();
        EXPECT_EQ(Slurp(dir / "typed.map"), Slurp(dir / "taken.map"));
        // And the figures shown are those of the map written.
        const hw::CStylePage::StyleOptions taken = dlg->StylePage()->Options();
        EXPECT_EQ(Figure(hw::IDC_MAX_MAP_SIZE).toStdString(),
                  hw::FormatMaxMapSize(
                      hw::ComputeFigures(9, 9, 4, taken.hFactor, taken.xSize, taken.ySize)));
    }
    // A radio button is read as it stands, too.
    ClickTab(1);
    ClickBox(hw::GetDlgItemAs<QAbstractButton>(dlg->StylePage(), hw::IDC_BACKSLASH_STYLE));
    SetMapFile(dir / "typed.map");
    Done();
    ClickTab(0);
    SetMapFile(dir / "taken.map");
    Done();
    EXPECT_EQ(Slurp(dir / "typed.map"), Slurp(dir / "taken.map"));
}

// At the moment "Done" is pressed the factor is merely typed. The question can come up only if the
// page is taken in before the size is worked out; with the earlier factor the run could write
// without asking.
TEST_F(ExportTest, ATypedHeightFactorPastTheLimitAsksBeforeWriting) {
    LoadPicture(9, 9);
    SetMapFile(dir / "t.map");
    WriteText(dir / "t.map", kOld);
    ClickTab(1);
    Retype(dlg->StylePage(), hw::IDC_H_FACTOR, QStringLiteral("32")); // 255 x 32 + 1 = 8161
    // With Cancel as the answer the old file must survive, and the page where the factor can be
    // changed stays in front.
    boxes.answer = hw::MessageResult::Cancel;
    Done();
    EXPECT_EQ(boxes.Texts(), QStringList{"Map size exceede Quake2 limits. Continue?"});
    EXPECT_EQ(Slurp(dir / "t.map"), kOld);
    EXPECT_EQ(Tabs(*dlg)->GetCurSel(), 1);
}

TEST_F(ExportTest, ABadValueInFrontStopsDoneOnItsPageWithItsMessage) {
    LoadPicture(9, 9);
    SetMapFile(dir / "t.map");
    WriteText(dir / "t.map", kOld);
    // The first pass presses "Done" with the faulty page in front, the second with the first page
    // in front. Both must end on the "Style" page with the focus in the X size box.
    for (const int start : {1, 0}) {
        SCOPED_TRACE(start);
        ClickTab(1);
        Retype(dlg->StylePage(), hw::IDC_X_SIZE, QStringLiteral("3"));
        // Also when another page is in front by then (the check on leaving the
        // page has been put right meanwhile behind the dialog's back).
        if (start == 0) {
            // 8 lies within 4 to 8000, so the page can be left. Once it is hidden, 3 is put back,
            // one below the range, and only the check made by "Done" can still find it.
            hw::GetDlgItemAs<QLineEdit>(dlg->StylePage(), hw::IDC_X_SIZE)
                ->setText(QStringLiteral("8"));
            ClickTab(0);
            hw::GetDlgItemAs<QLineEdit>(dlg->StylePage(), hw::IDC_X_SIZE)
                ->setText(QStringLiteral("3"));
        }
        boxes.shown.clear();
        Done();
        EXPECT_EQ(boxes.Texts(), QStringList{"Please enter an integer between 4 and 8000."});
        EXPECT_EQ(Slurp(dir / "t.map"), kOld);
        EXPECT_EQ(Tabs(*dlg)->GetCurSel(), 1);
        EXPECT_EQ(QApplication::focusWidget(), hw::GetDlgItem(dlg->StylePage(), hw::IDC_X_SIZE));
        // A good value has to be back before the page is left, or the change of page would itself
        // be refused and the next pass would start from the wrong place.
        Retype(dlg->StylePage(), hw::IDC_X_SIZE, QStringLiteral("32"));
        ClickTab(0);
    }
}

TEST_F(ExportTest, AWrittenMapIsDescribedOnTheGeneralPageUntilTheNextChange) {
    QLabel* line = hw::GetDlgItemAs<QLabel>(dlg->GeneralPage(), hw::IDC_LAST_EXPORT);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "");

    struct Change {
        const char* name;
        std::function<void()> make;
    };
    // Each entry makes one kind of change after a run has written its line. The lambdas hold
    // references to the fixture, so they act on the dialog as it is when the loop calls them, not
    // when the table is built.
    const Change changes[] = {
        {"grid size", [&] { SetGridSize(3); }},
        {"slider",
         [&] {
             // Setting the value from code involves no mouse, so the signal for letting go of the
             // slider is emitted by hand to complete the move.
             Slider(*dlg)->SetValue(4);
             emit Slider(*dlg)->MouseUp();
         }},
        {"H factor", [&] { SetStyle(2, 32, 32); }},
        {"split style",
         [&] {
             ClickTab(1);
             ClickBox(hw::GetDlgItemAs<QAbstractButton>(dlg->StylePage(), hw::IDC_SLASH_STYLE));
         }},
        {"texture",
         [&] { Retype(dlg->TexturesPage(), hw::IDC_SIDE_TEXTURE, QStringLiteral("other/side")); }},
        {"detail flag",
         [&] {
             ClickBox(hw::GetDlgItemAs<QAbstractButton>(dlg->TexturesPage(), hw::IDC_DETAIL_RED));
         }},
        {"map file", [&] { SetMapFile(dir / "other.map"); }},
        {"image", [&] { LoadPicture(12, 10); }},
    };
    LoadPicture(9, 9);
    // Every round sets the file name and the grid size again, then writes, so there is a line to
    // lose. Other changes stay in force for later rounds; the new image comes last for that reason
    // among others, and its size is read from the dialog, not assumed.
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        SetMapFile(dir / "t.map");
        SetGridSize(2);
        ClickTab(0);
        boxes.shown.clear();
        Done();
        ASSERT_TRUE(boxes.shown.empty()) << boxes.Texts().join(" | ").toStdString();
        // Read from the disk after the run, so the size shown on the page is held against the real
        // file and not against a count kept while writing.
        const auto size = static_cast<qint64>(fs::file_size(dir / "t.map"));
        const hw::DibView image = dlg->Image()->View();
        const hw::CStylePage::StyleOptions taken = dlg->StylePage()->Options();
        // The number of brushes is computed afresh with the grid size of 2 set above and the style
        // in force, which earlier rounds may have changed.
        const std::uint64_t brushes =
            hw::ComputeFigures(hw::ImageWidth(image), hw::ImageHeight(image), 2, taken.hFactor,
                               taken.xSize, taken.ySize)
                .polyhedrons;
        const QString text = line->text();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Written: t.map\n%1 brushes, ").arg(brushes)))
            << text.toStdString();
        // The C locale fixes the decimal point and the one decimal place, so the comparison
        // doesn't depend on the language of the machine.
        EXPECT_TRUE(text.contains(
            QLocale::c().formattedDataSize(size, 1, QLocale::DataSizeTraditionalFormat)))
            << text.toStdString();
        // The time taken differs from run to run, so only its unit can be checked.
        EXPECT_TRUE(text.endsWith(QStringLiteral(" ms")) || text.endsWith(QStringLiteral(" s")))
            << text.toStdString();
        // The line itself gives just the file's name; the full path, with the platform's
        // separators, is in the tool tip.
        EXPECT_TRUE(line->toolTip().startsWith(
            QDir::toNativeSeparators(QString::fromStdString((dir / "t.map").string()))));
        // Looking at other pages changes nothing.
        ClickTab(2);
        ClickTab(0);
        EXPECT_EQ(line->text(), text);

        change.make();
        // The line must be gone straight after the change, before any further run, since it would
        // otherwise describe a map that no longer matches the dialog.
        EXPECT_EQ(line->text(), "");
        ClickTab(0);
    }
}

TEST_F(ExportTest, ARunThatWritesNothingLeavesNoLineOnTheGeneralPage) {
    QLabel* line = hw::GetDlgItemAs<QLabel>(dlg->GeneralPage(), hw::IDC_LAST_EXPORT);
    ASSERT_NE(line, nullptr);
    LoadPicture(9, 9);
    SetMapFile(dir / "t.map");
    Done();
    ASSERT_FALSE(line->text().isEmpty());
    // Declined at the limit question: nothing written, nothing said.
    SetStyle(40, 32, 32);
    boxes.answer = hw::MessageResult::Cancel;
    Done();
    EXPECT_EQ(boxes.Texts(), QStringList{"Map size exceede Quake2 limits. Continue?"});
    EXPECT_EQ(line->text(), "");
    // Failed: the file cannot be made.
    ClickTab(0);
    // Back within the limit, at 1 x 255 + 1 = 256 high at most. That matters because the answer is
    // still set to Cancel: a question here would stop the run and leave no line for the next step
    // to clear.
    SetStyle(1, 32, 32);
    Done();
    ASSERT_FALSE(line->text().isEmpty());
    boxes.shown.clear();
    // Changing the file name clears the line by itself. With the signals blocked the dialog
    // doesn't hear of the change, so the old line is still there when "Done" starts and only the
    // failing run can remove it.
    hw::GetDlgItemAs<QLineEdit>(dlg->GeneralPage(), hw::IDC_MAP_FILE)->blockSignals(true);
    hw::SetDlgItemText(dlg->GeneralPage(), hw::IDC_MAP_FILE,
                       QString::fromStdString((dir / "missing" / "t.map").string()));
    hw::GetDlgItemAs<QLineEdit>(dlg->GeneralPage(), hw::IDC_MAP_FILE)->blockSignals(false);
    Done();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith("Can't open file"))
        << boxes.shown[0].text.toStdString();
    EXPECT_EQ(line->text(), "");
}

TEST_F(ExportTest, ANameOfSpacesIsAName) {
    const QString previous = QDir::currentPath();
    // The name has no folder, so it is resolved against the current directory. Moving that into
    // the test's folder keeps the file there, where the checks can see it.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.string())));
    SetMapFile(QStringLiteral("   "));
    Done();
    // This message comes after the one for a missing file name in the order of checks, so reaching
    // it shows that three spaces passed as a name. The folder must still be empty: trying the name
    // may leave no file behind.
    EXPECT_EQ(boxes.Texts(), QStringList{"Bitmap not loaded"});
    EXPECT_TRUE(Names(dir).empty());

    boxes.shown.clear();
    LoadPicture(9, 9);
    Done();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(fs::is_regular_file(dir / "   "));
    // The current directory belongs to the whole process, so later tests would otherwise run
    // inside this one's folder.
    QDir::setCurrent(previous);
}

TEST_F(ExportTest, TheLimitQuestionGoesOnWithOkAndShowsTheStylePageWithCancel) {
    // The first two rows vary the height while the width stays small, at 32 x 2 = 64. The last two
    // vary the width while the height is at most 256. 4001 x 2 = 8002 is the first width past
    // 8000, and 8000 itself is still allowed.
    struct Case {
        int hFactor;
        int xSize;
        bool asks;
    };
    // 9 x 9 pixels at grid size 4: two cells each way.
    const Case cases[] = {
        {31, 32, false},  // 31 x 255 + 1 = 7906
        {32, 32, true},   // 8161
        {1, 4000, false}, // 4000 x 2 = 8000 exactly
        {1, 4001, true},
    };
    LoadPicture(9, 9);
    SetMapFile(dir / "t.map");
    for (const Case& c : cases) {
        // Rows that don't ask are run with both answers too: the map must be written either way,
        // which shows that the answer prepared was not used.
        for (const hw::MessageResult answer : {hw::MessageResult::Cancel, hw::MessageResult::Ok}) {
            SCOPED_TRACE(testing::Message()
                         << "H factor " << c.hFactor << ", X size " << c.xSize
                         << (answer == hw::MessageResult::Ok ? ", OK" : ", Cancel"));
            WriteText(dir / "t.map", kOld);
            SetStyle(c.hFactor, c.xSize, 32);
            SetGridSize(4);
            // The starting page has to be the first, or the check after Cancel could not tell that
            // the question brought the "Style" page forward.
            ASSERT_EQ(Tabs(*dlg)->GetCurSel(), 0);
            boxes.shown.clear();
            boxes.answer = answer;

            Done();

            if (!c.asks) {
                EXPECT_TRUE(boxes.shown.empty());
                EXPECT_NE(Slurp(dir / "t.map"), kOld);
                continue;
            }
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, "Map size exceede Quake2 limits. Continue?");
            EXPECT_EQ(boxes.shown[0].icon, hw::MessageIcon::Question);
            EXPECT_EQ(boxes.shown[0].buttons, hw::MessageButtons::OkCancel);
            EXPECT_EQ(boxes.shown[0].waitDepth, 0) << "no wait cursor over the question";
            if (answer == hw::MessageResult::Cancel) {
                EXPECT_EQ(Tabs(*dlg)->GetCurSel(), 1);
                EXPECT_EQ(Slurp(dir / "t.map"), kOld);
                // Cancel has left the "Style" page in front; the next round insists on starting
                // from the first page.
                ClickTab(0);
            } else {
                EXPECT_EQ(Tabs(*dlg)->GetCurSel(), 0);
                EXPECT_NE(Slurp(dir / "t.map"), kOld);
            }
            ExpectOnlyInFolder({"t.map"});
        }
    }
    EXPECT_EQ(desktop.depth, 0);
}

// The dialog and the command line write the same bytes for the same options.
struct SameAsCli {
    // The picture is looked up by SamplePath, and both programs are given the same file.
    const char* sample;
    // The button and cliStyle must name the same style. Nothing but the comparison of the two maps
    // would notice a row where they differ.
    int styleButton;
    const char* cliStyle;
    // The rows fill these by position. "8, 2, 64, 48" therefore means grid size 8, H factor 2, X
    // size 64 and Y size 48, and a change of order here would silently change what each row tests.
    int grid, hFactor, xSize, ySize;
    // With bright off the greyscale method is used; the other three are plain switches that are
    // off unless set.
    bool bright, byColour, detailFace, detailRed;
};

// GoogleTest calls this to show the parameter in its messages. It finds it through the type's
// namespace, so the function has to stay in the same one as SameAsCli.
void PrintTo(const SameAsCli& p, std::ostream* os) {
    *os << p.sample << " --style " << p.cliStyle;
}

class SameAsCliTest : public DialogTest, public testing::WithParamInterface<SameAsCli> {};

TEST_P(SameAsCliTest, TheDialogsMapIsTheCommandLinesByteForByte) {
    const SameAsCli& p = GetParam();
    const fs::path sample = SamplePath(p.sample);
    ASSERT_TRUE(fs::exists(sample)) << sample;

    LoadFile(sample);
    ASSERT_NE(dlg->Image(), nullptr);
    SetStyle(p.hFactor, p.xSize, p.ySize, p.styleButton);
    SetGridSize(p.grid);
    ClickTab(2);
    // A click turns a box over, so it is made only if the box doesn't already stand as wanted.
    // Clicking regardless would switch off a box that starts out checked.
    auto check = [&](int id, bool on) {
        auto* box = hw::GetDlgItemAs<QAbstractButton>(dlg->TexturesPage(), id);
        ASSERT_NE(box, nullptr) << id;
        if (box->isChecked() != on)
            ClickBox(box);
        EXPECT_EQ(box->isChecked(), on) << id;
    };
    // The colour method has two buttons, so the one wanted is switched on. The rest are single
    // boxes and are given the row's value, on or off.
    check(p.bright ? hw::IDC_BRIGHT : hw::IDC_CRAYSCALE, true);
    check(hw::IDC_TEXTURES_BY_COLOUR, p.byColour);
    check(hw::IDC_DETAIL_FACE, p.detailFace);
    check(hw::IDC_DETAIL_RED, p.detailRed);
    // Only the side texture is typed here and passed below. The other textures are left alone on
    // both sides, so equal maps also depend on both starting with the same names.
    Retype(dlg->TexturesPage(), hw::IDC_SIDE_TEXTURE, QStringLiteral("rock/side"));
    ClickTab(0);
    SetMapFile(dir / "dialog.map");
    Done();
    ASSERT_TRUE(boxes.shown.empty()) << boxes.Texts().join(" | ").toStdString();

    std::vector<std::string> args{"hillwright-cli",
                                  sample.string(),
                                  "-o",
                                  (dir / "cli.map").string(),
                                  "-g",
                                  std::to_string(p.grid),
                                  "--style",
                                  p.cliStyle,
                                  "--hfactor",
                                  std::to_string(p.hFactor),
                                  "--xsize",
                                  std::to_string(p.xSize),
                                  "--ysize",
                                  std::to_string(p.ySize),
                                  "--colour-method",
                                  p.bright ? "bright" : "greyscale",
                                  "--side-texture",
                                  "rock/side"};
    if (p.byColour)
        args.push_back("--textures-by-colour");
    if (p.detailFace)
        args.push_back("--detail-face");
    if (p.detailRed)
        args.push_back("--detail-red");
    // The pointers lead into the strings of args. They are collected after the last option has
    // been added, because a vector that grows can move its strings and leave them dangling.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    std::ostringstream out, err;
    ASSERT_EQ(hw::RunCli(static_cast<int>(argv.size()), argv.data(), out, err), hw::kExitOk)
        << err.str();

    const std::string fromDialog = Slurp(dir / "dialog.map");
    // Two empty or cut-off files would also be equal, so a fair size is required before the
    // comparison means anything.
    EXPECT_GT(fromDialog.size(), 1000u);
    // Comparing inside EXPECT_TRUE keeps a failure to one line; EXPECT_EQ would print both maps.
    EXPECT_TRUE(fromDialog == Slurp(dir / "cli.map")) << "the two maps differ";
    // The Windows build compares the dialog's maps with the Linux build's
    // (tests/windows): both keep theirs there.
    if (const char* keep = std::getenv("HW_KEEP_DIALOG_MAPS"))
        fs::copy_file(dir / "dialog.map", fs::path(keep) / (std::string(p.cliStyle) + ".map"),
                      fs::copy_options::overwrite_existing);
}

// Each style has one row, and each of the four switches is on in one row and off in another. The
// test's name is taken from cliStyle, so it must stay unique and made of letters, digits or
// underscores. The maps kept for comparison are named after it as well.
INSTANTIATE_TEST_SUITE_P(
    EveryStyle, SameAsCliTest,
    testing::Values(SameAsCli{"hills.bmp", hw::IDC_CROSS_STYLE, "x", 8, 2, 64, 48, false, false,
                              false, false},
                    SameAsCli{"crater.bmp", hw::IDC_BACKSLASH_STYLE, "backslash", 4, 3, 32, 32,
                              true, false, true, false},
                    SameAsCli{"coloured.bmp", hw::IDC_SLASH_STYLE, "slash", 5, 1, 40, 40, false,
                              true, false, true}),
    [](const testing::TestParamInfo<SameAsCli>& info) { return std::string(info.param.cliStyle); });

TEST_F(ExportTest, TheProgressIsBegunWithTheWritingAndItsCancelKeepsTheFile) {
    LoadPicture(40, 30);
    SetMapFile(dir / "t.map");
    WriteText(dir / "t.map", kOld);
    log.clear();

    Done();
    EXPECT_EQ(log.front(), "wait on");
    EXPECT_EQ(
        std::count(log.begin(), log.end(), "progress: Writing " + (dir / "t.map").string() + "..."),
        1);
    EXPECT_EQ(progress.stepsWithoutWait, 0);
    EXPECT_EQ(progress.lastDone, progress.lastTotal);
    // More than ten steps in a full run make sure that stopping at the fifth, below, falls in the
    // middle of the writing.
    EXPECT_GT(progress.steps, 10);
    const std::string written = Slurp(dir / "t.map");

    WriteText(dir / "t.map", kOld);
    // The counter runs on from one run to the next, so it is set back before a step number can be
    // used to stop the run.
    progress.steps = 0;
    progress.cancelAt = 5;
    Done();
    // Exactly five: the refusal at a step has to end the run there and then, without a sixth call.
    EXPECT_EQ(progress.steps, 5);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Slurp(dir / "t.map"), kOld);
    ExpectOnlyInFolder({"t.map"});
    EXPECT_EQ(desktop.depth, 0);

    // The dialog goes on working after a cancel.
    progress.cancelAt = 0;
    Done();
    // The map equals the one from before the cancel, so the stopped run left nothing in the dialog
    // that alters a later one.
    EXPECT_EQ(Slurp(dir / "t.map"), written);

    // A stop signal in the middle of a run cancels it as Cancel does.
    WriteText(dir / "t.map", kOld);
    progress.steps = 0;
    // The signal is recorded during the third step and the run is expected to end with it, so it
    // has to be looked at on every step and not just at the end.
    progress.onStep = [&] {
        if (progress.steps == 3)
            hw::RecordStopSignal(SIGTERM);
    };
    Done();
    // A recorded signal stays until it is cleared and would cancel the next run as well. The
    // callback goes too, since it would record the signal again.
    hw::ClearStopSignal();
    progress.onStep = nullptr;
    EXPECT_EQ(progress.steps, 3);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Slurp(dir / "t.map"), kOld);
    ExpectOnlyInFolder({"t.map"});
}

// The real progress window, brought up at once: it stands over the dialog,
// says what is written, and its Cancel button stops the run while the run
// goes on on this thread.
TEST_F(ExportTest, TheProgressWindowsCancelButtonStopsTheRun) {
    // Differs from the usual window only in the 0 passed on, which leaves no delay before it
    // appears. Otherwise a run this short could be over before there was a button to press.
    struct Immediate final : hw::IProgressDialogs {
        std::unique_ptr<hw::IProgress> Begin(QWidget* parent, const QString& text) override {
            return hw::MakeProgressDialog(parent, text, 0);
        }
    } immediate;
    hw::SetProgressDialogs(&immediate);

    LoadPicture(60, 60);
    SetMapFile(dir / "t.map");
    WriteText(dir / "t.map", kOld);

    QString label;
    bool modal = false;
    bool clicked = false;
    // The timer can fire only when events are handled, and "Done" holds this thread until the run
    // ends. The click therefore happens inside the run, which shows that the writing lets events
    // through.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<QProgressDialog*>(w);
            if (!window || !window->isVisible())
                continue;
            label = window->labelText();
            modal = window->isModal();
            // The button is found by its text and pressed with a real mouse event, so the test
            // takes the same way as a user.
            for (QPushButton* button : window->findChildren<QPushButton*>()) {
                if (button->text() == "Cancel") {
                    QTest::mouseClick(button, Qt::LeftButton);
                    clicked = true;
                }
            }
        }
    });
    Done();
    // The fixture's own progress is put back before the local object goes out of scope; the
    // pointer installed above would otherwise outlive it.
    hw::SetProgressDialogs(&progress);

    // Without this check a timer that never found the window would show up only as a changed file,
    // with no hint of the cause.
    EXPECT_TRUE(clicked);
    EXPECT_EQ(label, QString::fromStdString("Writing " + (dir / "t.map").string() + "..."));
    EXPECT_TRUE(modal);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Slurp(dir / "t.map"), kOld);
    ExpectOnlyInFolder({"t.map"});
    // Events still waiting are handled first. After that no progress window may be left at all,
    // not even a hidden one.
    QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QProgressDialog*>(w), nullptr) << "the window stayed";
}

TEST(ProgressWindow, AShortJobShowsNone) {
    // The delay given is far longer than a hundred empty steps take, so the job is done before the
    // window is due. Each step must still answer true, meaning that the work may go on.
    const std::unique_ptr<hw::IProgress> job = hw::MakeProgressDialog(nullptr, "quick", 60000);
    for (std::uint64_t i = 1; i <= 100; ++i)
        EXPECT_TRUE(job->Step(i, 100));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QProgressDialog*>(w) && w->isVisible());
}

} // namespace

namespace {

// A texture name that would break the map stops "Done" before anything is
// opened: the message names the box, the "Textures" page comes to the front
// and the box has the focus.
TEST_F(ExportTest, TextureNameThatWouldBreakTheMapNamesItsBox) {
    LoadPicture(9, 9);
    WriteText(dir / "t.map", kOld);
    SetMapFile(dir / "t.map");
    const std::pair<int, const char*> fields[] = {
        {hw::IDC_FACE_TEXTURE, "Face texture:"}, {hw::IDC_SIDE_TEXTURE, "Side texture:"},
        {hw::IDC_RED_TEXTURE, "Red:"},           {hw::IDC_GREEN_TEXTURE, "Green:"},
        {hw::IDC_BLUE_TEXTURE, "Blue:"},
    };
    for (const auto& [id, label] : fields) {
        // In a map, spaces separate the words, braces open and close blocks and "//" starts a
        // comment, so none of these can be part of a name; an empty name would shift the numbers
        // after it into its place.
        for (const char* name : {"two words", "{x}", "//x", ""}) {
            SCOPED_TRACE(testing::Message() << label << " '" << name << "'");
            ClickTab(2);
            Retype(dlg->TexturesPage(), id, QString::fromLatin1(name));
            // The bad name doesn't hold the user on the page, so "Done" starts from the first page
            // and has to bring "Textures" forward itself.
            ClickTab(0);
            boxes.shown.clear();
            Done();
            ASSERT_EQ(boxes.Texts().size(), 1);
            // Only the beginning is compared, up to the label of the box. What follows the colon
            // depends on what is wrong with the name.
            EXPECT_TRUE(boxes.Texts()[0].startsWith(
                QStringLiteral("Please enter a texture name that can stand in the map in \"%1\": ")
                    .arg(QString::fromLatin1(label))))
                << boxes.Texts()[0].toStdString();
            EXPECT_EQ(Tabs(*dlg)->GetCurSel(), 2);
            EXPECT_EQ(QApplication::focusWidget(),
                      hw::GetDlgItemAs<QLineEdit>(dlg->TexturesPage(), id));
            EXPECT_EQ(Slurp(dir / "t.map"), kOld);
            ExpectOnlyInFolder({"t.map"});
            // A good name goes in before the next box is tried, so one box at a time is at fault.
            // After the loop all five hold this name, and the last run can write.
            Retype(dlg->TexturesPage(), id, QStringLiteral("e1u1/ok"));
        }
    }
    boxes.shown.clear();
    Done();
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_NE(Slurp(dir / "t.map"), kOld);
}

// "Done" checks the ground rules' boxes as a change of page does, but only those
// of a rule that is on: a bad value stops it before anything is opened.
TEST_F(ExportTest, GroundRuleBoxesAreCheckedByDoneWhileTheirRuleIsOn) {
    LoadPicture(9, 9);
    WriteText(dir / "t.map", kOld);
    SetMapFile(dir / "t.map");
    struct Case {
        // The button that switches the rule on, and the box that belongs to it and gets the bad
        // value.
        int rule, box;
        const char* typed;
        const char* message; // the start of it
    };
    const Case cases[] = {
        {hw::IDC_STEEP, hw::IDC_STEEP_ANGLE, "", "Please enter a positive integer."},
        {hw::IDC_HIGH, hw::IDC_HIGH_ABOVE, "0", "Please enter an integer between 1 and 15301."},
        {hw::IDC_STEEP, hw::IDC_STEEP_TEXTURE, "two words",
         "Please enter a texture name that can stand in the map in \"Steep\": "},
        {hw::IDC_HIGH, hw::IDC_HIGH_TEXTURE, "",
         "Please enter a texture name that can stand in the map in \"High\": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ClickTab(2);
        auto* rule = hw::GetDlgItemAs<QAbstractButton>(dlg->TexturesPage(), c.rule);
        // Switches the rule on; the second click further down switches it off again, so every row
        // leaves the rules as it found them.
        ClickBox(rule);
        // Kept so that the box can be given its own value back at the end, as the rows share one
        // dialog.
        const QString good = hw::GetDlgItemText(dlg->TexturesPage(), c.box);
        Retype(dlg->TexturesPage(), c.box, QString::fromLatin1(c.typed));
        // The page is not left, so only "Done" checks it.
        boxes.shown.clear();
        Done();
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts()[0].startsWith(QString::fromLatin1(c.message)))
            << boxes.Texts()[0].toStdString();
        EXPECT_EQ(Tabs(*dlg)->GetCurSel(), 2);
        EXPECT_EQ(QApplication::focusWidget(),
                  hw::GetDlgItemAs<QLineEdit>(dlg->TexturesPage(), c.box));
        EXPECT_EQ(Slurp(dir / "t.map"), kOld);
        ExpectOnlyInFolder({"t.map"});

        // With its rule off, the box is nobody's concern.
        ClickBox(rule);
        boxes.shown.clear();
        Done();
        EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
        EXPECT_NE(Slurp(dir / "t.map"), kOld);
        // The run has just replaced the text, and the next row needs it back to tell whether its
        // own refused run left the file alone.
        WriteText(dir / "t.map", kOld);
        ClickTab(2);
        Retype(dlg->TexturesPage(), c.box, good);
    }
}

// The height map is never written over, under whatever name.
TEST_F(ExportTest, TheHeightMapIsNeverTheOutput) {
    LoadPicture(9, 9);
    const fs::path picture = dir / "picture.bmp";
    const std::string before = Slurp(picture);
    fs::create_symlink(picture, dir / "link.map");
    // The link has a different name and leads to the same file, so comparing the two paths as text
    // would let it through and the picture would be overwritten.
    for (const fs::path& name : {picture, dir / "link.map"}) {
        SCOPED_TRACE(name.string());
        SetMapFile(name);
        boxes.shown.clear();
        Done();
        EXPECT_EQ(boxes.Texts(), QStringList{QString::fromLatin1(hw::kMsgMapIsHeightMap)});
        // The message alone is not enough: the picture's bytes must be the same as before, so the
        // file can't have been opened for writing on the way.
        EXPECT_EQ(Slurp(picture), before);
    }
    ExpectOnlyInFolder({"link.map"});
}

// Runs the command line with these options on samples/hills.bmp, writing out.
void WriteWithCommandLine(std::vector<std::string> args, const fs::path& out) {
    // The program's name takes the first place, as in any argument list, and the output and sample
    // go to the end. The pointers are collected only after both insertions, since these can move
    // the strings. A failure ends this helper only; the caller's comparison then fails as well.
    args.insert(args.begin(), "hillwright-cli");
    args.insert(args.end(), {"-o", out.string(), SamplePath("hills.bmp").string()});
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    std::ostringstream output, err;
    ASSERT_EQ(hw::RunCli(static_cast<int>(argv.size()), argv.data(), output, err), 0) << err.str();
}

TEST_F(ExportTest, SimplifyOnTheStylePageWritesTheSimplifiedMapAndKeepsItsChoice) {
    LoadFile(SamplePath("hills.bmp"));
    ASSERT_NE(dlg->Image(), nullptr);
    // The command line further down is given no grid size, so the maps can be equal only if it
    // works with 1 by default.
    SetGridSize(1);
    ClickTab(1);
    auto* check = hw::GetDlgItemAs<QAbstractButton>(dlg->StylePage(), hw::IDC_SIMPLIFY);
    ASSERT_NE(check, nullptr);
    // Off, the boxes wait greyed.
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(hw::GetDlgItem(dlg->StylePage(), hw::IDC_MAX_ERROR)->isEnabled());
    ClickBox(check);
    // Checked, it starts as the fit; the budget mode takes the two boxes.
    EXPECT_FALSE(hw::GetDlgItem(dlg->StylePage(), hw::IDC_MAX_ERROR)->isEnabled());
    ClickBox(hw::GetDlgItemAs<QAbstractButton>(dlg->StylePage(), hw::IDC_BUDGET));
    EXPECT_TRUE(hw::GetDlgItem(dlg->StylePage(), hw::IDC_MAX_ERROR)->isEnabled());

    // The range checks speak the house style and bring the page forward.
    for (const auto& [box, typed, message] :
         {std::tuple{hw::IDC_MAX_ERROR, "15301", "Please enter an integer between 0 and 15300."},
          std::tuple{hw::IDC_MAX_BRUSHES, "1", "Please enter an integer between 2 and 1000000."},
          std::tuple{hw::IDC_MAX_BRUSHES, "", "Please enter a positive integer."}}) {
        SCOPED_TRACE(typed);
        // Both boxes get good values before one of them is spoiled, so the message can come only
        // from the box of this round. 15301 is one above its range and 1 is one below; the empty
        // box gets the message for a missing number.
        Retype(dlg->StylePage(), hw::IDC_MAX_ERROR, QStringLiteral("2"));
        Retype(dlg->StylePage(), hw::IDC_MAX_BRUSHES, QStringLiteral("8000"));
        Retype(dlg->StylePage(), box, QString::fromLatin1(typed));
        SetMapFile(dir / "bad.map");
        boxes.shown.clear();
        Done();
        EXPECT_EQ(boxes.Texts(), QStringList{QString::fromLatin1(message)});
        EXPECT_EQ(Tabs(*dlg)->GetCurSel(), 1);
        EXPECT_FALSE(fs::exists(dir / "bad.map"));
    }
    Retype(dlg->StylePage(), hw::IDC_MAX_ERROR, QStringLiteral("2"));
    Retype(dlg->StylePage(), hw::IDC_MAX_BRUSHES, QStringLiteral("8000"));
    ClickTab(0);
    SetMapFile(dir / "simple.map");
    boxes.shown.clear();
    Done();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.Texts().join(" | ").toStdString();

    // The same map as the command line writes, and the figures are its own.
    const std::string map = Slurp(dir / "simple.map");
    const fs::path cli = dir / "cli.map";
    WriteWithCommandLine({"--max-error", "2", "--max-brushes", "8000"}, cli);
    EXPECT_EQ(map, Slurp(cli));
    const std::size_t line = map.find("// Simplified terrain: max error 2, ");
    ASSERT_NE(line, std::string::npos);
    // The text searched for is 36 characters long, so the number of brushes starts right behind
    // it. The conversion stops at the first character that is not a digit.
    const std::size_t count = std::stoul(map.substr(line + 36));
    EXPECT_LE(count, 4000u);
    // The counts and the error reached follow the limits line, counted in
    // the background.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->LimitsLine()->Busy(); }, hw::test::kWaitMs));
    EXPECT_EQ(Figure(hw::IDC_POLYHEDRONS), QString::number(count));
    EXPECT_TRUE(hw::test::InfoLimitLines(*dlg->GeneralPage())
                    .startsWith(QStringLiteral("Quake 2 limits: over (x reaches -4096; y reaches "
                                               "4096)\nMax error reached: 2\nUsed: brushes ")));
    // Five faces to each brush of the simplified terrain: 1000 brushes would have to show 5000.
    EXPECT_EQ(Figure(hw::IDC_FACES), QString::number(5 * count));

    // The choice outlives the dialog.
    dlg.reset();
    EXPECT_EQ(settings.Simplify, 1);
    EXPECT_EQ(settings.SimplifyFit, 0);
    EXPECT_EQ(settings.SimplifyMaxError, 2);
    EXPECT_EQ(settings.SimplifyMaxBrushes, 8000);
}

// "Fit the target" writes the map the command line's --fit writes, for the
// target and the reserve shown; where nothing fits, it says what is over and
// writes nothing.
TEST_F(ExportTest, TheFitOnTheStylePageWritesTheFittedMap) {
    LoadFile(SamplePath("hills.bmp"));
    ASSERT_NE(dlg->Image(), nullptr);
    SetGridSize(1);
    ClickTab(1);
    ClickBox(hw::GetDlgItemAs<QAbstractButton>(dlg->StylePage(), hw::IDC_SIMPLIFY));
    ASSERT_TRUE(hw::IsDlgButtonChecked(dlg->StylePage(), hw::IDC_FIT));
    // The range check of the reserve speaks the house style.
    Retype(dlg->StylePage(), hw::IDC_RESERVE, QStringLiteral("91"));
    SetMapFile(dir / "fit.map");
    boxes.shown.clear();
    Done();
    EXPECT_EQ(boxes.Texts(),
              QStringList{QStringLiteral("Please enter an integer between 0 and 90.")});
    EXPECT_FALSE(fs::exists(dir / "fit.map"));

    // Unsealed, cells of 32 units reach the stock world's edge at any error.
    ClickTab(1);
    Retype(dlg->StylePage(), hw::IDC_RESERVE, QStringLiteral("40"));
    boxes.shown.clear();
    Done();
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts()[0].startsWith(
        QStringLiteral("No simplification fits the Quake 2 limits less 40%: ")))
        << boxes.Texts()[0].toStdString();
    EXPECT_FALSE(fs::exists(dir / "fit.map"));

    // Sealed, the terrain stands centred and fits.
    ClickTab(1);
    ClickBox(hw::GetDlgItemAs<QAbstractButton>(dlg->StylePage(), hw::IDC_SEAL));
    ClickTab(0);
    boxes.shown.clear();
    Done();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.Texts().join(" | ").toStdString();
    const fs::path cli = dir / "cli.map";
    // The same target, reserve and seal as chosen on the page. The grid size is again left to the
    // command line's default.
    WriteWithCommandLine({"--fit", "--reserve", "40", "--seal"}, cli);
    EXPECT_EQ(Slurp(dir / "fit.map"), Slurp(cli));
    dlg.reset();
    EXPECT_EQ(settings.SimplifyFit, 1);
    EXPECT_EQ(settings.FitReserve, 40);
}

} // namespace

namespace {

// Paths longer than 255 characters, typed or chosen, are written under their
// whole name.
TEST_F(ExportTest, LongPathsAreWrittenUnderTheirWholeName) {
    LoadPicture(9, 9);
    fs::path deep = dir;
    // Every turn adds a separator and 60 letters, 61 characters in all, until the path has at
    // least 600. It is the whole path that is long; each single name stays well below the 255
    // characters that file systems commonly allow.
    while (deep.string().size() < 600)
        deep /= std::string(60, 'd');
    fs::create_directories(deep);
    const fs::path typed = deep / (std::string(40, 't') + ".map");
    const fs::path chosen = deep / (std::string(40, 'c') + ".map");
    ASSERT_GT(typed.string().size(), 255u);

    SetMapFile(typed); // key by key, as the user types it
    boxes.shown.clear();
    Done();
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(fs::exists(typed));

    files.path = QString::fromStdString(chosen.string());
    auto* browse = hw::GetDlgItemAs<QPushButton>(dlg->GeneralPage(), hw::IDC_BROWSE);
    ASSERT_NE(browse, nullptr);
    QTest::mouseClick(browse, Qt::LeftButton);
    Done();
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(QLatin1Char('|')).toStdString();
    // A name cut short on the way would have made another file or none, so finding it under its
    // full path is the proof.
    EXPECT_TRUE(fs::exists(chosen));
}

} // namespace
