// The prisms are the cell brushes: same points, same faces, same classes, same order.

#include "terrain/TerrainPrisms.h"
#include "tests/terrain/TerrainTestUtil.h"

#include <gtest/gtest.h>

#include <random>

namespace hw {
namespace {

// Draws a palette and an 11 x 8 pixel grid from one fixed-seed generator, then compares two routes
// from that terrain to the same solids. For each split style and grid size it first collects the
// prisms of ForEachExactPrism, then walks the cells and pairs them, through a running index, with
// what CellBrushes returns. A prism in the wrong place therefore fails like one with a wrong
// point.
TEST(TerrainPrisms, AreTheCellBrushesInEveryStyle) {
    std::mt19937 rng(7);
    Palette palette;
    palette.resize(256);
    for (auto& e : palette) {
        e.red = static_cast<std::uint8_t>(rng());
        e.green = static_cast<std::uint8_t>(rng());
        e.blue = static_cast<std::uint8_t>(rng());
    }
    const auto terrain = test::MakeTerrain(
        11, 8, [&](std::uint32_t, std::uint32_t) { return static_cast<std::uint8_t>(rng()); },
        palette);
    for (const SplitStyle style : {SplitStyle::Backslash, SplitStyle::Slash, SplitStyle::Cross}) {
        for (const std::uint32_t grid : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message()
                         << "style " << static_cast<int>(style) << " grid " << grid);
            // Each pass starts from a new copy, so one grid size leaves nothing behind for the
            // next.
            TerrainInput in = terrain.In();
            in.gridSize = grid;
            in.hFactor = 3;
            in.xSize = 16;
            in.ySize = 40;
            AppSettings settings;
            std::vector<TerrainPrism> prisms;
            ForEachExactPrism(in, settings, style,
                              [&](const TerrainPrism& p) { prisms.push_back(p); });
            // A short list must end the test here, because the loops below read prisms[n++]
            // without a bounds check.
            ASSERT_EQ(prisms.size(), 2 * CellsAcross(in) * CellsDown(in));
            std::size_t n = 0;
            for (std::uint64_t j = 0; j < CellsDown(in); ++j) {
                for (std::uint64_t i = 0; i < CellsAcross(in); ++i) {
                    for (const Brush& brush :
                         CellBrushes(in, settings, i, j, KindOfCell(style, i, j))) {
                        const TerrainPrism& prism = prisms[n++];
                        EXPECT_EQ(prism.colourClass, brush.colourClass);
                        const auto faces = PrismFaces(prism);
                        for (std::size_t f = 0; f < 5; ++f) {
                            EXPECT_EQ(faces[f][0], brush.faces[f].p1);
                            EXPECT_EQ(faces[f][1], brush.faces[f].p2);
                            EXPECT_EQ(faces[f][2], brush.faces[f].p3);
                        }
                        const auto& t = prism.top;
                        // The z part of (t1 - t0) x (t2 - t0) is negative when the top runs
                        // clockwise with x to the right and y up: (0,0), (0,1), (1,0) gives 0 * 0
                        // - 1 * 1 = -1. A top with no area in plan gives 0 and fails too.
                        const std::int64_t crossZ = (t[1].x - t[0].x) * (t[2].y - t[0].y) -
                                                    (t[1].y - t[0].y) * (t[2].x - t[0].x);
                        EXPECT_LT(crossZ, 0);
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace hw
