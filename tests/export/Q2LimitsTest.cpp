// The Quake 2 limits: brush sides with the compiler's bevels, worked by hand
// and on whole maps whose counts a real compiler gave, and the figures line
// on both sides of every limit.

#include "export/Q2Limits.h"
#include "export/ExportRun.h"
#include "image/BmpReader.h"
#include "image/FileError.h"
#include "image/LoadChecks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace hw {
namespace {

// A cell prism as the exact export builds it: corner (0, 32) on the map's
// right, (0, 0) and (-32, 0), clockwise from above, with the given heights.
TerrainPrism CellPrism(std::int64_t z0, std::int64_t z1, std::int64_t z2) {
    TerrainPrism p;
    p.top = {MapPoint{0, 32, z0}, MapPoint{0, 0, z1}, MapPoint{-32, 0, z2}};
    return p;
}

TerrainPrism Shifted(TerrainPrism p, std::int64_t dx, std::int64_t dy) {
    for (MapPoint& m : p.top) {
        m.x += dx;
        m.y += dy;
    }
    return p;
}

TEST(Q2Limits, BrushSidesOfHandWorkedPrisms) {
    struct Case {
        const char* what;
        TerrainPrism prism;
        BrushSideCount sides;
    };
    const Case cases[] = {
        // Top and bottom, the x = 0 and y = 0 sides are axial: -x and +y are
        // added. The diagonal side's edges give nothing new: the planes
        // through them along the axes are the top, the floor or the side.
        {"flat top", CellPrism(10, 10, 10), {5, 2, 0}},
        // The top leans along x only: +z is missing too. Its slanted edges
        // lie in the top plane or give planes that cut the prism.
        {"top falling toward -x", CellPrism(20, 20, 10), {5, 3, 0}},
        // Rising toward -x, the plane through the diagonal top edge along x,
        // normal (0, 13, 32), has every corner behind it: one edge bevel,
        // found from the top and from the diagonal side, counted once.
        {"top rising toward -x", CellPrism(72, 72, 85), {5, 3, 1}},
        // Leaning both ways, both planes through the diagonal top edge along
        // x and along y hold the prism behind them.
        {"top rising toward -x and +y", CellPrism(40, 10, 70), {5, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CountBrushSides(c.prism), c.sides);
        // Far from the origin the same brush keeps its count: the planes'
        // distances grow, the margins do not.
        EXPECT_EQ(CountBrushSides(Shifted(c.prism, -100000, 70000)), c.sides);
    }
}

TEST(Q2Limits, AFlatTopWithoutAxialSidesGetsFourAxialBevels) {
    // A triangle whose edges all run diagonally: only the floor and the flat
    // top are axial, and the diagonal sides' edges are all either vertical,
    // in the top or in the floor.
    TerrainPrism p;
    p.top = {MapPoint{0, 0, 5}, MapPoint{-30, 10, 5}, MapPoint{-10, 40, 5}};
    const BrushSideCount sides = CountBrushSides(p);
    EXPECT_EQ(sides.faces, 5u);
    EXPECT_EQ(sides.axialBevels, 4u);
    EXPECT_EQ(sides.edgeBevels, 0u);
}

TEST(Q2Limits, SinglePrecisionCountIsTheStockCompilers) {
    // Each prism alone in a map, compiled by the stock compiler (vanilla
    // limits, single precision), which printed these totals. Its rounding
    // re-finds planes the brush has and stores them again, depending on where
    // the brush stands: the same shape far from the origin gets other counts.
    struct Case {
        const char* what;
        TerrainPrism prism;
        unsigned sides;
    };
    const TerrainPrism diagonal = [] {
        TerrainPrism p;
        p.top = {MapPoint{0, 0, 5}, MapPoint{-30, 10, 5}, MapPoint{-10, 40, 5}};
        return p;
    }();
    const Case cases[] = {
        {"flat top", CellPrism(10, 10, 10), 7},
        {"top falling toward -x", CellPrism(20, 20, 10), 8},
        {"top rising toward -x", CellPrism(72, 72, 85), 12},
        {"top rising toward -x and +y", CellPrism(40, 10, 70), 13},
        {"flat top, far", Shifted(CellPrism(10, 10, 10), -100000, 70000), 10},
        {"top falling toward -x, far", Shifted(CellPrism(20, 20, 10), -100000, 70000), 8},
        {"top rising toward -x, far", Shifted(CellPrism(72, 72, 85), -100000, 70000), 13},
        {"top rising toward -x and +y, far", Shifted(CellPrism(40, 10, 70), -100000, 70000), 12},
        {"flat top without axial sides", diagonal, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BrushSideCount single = CountBrushSidesInSinglePrecision(c.prism);
        EXPECT_EQ(single.Total(), c.sides);
        // The rounding adds edge bevels only: faces and axial bevels are the rule's.
        const BrushSideCount exact = CountBrushSides(c.prism);
        EXPECT_EQ(single.faces, exact.faces);
        EXPECT_EQ(single.axialBevels, exact.axialBevels);
    }
}

std::filesystem::path Sample(const char* name) {
    return std::filesystem::path(HW_SAMPLES_DIR) / name;
}

Q2LimitsCounter SampleLimits(const char* name, std::uint32_t grid) {
    FileByteSource source(Sample(name).string());
    LoadOutcome loaded = CheckLoadedImage(ReadBmpFile(source));
    EXPECT_TRUE(loaded.image.has_value());
    ExportOptions options;
    options.gridSize = grid;
    std::vector<std::uint8_t> pixels;
    const TerrainInput in = MakeTerrainInput(*loaded.image, options, pixels);
    return CountExactQ2Limits(in, AppSettings{}, options.style);
}

std::uint64_t SampleExactSides(const char* name, std::uint32_t grid) {
    FileByteSource source(Sample(name).string());
    LoadOutcome loaded = CheckLoadedImage(ReadBmpFile(source));
    EXPECT_TRUE(loaded.image.has_value());
    ExportOptions options;
    options.gridSize = grid;
    std::vector<std::uint8_t> pixels;
    const TerrainInput in = MakeTerrainInput(*loaded.image, options, pixels);
    std::uint64_t sides = 0;
    ForEachExactPrism(in, AppSettings{}, options.style,
                      [&](const TerrainPrism& p) { sides += CountBrushSides(p).Total(); });
    return sides;
}

TEST(Q2Limits, SampleMapsHaveTheSidesTheCompilersWrote) {
    // Brush sides of these exports (default options) as two real compilers
    // counted them: one working in double precision, to the side, and the
    // stock one in single precision, which the limits follow; it also shares
    // planes between brushes, so its totals are matched within half a percent.
    struct Case {
        const char* image;
        std::uint32_t grid;
        std::uint64_t brushes;
        std::uint64_t doubleSides;
        std::uint64_t stockSides;
    };
    const Case cases[] = {
        {"crater.bmp", 4, 512, 4900, 5351},
        {"hills.bmp", 4, 2048, 20337, 22324},
        {"crater.bmp", 2, 2048, 19500, 21363},
        {"crater.bmp", 1, 8192, 76752, 83865},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image << " grid " << c.grid);
        EXPECT_EQ(SampleExactSides(c.image, c.grid), c.doubleSides);
        const Q2LimitsCounter limits = SampleLimits(c.image, c.grid);
        EXPECT_EQ(limits.Brushes(), c.brushes);
        EXPECT_NEAR(static_cast<double>(limits.BrushSides()), static_cast<double>(c.stockSides),
                    0.005 * static_cast<double>(c.stockSides));
    }
}

// A counter with threads gathers prisms into batches and counts each batch
// on several threads: whatever the number of prisms, on either side of a batch or of
// the size worth threads, its total is the sum of the prisms' own counts.
TEST(Q2Limits, CounterTotalsAreThePrismsSumsAtEveryBatchSize) {
    std::vector<TerrainPrism> prisms;
    std::uint32_t seed = 7;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int64_t>((seed >> 16) % 256);
    };
    for (std::size_t i = 0; i < 70001; ++i) {
        const auto column = static_cast<std::int64_t>(i % 251),
                   row = static_cast<std::int64_t>(i / 251);
        prisms.push_back(Shifted(CellPrism(next(), next(), next()), -32 * row, 32 * column));
    }
    for (const std::size_t n :
         {std::size_t{1}, std::size_t{2047}, std::size_t{2048}, std::size_t{32767},
          std::size_t{32768}, std::size_t{32769}, std::size_t{70001}}) {
        SCOPED_TRACE(n);
        Q2LimitsCounter counter(0);
        std::uint64_t expected = 0;
        for (std::size_t i = 0; i < n; ++i) {
            counter.Add(prisms[i]);
            expected += CountBrushSidesInSinglePrecision(prisms[i]).Total();
        }
        EXPECT_EQ(counter.Brushes(), n);
        EXPECT_EQ(counter.BrushSides(), expected);
        // Asked again, or after more brushes, nothing is counted twice.
        EXPECT_EQ(counter.BrushSides(), expected);
        counter.AddBox(MapPoint{0, 0, 0}, MapPoint{8, 8, 8});
        counter.Add(prisms[0]);
        EXPECT_EQ(counter.BrushSides(),
                  expected + 6 + CountBrushSidesInSinglePrecision(prisms[0]).Total());
    }
}

TEST(Q2Limits, LineOnBothSidesOfEveryLimit) {
    // Sides as the stock compiler counts them (see above).
    const TerrainPrism seven = CellPrism(10, 10, 10);
    const TerrainPrism eight = CellPrism(20, 20, 10);
    const TerrainPrism twelve = CellPrism(72, 72, 85);
    TerrainPrism nine;
    nine.top = {MapPoint{0, 0, 5}, MapPoint{-30, 10, 5}, MapPoint{-10, 40, 5}};
    ASSERT_EQ(CountBrushSidesInSinglePrecision(seven).Total(), 7u);
    ASSERT_EQ(CountBrushSidesInSinglePrecision(eight).Total(), 8u);
    ASSERT_EQ(CountBrushSidesInSinglePrecision(nine).Total(), 9u);
    ASSERT_EQ(CountBrushSidesInSinglePrecision(twelve).Total(), 12u);

    struct Case {
        const char* what;
        std::vector<std::pair<TerrainPrism, std::uint64_t>> prisms; // prism, copies
        std::string line;
    };
    const auto at = [](std::int64_t x, std::int64_t y, std::int64_t z) {
        TerrainPrism p = CellPrism(z, z, z);
        return Shifted(p, x, y);
    };
    const std::vector<Case> cases = {
        {"no brushes", {}, "Quake 2 limits: within"},
        {"8192 brushes, 65536 sides", {{eight, 8192}}, "Quake 2 limits: within"},
        {"8193 brushes", {{seven, 8193}}, "Quake 2 limits: over (8193 brushes > 8192)"},
        {"65537 sides",
         {{eight, 8191}, {nine, 1}},
         "Quake 2 limits: over (65537 brush sides > 65536)"},
        {"both counts",
         {{twelve, 8200}},
         "Quake 2 limits: over (8200 brushes > 8192; 98400 brush sides > 65536)"},
        // The prism spans x -32..0 and y 0..32 before it is moved.
        {"x up to 4095", {{at(4095, 0, 10), 1}}, "Quake 2 limits: within"},
        {"x up to 4096", {{at(4096, 0, 10), 1}}, "Quake 2 limits: over (x reaches 4096)"},
        {"x down to -4095", {{at(-4063, 0, 10), 1}}, "Quake 2 limits: within"},
        {"x down to -4096", {{at(-4064, 0, 10), 1}}, "Quake 2 limits: over (x reaches -4096)"},
        {"y up to 4095", {{at(0, 4063, 10), 1}}, "Quake 2 limits: within"},
        {"y up to 4096", {{at(0, 4064, 10), 1}}, "Quake 2 limits: over (y reaches 4096)"},
        {"y down to -4096", {{at(0, -4096, 10), 1}}, "Quake 2 limits: over (y reaches -4096)"},
        {"z up to 4095", {{at(0, 0, 4095), 1}}, "Quake 2 limits: within"},
        {"z up to 4096", {{at(0, 0, 4096), 1}}, "Quake 2 limits: over (z reaches 4096)"},
        {"both ends of x, y far beyond",
         {{at(-4064, 0, 10), 1}, {at(5000, 9000, 10), 1}},
         "Quake 2 limits: over (x reaches -4096; x reaches 5000; y reaches 9032)"},
        {"every limit",
         {{twelve, 8199}, {at(4096, -4096, 4096), 1}},
         "Quake 2 limits: over (8200 brushes > 8192; 98395 brush sides > 65536; x reaches "
         "4096; y reaches -4096; z reaches 4096)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Q2LimitsCounter counter;
        for (const auto& [prism, copies] : c.prisms)
            for (std::uint64_t i = 0; i < copies; ++i)
                counter.Add(prism);
        EXPECT_EQ(counter.Line(), c.line);
        EXPECT_EQ(counter.Within(), c.line == "Quake 2 limits: within");
    }
}

TEST(Q2Limits, BoundsComeFromTheBrushesNotTheHeader) {
    // hills.bmp at grid 1 spans x -4096..0 and y 0..4096 (its header says
    // 4128 x 4128); at xsize and ysize 16 it is half that and within bounds.
    const Q2LimitsCounter limits = SampleLimits("hills.bmp", 1);
    EXPECT_EQ(limits.Lowest().x, -4096);
    EXPECT_EQ(limits.Highest().x, 0);
    EXPECT_EQ(limits.Lowest().y, 0);
    EXPECT_EQ(limits.Highest().y, 4096);
    EXPECT_EQ(limits.Lowest().z, 0);
}

} // namespace
} // namespace hw
