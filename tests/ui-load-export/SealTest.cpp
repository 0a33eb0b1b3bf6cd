// "Seal in a sky box" and the sky texture on the "Style" page: shown from the
// settings, published back into them, counted by the figures, and written by
// "Done" as the command line writes them.
#include "LoadExportSupport.h"

#include "quake2/Figures.h"
#include "ui/Resource.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>

using namespace load_export_tests;

namespace {

constexpr int kSealBox = hw::IDC_SEAL;
constexpr int kSkyBox = hw::IDC_SKY_TEXTURE;

class SealTest : public DialogTest {
  protected:
    // A new dialog on the settings as the old one left them, changed by change.
    void Reopen(const std::function<void()>& change = {}) {
        dlg.reset();
        if (change)
            change();
        dlg = std::make_unique<hw::CHillwrightDlg>(settings);
        dlg->show();
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get(), hw::test::kWaitMs));
    }
    QCheckBox* SealBox() const { return hw::GetDlgItemAs<QCheckBox>(dlg->StylePage(), kSealBox); }
    QString SkyText() const { return hw::GetDlgItemText(dlg->StylePage(), kSkyBox); }
};

TEST_F(SealTest, ThePageShowsAndPublishesTheSettings) {
    ASSERT_NE(SealBox(), nullptr);
    EXPECT_FALSE(SealBox()->isChecked());
    EXPECT_EQ(SkyText(), "e1u1/sky1");

    Reopen([this] {
        settings.SealInSkyBox = 1;
        settings.TextureSky = "my/sky";
    });
    EXPECT_TRUE(SealBox()->isChecked());
    EXPECT_EQ(SkyText(), "my/sky");

    // Changed on the page, kept when the dialog closes.
    ClickTab(1);
    ClickBox(SealBox());
    Retype(dlg->StylePage(), kSkyBox, QStringLiteral("other/sky"));
    dlg->reject();
    EXPECT_EQ(settings.SealInSkyBox, 0);
    EXPECT_EQ(settings.TextureSky, "other/sky");

    // A name over the texture names' limit keeps the one published before.
    Reopen();
    ClickTab(1);
    auto* box = hw::GetDlgItemAs<QLineEdit>(dlg->StylePage(), kSkyBox);
    box->setMaxLength(1000);
    box->setText(QString(256, QLatin1Char('s')));
    dlg->StylePage()->ApplySealToSettings(settings);
    EXPECT_EQ(settings.TextureSky, "other/sky");
}

TEST_F(SealTest, TheFiguresCountTheBoxAsSoonAsItIsChecked) {
    LoadFile(WriteBmp("picture.bmp", Picture(9, 7, Ramp)));
    ASSERT_NE(dlg->Image(), nullptr);
    const auto shown = [this] {
        return QStringList{Figure(hw::IDC_POLYHEDRONS), Figure(hw::IDC_FACES),
                           Figure(hw::IDC_MAX_MAP_SIZE)};
    };
    const auto of = [](bool sealed) {
        const hw::Figures f = hw::ComputeFigures(9, 7, 1, 1, 32, 32, sealed);
        return QStringList{QString::number(f.polyhedrons), QString::number(f.faces),
                           QString::fromStdString(hw::FormatMaxMapSize(f))};
    };
    EXPECT_EQ(shown(), of(false));
    ClickTab(1);
    ClickBox(SealBox());
    EXPECT_EQ(shown(), of(true));
    ClickBox(SealBox());
    EXPECT_EQ(shown(), of(false));
}

