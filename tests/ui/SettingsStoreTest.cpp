// The settings record on QSettings: group, names and kinds of values, defaults
// for what is missing or unreadable, and a round trip through the file.
#include "platform/CSettingsStore.h"
#include "settings/AppSettings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own fixture object and with it a new temporary folder, so store.ini does not
// exist until a test writes it, and the folder goes when the test ends.
class SettingsStoreTest : public ::testing::Test {
  protected:
    QString Path() const { return dir.filePath(QStringLiteral("store.ini")); }
    // Replaces the whole file. The QFile closes on return, so the text is on disk before Load()
    // opens it. A failed ASSERT here leaves only this helper, not the test that called it.
    void WriteFile(const QByteArray& text) {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // Opens a new store on each call, as a new run of the program would, so what it returns has to
    // come from the file or from the defaults.
    hw::AppSettings Load() {
        hw::CSettingsStore store(Path());
        hw::AppSettings settings;
        hw::LoadSettings(store, settings);
        return settings;
    }

    QTemporaryDir dir;
};

// Settings for the round trip, with strings picked to strain the file format. Fields not set here
// keep the value AppSettings gives them.
hw::AppSettings Changed() {
    hw::AppSettings s;
    s.TextureByColour = 1;
    s.TextureSide = "side/rock";
    s.TextureFace = "face/grass=1;2"; // characters an INI file treats specially
    // Unquoted commas in an INI value make QSettings read a list instead of a string, so this only
    // survives if the writing side quotes it.
    s.TextureRed = "red/r,with,commas";
    s.TextureGreen = "grün/ß"; // not only ASCII
    s.TextureBlue = "blue/\\back";
    s.ColourMethod = 1;
    s.DetailFace = 1;
    s.DetailRed = 0;
    s.DetailGreen = 1;
    s.DetailBlue = 1;
    s.ImageFolder = "/maps/höhen";
    s.SealInSkyBox = 1;
    s.TextureSky = "sky/mine";
    s.TextureBySlope = 1;
    s.TextureSteep = "steep/cliff";
    s.SteepAngle = 33;
    s.TextureByHeight = 1;
    s.TextureHigh = "high/snow";
    s.HighAbove = 1000;
    s.Target = 1;
    s.SimplifyFit = 0;
    s.FitReserve = 40;
    s.VisTerrain = 3;
    s.GroupTerrain = 1;
    return s;
}

TEST_F(SettingsStoreTest, NothingStoredGivesTheDefaults) {
    EXPECT_EQ(Load(), hw::DefaultSettings());
}

TEST_F(SettingsStoreTest, WhatIsSavedIsWhatTheNextRunLoads) {
    {
        // The block ends this store before Load() opens a second one on the same file, as between
        // two runs.
        hw::CSettingsStore store(Path());
        hw::SaveSettings(store, Changed());
    }
    EXPECT_EQ(Load(), Changed());
}

TEST_F(SettingsStoreTest, EveryValueInTheGroupSettingsIntegersAsNumbers) {
    {
        hw::CSettingsStore store(Path());
        hw::SaveSettings(store, Changed());
    }
    // Reads the file with plain QSettings, past the store class, so an error made alike in saving
    // and loading cannot hide.
    QSettings raw(Path(), QSettings::IniFormat);
    EXPECT_EQ(raw.childGroups(), QStringList{"Settings"});
    raw.beginGroup(QStringLiteral("Settings"));
    QStringList keys = raw.childKeys();
    // Sorted so that the comparison does not hang on the order in which QSettings lists the keys.
    keys.sort();
    // The list has Simplify, SimplifyMaxBrushes and SimplifyMaxError, which Changed() does not
    // set: saving writes values whether or not they were changed.
    EXPECT_EQ(
        keys,
        (QStringList{"ColourMethod",       "DetailBlue",       "DetailFace",      "DetailGreen",
                     "DetailRed",          "FitReserve",       "GroupTerrain",    "HighAbove",
                     "ImageFolder",        "SealInSkyBox",     "Simplify",        "SimplifyFit",
                     "SimplifyMaxBrushes", "SimplifyMaxError", "SteepAngle",      "Target",
                     "TextureBlue",        "TextureByColour",  "TextureByHeight", "TextureBySlope",
                     "TextureFace",        "TextureGreen",     "TextureHigh",     "TextureRed",
                     "TextureSide",        "TextureSky",       "TextureSteep",    "VisTerrain"}));
    bool ok = false;
    // An INI file gives its values back as text, so the check is that this text parses as a plain
    // number.
    EXPECT_EQ(raw.value(QStringLiteral("ColourMethod")).toString().toInt(&ok), 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(raw.value(QStringLiteral("TextureRed")).typeId(), QMetaType::QString);
    EXPECT_EQ(raw.value(QStringLiteral("TextureRed")).toString(), "red/r,with,commas");
}

// An empty name could not stand in the map: it counts as not stored.
TEST_F(SettingsStoreTest, AnEmptyTextureNameGivesItsDefault) {
    // Two ways to write an empty value, bare and quoted. TextureRed is not in the file at all,
    // which covers the missing key beside the empty ones.
    WriteFile("[Settings]\nTextureFace=\nTextureSide=\"\"\n");
    const hw::AppSettings s = Load();
    EXPECT_EQ(s.TextureFace, hw::kDefaultTextureFace);
    EXPECT_EQ(s.TextureSide, hw::kDefaultTextureSide);
    EXPECT_EQ(s.TextureRed, hw::kDefaultTextureRed);
}

TEST_F(SettingsStoreTest, ValuesThatCannotBeReadGiveTheirDefaults) {
    // One line put under [Settings] and what both fields must then be. The field the line does not
    // mention is missing from the file, so its default is expected: 0 for the method,
    // kDefaultTextureFace for the name.
    struct Case {
        const char* line;
        std::int32_t colourMethod;
        std::string textureFace;
    };
    // The two large numbers mark the edge of 32 bits: 4294967296 is 2^32, does not fit and gives
    // the default, while 4294967295 is 2^32 - 1, fits unsigned and comes back as -1 in the signed
    // field. An unquoted comma makes a list and @Rect a rectangle, and neither counts as a name.
    const Case cases[] = {
        {"ColourMethod=abc", 0, hw::kDefaultTextureFace},
        {"ColourMethod=1.5", 0, hw::kDefaultTextureFace},
        {"ColourMethod=4294967296", 0, hw::kDefaultTextureFace},
        {"ColourMethod=@Variant(\\0\\0\\0\\x1a\\0\\0\\0\\x1\\0\\0\\0\\x2)", 0,
         hw::kDefaultTextureFace},
        {"TextureFace=one, two", 0, hw::kDefaultTextureFace},
        {"TextureFace=@Rect(1 2 3 4)", 0, hw::kDefaultTextureFace},
        // Kept as stored: any number for the method, a name that looks like a number.
        {"ColourMethod=2", 2, hw::kDefaultTextureFace},
        {"ColourMethod=-7", -7, hw::kDefaultTextureFace},
        {"ColourMethod=4294967295", -1, hw::kDefaultTextureFace},
        {"TextureFace=123", 0, "123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // WriteFile() truncates, so no case sees the line of the one before.
        WriteFile(QByteArray("[Settings]\n") + c.line + "\n");
        const hw::AppSettings s = Load();
        EXPECT_EQ(s.ColourMethod, c.colourMethod);
        EXPECT_EQ(s.TextureFace, c.textureFace);
    }
}

TEST(SettingsStore, TheUsersStoreIsPellmoorHillwright) {
    // main() has moved the per-user store into a temporary folder.
    QSettings expected(QStringLiteral("Pellmoor"), QStringLiteral("Hillwright"));
    const QString file = expected.fileName();
    // The first form is a file path, the second the registry path that QSettings uses on Windows.
    EXPECT_TRUE(file.endsWith(QStringLiteral("Pellmoor/Hillwright.conf")) ||
                file.contains(QStringLiteral("Pellmoor\\Hillwright")))
        << file.toStdString();
    {
        hw::CSettingsStore store(QStringLiteral("Pellmoor"), QStringLiteral("Hillwright"));
        store.WriteInt("DetailRed", 1);
        // Written out before the second QSettings below reads the same place.
        store.Flush();
    }
    QSettings reread(QStringLiteral("Pellmoor"), QStringLiteral("Hillwright"));
    EXPECT_EQ(reread.value(QStringLiteral("Settings/DetailRed")).toInt(), 1);
    // Empties the store again, so that DetailRed does not stay behind for other tests in the same
    // run.
    reread.clear();
}

} // namespace
