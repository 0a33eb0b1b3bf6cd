// Top faces by the ground in whole maps: small height maps whose faces lie
// just under and just over the angle and the height, the paint's precedence,
// and the simplified and sealed maps.

#include "quake2/MapText.h"
#include "terrain/GroundTextures.h"
#include "terrain/Simplify.h"
#include "tests/quake2/MapTextTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace hw {
namespace {

// One face line as the map writes it.
struct FaceText {
    std::string texture, suffix;
};

// The face lines of every brush of a map text, in order.
std::vector<std::vector<FaceText>> Brushes(const std::string& text) {
    std::vector<std::vector<FaceText>> brushes;
    std::istringstream lines(text);
    std::string line;
    bool inBrush = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == " {") {
            brushes.emplace_back();
            inBrush = true;
        } else if (line == " }") {
            inBrush = false;
        } else if (inBrush) {
            // "  ( x y z ) ( x y z ) ( x y z ) TEXTURE SUFFIX", the suffix
            // starting with a blank of its own
            const std::size_t afterPoints = line.rfind(')') + 2;
            const std::size_t space = line.find(' ', afterPoints);
            brushes.back().push_back(
                {line.substr(afterPoints, space - afterPoints), line.substr(space + 1)});
        }
    }
    return brushes;
}

std::vector<std::string> TopTextures(const std::string& text) {
    std::vector<std::string> tops;
    for (const auto& brush : Brushes(text))
        tops.push_back(brush.at(0).texture);
    return tops;
}

// One cell of 2 x 2 pixels, split "\": its lower brush has the corners c10,
// c00 and c01, its upper one c01, c11 and c10. Levels are palette indices of
// the grey palette.
test::Terrain OneCell(std::uint8_t c00, std::uint8_t c10, std::uint8_t c01, std::uint8_t c11) {
    const std::uint8_t levels[2][2] = {{c00, c10}, {c01, c11}};
    return test::MakeTerrain(2, 2, [&](std::uint32_t x, std::uint32_t r) { return levels[r][x]; });
}

