// The four figures of the "General" page and the size-limit test.

#include "quake2/Figures.h"
#include "terrain/TerrainBrushes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace hw {
namespace {

TEST(ComputeFigures, Table) {
    struct Case {
        std::uint32_t w, h, g, xs, ys, hf;
        std::uint64_t polyhedrons, faces;
        const char* maxMapSize;
    };
    const Case cases[] = {
        {256, 256, 32, 32, 32, 1, 98, 490, "224x224x256"},
        {100, 50, 8, 32, 16, 2, 144, 720, "384x96x511"},
        {8, 100, 8, 32, 16, 1, 0, 0, "0x192x256"},
        {9, 9, 3, 32, 32, 1, 8, 40, "64x64x256"},
        {10, 10, 3, 32, 32, 1, 18, 90, "96x96x256"},
        {64, 64, 1, 4, 4, 60, 7938, 39690, "252x252x15301"},
        {1, 1, 1, 32, 32, 1, 0, 0, "0x0x256"},
        // An empty image has no cell, not minus one.
        {0, 0, 1, 32, 32, 1, 0, 0, "0x0x256"},
        {0, 50, 8, 32, 16, 1, 0, 0, "0x96x256"},
        // Past what 32 bits hold.
        {2147483647, 2, 1, 8000, 8000, 60, 4294967292u, 21474836460u, "17179869168000x8000x15301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " grid " << c.g);
        const Figures f = ComputeFigures(c.w, c.h, c.g, c.hf, c.xs, c.ys);
        EXPECT_EQ(f.polyhedrons, c.polyhedrons);
        EXPECT_EQ(f.faces, c.faces);
        EXPECT_EQ(f.surFaces, c.polyhedrons);
        EXPECT_EQ(FormatMaxMapSize(f), c.maxMapSize);
    }
}

TEST(ComputeFigures, CountTheCellsTheExportBuilds) {
    for (std::uint32_t n = 0; n < 40; ++n) {
        for (std::uint32_t g = 1; g < 12; ++g) {
            TerrainInput in;
            in.width = n;
            in.height = n + 3;
            in.gridSize = g;
            const Figures f = ComputeFigures(in.width, in.height, g, 1, 32, 32);
            ASSERT_EQ(f.cellsAcross, CellsAcross(in)) << n << " grid " << g;
            ASSERT_EQ(f.cellsDown, CellsDown(in)) << n + 3 << " grid " << g;
        }
    }
}

TEST(ExceedsMapLimit, Table) {
    struct Case {
        std::uint32_t w, h, g, hf, xs, ys;
        bool asks;
    };
    const Case cases[] = {
        {2, 2, 1, 31, 32, 32, false}, // vertical extent 7906
        {2, 2, 1, 32, 32, 32, true},  // 8161, whatever the image
        {2, 2, 1, 60, 4, 4, true},
        {8, 8, 4, 1, 4000, 32, false}, // 4000 x (8 div 4) = 8000 exactly
        {8, 8, 4, 1, 8000, 32, true},  // 16000
        {8, 8, 4, 1, 32, 8000, true},
        {250, 250, 1, 1, 32, 32, false}, // 32 x (250 div 1) = 8000 exactly
        {251, 251, 1, 1, 32, 32, true},  // 8032, although 250 cells make 8000
        {0, 0, 1, 1, 8000, 8000, false},
        // Rows of cells run along X: 99 rows x 4000 far exceed the limit although
        // X size x (W div G) is only 8000.
        {2, 100, 1, 1, 4000, 32, true},
        // Columns along Y in the same way.
        {100, 2, 1, 1, 32, 4000, true},
        {3, 3, 1, 1, 2000, 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " g " << c.g << " hf " << c.hf
                                        << " xs " << c.xs << " ys " << c.ys);
        EXPECT_EQ(ExceedsMapLimit(c.w, c.h, c.g, c.hf, c.xs, c.ys), c.asks);
    }
}

// The larger format's world, 65,536 units across: the same rules past it.
TEST(ExceedsMapLimit, AnotherTargetsWorldAsksPastItsOwnSize) {
    struct Case {
        std::uint32_t w, h, g, hf, xs, ys;
        bool sealed, asks;
    };
    const Case cases[] = {
        {2, 2, 1, 60, 32, 32, false, false},      // 15301 high
        {8, 8, 1, 1, 8000, 32, false, false},     // 8 x 8000 = 64000 by the image's side
        {10, 10, 1, 1, 6553, 32, false, false},   // 65530
        {10, 10, 1, 1, 6554, 32, false, true},    // 65540
        {2048, 2048, 1, 1, 32, 32, false, false}, // 65536 exactly
        {2049, 2049, 1, 1, 32, 32, false, true},  // 65568
        // Sealed, the walls' 16 units on both sides count too.
        {2048, 2048, 1, 1, 32, 32, true, false}, // 2047 cells: 65504 + 32
        {2050, 2050, 1, 1, 32, 32, true, true},  // 2049 cells: 65568 + 32
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.w << "x" << c.h << " g " << c.g << " hf " << c.hf << " xs " << c.xs
                     << " ys " << c.ys << " sealed " << c.sealed);
        EXPECT_EQ(ExceedsMapLimit(c.w, c.h, c.g, c.hf, c.xs, c.ys, c.sealed, 65536), c.asks);
    }
}

TEST(ExceedsMapLimit, AsksWheneverTheCountsOfTheFiguresPageExceed) {
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<std::uint32_t> pixels(0, 3000), grid(1, 200), hf(1, 40),
        size(4, 8000);
    for (int k = 0; k < 20000; ++k) {
        const std::uint32_t w = pixels(rng), h = pixels(rng), g = grid(rng), f = hf(rng),
                            xs = size(rng), ys = size(rng);
        const std::int64_t byImageSides = std::max(
            {std::int64_t{xs} * (w / g), std::int64_t{ys} * (h / g), 255 * std::int64_t{f} + 1});
        const Figures fig = ComputeFigures(w, h, g, f, xs, ys);
        const std::int64_t real = std::max(static_cast<std::int64_t>(fig.cellsDown) * xs,
                                           static_cast<std::int64_t>(fig.cellsAcross) * ys);
        ASSERT_EQ(ExceedsMapLimit(w, h, g, f, xs, ys), byImageSides > 8000 || real > 8000)
            << w << "x" << h << " g " << g << " hf " << f << " xs " << xs << " ys " << ys;
    }
}

} // namespace
} // namespace hw
