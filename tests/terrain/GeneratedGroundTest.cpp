// Generated ground: the same heights on every system and with any number of
// threads, within the relief, smooth where it should be, and its text form.

#include "terrain/GeneratedGround.h"
#include "image/PackedDib.h"
#include "settings/OptionLimits.h"
#include "tests/support/PgmBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace hw {
namespace {

GroundParameters Ground(GroundKind kind, std::uint32_t width, std::uint32_t height,
                        std::uint32_t seed = 1, std::uint32_t relief = 65535) {
    GroundParameters p;
    p.kind = kind;
    p.width = width;
    p.height = height;
    p.seed = seed;
    p.relief = relief;
    return p;
}

std::uint64_t Fnv1a(const std::vector<std::uint16_t>& heights) {
    std::uint64_t h = 0xCBF29CE484222325u;
    for (const std::uint16_t v : heights) {
        for (const int shift : {0, 8}) {
            h ^= static_cast<std::uint8_t>(v >> shift);
            h *= 0x100000001B3u;
        }
    }
    return h;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The committed sample is rough ground of seed 1 at the full relief, written
// as a 16-bit greymap.
TEST(GeneratedGround, RoughIsTheCommittedSampleByteForByte) {
    const std::vector<std::uint8_t> sample =
        ReadBytes(std::filesystem::path(HW_SAMPLES_DIR) / "rough.pgm");
    ASSERT_FALSE(sample.empty());
    const std::vector<std::uint16_t> heights = GroundHeights(Ground(GroundKind::Rough, 403, 344));
    const std::vector<std::uint32_t> samples(heights.begin(), heights.end());
    EXPECT_TRUE(test::MakePgm("P5\n403 344\n65535\n", samples, true) == sample);
}

// The heights' fingerprints as one system worked them out: another system, a
// compiler that fuses multiply-adds or another number of threads that gives
// other bits fails here (the Windows build runs this too).
TEST(GeneratedGround, HeightsAreTheSameEverywhere) {
    const struct {
        GroundParameters ground;
        std::uint64_t fingerprint;
    } cases[] = {
        {Ground(GroundKind::Rough, 97, 61, 7, 40000), 0x1c73b305bb10e8d7},
        {Ground(GroundKind::Rough, 2, 2, 0, 65535), 0xdf27429b77ca550a},
        {Ground(GroundKind::Waves, 300, 200, 1, 65535), 0x1bebaf10834d69a3},
        {Ground(GroundKind::Waves, 129, 257, 2147483647, 1000), 0x35ba61ff91398151},
        {Ground(GroundKind::Flat, 5, 3, 9, 65535), 0x33562df64cc711f7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(GroundSpecText(c.ground));
        const std::vector<std::uint16_t> one = GroundHeights(c.ground, 1);
        EXPECT_EQ(Fnv1a(one), c.fingerprint) << std::hex << Fnv1a(one);
        for (const unsigned threads : {3u, 0u})
            EXPECT_TRUE(GroundHeights(c.ground, threads) == one) << threads << " threads";
    }
}

// The features keep their size in pixels: a smaller map of the same seed is
// the top left corner of a larger one, and another seed is other ground.
TEST(GeneratedGround, ASmallerMapIsTheCornerOfALargerOne) {
    for (const GroundKind kind : {GroundKind::Rough, GroundKind::Waves}) {
        SCOPED_TRACE(GroundKindName(kind));
        const std::vector<std::uint16_t> large = GroundHeights(Ground(kind, 90, 70, 5));
        const std::vector<std::uint16_t> small = GroundHeights(Ground(kind, 33, 20, 5));
        for (std::size_t y = 0; y < 20; ++y)
            for (std::size_t x = 0; x < 33; ++x)
                ASSERT_EQ(small[x + 33 * y], large[x + 90 * y]) << x << "," << y;
        EXPECT_FALSE(GroundHeights(Ground(kind, 33, 20, 6)) == small);
    }
}

TEST(GeneratedGround, HeightsStayWithinTheReliefAndUseIt) {
    for (const GroundKind kind : {GroundKind::Rough, GroundKind::Waves, GroundKind::Flat}) {
        for (const std::uint32_t relief : {0u, 1u, 300u, 65535u}) {
            SCOPED_TRACE(testing::Message() << GroundKindName(kind) << " relief " << relief);
            const std::vector<std::uint16_t> h = GroundHeights(Ground(kind, 400, 300, 3, relief));
            const auto [low, high] = std::minmax_element(h.begin(), h.end());
            EXPECT_LE(*high, relief);
            if (kind == GroundKind::Flat) {
                EXPECT_EQ(*low, relief / 2);
                EXPECT_EQ(*high, relief / 2);
            } else {
                // Hills and waves over most of the range.
                EXPECT_GE(*high - *low, relief / 2);
            }
        }
    }
}

// Rolling waves have no steps: next to each other, two pixels of the full
// relief differ by little more than the steepest slope the waves can add up to.
TEST(GeneratedGround, WavesRollWithoutSteps) {
    for (const std::uint32_t seed : {0u, 1u, 2u, 77u, 4000000u}) {
        SCOPED_TRACE(seed);
        const std::uint32_t side = 600;
        const std::vector<std::uint16_t> h =
            GroundHeights(Ground(GroundKind::Waves, side, side, seed));
        int steepest = 0;
        for (std::size_t y = 0; y + 1 < side; ++y) {
            for (std::size_t x = 0; x + 1 < side; ++x) {
                const int v = h[x + side * y];
                steepest = std::max({steepest, std::abs(v - h[x + 1 + side * y]),
                                     std::abs(v - h[x + side * (y + 1)])});
            }
        }
        EXPECT_LE(steepest, 1200);
        EXPECT_GT(steepest, 50);
    }
}

TEST(GeneratedGround, LoadsAsASixteenBitHeightMap) {
    const GroundParameters ground = Ground(GroundKind::Waves, 7, 5, 4, 50000);
    const std::vector<std::uint16_t> heights = GroundHeights(ground);
    const LoadedImage image = GenerateGround(ground);
    const DibView dib = image.dib.View();
    EXPECT_EQ(ImageWidth(dib), 7u);
    EXPECT_EQ(ImageHeight(dib), 5u);
    EXPECT_EQ(image.palette.size(), 256u);
    // The block keeps its rows bottom-up, and the heights with them.
    const std::vector<std::uint16_t>& plane = image.dib.Planes().heights16;
    ASSERT_EQ(plane.size(), heights.size());
    for (std::size_t y = 0; y < 5; ++y)
        for (std::size_t x = 0; x < 7; ++x)
            EXPECT_EQ(plane[x + 7 * (4 - y)], heights[x + 7 * y]);
}

TEST(GeneratedGround, SpecTextReadsEveryFieldAndNamesWhatIsWrong) {
    const struct {
        const char* text;
        GroundParameters ground; // when the error is empty
        const char* error;
    } cases[] = {
        {"rough:1025x1025:seed=7", Ground(GroundKind::Rough, 1025, 1025, 7), ""},
        {"waves", Ground(GroundKind::Waves, 257, 257), ""},
        {"flat:relief=1000:2x4097", Ground(GroundKind::Flat, 2, 4097, 1, 1000), ""},
        {"waves:seed=2147483647:relief=0:10x20", Ground(GroundKind::Waves, 10, 20, 2147483647, 0),
         ""},
        {"rough:010x9", Ground(GroundKind::Rough, 10, 9), ""},
        {"hills:5x5", {}, "kind 'hills' is none of rough, waves, flat"},
        {"", {}, "kind '' is none of rough, waves, flat"},
        {"Rough", {}, "kind 'Rough' is none of rough, waves, flat"},
        {"rough:4098x5", {}, "width '4098' is not a whole number from 2 to 4097"},
        {"rough:5x1", {}, "height '1' is not a whole number from 2 to 4097"},
        {"rough:5x", {}, "height '' is not a whole number from 2 to 4097"},
        {"rough:-5x5", {}, "width '-5' is not a whole number from 2 to 4097"},
        {"rough:seed=2147483648",
         {},
         "seed '2147483648' is not a whole number from 0 to 2147483647"},
        {"rough:seed=0x10", {}, "seed '0x10' is not a whole number from 0 to 2147483647"},
        {"waves:relief=65536", {}, "relief '65536' is not a whole number from 0 to 65535"},
        {"waves:relief=", {}, "relief '' is not a whole number from 0 to 65535"},
        {"waves:depth=3", {}, "'depth' is none of seed, relief"},
        {"waves:big", {}, "'big' is none of WIDTHxHEIGHT, seed=N, relief=N"},
        {"waves:", {}, "'' is none of WIDTHxHEIGHT, seed=N, relief=N"},
        {"waves:seed=1:seed=2", {}, "the seed is given twice"},
        {"waves:3x3:4x4", {}, "the size is given twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const GroundSpecParse parse = ParseGroundSpec(c.text);
        EXPECT_EQ(parse.error, c.error);
        EXPECT_EQ(parse.parameters.has_value(), std::string(c.error).empty());
        if (parse.parameters) {
            EXPECT_TRUE(*parse.parameters == c.ground);
            // The text of the parameters reads back as them.
            const GroundSpecParse again = ParseGroundSpec(GroundSpecText(*parse.parameters));
            ASSERT_TRUE(again.parameters);
            EXPECT_TRUE(*again.parameters == c.ground);
        }
    }
}

} // namespace
} // namespace hw
