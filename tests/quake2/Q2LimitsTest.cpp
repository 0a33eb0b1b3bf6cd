// The Quake 2 limits: brush sides with the compiler's bevels, worked by hand
// and on whole maps whose counts a real compiler gave, and the figures line
// on both sides of every limit.

#include "quake2/Q2Limits.h"
#include "image/BmpReader.h"
#include "image/FileError.h"
#include "image/HeightMapFile.h"
#include "image/LoadChecks.h"
#include "quake2/SealedMap.h"
#include "terrain/ImageTerrain.h"
#include "terrain/Simplify.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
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

// A sample's terrain at a grid size, the other options at their defaults;
// pixels holds its rows.
TerrainInput SampleInput(const char* name, std::uint32_t grid, std::vector<std::uint8_t>& pixels) {
    FileByteSource source(Sample(name).string());
    LoadOutcome loaded = CheckLoadedImage(ReadBmpFile(source));
    EXPECT_TRUE(loaded.image.has_value());
    ExportOptions options;
    options.gridSize = grid;
    return MakeTerrainInput(*loaded.image, options, pixels);
}

Q2LimitsCounter SampleLimits(const char* name, std::uint32_t grid,
                             TargetId target = TargetId::Quake2) {
    std::vector<std::uint8_t> pixels;
    return CountExactQ2Limits(SampleInput(name, grid, pixels), AppSettings{}, ExportOptions{}.style,
                              target);
}

