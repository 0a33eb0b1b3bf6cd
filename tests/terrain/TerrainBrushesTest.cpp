// Cells, corners and the points of every brush face, as numbers.

#include "terrain/TerrainBrushes.h"
#include "tests/terrain/TerrainTestUtil.h"

#include <gtest/gtest.h>

namespace hw {
namespace {

using test::MakeTerrain;

// The expected counts follow (pixels - 1) / grid rounded down, and 0 for no pixels: a cell needs a
// pixel at both its ends. With grid 4, 8 pixels give 7 / 4 = 1 cell and 9 give 2.
TEST(CellCounts, AcrossAndDown) {
    struct Case {
        std::uint32_t pixels, grid;
        std::uint64_t cells;
    };
    const Case cases[] = {
        {5, 4, 1},            // one more pixel than the grid: one cell
        {4, 4, 0},            // not greater than the grid: none
        {3, 4, 0}, {8, 4, 1}, // columns 5 to 7 are never reached
        {9, 4, 2}, {10, 1, 9}, {2, 1, 1}, {1, 1, 0},
        {0, 1, 0}, {10, 3, 3}, {9, 3, 2}, {3, 0, 2}, // a grid of 0 is taken as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixels << " pixels, grid " << c.grid);
        TerrainInput across;
        across.width = c.pixels;
        // The other side is fixed at 100 pixels, which gives a different count in every case here
        // (24 at grid 4), so mixing up width and height is noticed.
        across.height = 100;
        across.gridSize = c.grid;
        EXPECT_EQ(CellsAcross(across), c.cells);
        TerrainInput down;
        down.width = 100;
        down.height = c.pixels;
        down.gridSize = c.grid;
        EXPECT_EQ(CellsDown(down), c.cells);
    }
}

TEST(KindOfCell, StylesAndCheckerboard) {
    for (std::uint64_t j = 0; j < 4; ++j) {
        for (std::uint64_t i = 0; i < 4; ++i) {
            EXPECT_EQ(KindOfCell(SplitStyle::Backslash, i, j), CellKind::Backslash);
            EXPECT_EQ(KindOfCell(SplitStyle::Slash, i, j), CellKind::Slash);
            // Cells that share a side differ by one in i + j and so get opposite diagonals. Cell
            // (1, 2) has the sum 3 and is split by a slash.
            EXPECT_EQ(KindOfCell(SplitStyle::Cross, i, j),
                      (i + j) % 2 == 0 ? CellKind::Backslash : CellKind::Slash);
        }
    }
}

// Grid 4, sizes 32, H factor 2, cell (1, 2) with corner levels 10, 20, 30, 40.
class WorkedCell : public testing::Test {
  protected:
    // Cell (1, 2) at grid 4 reads columns 4 and 8 and rows 8 and 12, and 9 x 13 pixels is the
    // smallest image that holds them. Every other pixel is 200, which would show up as a height of
    // 401.
    WorkedCell() {
        terrain = MakeTerrain(9, 13, [](std::uint32_t x, std::uint32_t r) -> std::uint8_t {
            if (x == 4 && r == 8)
                return 10;
            if (x == 8 && r == 8)
                return 20;
            if (x == 4 && r == 12)
                return 30;
            if (x == 8 && r == 12)
                return 40;
            return 200; // never a corner of this cell
        });
        terrain.input.gridSize = 4;
        terrain.input.hFactor = 2;
        settings = DefaultSettings();
    }

    using P = MapPoint;
    // The ten rows are brush 1 and then brush 2, each as top, bottom and three sides; row 7 is
    // brush 2, face 3. Points are compared by position, so a face with the right corners in
    // another order, and hence perhaps turned over, fails.
    static void ExpectPoints(const std::array<Brush, 2>& brushes,
                             const std::array<std::array<P, 3>, 10>& expected) {
        for (std::size_t n = 0; n < 10; ++n) {
            SCOPED_TRACE(testing::Message() << "brush " << n / 5 + 1 << " face " << n % 5 + 1);
            const Face& f = brushes[n / 5].faces[n % 5];
            EXPECT_EQ(f.p1, expected[n][0]);
            EXPECT_EQ(f.p2, expected[n][1]);
            EXPECT_EQ(f.p3, expected[n][2]);
        }
    }