// "Done" with the box checked writes the sealed map, byte for byte the
// command line's --seal map; unchecked, the plain one.
TEST_F(SealTest, DoneWritesTheSealedMapTheCommandLineWrites) {
    const fs::path picture = WriteBmp("picture.bmp", Picture(9, 7, Ramp));
    LoadFile(picture);
    ClickTab(1);
    ClickBox(SealBox());
    Retype(dlg->StylePage(), kSkyBox, QStringLiteral("e1u1/sky2"));
    ClickTab(0);
    SetMapFile(dir / "dialog.map");
    Done();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.Texts().join(" | ").toStdString();

    ASSERT_EQ(RunCommandLine({"--seal", "--sky-texture", "e1u1/sky2", "-o",
                              (dir / "cli.map").string(), picture.string()})
                  .status,
              0);
    const std::string sealed = Slurp(dir / "dialog.map");
    EXPECT_EQ(sealed, Slurp(dir / "cli.map"));
    EXPECT_NE(sealed.find("\"classname\" \"info_player_start\""), std::string::npos);
    EXPECT_NE(sealed.find(" e1u1/sky2  0 0 0 1 1 0 4 0\r\n"), std::string::npos);

    ClickTab(1);
    ClickBox(SealBox());
    ClickTab(0);
    SetMapFile(dir / "plain.map");
    Done();
    ASSERT_EQ(RunCommandLine({"-o", (dir / "cli-plain.map").string(), picture.string()}).status, 0);
    EXPECT_EQ(Slurp(dir / "plain.map"), Slurp(dir / "cli-plain.map"));
    EXPECT_EQ(Slurp(dir / "plain.map").find("info_player_start"), std::string::npos);
}

// "Terrain in vis": Auto to begin with, shown from the settings and
// published back; "Done" writes what the command line's --vis writes, for
// each choice, sealed.
TEST_F(SealTest, TheVisChoiceIsKeptAndDoneWritesTheCommandLinesMap) {
    const std::pair<int, const char*> choices[] = {{hw::IDC_VIS_AUTO, "auto"},
                                                   {hw::IDC_VIS_STRUCTURAL, "structural"},
                                                   {hw::IDC_VIS_SKELETON, "skeleton"},
                                                   {hw::IDC_VIS_DETAIL, "detail"}};
    const auto button = [this](int id) {
        return hw::GetDlgItemAs<QAbstractButton>(dlg->StylePage(), id);
    };
    for (const auto& [id, name] : choices)
        ASSERT_NE(button(id), nullptr) << name;
    EXPECT_TRUE(button(hw::IDC_VIS_AUTO)->isChecked());
    Reopen([this] { settings.VisTerrain = hw::StoredVisTerrain(hw::VisTerrain::Detail); });
    EXPECT_TRUE(button(hw::IDC_VIS_DETAIL)->isChecked());
    EXPECT_FALSE(button(hw::IDC_VIS_AUTO)->isChecked());
    ClickTab(1);
    ClickBox(button(hw::IDC_VIS_SKELETON));
    dlg->reject();
    EXPECT_EQ(settings.VisTerrain, hw::StoredVisTerrain(hw::VisTerrain::Skeleton));

    Reopen();
    // Hills of 41 x 33 pixels: enough brushes that the skeleton keeps some.
    const fs::path picture = WriteBmp("picture.bmp", Picture(41, 33, Ramp));
    LoadFile(picture);
    ClickTab(1);
    ClickBox(SealBox());
    std::vector<std::string> maps;
    for (const auto& [id, name] : choices) {
        SCOPED_TRACE(name);
        ClickTab(1);
        ClickBox(button(id));
        ClickTab(0);
        const fs::path dialogMap = dir / (std::string("dialog-") + name + ".map");
        const fs::path cliMap = dir / (std::string("cli-") + name + ".map");
        SetMapFile(dialogMap);
        Done();
        EXPECT_TRUE(boxes.shown.empty()) << boxes.Texts().join(" | ").toStdString();
        ASSERT_EQ(RunCommandLine({"--seal", "--vis", name, "-o", cliMap.string(), picture.string()})
                      .status,
                  0);
        maps.push_back(Slurp(dialogMap));
        EXPECT_EQ(maps.back(), Slurp(cliMap));
    }
    // Auto is the skeleton in a sealed level, and the three choices differ.
    EXPECT_EQ(maps[0], maps[2]);
    EXPECT_NE(maps[1], maps[2]);
    EXPECT_NE(maps[2], maps[3]);
    EXPECT_EQ(maps[1].find("134217728"), std::string::npos);
}

} // namespace
