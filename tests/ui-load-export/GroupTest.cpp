// "As one group" on the "Style" page: shown from the settings, published back
// into them, leaving the figures as they are, and written by "Done" as the
// command line's --group writes it.
#include "LoadExportSupport.h"

#include "ui/Resource.h"

#include <QCheckBox>

using namespace load_export_tests;

namespace {

class GroupTest : public DialogTest {
  protected:
    QCheckBox* GroupBox() const {
        return hw::GetDlgItemAs<QCheckBox>(dlg->StylePage(), hw::IDC_GROUP);
    }
};

TEST_F(GroupTest, ThePageShowsAndPublishesTheSetting) {
    ASSERT_NE(GroupBox(), nullptr);
    EXPECT_EQ(GroupBox()->text(), "As one group");
    EXPECT_FALSE(GroupBox()->isChecked());
    dlg.reset();
    settings.GroupTerrain = 1;
    dlg = std::make_unique<hw::CHillwrightDlg>(settings);
    dlg->show();
    EXPECT_TRUE(GroupBox()->isChecked());
    ClickTab(1);
    ClickBox(GroupBox());
    dlg->reject();
    EXPECT_EQ(settings.GroupTerrain, 0);
}

// The compilers merge the group into the world, so nothing the General page
// shows changes; "Done" writes the command line's map, grouped and sealed or
// plain.
TEST_F(GroupTest, FiguresStayAndDoneWritesTheCommandLinesMap) {
    const fs::path picture = WriteBmp("picture.bmp", Picture(9, 7, Ramp));
    LoadFile(picture);
    const auto shown = [this] {
        return QStringList{Figure(hw::IDC_POLYHEDRONS), Figure(hw::IDC_FACES),
                           Figure(hw::IDC_SURFACES), Figure(hw::IDC_MAX_MAP_SIZE)};
    };
    const QStringList before = shown();
    ClickTab(1);
    ClickBox(GroupBox());
    hw::CheckDlgButton(dlg->StylePage(), hw::IDC_SEAL, true);
    ClickTab(0);
    hw::CheckDlgButton(dlg->StylePage(), hw::IDC_SEAL, false);
    ClickTab(1);
    ClickTab(0);
    EXPECT_EQ(shown(), before);

    hw::CheckDlgButton(dlg->StylePage(), hw::IDC_SEAL, true);
    SetMapFile(dir / "dialog.map");
    Done();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.Texts().join(" | ").toStdString();
    ASSERT_EQ(
        RunCommandLine({"--group", "--seal", "-o", (dir / "cli.map").string(), picture.string()})
            .status,
        0);
    const std::string grouped = Slurp(dir / "dialog.map");
    EXPECT_EQ(grouped, Slurp(dir / "cli.map"));
    EXPECT_NE(grouped.find("\r\n}\r\n{\r\n\"classname\" \"func_group\"\r\n"), std::string::npos);

    ClickTab(1);
    ClickBox(GroupBox());
    hw::CheckDlgButton(dlg->StylePage(), hw::IDC_SEAL, false);
    ClickTab(0);
    SetMapFile(dir / "plain.map");
    Done();
    ASSERT_EQ(RunCommandLine({"-o", (dir / "cli-plain.map").string(), picture.string()}).status, 0);
    EXPECT_EQ(Slurp(dir / "plain.map"), Slurp(dir / "cli-plain.map"));
    EXPECT_EQ(Slurp(dir / "plain.map").find("func_group"), std::string::npos);
}

} // namespace