    // Tests may alter both members freely, as gtest builds a new fixture for each test.
    test::Terrain terrain;
    AppSettings settings;
};

TEST_F(WorkedCell, Corners) {
    const TerrainInput in = terrain.In();
    // Positions count cells, not pixels: column cell 1 stands at Y = 32 although it reads pixel 4.
    // Heights are level * 2 + 1, so level 10 gives 21. The last two arguments step one column and
    // one row on.
    EXPECT_EQ(CornerOfCell(in, ColourMethod::Crayscale, 1, 2, 0, 0).top, (P{-64, 32, 21}));
    EXPECT_EQ(CornerOfCell(in, ColourMethod::Crayscale, 1, 2, 1, 0).top, (P{-64, 64, 41}));
    EXPECT_EQ(CornerOfCell(in, ColourMethod::Crayscale, 1, 2, 0, 1).top, (P{-96, 32, 61}));
    EXPECT_EQ(CornerOfCell(in, ColourMethod::Crayscale, 1, 2, 1, 1).top, (P{-96, 64, 81}));
}

TEST_F(WorkedCell, BackslashCell) {
    // The brushes stand on c10, c00, c01 and on c01, c11, c10, with the diagonal from c10 to c01
    // in common. The fourth face of each lies on that diagonal and names its ends in opposite
    // order, so the two walls face away from each other.
    ExpectPoints(CellBrushes(terrain.In(), settings, 1, 2, CellKind::Backslash),
                 {{{P{-64, 64, 41}, P{-64, 32, 21}, P{-96, 32, 61}},
                   {P{-64, 32, 0}, P{-64, 64, 0}, P{-96, 32, 0}},
                   {P{-64, 64, 41}, P{-64, 64, 0}, P{-64, 32, 0}},
                   {P{-96, 32, 61}, P{-96, 32, 0}, P{-64, 64, 0}},
                   {P{-96, 32, 0}, P{-96, 32, 61}, P{-64, 32, 21}},
                   {P{-96, 32, 61}, P{-96, 64, 81}, P{-64, 64, 41}},
                   {P{-96, 64, 0}, P{-96, 32, 0}, P{-64, 64, 0}},
                   {P{-96, 32, 61}, P{-96, 32, 0}, P{-96, 64, 0}},
                   {P{-64, 64, 41}, P{-64, 64, 0}, P{-96, 32, 0}},
                   {P{-64, 64, 0}, P{-64, 64, 41}, P{-96, 64, 81}}}});
}

TEST_F(WorkedCell, SlashCell) {
    // Here the common diagonal runs from c00 to c11, and the brushes stand on c01, c11, c00 and on
    // c10, c00, c11. It is the last face of the first brush and the fourth of the second.
    ExpectPoints(CellBrushes(terrain.In(), settings, 1, 2, CellKind::Slash),
                 {{{P{-96, 32, 61}, P{-96, 64, 81}, P{-64, 32, 21}},
                   {P{-96, 64, 0}, P{-96, 32, 0}, P{-64, 32, 0}},
                   {P{-96, 32, 61}, P{-96, 32, 0}, P{-96, 64, 0}},
                   {P{-64, 32, 21}, P{-64, 32, 0}, P{-96, 32, 0}},
                   {P{-64, 32, 0}, P{-64, 32, 21}, P{-96, 64, 81}},
                   {P{-64, 64, 41}, P{-64, 32, 21}, P{-96, 64, 81}},
                   {P{-64, 32, 0}, P{-64, 64, 0}, P{-96, 64, 0}},
                   {P{-64, 64, 41}, P{-64, 64, 0}, P{-64, 32, 0}},
                   {P{-96, 64, 81}, P{-96, 64, 0}, P{-64, 64, 0}},
                   {P{-96, 64, 0}, P{-96, 64, 81}, P{-64, 32, 21}}}});
}

TEST_F(WorkedCell, TexturesFollowTheTopCornersOfEachBrush) {
    // Brush 1 of the backslash cell stands on c10, c00, c01; make those red and
    // the fourth corner blue-heavy enough that it would win if it were counted.
    Palette palette = test::GreyPalette();
    // Palette entries are reached through the pixel values, so 10, 20, 30 and 40 are the corners
    // c00, c10, c01 and c11 of the cell.
    palette[10] = {90, 0, 0, 0};
    palette[20] = {90, 0, 0, 0};
    palette[30] = {90, 0, 0, 0};
    palette[40] = {0, 0, 255, 0};
    terrain.input.colours = ColourTable(palette);
    settings.TextureByColour = 1;
    settings.DetailRed = 1;
    const auto brushes = CellBrushes(terrain.In(), settings, 1, 2, CellKind::Backslash);

    EXPECT_EQ(brushes[0].colourClass, ColourClass::Red);
    EXPECT_EQ(brushes[0].suffix, kSuffixDetail);
    // Only the top takes the colour's texture; the bottom keeps the face texture and the sides
    // their own.
    EXPECT_EQ(*brushes[0].faces[0].texture, settings.TextureRed);
    EXPECT_EQ(*brushes[0].faces[1].texture, settings.TextureFace);
    for (std::size_t side = 2; side < kFacesPerBrush; ++side)
        EXPECT_EQ(*brushes[0].faces[side].texture, settings.TextureSide);
    // Brush 2 (c01, c11, c10): red 180 against blue 255.
    EXPECT_EQ(brushes[1].colourClass, ColourClass::Blue);
    // The class decides which Detail flag applies. Only red was switched on, so the blue brush
    // stays plain.
    EXPECT_EQ(brushes[1].suffix, kSuffixPlain);
    EXPECT_EQ(*brushes[1].faces[0].texture, settings.TextureBlue);
}

TEST(CornerOfCell, LevelZeroStandsOneAboveTheFloor) {
    const auto t = MakeTerrain(2, 2, [](std::uint32_t, std::uint32_t) { return std::uint8_t{0}; });
    // The added 1 keeps the top above the bottom at 0, so that even the darkest corner leaves the
    // brush some thickness.
    EXPECT_EQ(CornerOfCell(t.In(), ColourMethod::Crayscale, 0, 0, 1, 1).top,
              (MapPoint{-32, 32, 1}));
}

TEST(CornerOfCell, PaletteIndexPastTheColoursIsBlack) {
    Palette palette = test::GreyPalette(4); // indices 4 and up have no colour
    auto t = MakeTerrain(
        2, 2, [](std::uint32_t, std::uint32_t) { return std::uint8_t{200}; }, palette);
    // Pixel 200 lies past the four colours given and is read as black, so the level is 0 and the
    // height 1.
    const CellCorner c = CornerOfCell(t.In(), ColourMethod::Bright, 0, 0, 0, 0);
    EXPECT_EQ(c.colour, (PaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(c.top.z, 1);
}

TEST(CornerOfCell, CoordinatesPastThirtyTwoBits) {
    // 300001 columns at Y size 8000 and H factor 60: the far corner lies at
    // Y = 2,400,000,000, beyond what 32 bits hold.
    auto t = MakeTerrain(300001, 3, [](std::uint32_t, std::uint32_t) { return std::uint8_t{255}; });
    t.input.xSize = 8000;
    t.input.ySize = 8000;
    t.input.hFactor = 60;
    // Column 299999 + 1 times 8000 is 2,400,000,000, above the signed 32-bit limit of
    // 2,147,483,647. X is -(1 + 1) * 8000 and the height 255 * 60 + 1 = 15301.
    const CellCorner c = CornerOfCell(t.In(), ColourMethod::Crayscale, 299999, 1, 1, 1);
    EXPECT_EQ(c.top, (MapPoint{-16000, 2400000000, 15301}));
}

// A corner of a cell that is not there would read past the pixels.
TEST(CornerOfCellDeathTest, ACellOutsideTheGridStopsTheProgram) {
#ifdef NDEBUG
    GTEST_SKIP() << "preconditions are checked in builds without NDEBUG";
#else
    // 3 x 3 pixels at grid size 1: cells (0, 0) to (1, 1).
    const auto t = MakeTerrain(3, 3, [](std::uint32_t, std::uint32_t) { return std::uint8_t{0}; });
    const auto corner = [&](std::uint64_t i, std::uint64_t j, unsigned a, unsigned b) {
        return CornerOfCell(t.In(), ColourMethod::Crayscale, i, j, a, b);
    };
    // The far corner of the last cell is still allowed. It shows that the deaths below come from
    // the arguments and not from the setup.
    EXPECT_EQ(corner(1, 1, 1, 1).top, (MapPoint{-64, 64, 1}));
    // Each call takes one argument a single step too far: the column, the row, then the two corner
    // steps, which may only be 0 or 1. The calls die in a child process, so the test itself goes
    // on.
    EXPECT_DEATH(corner(2, 0, 0, 0), "precondition failed");
    EXPECT_DEATH(corner(0, 2, 0, 0), "precondition failed");
    EXPECT_DEATH(corner(0, 0, 2, 0), "precondition failed");
    EXPECT_DEATH(corner(0, 0, 0, 2), "precondition failed");
#endif
}

} // namespace
} // namespace hw
