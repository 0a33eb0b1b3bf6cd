// Height levels from colours, colour classes of brushes, and the texture and
// suffix of every face.

#include "terrain/HeightLevels.h"
#include "terrain/TerrainBrushes.h"
#include "terrain/Textures.h"
#include "tests/terrain/TerrainTestUtil.h"

#include <gtest/gtest.h>

namespace hw {
namespace {

TEST(ColourLevel, BothMethodsOverTheTable) {
    struct Case {
        std::uint8_t r, g, b;
        int grey, bright;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},          {255, 255, 255, 255, 255}, {255, 0, 0, 85, 255},
        {10, 20, 31, 20, 31},     {255, 255, 254, 254, 255}, {1, 1, 0, 0, 1},
        {128, 64, 200, 130, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.r} << "," << int{c.g} << "," << int{c.b});
        EXPECT_EQ(ColourLevel(c.r, c.g, c.b, ColourMethod::Crayscale), c.grey);
        EXPECT_EQ(ColourLevel(c.r, c.g, c.b, ColourMethod::Bright), c.bright);
        // The order of the components does not matter to either method.
        EXPECT_EQ(ColourLevel(c.b, c.r, c.g, ColourMethod::Crayscale), c.grey);
        EXPECT_EQ(ColourLevel(c.g, c.b, c.r, ColourMethod::Bright), c.bright);
        // A stored method the page does not know behaves as the mean.
        EXPECT_EQ(ColourLevel(c.r, c.g, c.b, ColourMethodOf(2)), c.grey);
        EXPECT_EQ(ColourLevel(c.r, c.g, c.b, ColourMethodOf(-1)), c.grey);
        EXPECT_EQ(ColourLevel(c.r, c.g, c.b, ColourMethodOf(kColourMethodBright)), c.bright);
    }
    for (int v = 0; v < 256; ++v) {
        const auto u = static_cast<std::uint8_t>(v);
        ASSERT_EQ(ColourLevel(u, u, u, ColourMethod::Crayscale), v);
        ASSERT_EQ(ColourLevel(u, u, u, ColourMethod::Bright), v);
    }
}

TEST(DominantChannel, StrictLargestSumElseGrey) {
    struct Case {
        PaletteEntry a, b, c;
        ColourClass expected;
    };
    const PaletteEntry black{0, 0, 0, 0};
    const Case cases[] = {
        {{200, 0, 0, 0}, black, black, ColourClass::Red},
        {{100, 100, 0, 0}, black, black, ColourClass::Grey}, // tie for the largest
        {{10, 0, 50, 0}, {0, 90, 0, 0}, {0, 0, 50, 0}, ColourClass::Blue},
        {{0, 90, 0, 0}, {0, 1, 0, 0}, black, ColourClass::Green},
        {{7, 7, 7, 0}, {7, 7, 7, 0}, {7, 7, 7, 0}, ColourClass::Grey},
        {black, black, black, ColourClass::Grey},
        {{255, 255, 255, 0}, {255, 0, 255, 0}, {255, 255, 0, 0}, ColourClass::Red},
        {{0, 100, 100, 0}, {0, 0, 1, 0}, black, ColourClass::Blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "expected class " << int(c.expected));
        EXPECT_EQ(DominantChannel(c.a, c.b, c.c), c.expected);
        EXPECT_EQ(DominantChannel(c.c, c.a, c.b), c.expected);
        EXPECT_EQ(DominantChannel(c.b, c.c, c.a), c.expected);
    }
}

// Every combination of the switch, the class and its Detail flag: which texture
// the top, bottom and sides take, and whether the detail flag is appended.
TEST(FaceTexturesAndSuffix, AllCases) {
    struct Case {
        ColourClass cls;
        std::int32_t AppSettings::*detail;
        const char* byColourTop;
    };
    const Case cases[] = {
        {ColourClass::Red, &AppSettings::DetailRed, "red"},
        {ColourClass::Green, &AppSettings::DetailGreen, "green"},
        {ColourClass::Blue, &AppSettings::DetailBlue, "blue"},
        {ColourClass::Grey, &AppSettings::DetailFace, "face"},
        {static_cast<ColourClass>(7), &AppSettings::DetailFace, "face"}, // out of range: Grey
    };
    for (const Case& c : cases) {
        for (int byColour = 0; byColour < 2; ++byColour) {
            for (int flag = 0; flag < 2; ++flag) {
                SCOPED_TRACE(testing::Message() << "class " << int(c.cls) << " by colour "
                                                << byColour << " detail " << flag);
                AppSettings s = test::NamedTextures();
                s.TextureByColour = byColour;
                // Every other Detail flag on, so a wrong flag shows.
                s.DetailFace = s.DetailRed = s.DetailGreen = s.DetailBlue = 1;
                s.*c.detail = flag;

                const std::string top = byColour ? c.byColourTop : "face";
                EXPECT_EQ(FaceTexture(s, BrushFace::Top, c.cls), top);
                EXPECT_EQ(FaceTexture(s, BrushFace::Bottom, c.cls), "face");
                EXPECT_EQ(FaceTexture(s, BrushFace::Side, c.cls), "side");
                // The faces of a brush by position: top, bottom, three sides.
                const std::string byPosition[kFacesPerBrush] = {top, "face", "side", "side",
                                                                "side"};
                for (std::size_t n = 0; n < kFacesPerBrush; ++n)
                    EXPECT_EQ(FaceTexture(s, FaceAt(n), c.cls), byPosition[n]) << "face " << n;

                const bool detail = byColour && flag;
                EXPECT_EQ(FaceSuffix(s, c.cls), detail ? " 0 0 0 1 1 134217728 0 0" : " 0 0 0 1 1");
            }
        }
    }
}

// A face that is none of the kinds has no texture to take.
TEST(FaceTexturesAndSuffixDeathTest, AFaceOfNoKindStopsTheProgram) {
#ifdef NDEBUG
    GTEST_SKIP() << "preconditions are checked in builds without NDEBUG";
#else
    const AppSettings s = test::NamedTextures();
    EXPECT_DEATH(FaceTexture(s, static_cast<BrushFace>(kBrushFaceKinds), ColourClass::Grey),
                 "precondition failed");
    EXPECT_DEATH(FaceIndex(static_cast<BrushFace>(kBrushFaceKinds)), "precondition failed");
#endif
}

TEST(FaceTexturesAndSuffix, NonzeroFlagsCountAsOn) {
    AppSettings s = test::NamedTextures();
    s.TextureByColour = 5;
    s.DetailRed = -1;
    EXPECT_EQ(FaceTexture(s, BrushFace::Top, ColourClass::Red), "red");
    EXPECT_EQ(FaceSuffix(s, ColourClass::Red), kSuffixDetail);
}

} // namespace
} // namespace hw
