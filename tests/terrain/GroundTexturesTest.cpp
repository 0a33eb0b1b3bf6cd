// Top faces by the ground: the slope of a face as written against the angle,
// its highest corner against the height, and which texture wins where the
// paint, the slope and the height all have a say.

#include "terrain/GroundTextures.h"
#include "terrain/Textures.h"
#include "tests/terrain/TerrainTestUtil.h"

#include <gtest/gtest.h>

namespace hw {
namespace {

// A top face of an exact cell's shape: run map units along -x and across
// along +y, rising riseX over the run and riseY over the width.
std::array<MapPoint, 3> Face(std::int64_t run, std::int64_t across, std::int64_t riseX,
                             std::int64_t riseY, std::int64_t base = 1) {
    return {MapPoint{-run, 0, base + riseX}, MapPoint{0, 0, base},
            MapPoint{0, across, base + riseY}};
}

TEST(SlopesMoreThan, JustUnderAndJustOverTheAngle) {
    struct Case {
        const char* what;
        std::array<MapPoint, 3> face;
        int degrees;
        bool steep;
    };
    const Case cases[] = {
        {"rises as far as it runs: exactly 45", Face(32, 32, 32, 0), 45, false},
        {"one unit more", Face(32, 32, 33, 0), 45, true},
        {"exactly 45 is more than 44", Face(32, 32, 32, 0), 44, true},
        {"45 along y", Face(32, 32, 0, 32), 45, false},
        {"45 along y, one more", Face(32, 32, 0, 33), 45, true},
        // tan 40 = 0.8391: 26.85 over 32.
        {"40: 26 over 32", Face(32, 32, 26, 0), 40, false},
        {"40: 27 over 32", Face(32, 32, 27, 0), 40, true},
        // tan 30 = 0.5774: 18.48 over 32, and the tie that cannot be.
        {"30: 18 over 32", Face(32, 32, 18, 0), 30, false},
        {"30: 19 over 32", Face(32, 32, 19, 0), 30, true},
        // tan 60 = 1.7321: 55.43 over 32.
        {"60: 55 over 32", Face(32, 32, 55, 0), 60, false},
        {"60: 56 over 32", Face(32, 32, 56, 0), 60, true},
        // Rising along both sides: the slope is that of the steepest line,
        // 24 along x and 24 along y over 32 make 46.7 degrees.
        {"both ways, each under 45", Face(32, 32, 24, 24), 45, true},
        {"both ways, 46.7 under 47", Face(32, 32, 24, 24), 47, false},
        // The cell sizes count: the same rise over a longer run is gentler.
        {"33 over 64 (27.3)", Face(64, 32, 33, 0), 45, false},
        {"33 over 64 over 27", Face(64, 32, 33, 0), 27, true},
        {"33 over 64 under 28", Face(64, 32, 33, 0), 28, false},
        // tan 1 = 0.017455: 139.6 over 8000; tan 89 = 57.29: 229.2 over 4.
        {"1: 139 over 8000", Face(8000, 8000, 139, 0), 1, false},
        {"1: 140 over 8000", Face(8000, 8000, 140, 0), 1, true},
        {"89: 229 over 4", Face(4, 4, 229, 0), 89, false},
        {"89: 230 over 4", Face(4, 4, 230, 0), 89, true},
        {"level", Face(32, 32, 0, 0, 15301), 1, false},
        {"falling counts as rising", Face(32, 32, -33, 0, 100), 45, true},
        {"three points on a line",
         {MapPoint{0, 0, 0}, MapPoint{-32, 0, 99}, MapPoint{-64, 0, 198}},
         1,
         false},
        // A long thin triangle, as a simplified map has them: still exact.
        {"a long one at exactly 45",
         {MapPoint{-4000000000, 0, 1}, MapPoint{0, 0, 1}, MapPoint{-4000000000, 32, 33}},
         45,
         false},
        {"a long one just over 45",
         {MapPoint{-4000000000, 0, 1}, MapPoint{0, 0, 1}, MapPoint{-4000000000, 32, 34}},
         45,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SlopesMoreThan(c.face[0], c.face[1], c.face[2], c.degrees), c.steep);
        // The order of the corners does not matter.
        EXPECT_EQ(SlopesMoreThan(c.face[2], c.face[0], c.face[1], c.degrees), c.steep);
        EXPECT_EQ(SlopesMoreThan(c.face[1], c.face[0], c.face[2], c.degrees), c.steep);
        // Nor where the face stands.
        std::array<MapPoint, 3> moved = c.face;
        for (MapPoint& p : moved) {
            p.x += 4096;
            p.y -= 777;
        }
        EXPECT_EQ(SlopesMoreThan(moved[0], moved[1], moved[2], c.degrees), c.steep);
    }
}

// The top texture of a face through top of class cls, as the map writes it.
std::string TopOf(const AppSettings& s, ColourClass cls, const std::array<MapPoint, 3>& top) {
    return FaceTexture(s, BrushFace::Top, cls, GroundRules(s).Of(cls, top));
}

TEST(GroundRules, HighestCornerJustUnderAndJustOverTheHeight) {
    AppSettings s = test::NamedTextures();
    s.TextureByHeight = 1;
    s.HighAbove = 192;
    // Level faces, and a face with one corner up: the highest corner counts.
    EXPECT_EQ(TopOf(s, ColourClass::Grey, Face(32, 32, 0, 0, 192)), "face");
    EXPECT_EQ(TopOf(s, ColourClass::Grey, Face(32, 32, 0, 0, 193)), "high");
    EXPECT_EQ(TopOf(s, ColourClass::Grey, Face(32, 32, 0, 1, 192)), "high");
    EXPECT_EQ(TopOf(s, ColourClass::Grey, Face(32, 32, -191, 0, 192)), "face");
    s.HighAbove = 15301; // the highest top there is: nothing is above it
    EXPECT_EQ(TopOf(s, ColourClass::Grey, Face(32, 32, 0, 0, 15301)), "face");
    s.HighAbove = 1; // everything above the floor's first unit
    EXPECT_EQ(TopOf(s, ColourClass::Grey, Face(32, 32, 0, 0, 1)), "face");
    EXPECT_EQ(TopOf(s, ColourClass::Grey, Face(32, 32, 0, 1, 1)), "high");
}

// Which texture a top takes: paint, then steep, then high, then the face
// texture; bottoms and sides never change, nor the suffix.
TEST(GroundRules, PaintThenSteepThenHighThenFace) {
    const auto steepHigh = Face(32, 32, 40, 0, 300); // 51 degrees, up at 340
    const auto steepLow = Face(32, 32, 40, 0, 1);
    const auto gentleHigh = Face(32, 32, 10, 0, 300);
    const auto gentleLow = Face(32, 32, 10, 0, 1);
    struct Case {
        bool byColour, steep, high;
        ColourClass cls;
        // Top textures of the four faces above, in that order.
        const char* tops[4];
    };
    const Case cases[] = {
        {false, false, false, ColourClass::Red, {"face", "face", "face", "face"}},
        {false, true, false, ColourClass::Red, {"steep", "steep", "face", "face"}},
        {false, false, true, ColourClass::Red, {"high", "face", "high", "face"}},
        {false, true, true, ColourClass::Red, {"steep", "steep", "high", "face"}},
        {false, true, true, ColourClass::Grey, {"steep", "steep", "high", "face"}},
        // By colour, the painted classes keep their paint everywhere.
        {true, true, true, ColourClass::Red, {"red", "red", "red", "red"}},
        {true, true, true, ColourClass::Green, {"green", "green", "green", "green"}},
        {true, true, true, ColourClass::Blue, {"blue", "blue", "blue", "blue"}},
        // and grey ones, whose texture is the face texture, follow the ground.
        {true, true, true, ColourClass::Grey, {"steep", "steep", "high", "face"}},
        {true, false, true, ColourClass::Grey, {"high", "face", "high", "face"}},
        {true, false, false, ColourClass::Grey, {"face", "face", "face", "face"}},
        {true, true, true, static_cast<ColourClass>(7), {"steep", "steep", "high", "face"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "by colour " << c.byColour << " steep " << c.steep
                                        << " high " << c.high << " class " << int(c.cls));
        AppSettings s = test::NamedTextures();
        s.TextureByColour = StoredFlag(c.byColour);
        s.TextureBySlope = StoredFlag(c.steep);
        s.TextureByHeight = StoredFlag(c.high);
        s.SteepAngle = 45;
        s.HighAbove = 200;
        s.DetailFace = s.DetailRed = 1;
        const AppSettings noRules = [&] {
            AppSettings off = s;
            off.TextureBySlope = off.TextureByHeight = 0;
            return off;
        }();
        const std::array<MapPoint, 3> faces[] = {steepHigh, steepLow, gentleHigh, gentleLow};
        for (std::size_t n = 0; n < 4; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(TopOf(s, c.cls, faces[n]), c.tops[n]);
            for (const Ground ground : {Ground::Plain, Ground::Steep, Ground::High}) {
                EXPECT_EQ(FaceTexture(s, BrushFace::Bottom, c.cls, ground), "face");
                EXPECT_EQ(FaceTexture(s, BrushFace::Side, c.cls, ground), "side");
            }
        }
        EXPECT_EQ(FaceSuffix(s, c.cls), FaceSuffix(noRules, c.cls));
        EXPECT_EQ(GroundRules(s).Any(), c.steep || c.high);
    }
}

// A ground the rules did not decide never gives the texture of a rule that is off.
TEST(GroundRules, ARuleThatIsOffGivesItsTextureToNoFace) {
    const AppSettings s = test::NamedTextures();
    EXPECT_EQ(FaceTexture(s, BrushFace::Top, ColourClass::Grey, Ground::Steep), "face");
    EXPECT_EQ(FaceTexture(s, BrushFace::Top, ColourClass::Grey, Ground::High), "face");
    EXPECT_FALSE(GroundRules(s).Any());
    EXPECT_EQ(GroundRules(s).Of(ColourClass::Grey, Face(4, 4, 15300, 0, 1)), Ground::Plain);
}

} // namespace
} // namespace hw
