/*
 * Checks how settings are loaded from and saved to a store of named values, and which texture
 * names are accepted. The tests run on an in-memory store: a test seeds its values, calls the load
 * into a settings object and compares the fields with what it expects. The rule behind most cases
 * is that a value which is absent, of the wrong type or outside its range gives that field's
 * default, while the other fields keep theirs. Range tests use tables with the ends of each range
 * and the first values beyond them. The last two tests cover texture names, first through the
 * store and then by the reason given for refusing one.
 */
#include "settings/AppSettings.h"
#include "settings/TextureName.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {

// An in-memory store that records the order of reads and writes.
class MemoryStore : public hw::ISettingsStore {
  public:
    // One name holds either an integer or a string, so a test can seed a name with the type the
    // loader does not ask for.
    std::map<std::string, std::variant<std::int32_t, std::string>> values;
    // Both logs only grow. A test that compares one with a full list therefore sees every call
    // made since the store was created.
    std::vector<std::string> reads, writes;

    // The name is logged before the lookup, so a read that finds nothing still counts. An absent
    // name and a string under that name both give nullopt, which the caller cannot tell apart.
    std::optional<std::int32_t> ReadInt(const std::string& name) override {
        reads.push_back(name);
        auto it = values.find(name);
        if (it == values.end() || !std::holds_alternative<std::int32_t>(it->second))
            return std::nullopt;
        return std::get<std::int32_t>(it->second);
    }
    std::optional<std::string> ReadString(const std::string& name) override {
        reads.push_back(name);
        auto it = values.find(name);
        if (it == values.end() || !std::holds_alternative<std::string>(it->second))
            return std::nullopt;
        return std::get<std::string>(it->second);
    }
    // Replaces whatever the name held, even a string, so a later ReadInt finds the new number.
    void WriteInt(const std::string& name, std::int32_t value) override {
        writes.push_back(name);
        values[name] = value;
    }
    void WriteString(const std::string& name, const std::string& value) override {
        writes.push_back(name);
        values[name] = value;
    }
};

// The 28 stored names in the order expected of both loading and saving. A new setting needs its
// place here, or the first test's comparisons fail.
const std::vector<std::string> kOrder = {
    "ColourMethod",       "TextureByColour", "DetailFace",   "DetailRed",
    "DetailGreen",        "DetailBlue",      "SealInSkyBox", "TextureBySlope",
    "TextureByHeight",    "TextureFace",     "TextureSide",  "TextureRed",
    "TextureGreen",       "TextureBlue",     "ImageFolder",  "TextureSky",
    "TextureSteep",       "TextureHigh",     "Simplify",     "SimplifyMaxError",
    "SimplifyMaxBrushes", "SteepAngle",      "HighAbove",    "Target",
    "SimplifyFit",        "FitReserve",      "GroupTerrain", "VisTerrain"};

TEST(Settings, EmptyStoreGivesDefaultsAndSavingWritesAllInOrder) {
    MemoryStore store;
    hw::AppSettings s;
    // Gives the field a value that is not its default, so the test shows that loading resets a
    // field with no stored value instead of leaving it alone.
    s.TextureFace = "junk";
    hw::LoadSettings(store, s);
    EXPECT_EQ(s, hw::DefaultSettings());
    // Comparing whole lists also catches a name read twice or not at all.
    EXPECT_EQ(store.reads, kOrder);
    // The comparison with DefaultSettings() would still hold if a default changed. These literals
    // pin the values themselves.
    EXPECT_EQ(s.TextureFace, "e3u1/grass1_2");
    EXPECT_EQ(s.TextureSide, "e2u1/rocks24_2");
    EXPECT_EQ(s.TextureRed, "e3u3/grass1_6");
    EXPECT_EQ(s.TextureGreen, "e3u1/grass1_2");
    EXPECT_EQ(s.TextureBlue, "e1u1/grass1_4");
    EXPECT_EQ(s.ImageFolder, "");
    EXPECT_EQ(s.SealInSkyBox, 0);
    EXPECT_EQ(s.TextureSky, "e1u1/sky1");
    EXPECT_EQ(s.TextureBySlope, 0);
    EXPECT_EQ(s.TextureSteep, "e2u1/rocks24_2");
    EXPECT_EQ(s.SteepAngle, 40);
    EXPECT_EQ(s.TextureByHeight, 0);
    EXPECT_EQ(s.TextureHigh, "e1u1/floor1_3");
    EXPECT_EQ(s.HighAbove, 192);

    hw::SaveSettings(store, s);
    // The log was not cleared after loading, so this also shows that loading wrote nothing back.
    EXPECT_EQ(store.writes, kOrder);
    // Equal counts mean that no two settings share a stored name.
    EXPECT_EQ(store.values.size(), kOrder.size());
}