std::uint64_t SampleExactSides(const char* name, std::uint32_t grid) {
    std::vector<std::uint8_t> pixels;
    const TerrainInput in = SampleInput(name, grid, pixels);
    std::uint64_t sides = 0;
    ForEachExactPrism(in, AppSettings{}, ExportOptions{}.style,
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
        // The larger format's limits: no count stops on the way.
        Q2LimitsCounter counter(0, TargetId::Qbsp);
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
    // The leaf brushes, estimated from the brushes, run out first: each brush
    // counts 18.7 less 1.7 a unit of its top's steepness (the flat seven 0,
    // eight 10/32, twelve 13/32), in 1024ths rounded up.
    const auto parts = [](double steepness) {
        return static_cast<std::uint64_t>(std::ceil((18.7 - 1.7 * steepness) * 1024));
    };
    const std::uint64_t flat = parts(0);
    const std::uint64_t sloped8 = parts(10.0 / 32);
    const std::uint64_t sloped12 = parts(13.0 / 32);
    const auto leafBrushes = [](std::uint64_t sum) {
        return std::to_string((sum + 1023) / 1024) + " leaf brushes > 65535";
    };
    const std::uint64_t most = 65535 * 1024 / flat;
    const std::vector<Case> cases = {
        {"no brushes", {}, "Quake 2 limits: within"},
        {"leaf brushes at their limit", {{seven, most}}, "Quake 2 limits: within"},
        {"one brush more",
         {{seven, most + 1}},
         "Quake 2 limits: over (" + leafBrushes((most + 1) * flat) + ")"},
        {"8191 brushes, 65530 sides",
         {{eight, 8188}, {twelve, 1}, {seven, 2}},
         "Quake 2 limits: over (" + leafBrushes(8188 * sloped8 + sloped12 + 2 * flat) + ")"},
        {"8192 brushes",
         {{seven, 8192}},
         "Quake 2 limits: over (8192 brushes > 8191; " + leafBrushes(8192 * flat) + ")"},
        {"65531 sides",
         {{eight, 8189}, {twelve, 1}, {seven, 1}},
         "Quake 2 limits: over (65531 brush sides > 65530; " +
             leafBrushes(8189 * sloped8 + sloped12 + flat) + ")"},
        {"both counts",
         {{twelve, 8200}},
         "Quake 2 limits: over (8200 brushes > 8191; 98400 brush sides > 65530; " +
             leafBrushes(8200 * sloped12) + ")"},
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
         "Quake 2 limits: over (8200 brushes > 8191; 98395 brush sides > 65530; " +
             leafBrushes(8199 * sloped12 + flat) +
             "; x reaches 4096; y reaches -4096; z reaches 4096)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Q2LimitsCounter counter;
        for (const auto& [prism, copies] : c.prisms)
            for (std::uint64_t i = 0; i < copies; ++i)
                counter.Add(prism);
        EXPECT_EQ(counter.Line(), c.line);
        EXPECT_EQ(counter.Within(), c.line == "Quake 2 limits: within");
        // A table's gauge shows over exactly when the line names its limit,
        // and the usage line is the tables' texts.
        std::string usage = "Used: ";
        for (const TableCount& table : counter.Tables()) {
            SCOPED_TRACE(table.name);
            const std::string named = table.kind == LimitKind::World
                                          ? std::string(" reaches ")
                                          : std::to_string(table.count) + " " + table.name + " >";
            EXPECT_EQ(StateOf(table) == LimitState::Over, c.line.find(named) != std::string::npos);
            usage += (usage.size() > 6 ? ", " : "") + UsageText(table);
        }
        EXPECT_EQ(counter.UsageLine(), usage);
    }
}

TEST(Q2Limits, TableStatesWithinCloseAndOver) {
    struct Case {
        LimitKind kind;
        std::uint64_t count, limit;
        bool atLeast;
        std::optional<std::uint64_t> allowed;
        LimitState state;
    };
    const Case cases[] = {
        {LimitKind::Brushes, 0, 8192, false, {}, LimitState::Within},
        {LimitKind::Brushes, 7372, 8192, false, {}, LimitState::Within}, // 89.99%
        {LimitKind::Brushes, 7373, 8192, false, {}, LimitState::Close},  // 90.0%
        {LimitKind::Brushes, 8192, 8192, false, {}, LimitState::Close},
        {LimitKind::Brushes, 8193, 8192, false, {}, LimitState::Over},
        // Past the fit's reserve mark is close, however far from the limit.
        {LimitKind::BrushSides, 49152, 65536, false, 49152, LimitState::Within},
        {LimitKind::BrushSides, 49153, 65536, false, 49152, LimitState::Close},
        // A count that stopped needs at least that many, and stopped because
        // the map is past twice a limit: over, past its own limit or not.
        {LimitKind::Planes, 65538, 65536, true, {}, LimitState::Over},
        {LimitKind::Planes, 10, 65536, true, {}, LimitState::Over},
        // The world's bound is never reached.
        {LimitKind::World, 4095, 4096, false, {}, LimitState::Close},
        {LimitKind::World, 4096, 4096, false, {}, LimitState::Over},
        {LimitKind::World, 100, 4096, false, {}, LimitState::Within},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " of " + std::to_string(c.limit));
        const TableCount table{c.kind, "table", c.count, c.limit, c.atLeast};
        EXPECT_EQ(StateOf(table, c.allowed), c.state);
    }
    EXPECT_STREQ(LimitStateName(LimitState::Within), "within");
    EXPECT_STREQ(LimitStateName(LimitState::Close), "close");
    EXPECT_STREQ(LimitStateName(LimitState::Over), "over");
    EXPECT_EQ(UsageText({LimitKind::Planes, "planes", 65538, 65536, true}),
              "planes at least 65538 of 65536 (100%)");
    EXPECT_EQ(UsageText({LimitKind::World, "world reach", 2064, 4096}),
              "world reach 2064 of 4096 (50%)");
    EXPECT_EQ(UsageText({LimitKind::VisData, "vis data", 22804, 1048576, false, true}),
              "vis data up to 22804 of 1048576 (2%)");
    EXPECT_EQ(MostClusters(1048576), 2032u);
    EXPECT_LE(WorstVisData(2032), 1048576u);
    EXPECT_GT(WorstVisData(2033), 1048576u);
}