TEST(GroundMap, FacesJustUnderAndJustOverTheAngleAndTheHeight) {
    struct Case {
        const char* what;
        std::uint8_t c00, c10, c01, c11;
        std::uint32_t hFactor, xSize, ySize;
        int angle;         // 0: Steep off
        int above;         // 0: High off
        const char* lower; // the top textures of the two brushes
        const char* upper;
    };
    const Case cases[] = {
        // Rising along map -x (up the picture) as far as a cell runs: 45 degrees exactly.
        {"32 over 32", 0, 0, 32, 32, 1, 32, 32, 45, 0, "face", "face"},
        {"33 over 32", 0, 0, 33, 33, 1, 32, 32, 45, 0, "steep", "steep"},
        {"exactly 45 over 44", 0, 0, 32, 32, 1, 32, 32, 44, 0, "steep", "steep"},
        // The H factor makes the same picture steeper.
        {"16 x 2 over 32", 0, 0, 16, 16, 2, 32, 32, 45, 0, "face", "face"},
        {"11 x 3 over 32", 0, 0, 11, 11, 3, 32, 32, 45, 0, "steep", "steep"},
        // Longer cells make it gentler: 33 over 64 is 27.3 degrees.
        {"33 over 64 at 45", 0, 0, 33, 33, 1, 64, 32, 45, 0, "face", "face"},
        {"33 over 64 at 27", 0, 0, 33, 33, 1, 64, 32, 27, 0, "steep", "steep"},
        // Along map +y (across the picture), Y size counts.
        {"27 over 32 across", 0, 27, 0, 27, 1, 32, 32, 40, 0, "steep", "steep"},
        {"26 over 32 across", 0, 26, 0, 26, 1, 32, 32, 40, 0, "face", "face"},
        {"27 over 33 across", 0, 27, 0, 27, 1, 32, 33, 40, 0, "face", "face"},
        // One corner up: only the brushes that hold it slope.
        {"one corner", 0, 0, 0, 40, 1, 32, 32, 45, 0, "face", "steep"},
        // The highest corner against the height: level x H factor + 1.
        {"level 191 is at 192", 191, 191, 191, 191, 1, 32, 32, 0, 192, "face", "face"},
        {"level 192 is at 193", 192, 192, 192, 192, 1, 32, 32, 0, 192, "high", "high"},
        {"one corner over", 191, 191, 191, 192, 1, 32, 32, 0, 192, "face", "high"},
        {"H factor 3", 64, 64, 64, 64, 3, 32, 32, 0, 192, "high", "high"},
        {"H factor 3, one less", 63, 63, 63, 63, 3, 32, 32, 0, 192, "face", "face"},
        // Steep before high; a high gentle face is high.
        {"steep and high", 200, 200, 250, 250, 1, 32, 32, 45, 192, "steep", "steep"},
        {"high, gentle", 200, 200, 210, 210, 1, 32, 32, 45, 192, "high", "high"},
        {"steep, low", 0, 0, 100, 100, 1, 32, 32, 45, 192, "steep", "steep"},
        // With both rules off nothing changes, however steep and high.
        {"rules off", 0, 0, 255, 255, 60, 4, 4, 0, 0, "face", "face"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::Terrain terrain = OneCell(c.c00, c.c10, c.c01, c.c11);
        TerrainInput in = terrain.In();
        in.hFactor = c.hFactor;
        in.xSize = c.xSize;
        in.ySize = c.ySize;
        AppSettings s = test::NamedTextures();
        s.TextureBySlope = StoredFlag(c.angle != 0);
        s.SteepAngle = c.angle != 0 ? c.angle : kDefaultSteepAngle;
        s.TextureByHeight = StoredFlag(c.above != 0);
        s.HighAbove = c.above != 0 ? c.above : kDefaultHighAbove;
        const std::string text = test::MapTextOf(in, s, SplitStyle::Backslash);
        const auto brushes = Brushes(text);
        ASSERT_EQ(brushes.size(), 2u);
        EXPECT_EQ(TopTextures(text), (std::vector<std::string>{c.lower, c.upper}));
        // Bottoms and sides never follow the ground, nor does the suffix.
        for (const auto& brush : brushes) {
            ASSERT_EQ(brush.size(), kFacesPerBrush);
            EXPECT_EQ(brush[1].texture, "face");
            for (std::size_t f = 2; f < kFacesPerBrush; ++f)
                EXPECT_EQ(brush[f].texture, "side");
            for (const FaceText& face : brush)
                EXPECT_EQ(face.suffix, " 0 0 0 1 1");
        }
        // Nothing but the top texture names differs from the map without the rules.
        AppSettings off = s;
        off.TextureBySlope = off.TextureByHeight = 0;
        std::string expected = test::MapTextOf(in, off, SplitStyle::Backslash);
        std::string got = text;
        for (const char* name : {"steep", "high"}) {
            for (std::size_t at;
                 (at = got.find(std::string(" ") + name + " ")) != std::string::npos;)
                got.replace(at + 1, std::string(name).size(), "face");
        }
        EXPECT_EQ(got, expected);
    }
}

// The paint wins: with textures by colour, red, green and blue brushes keep
// their texture on any slope at any height, and grey ones follow the ground.
// The detail flag goes by the colour class whatever the top.
TEST(GroundMap, PaintedBrushesKeepTheirTextureAndFlags) {
    Palette palette = test::GreyPalette();
    palette[10] = {250, 0, 0, 0}; // red, level 83
    palette[11] = {0, 250, 0, 0}; // green
    palette[12] = {0, 0, 250, 0}; // blue
    palette[13] = {250, 250, 250, 0};
    // Column pairs of one colour each, rising steeply up the picture: every
    // brush is steep, and its upper corners are high.
    const std::uint8_t columns[] = {13, 13, 10, 10, 11, 11, 12, 12};
    const auto terrain = test::MakeTerrain(
        8, 2, [&](std::uint32_t x, std::uint32_t r) { return r == 0 ? 0 : columns[x]; }, palette);
    TerrainInput in = terrain.In();
    in.hFactor = 3;
    AppSettings s = test::NamedTextures();
    s.TextureByColour = 1;
    s.TextureBySlope = s.TextureByHeight = 1;
    s.DetailFace = 1;
    s.DetailRed = 1;
    const std::string text = test::MapTextOf(in, s, SplitStyle::Slash);
    const auto brushes = Brushes(text);
    ASSERT_EQ(brushes.size(), 14u);
    for (std::size_t n = 0; n < brushes.size(); ++n) {
        SCOPED_TRACE(n);
        const std::string& top = brushes[n][0].texture;
        const std::string& suffix = brushes[n][0].suffix;
        // Which class the brush is, from its suffix and its top.
        const bool detail = suffix == " 0 0 0 1 1 134217728 0 0";
        EXPECT_TRUE(top == "steep" || top == "red" || top == "green" || top == "blue") << top;
        if (top == "steep" || top == "red")
            EXPECT_TRUE(detail) << top;
        else
            EXPECT_FALSE(detail) << top;
        for (const FaceText& face : brushes[n])
            EXPECT_EQ(face.suffix, suffix);
        EXPECT_EQ(brushes[n][1].texture, "face");
    }
    // Every class there: the greys' steep tops among the paints.
    const std::vector<std::string> tops = TopTextures(text);
    for (const char* name : {"steep", "red", "green", "blue"})
        EXPECT_NE(std::find(tops.begin(), tops.end(), name), tops.end()) << name;

    // By colour off, the same brushes all follow the ground.
    s.TextureByColour = 0;
    for (const std::string& top : TopTextures(test::MapTextOf(in, s, SplitStyle::Slash)))
        EXPECT_EQ(top, "steep");
}

// The exact prisms through the prism writer make the exact map, rules or no
// rules: the cells and the triangles take their textures by one rule.
TEST(GroundMap, PrismTextIsTheCellTextWithTheRulesOn) {
    std::mt19937 rng(22);
    const Palette palette = test::RandomPalette(rng);
    const auto terrain = test::RandomHills(rng, 11, 9, 12, palette);
    TerrainInput in = terrain.In();
    in.hFactor = 2;
    for (const bool byColour : {false, true}) {
        SCOPED_TRACE(byColour);
        AppSettings s = test::NamedTextures();
        s.TextureByColour = StoredFlag(byColour);
        s.TextureBySlope = s.TextureByHeight = 1;
        s.SteepAngle = 50;
        s.HighAbove = 220;
        for (const SplitStyle style :
             {SplitStyle::Backslash, SplitStyle::Slash, SplitStyle::Cross}) {
            SimplifiedTerrain exact;
            ForEachExactPrism(in, s, style,
                              [&](const TerrainPrism& p) { exact.prisms.push_back(p); });
            test::StringSink sink;
            WritePrismMapText(sink, in, s, style, exact);
            std::string expected = test::MapTextOf(in, s, style);
            const std::size_t third = expected.find("\r\n{\r\n");
            ASSERT_NE(third, std::string::npos);
            expected.insert(third + 2, "// Simplified terrain: max error 0, 160 brushes\r\n");
            EXPECT_EQ(sink.text, expected);
            // The picture has all three kinds of top (by colour, most of
            // them are painted).
            const std::vector<std::string> tops = TopTextures(expected);
            if (!byColour) {
                for (const char* name : {"face", "steep", "high"})
                    EXPECT_NE(std::find(tops.begin(), tops.end(), name), tops.end()) << name;
            }
        }
    }
}

// Simplified, the rules are decided on each triangle as written: they keep no
// border, so the triangles are those of the map without them.
TEST(GroundMap, TheSimplifierKeepsNoBorderBetweenSlopesOrHeights) {
    std::mt19937 rng(7);
    const auto terrain = test::RandomHills(rng, 33, 25, 4);
    TerrainInput in = terrain.In();
    in.hFactor = 3;
    AppSettings off = test::NamedTextures();
    AppSettings on = off;
    on.TextureBySlope = on.TextureByHeight = 1;
    on.SteepAngle = 30;
    on.HighAbove = 400;
    SimplifyOptions options;
    options.maxError = 6;
    const SplitStyle style = SplitStyle::Cross;
    const SimplifiedTerrain without = SimplifyTerrain(in, off, style, options);
    const SimplifiedTerrain with = SimplifyTerrain(in, on, style, options);
    ASSERT_FALSE(with.refused);
    EXPECT_EQ(with.prisms, without.prisms);
    EXPECT_LT(with.prisms.size(), 2 * CellsAcross(in) * CellsDown(in));

    test::StringSink sink;
    WritePrismMapText(sink, in, on, style, with);
    const std::vector<std::string> tops = TopTextures(sink.text);
    ASSERT_EQ(tops.size(), with.prisms.size());
    const GroundRules rules(on);
    std::size_t kinds[3] = {};
    for (std::size_t n = 0; n < tops.size(); ++n) {
        const Ground ground = rules.Of(with.prisms[n].colourClass, with.prisms[n].top);
        ++kinds[static_cast<std::size_t>(ground)];
        EXPECT_EQ(tops[n], FaceTexture(on, BrushFace::Top, with.prisms[n].colourClass, ground));
    }
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_GT(kinds[k], 0u) << "no top of ground " << k;
}

// Sealed, the terrain moves to the middle of its sky box and nothing of the
// rules changes: the same tops, exact or simplified.
TEST(GroundMap, TheSealedMapGivesTheSameTops) {
    std::mt19937 rng(11);
    const auto terrain = test::RandomHills(rng, 17, 13, 8);
    TerrainInput in = terrain.In();
    in.hFactor = 2;
    AppSettings s = test::NamedTextures();
    s.TextureBySlope = s.TextureByHeight = 1;
    s.SteepAngle = 35;
    s.HighAbove = 250;
    AppSettings sealed = s;
    sealed.SealInSkyBox = 1;
    const auto terrainTops = [](const std::string& text, std::size_t brushes) {
        std::vector<std::string> tops = TopTextures(text);
        EXPECT_GE(tops.size(), brushes);
        tops.resize(brushes); // the sky brushes come after the terrain's
        return tops;
    };
    const std::size_t cells = 2 * CellsAcross(in) * CellsDown(in);
    const std::vector<std::string> open = TopTextures(test::MapTextOf(in, s, SplitStyle::Cross));
    ASSERT_EQ(open.size(), cells);
    EXPECT_EQ(terrainTops(test::MapTextOf(in, sealed, SplitStyle::Cross), cells), open);
    EXPECT_NE(std::find(open.begin(), open.end(), "high"), open.end());
    EXPECT_NE(std::find(open.begin(), open.end(), "steep"), open.end());

    SimplifyOptions options;
    options.maxError = 4;
    const SimplifiedTerrain simplified = SimplifyTerrain(in, s, SplitStyle::Cross, options);
    test::StringSink plain, boxed;
    WritePrismMapText(plain, in, s, SplitStyle::Cross, simplified);
    WritePrismMapText(boxed, in, sealed, SplitStyle::Cross, simplified);
    const std::vector<std::string> simplifiedTops = TopTextures(plain.text);
    EXPECT_EQ(terrainTops(boxed.text, simplified.prisms.size()), simplifiedTops);
}

// With both rules on and nothing steep or high enough, the map is the one
// without them, byte for byte.
TEST(GroundMap, RulesThatTakeNoFaceLeaveTheMapAsItIs) {
    std::mt19937 rng(3);
    const Palette palette = test::RandomPalette(rng);
    const auto terrain = test::RandomHills(rng, 12, 10, 30, palette);
    // Nothing here is steeper than 255 levels over 32 units (83 degrees) or
    // higher than level 255 at H factor 1.
    const TerrainInput in = terrain.In();
    AppSettings off = DefaultSettings();
    off.TextureByColour = 1;
    off.DetailFace = 1;
    AppSettings on = off;
    on.TextureBySlope = on.TextureByHeight = 1;
    on.SteepAngle = 89;
    on.HighAbove = 15301;
    for (const SplitStyle style : {SplitStyle::Backslash, SplitStyle::Slash, SplitStyle::Cross})
        EXPECT_EQ(test::MapTextOf(in, on, style), test::MapTextOf(in, off, style));
}

} // namespace
} // namespace hw