TEST(Settings, StoredValuesAreTakenAsTheyAreAndRoundTrip) {
    MemoryStore store;
    store.values = {{"ColourMethod", 2},
                    {"DetailRed", 5},
                    {"TextureBlue", std::string("mine/water")},
                    {"SealInSkyBox", 1},
                    {"TextureSky", std::string("mine/sky")},
                    {"TextureBySlope", 3},
                    {"TextureSteep", std::string("mine/cliff")},
                    {"SteepAngle", 89},
                    {"TextureByHeight", 1},
                    {"TextureHigh", std::string("mine/snow")},
                    {"HighAbove", 15301}};
    hw::AppSettings s;
    hw::LoadSettings(store, s);
    EXPECT_EQ(s.ColourMethod, 2); // the page shows it as "Crayscale"
    EXPECT_EQ(s.DetailRed, 5);
    EXPECT_EQ(s.TextureBlue, "mine/water");
    // TextureSide was not seeded, so it takes its default although its neighbours are stored.
    EXPECT_EQ(s.TextureSide, hw::kDefaultTextureSide);
    EXPECT_EQ(s.SealInSkyBox, 1);
    EXPECT_EQ(s.TextureSky, "mine/sky");
    EXPECT_EQ(s.TextureBySlope, 3); // on, and saved back as it was
    EXPECT_EQ(s.TextureSteep, "mine/cliff");
    EXPECT_EQ(s.SteepAngle, 89);
    EXPECT_EQ(s.TextureByHeight, 1);
    EXPECT_EQ(s.TextureHigh, "mine/snow");
    EXPECT_EQ(s.HighAbove, 15301);

    // Moves three fields away from the seeded values, so the second load can match only if saving
    // replaced what the store held. The angle and height of 1 are the lowest that loading keeps.
    s.ColourMethod = 1;
    s.SteepAngle = 1;
    s.HighAbove = 1;
    hw::SaveSettings(store, s);
    hw::AppSettings again;
    hw::LoadSettings(store, again);
    EXPECT_EQ(again, s);
}

TEST(Settings, ValueOfTheWrongTypeFallsBackToItsDefault) {
    MemoryStore store;
    store.values = {{"ColourMethod", std::string("bright")}, {"TextureSide", 7}};
    hw::AppSettings s;
    hw::LoadSettings(store, s);
    EXPECT_EQ(s.ColourMethod, 0);
    EXPECT_EQ(s.TextureSide, hw::kDefaultTextureSide);
}