TEST(Q2Limits, PlanesSnapAsTheCompilerSnapsThem) {
    struct Case {
        const char* what;
        Q2Plane plane;
        Q2Plane snapped;
    };
    const Case cases[] = {
        {"normal a hair off +x, distance a hair off 10",
         {{0.999995f, 0.003f, 0}, 10.005f},
         {{1, 0, 0}, 10}},
        {"normal a hair off -z, distance a hair off -4",
         {{0, 0.002f, -0.999992f}, -3.992f},
         {{0, 0, -1}, -4}},
        {"normal further off an axis, distance further off",
         {{0.99998f, 0.0063f, 0}, 10.02f},
         {{0.99998f, 0.0063f, 0}, 10.02f}},
        {"halfway between whole numbers", {{0.6f, 0.8f, 0}, 2.5f}, {{0.6f, 0.8f, 0}, 2.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Q2Plane s = SnappedQ2Plane(c.plane);
        EXPECT_EQ(s.normal, c.snapped.normal);
        EXPECT_EQ(s.dist, c.snapped.dist);
    }
}

TEST(Q2Limits, PlanesAreEqualWithinTheCompilersTolerances) {
    const Q2Plane base{{0.6f, 0.8f, 0}, 100.25f};
    struct Case {
        const char* what;
        Q2Plane other;
        bool equal;
    };
    const Case cases[] = {
        {"the same", base, true},
        {"distance 0.009 further", {base.normal, 100.259f}, true},
        {"distance 0.011 nearer", {base.normal, 100.239f}, false},
        {"a normal component 0.000009 off", {{0.600009f, 0.8f, 0}, 100.25f}, true},
        {"a normal component 0.00002 off", {{0.6f, 0.79998f, 0}, 100.25f}, false},
        {"the opposite", {{-0.6f, -0.8f, 0}, -100.25f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SameQ2Plane(base, c.other), c.equal);
        EXPECT_EQ(SameQ2Plane(c.other, base), c.equal);
    }
}

TEST(Q2Limits, PlaneTableHoldsEachPlaneWithItsOpposite) {
    Q2PlaneTable table;
    EXPECT_TRUE(table.Add({{0.6f, 0.8f, 0}, 100.25f}));
    EXPECT_EQ(table.Entries(), 2u);
    // Its opposite is already there, and so is a near-copy.
    EXPECT_FALSE(table.Add({{-0.6f, -0.8f, 0}, -100.25f}));
    EXPECT_FALSE(table.Add({{0.6f, 0.8f, 0}, 100.255f}));
    EXPECT_EQ(table.Entries(), 2u);
    // Equality is not transitive: 0.016 away is new although the near-copy
    // that was looked up before it was only 0.011 away.
    EXPECT_TRUE(table.Add({{0.6f, 0.8f, 0}, 100.266f}));
    EXPECT_EQ(table.Entries(), 4u);
    // Snapped first: a hair off the plane z = 7 is that plane.
    EXPECT_TRUE(table.Add({{0, 0, 1}, 7}));
    EXPECT_FALSE(table.Add({{0, 0.000004f, 0.999996f}, 7.004f}));
    EXPECT_TRUE(table.Holds({{0, 0, -1}, -7}));
    EXPECT_FALSE(table.Holds({{0, 0, -1}, 7}));
    EXPECT_EQ(table.Entries(), 6u);
    // Distances in the same band and across band borders.
    for (const float d : {0.0f, 0.03125f, -0.03125f, 0.031f, 1000.0f, -1000.0f}) {
        SCOPED_TRACE(d);
        Q2PlaneTable t;
        EXPECT_TRUE(t.Add({{1, 0, 0}, d}));
        EXPECT_FALSE(t.Add({{1, 0, 0}, d + 0.009f}));
        EXPECT_FALSE(t.Add({{1, 0, 0}, d - 0.009f}));
        EXPECT_TRUE(t.Add({{1, 0, 0}, d + 0.5f}));
        EXPECT_EQ(t.Entries(), 4u);
    }
}

TEST(Q2Limits, PlaneTableStopsPastTheLimit) {
    Q2PlaneTable table;
    for (int i = 0; i < 32768; ++i) {
        ASSERT_TRUE(table.Add({{0, 0, 1}, static_cast<float>(i)}));
    }
    EXPECT_EQ(table.Entries(), 65536u);
    EXPECT_FALSE(table.Over());
    EXPECT_TRUE(table.Add({{0, 0, 1}, 40000}));
    EXPECT_EQ(table.Entries(), 65538u);
    EXPECT_TRUE(table.Over());
    // Past the limit nothing more is stored.
    EXPECT_FALSE(table.Add({{0, 0, 1}, 50000}));
    EXPECT_EQ(table.Entries(), 65538u);
}

TEST(Q2Limits, BrushesShareTheirPlanes) {
    // The flat cell prism has seven planes: its five faces and the -x and +y
    // bevels.
    const TerrainPrism right = CellPrism(10, 10, 10);
    ASSERT_EQ(BrushPlanesInSinglePrecision(right).size(), 7u);
    // The cell's other half: its faces x = -32 and y = 32 are the first's
    // bevels, its diagonal the first's turned round, its bevels the first's
    // faces x = 0 and y = 0.
    TerrainPrism left;
    left.top = {MapPoint{-32, 0, 10}, MapPoint{-32, 32, 10}, MapPoint{0, 32, 10}};
    // The next cell along y shares the top, the floor, both x planes and the
    // plane y = 32; its diagonal and its bevel y = 64 are new.
    const TerrainPrism next = Shifted(right, 0, 32);
    struct Case {
        const char* what;
        std::vector<TerrainPrism> prisms;
        std::uint64_t entries;
    };
    const Case cases[] = {
        {"one prism", {right}, 14},
        {"the same twice", {right, right}, 14},
        {"both halves of a cell", {right, left}, 14},
        {"the next cell", {right, next}, 18},
        {"both cells", {right, left, next}, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Q2LimitsCounter counter;
        for (const TerrainPrism& p : c.prisms) {
            counter.Add(p);
        }
        EXPECT_EQ(counter.Planes(), c.entries);
        EXPECT_EQ(counter.Line(), "Quake 2 limits: within");
    }
    // A box's six axial planes: the cell's floor and its x = 0 and y = 0
    // sides are among them.
    Q2LimitsCounter boxed;
    boxed.Add(right);
    boxed.AddBox(MapPoint{0, 0, 0}, MapPoint{8, 8, 8});
    EXPECT_EQ(boxed.Planes(), 14u + 2 * 3);
}

// Prisms of a map whose every cell leans its own way, far past every limit.
std::vector<TerrainPrism> RandomPrisms(std::size_t n, std::int64_t levels) {
    std::vector<TerrainPrism> prisms;
    std::uint32_t seed = 11;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int64_t>((seed >> 16) % static_cast<std::uint32_t>(levels));
    };
    for (std::size_t i = 0; i < n; ++i) {
        const auto column = static_cast<std::int64_t>(i % 251),
                   row = static_cast<std::int64_t>(i / 251);
        prisms.push_back(
            Shifted(CellPrism(8 * next(), 8 * next(), 8 * next()), -32 * row, 32 * column));
    }
    return prisms;
}

// The table is filled in the order the prisms were added, whatever the
// threads and however the batches fall.
TEST(Q2Limits, PlaneTableIsTheSameWhateverTheThreads) {
    for (const std::int64_t levels : {2, 4}) {
        const std::vector<TerrainPrism> prisms = RandomPrisms(40000, levels);
        // Below the size worth threads, just above it, and a whole batch and
        // more (at 4 levels past the limit, at 2 not).
        Q2PlaneTable expected(kQuake2Target.maxPlanes);
        std::size_t filled = 0;
        for (const std::size_t n : {std::size_t{100}, std::size_t{2049}, std::size_t{40000}}) {
            SCOPED_TRACE(testing::Message() << levels << " levels, " << n << " prisms");
            for (; filled < n; ++filled) {
                for (const Q2Plane& plane : BrushPlanesInSinglePrecision(prisms[filled])) {
                    expected.Add(plane);
                }
            }
            for (const unsigned threads : {1u, 3u, 0u}) {
                SCOPED_TRACE(threads);
                Q2LimitsCounter counter(threads);
                for (std::size_t i = 0; i < n; ++i) {
                    counter.Add(prisms[i]);
                }
                EXPECT_EQ(counter.Planes(), expected.Entries());
            }
        }
    }
}

TEST(Q2Limits, LeafBrushesCountLessForSteeperTops) {
    // A brush counts 18.7 leaf brushes less 1.7 a unit of its top's
    // steepness, up to 2, summed in 1024ths that each brush rounds up; a sky
    // box counts as flat.
    const struct {
        const char* what;
        TerrainPrism prism;
        std::uint64_t leafBrushes; // of 100 such brushes
    } cases[] = {
        {"flat", CellPrism(10, 10, 10), 1871},
        {"rising one unit a unit along y", CellPrism(42, 10, 10), 1700},
        {"and along x", CellPrism(10, 10, -22), 1700},
        {"steepness 2", CellPrism(74, 10, 10), 1531},
        {"steeper than 2 counts as 2", CellPrism(1000, 10, 10), 1531},
        {"falling as steeply as it rises", CellPrism(-54, 10, 10), 1531},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Q2LimitsCounter counter;
        for (int i = 0; i < 100; ++i) {
            counter.Add(c.prism);
        }
        EXPECT_EQ(counter.LeafBrushes(), c.leafBrushes);
    }
    // The sum is the same in any order, sky boxes and all.
    Q2LimitsCounter one;
    Q2LimitsCounter other;
    one.AddBox(MapPoint{0, 0, 0}, MapPoint{8, 8, 8});
    for (int i = 0; i < 7; ++i) {
        one.Add(CellPrism(10, 10, 10));
        one.Add(CellPrism(42, 10, 10), i % 2 == 0);
    }
    for (int i = 0; i < 7; ++i) {
        other.Add(CellPrism(42, 10, 10), i % 2 == 0);
    }
    for (int i = 0; i < 7; ++i) {
        other.Add(CellPrism(10, 10, 10));
    }
    other.AddBox(MapPoint{0, 0, 0}, MapPoint{8, 8, 8});
    EXPECT_EQ(one.LeafBrushes(), 269u); // ceil(8 * 18.7 + 7 * 17)
    EXPECT_EQ(other.LeafBrushes(), one.LeafBrushes());
}

TEST(Q2Limits, LineNamesThePlaneTableAfterTheSides) {
    // 70,000 leaning prisms over 8,000 x 9,000 units pass every limit.
    Q2LimitsCounter counter(0);
    for (const TerrainPrism& p : RandomPrisms(70000, 32)) {
        counter.Add(p);
    }
    EXPECT_EQ(counter.Planes(), 65526u);
    const std::string line = counter.Line();
    // Past twice their limit, with the plane table full, the sides stop.
    EXPECT_GT(counter.BrushSides(), 2 * 65530u);
    EXPECT_LT(counter.BrushSides(), 2 * 65530u + 2 * 32768u * 13);
    const std::string sides =
        "at least " + std::to_string(counter.BrushSides()) + " brush sides > 65530; ";
    EXPECT_EQ(line, "Quake 2 limits: over (70000 brushes > 8191; " + sides +
                        "at least 65526 planes > 65524; " + std::to_string(counter.LeafBrushes()) +
                        " leaf brushes > 65535; x reaches -8928; y reaches 8032)");
    EXPECT_GE(counter.LeafBrushes(), 70000 * 12u);
}

// A walk of the prisms stops once the brushes are past twice their limit;
// every count then says "at least", and none of them is below what the
// prisms walked hold.
TEST(Q2Limits, AWalkStopsOncePastTwiceTheBrushes) {
    const std::vector<TerrainPrism> prisms = RandomPrisms(40000, 4);
    struct Case {
        TargetId target;
        std::size_t prisms;
        std::uint64_t walked; // prisms the walk hands on
        bool cut;
    };
    const Case cases[] = {
        {TargetId::Quake2, 16382, 16382, false}, // at twice the limit: counted whole
        {TargetId::Quake2, 16383, 16383, false}, // just past it, and nothing after
        {TargetId::Quake2, 40000, 16383, true},
        {TargetId::Qbsp, 40000, 40000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prisms);
        Q2LimitsCounter counter(0, c.target);
        std::uint64_t handed = 0;
        CountPrisms(counter,
                    [&](const PrismVisitor& visit) {
                        for (std::size_t i = 0; i < c.prisms; ++i) {
                            ++handed;
                            visit(prisms[i]);
                        }
                    },
                    {});
        EXPECT_EQ(counter.Brushes(), c.walked);
        EXPECT_EQ(handed, c.walked + (c.cut ? 1 : 0));
        EXPECT_EQ(counter.WasCut(), c.cut);
        for (const TableCount& t : counter.Tables()) {
            SCOPED_TRACE(t.name);
            if (c.cut || (t.kind != LimitKind::BrushSides && t.kind != LimitKind::Planes)) {
                EXPECT_EQ(t.atLeast, c.cut);
            }
        }
        if (c.cut) {
            EXPECT_EQ(counter.Line().rfind("Quake 2 limits: over (at least 16383 brushes > 8191; "
                                           "at least ",
                                           0),
                      0u)
                << counter.Line();
            EXPECT_NE(counter.UsageLine().find("brushes at least 16383 of 8191 (200%)"),
                      std::string::npos);
        }
    }
}

TEST(Q2Limits, RoughGroundSimplifiedSparesPlanes) {
    // Survey-like ground sealed at 8 units a cell, where plain greedy
    // insertion and removal fitted the stock limits from a max error of 27
    // only, the planes running out first: the heights and the edges along
    // the axes of the removal pass make it fit at 18.
    FileByteSource source(Sample("rough.pgm").string());
    const LoadOutcome loaded = LoadHeightMap(source);
    ASSERT_TRUE(loaded.image.has_value());
    ExportOptions options;
    options.xSize = options.ySize = 8;
    options.hFactor = 4;
    std::vector<std::uint8_t> pixels;
    const TerrainInput in = MakeTerrainInput(*loaded.image, options, pixels);
    const SealedMap sealed = MakeSealedMap(in, ColourMethod::Crayscale);
    SimplifyOptions simplify;
    simplify.maxError = 18;
    Q2LimitsCounter limits;
    const TerrainPrismsSummary summary =
        ForEachTerrainPrism(in, AppSettings{}, options.style, simplify,
                            [&](const TerrainPrism& prism) { limits.Add(Centred(prism, sealed)); });
    AddSkyBrushes(limits, sealed);
    EXPECT_LE(summary.errorReached, 18);
    // Every count within but the vis data of terrain that is structural
    // everywhere, which the plane table has nothing to do with.
    const std::vector<PassedLimit> passed = limits.Passed(FullBounds(kQuake2Target));
    ASSERT_EQ(passed.size(), 1u) << limits.Line();
    EXPECT_EQ(passed[0].kind, LimitKind::VisData);
}

TEST(Q2Limits, BoundsComeFromTheBrushesNotTheHeader) {
    // hills.bmp at grid 1 spans x -4096..0 and y 0..4096 (its header says
    // 4128 x 4128); at xsize and ysize 16 it is half that and within bounds.
    // Counted for the larger format, whose brushes the map does not pass
    // twice over: the stock count stops before its last rows.
    const Q2LimitsCounter limits = SampleLimits("hills.bmp", 1, TargetId::Qbsp);
    EXPECT_EQ(limits.Lowest().x, -4096);
    EXPECT_EQ(limits.Highest().x, 0);
    EXPECT_EQ(limits.Lowest().y, 0);
    EXPECT_EQ(limits.Highest().y, 4096);
    EXPECT_EQ(limits.Lowest().z, 0);
}

} // namespace
} // namespace hw
