// "Floor", "Ceiling" and "Cave" on the "Style" page: the orientation follows
// the figures at once, "Done" writes the command line's map of it, and a gap
// or a roof that cannot be made is refused with the reason, nothing written.
#include "LoadExportSupport.h"

#include "ui/Resource.h"

#include <QLineEdit>
#include <QRadioButton>

using namespace load_export_tests;

namespace {

// Drives the dialog as a user would, on a temporary picture, and judges it by its widgets, its
// message boxes and the files it leaves. The first test needs no picture; the other two load one,
// set the orientation on the style page, go back to the first tab and press Done. Accepted maps
// are compared byte for byte with a command line run on the same picture, so both must be given
// matching options.
class CaveTest : public DialogTest {
  protected:
    QRadioButton* Radio(int id) const {
        return hw::GetDlgItemAs<QRadioButton>(dlg->StylePage(), id);
    }
};

TEST_F(CaveTest, FloorIsTheDefaultAndTheGapIsACavesAlone) {
    ASSERT_NE(Radio(hw::IDC_FLOOR), nullptr);
    EXPECT_EQ(Radio(hw::IDC_FLOOR)->text(), "Floor");
    EXPECT_EQ(Radio(hw::IDC_CEILING)->text(), "Ceiling");
    EXPECT_EQ(Radio(hw::IDC_CAVE)->text(), "Cave, gap:");
    EXPECT_TRUE(Radio(hw::IDC_FLOOR)->isChecked());
    auto* gap = hw::GetDlgItemAs<QLineEdit>(dlg->StylePage(), hw::IDC_GAP);
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap->text(), "128");
    EXPECT_FALSE(gap->isEnabled());
    ClickTab(1);
    ClickBox(Radio(hw::IDC_CAVE));
    EXPECT_TRUE(gap->isEnabled());
    ClickBox(Radio(hw::IDC_CEILING));
    EXPECT_FALSE(gap->isEnabled());
}

TEST_F(CaveTest, FiguresFollowAndDoneWritesTheCommandLinesMap) {
    const fs::path picture = WriteBmp("picture.bmp", Picture(9, 7, Ramp));
    LoadFile(picture);
    // Nine by seven pixels make 8 x 6 = 48 cells, and two polyhedrons a cell give 96. At 32 units
    // a cell the map is 256 by 192.
    EXPECT_EQ(Figure(hw::IDC_POLYHEDRONS), "96");
    EXPECT_EQ(Figure(hw::IDC_MAX_MAP_SIZE), "256x192x256");

    ClickTab(1);
    ClickBox(Radio(hw::IDC_CAVE));
    Retype(dlg->StylePage(), hw::IDC_GAP, "200");
    ClickTab(0);
    // A cave has a floor and a roof, so twice 96. The height grows by 201: the gap of 200 and one
    // unit more.
    EXPECT_EQ(Figure(hw::IDC_POLYHEDRONS), "192");
    EXPECT_EQ(Figure(hw::IDC_MAX_MAP_SIZE), "256x192x457");
    hw::CheckDlgButton(dlg->StylePage(), hw::IDC_SEAL, true);
    SetMapFile(dir / "cave.map");
    Done();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.Texts().join(" | ").toStdString();
    ASSERT_EQ(RunCommandLine({"--cave", "--gap", "200", "--seal", "-o",
                              (dir / "cli-cave.map").string(), picture.string()})
                  .status,
              0);
    EXPECT_EQ(Slurp(dir / "cave.map"), Slurp(dir / "cli-cave.map"));

    ClickTab(1);
    ClickBox(Radio(hw::IDC_CEILING));
    ClickTab(0);
    // The seal box is still ticked from the cave, so the count is 96 and six more.
    EXPECT_EQ(Figure(hw::IDC_POLYHEDRONS), "102");
    SetMapFile(dir / "ceiling.map");
    Done();
    // The gap box still holds 200 but is disabled. No --gap is passed here, so equal files show
    // that a ceiling ignores it.
    ASSERT_EQ(RunCommandLine({"--ceiling", "--seal", "-o", (dir / "cli-ceiling.map").string(),
                              picture.string()})
                  .status,
              0);
    EXPECT_EQ(Slurp(dir / "ceiling.map"), Slurp(dir / "cli-ceiling.map"));
}

TEST_F(CaveTest, WhatCannotBeMadeIsRefusedWithTheReason) {
    const fs::path picture = WriteBmp("picture.bmp", Picture(9, 7, Ramp));
    LoadFile(picture);
    ClickTab(1);
    ClickBox(Radio(hw::IDC_CAVE));
    Retype(dlg->StylePage(), hw::IDC_GAP, "40");
    // Leaving the style page first gives the visibility check below its meaning: only the refusal
    // can bring the page back.
    ClickTab(0);
    SetMapFile(dir / "cave.map");
    Done();
    EXPECT_EQ(boxes.Texts(),
              QStringList{"A gap of 40 units is too low to stand in: a cave's gap is 64 to 1024 "
                          "units."});
    EXPECT_FALSE(fs::exists(dir / "cave.map"));
    // The page comes forward with the gap's box in focus, its text selected.
    auto* gap = hw::GetDlgItemAs<QLineEdit>(dlg->StylePage(), hw::IDC_GAP);
    EXPECT_TRUE(dlg->StylePage()->isVisible());
    EXPECT_TRUE(gap->hasFocus());
    EXPECT_EQ(gap->selectedText(), "40");

    // Without this the first refusal would still be listed and the comparison below would fail.
    boxes.shown.clear();
    // A valid gap again, so that the roof's height is the one thing left to refuse: 4210 is 114
    // above 4096.
    Retype(dlg->StylePage(), hw::IDC_GAP, "128");
    Retype(dlg->StylePage(), hw::IDC_H_FACTOR, "16");
    ClickTab(0);
    Done();
    EXPECT_EQ(boxes.Texts(), QStringList{"The roof at 4210 is past the world's reach of 4096: "
                                         "lower the H factor or the gap."});
    EXPECT_FALSE(fs::exists(dir / "cave.map"));
    auto* hFactor = hw::GetDlgItemAs<QLineEdit>(dlg->StylePage(), hw::IDC_H_FACTOR);
    EXPECT_TRUE(hFactor->hasFocus());
}

} // namespace