TEST(Settings, SimplifyOptionsOutsideTheirRangesFallBackToTheirDefaults) {
    struct Case {
        std::int32_t simplify, error, brushes;
        std::int32_t wantSimplify, wantError, wantBrushes;
    };
    // The first two rows hold the ends of the ranges, error 0 to 15300 and brushes 2 to 1000000,
    // and are kept. The last two lie one step outside: an error of 15301 becomes 2 and 1000001
    // brushes become 8000.
    const Case cases[] = {
        {1, 0, 2, 1, 0, 2},
        {1, 15300, 1000000, 1, 15300, 1000000},
        {2, -1, 1, 0, 2, 8000},
        {-1, 15301, 1000001, 0, 2, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        MemoryStore store;
        store.values = {{"Simplify", c.simplify},
                        {"SimplifyMaxError", c.error},
                        {"SimplifyMaxBrushes", c.brushes}};
        hw::AppSettings s;
        hw::LoadSettings(store, s);
        EXPECT_EQ(s.Simplify, c.wantSimplify);
        EXPECT_EQ(s.SimplifyMaxError, c.wantError);
        EXPECT_EQ(s.SimplifyMaxBrushes, c.wantBrushes);
    }
}

TEST(Settings, GroundRuleNumbersOutsideTheirRangesFallBackToTheirDefaults) {
    struct Case {
        std::int32_t angle, above;
        std::int32_t wantAngle, wantAbove;
    };
    // Angles 1 to 89 and heights 1 to 15301 are kept. Each number just outside, such as 0 or 90
    // for the angle, gives 40 and 192.
    const Case cases[] = {
        {1, 1, 1, 1},         {89, 15301, 89, 15301}, {0, 0, 40, 192},
        {90, 15302, 40, 192}, {-40, -192, 40, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        MemoryStore store;
        store.values = {{"SteepAngle", c.angle}, {"HighAbove", c.above}};
        hw::AppSettings s;
        hw::LoadSettings(store, s);
        EXPECT_EQ(s.SteepAngle, c.wantAngle);
        EXPECT_EQ(s.HighAbove, c.wantAbove);
    }
}

// The target, the fit and the terrain's group: a stored value outside its range is the default
// (the stock game, the fit, a quarter kept free, no
// group), one inside it is kept.
TEST(Settings, TargetFitAndGroupOutsideTheirRangesFallBackToTheirDefaults) {
    struct Case {
        std::int32_t target, fit, reserve, group;
        std::int32_t wantTarget, wantFit, wantReserve, wantGroup;
    };
    // The reserve is kept from 0 to 90, so 91 gives 25. The other three are kept only as 0 or 1,
    // and a stored 0 for the fit must stay 0 although its default is 1.
    const Case cases[] = {
        {0, 1, 25, 0, 0, 1, 25, 0}, {1, 0, 0, 1, 1, 0, 0, 1},      {1, 1, 90, 1, 1, 1, 90, 1},
        {2, 2, 91, 2, 0, 1, 25, 0}, {-1, -1, -1, -1, 0, 1, 25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reserve);
        MemoryStore store;
        store.values = {{"Target", c.target},
                        {"SimplifyFit", c.fit},
                        {"FitReserve", c.reserve},
                        {"GroupTerrain", c.group}};
        hw::AppSettings s;
        hw::LoadSettings(store, s);
        EXPECT_EQ(s.Target, c.wantTarget);
        EXPECT_EQ(s.SimplifyFit, c.wantFit);
        EXPECT_EQ(s.FitReserve, c.wantReserve);
        EXPECT_EQ(s.GroupTerrain, c.wantGroup);
    }
    const hw::AppSettings defaults = hw::DefaultSettings();
    EXPECT_EQ(defaults.Simplify, 0);
    EXPECT_EQ(defaults.SimplifyFit, 1);
    EXPECT_EQ(defaults.GroupTerrain, 0);
}

// The vis choice: each of the four is kept, anything else stored is Auto.
TEST(Settings, VisChoiceOutsideItsRangeIsAuto) {
    const std::pair<std::int32_t, hw::VisTerrain> cases[] = {
        {0, hw::VisTerrain::Auto},   {1, hw::VisTerrain::Structural}, {2, hw::VisTerrain::Skeleton},
        {3, hw::VisTerrain::Detail}, {4, hw::VisTerrain::Auto},       {-1, hw::VisTerrain::Auto},
    };
    for (const auto& [stored, want] : cases) {
        SCOPED_TRACE(stored);
        MemoryStore store;
        store.values = {{"VisTerrain", stored}};
        hw::AppSettings s;
        hw::LoadSettings(store, s);
        // The field is a plain number, so it is compared after conversion. The next check converts
        // the raw stored number, so the conversion must itself turn 4 and -1 into Auto, without
        // relying on the load.
        EXPECT_EQ(hw::VisTerrainFromStored(s.VisTerrain), want);
        EXPECT_EQ(hw::VisTerrainFromStored(stored), want);
    }
    EXPECT_EQ(hw::DefaultSettings().VisTerrain, 0);
}

} // namespace

// A damaged store must not break the map or fill memory: names that could not
// stand in a face line, or longer than the boxes take, count as not stored.
TEST(Settings, TextureNamesThatWouldBreakTheMapAreTakenAsMissing) {
    // The longest name still kept; one more character, 256 in all, gives the default.
    const std::string longest(255, 'n');
    // Each name is paired with whether it is kept. The name with a NUL is built with its length,
    // since otherwise it would end at "nul" and pass as a good name. The literal after \xbc is
    // split because the hex escape would otherwise swallow the "be" of "ber".
    const std::pair<std::string, bool> cases[] = {
        {"mine/water", true},
        {"e1u1/\xc3\xbc"
         "ber",
         true}, // characters beyond ASCII are fine
        {longest, true},
        {longest + "n", false},
        {std::string(1 << 20, 'x'), false},
        {"", false},
        {"two words", false},
        {"tab\there", false},
        {"line\nbreak", false},
        {std::string("nul\0x", 5), false},
        {"quo\"te", false},
        {"brace{", false},
        {"}", false},
        {"(paren", false},
        {"paren)", false},
        {"//comment", false},
        {";comment", false},
        {"#comment", false},
        {"a//b", true}, // only a start reads as a comment
        {"a;b#c", true},
    };
    for (const auto& [name, kept] : cases) {
        // Cuts the label only, so that a failure on the name of 1048576 characters does not flood
        // the output.
        SCOPED_TRACE(name.size() > 60 ? name.substr(0, 60) + "..." : name);
        MemoryStore store;
        for (const char* field : {"TextureFace", "TextureSide", "TextureRed", "TextureGreen",
                                  "TextureBlue", "TextureSteep", "TextureHigh"})
            store.values[field] = name;
        hw::AppSettings s;
        hw::LoadSettings(store, s);
        const hw::AppSettings defaults = hw::DefaultSettings();
        // A name is kept whole or replaced by the field's own default, never shortened or cleaned
        // up.
        EXPECT_EQ(s.TextureFace, kept ? name : defaults.TextureFace);
        EXPECT_EQ(s.TextureSide, kept ? name : defaults.TextureSide);
        EXPECT_EQ(s.TextureRed, kept ? name : defaults.TextureRed);
        EXPECT_EQ(s.TextureGreen, kept ? name : defaults.TextureGreen);
        EXPECT_EQ(s.TextureBlue, kept ? name : defaults.TextureBlue);
        EXPECT_EQ(s.TextureSteep, kept ? name : defaults.TextureSteep);
        EXPECT_EQ(s.TextureHigh, kept ? name : defaults.TextureHigh);
    }
}

TEST(Settings, TextureNameProblemsSayWhy) {
    // A null reason means the name is acceptable.
    const std::pair<const char*, const char*> cases[] = {
        {"e1u1/grass", nullptr},
        {"", "is empty"},
        {" lead", "holds a blank or a control character"},
        {"del\x7f", "holds a blank or a control character"},
        {"a\"b", "holds a double quote or one of { } ( )"},
        {"//x", "starts like a comment (//, ; or #)"},
        {"#x", "starts like a comment (//, ; or #)"},
    };
    for (const auto& [name, problem] : cases) {
        SCOPED_TRACE(name);
        const char* found = hw::TextureNameProblem(name);
        // Compares text, since EXPECT_EQ on two char pointers would compare addresses. Null
        // becomes "none" first because a std::string must not be built from a null pointer.
        EXPECT_EQ(found == nullptr ? std::string("none") : std::string(found),
                  problem == nullptr ? std::string("none") : std::string(problem));
    }
}
