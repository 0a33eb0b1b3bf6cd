// Ceilings and caves: the layers of one surface in the map text, the faces of
// hanging brushes, what can be made, the figures and limits of both layers,
// the simplified layers and the sealed room with its player start and lamps.

#include "quake2/Figures.h"
#include "quake2/MapText.h"
#include "quake2/Q2Limits.h"
#include "quake2/SealedMap.h"
#include "quake2/Targets.h"
#include "terrain/Simplify.h"
#include "terrain/TerrainLayers.h"
#include "tests/quake2/MapTextTestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace hw {
namespace {

// These tests write a terrain as map text for floors, ceilings and caves, then check that text,
// the layer arithmetic behind it and the figures and limits derived from it. The geometry tests
// read the text back through a small parser and redo the vector arithmetic in whole numbers. They
// rely on the writer's order: a brush's first face is its surface, its second the flat end, and
// the sky box's six brushes follow the terrain's. The random maps come from fixed seeds, so an
// extra draw changes all the cases after it.
MapPoint Minus(const MapPoint& a, const MapPoint& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// The order of the operands sets the sign of the result, and the tests read a face's direction
// from that sign. Swapping a and b would turn outward normals into inward ones.
MapPoint Cross(const MapPoint& a, const MapPoint& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
std::int64_t Dot(const MapPoint& a, const MapPoint& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Brushes are indexed by brush, then face, then one of the face's three points, in the order of
// the text. So brushes[b][0] is a surface and brushes[b][1][0].z is the height of a flat end.
struct Entity {
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<std::vector<std::array<MapPoint, 3>>> brushes;
    // The first match wins, and a missing key gives an empty string, so a comparison with a class
    // name just fails for an entity that has none.
    std::string Key(const std::string& name) const {
        for (const auto& [k, v] : keys)
            if (k == name)
                return v;
        return {};
    }
};

// The reader leans on the writer's exact layout rather than on a grammar. An unindented brace
// opens an entity and a brace after one space opens a brush, and a key or face must come after the
// brace it belongs to. Lines must end in CR LF: getline takes the LF and pop_back the CR, so an
// empty line without a CR would break it.
std::vector<Entity> Parse(const std::string& text) {
    std::vector<Entity> entities;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line.pop_back(); // CR
        // Closing braces can be dropped because the next opening brace starts a new element, and
        // keys and faces go to the last one opened.
        if (line.starts_with("//") || line == " }" || line == "}")
            continue;
        if (line == "{") {
            entities.emplace_back();
        } else if (line == " {") {
            entities.back().brushes.emplace_back();
        } else if (line.starts_with("\"")) {
            // mid is the closing quote of the key. In "wad" "x", nine characters long, mid is 4:
            // the key is the 3 characters from 1, and the value starts at 7 and is 9 - 4 - 4 = 1
            // character long.
            const auto mid = line.find("\" \"");
            entities.back().keys.emplace_back(line.substr(1, mid - 1),
                                              line.substr(mid + 3, line.size() - mid - 4));
        } else {
            std::array<MapPoint, 3> face;
            std::istringstream f(line);
            std::string paren;
            // The two paren reads swallow the brackets, which works because the writer puts spaces
            // around them. Texture name and the numbers after it stay unread, so a test that needs
            // them must look at the raw line.
            for (MapPoint& p : face)
                f >> paren >> p.x >> p.y >> p.z >> paren;
            entities.back().brushes.back().push_back(face);
        }
    }
    return entities;
}

MapPoint ParsePoint(const std::string& text) {
    MapPoint p;
    std::istringstream(text) >> p.x >> p.y >> p.z;
    return p;
}

// The input is taken by value, so one terrain can serve as floor, ceiling and cave in the same
// test without the caller's copy changing.
TerrainInput Oriented(TerrainInput in, Orientation orientation, std::uint32_t gap = 128) {
    in.orientation = orientation;
    in.gap = gap;
    return in;
}

// This is the second route to the same map: the exact prisms are collected first and then handed
// to the prism writer. Its text carries one header line more than the cell writer's, with the
// error and the brush count, which the callers insert into the expected text before they compare.
std::string PrismTextOf(const TerrainInput& in, const AppSettings& settings, SplitStyle style,
                        unsigned threads = 1) {
    SimplifiedTerrain exact;
    ForEachExactPrism(in, settings, style,
                      [&](const TerrainPrism& p) { exact.prisms.push_back(p); });
    test::StringSink sink;
    WritePrismMapText(sink, in, settings, style, exact, {}, threads);
    return sink.text;
}

// Takes the thread count explicitly, so that a run on several threads can be held against the text
// of test::MapTextOf.
std::string MapTextOn(const TerrainInput& in, const AppSettings& settings, SplitStyle style,
                      unsigned threads) {
    test::StringSink sink;
    WriteMapText(sink, in, settings, style, {}, threads);
    return sink.text;
}

TEST(Layers, OfEachOrientation) {
    TerrainInput in;
    in.hFactor = 3;
    in.gap = 200;
    // The highest level is 255 and a surface lies one unit above its scaled level, so the top is
    // 255 * 3 + 1 = 766.
    EXPECT_EQ(HighestPossibleTop(in), 766);
    struct Case {
        Orientation orientation;
        std::vector<std::array<std::int64_t, 3>> layers; // hanging, lift, flat
        std::int64_t bottom, roof;
    };
    // The roof is one unit above the highest top, 767, so even a brush hanging at level 255 keeps
    // a thickness of 1. Level 0 puts a ceiling's lowest surface at 1, while floors and caves start
    // from the flat end at 0. A cave lifts its second layer by the gap: 767 + 200 = 967.
    const Case cases[] = {
        {Orientation::Floor, {{0, 0, 0}}, 0, 766},
        {Orientation::Ceiling, {{1, 0, 767}}, 1, 767},
        {Orientation::Cave, {{0, 0, 0}, {1, 200, 967}}, 0, 967},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        in.orientation = c.orientation;
        ASSERT_EQ(LayerCount(c.orientation), c.layers.size());
        for (std::size_t n = 0; n < c.layers.size(); ++n) {
            const TerrainLayer layer = LayerOf(in, n);
            EXPECT_EQ(layer.hanging, c.layers[n][0] == 1);
            EXPECT_EQ(layer.lift, c.layers[n][1]);
            EXPECT_EQ(layer.flat, c.layers[n][2]);
        }
        EXPECT_EQ(TerrainBottom(in), c.bottom);
        EXPECT_EQ(TerrainRoof(in), c.roof);
    }
}

TEST(Layers, WhatCannotBeMadeIsRefusedWithTheReason) {
    struct Case {
        Orientation orientation;
        std::uint32_t gap, hFactor;
        bool sealed;
        std::int64_t bound;
        const char* problem; // empty: it can be made
    };
    // The floor row shows that these checks leave floors alone: its top would be 255 * 60 + 1 =
    // 15301, far over the bound of 4096, and still no problem is reported. Both ends of the gap's
    // range, 64 and 1024, are allowed. Sealing matters at the bound, since the sky lies 16 above
    // the roof: 4082 fits, 4098 does not.
    const Case cases[] = {
        {Orientation::Floor, 1, 60, true, 4096, ""},
        {Orientation::Cave, 63, 1, false, 4096,
         "A gap of 63 units is too low to stand in: a cave's gap is 64 to 1024 units."},
        {Orientation::Cave, 64, 1, false, 4096, ""},
        {Orientation::Cave, 1024, 1, true, 4096, ""},
        {Orientation::Cave, 1025, 1, false, 4096,
         "A gap of 1025 units is more than a cave's 1024: its gap is 64 to 1024 units."},
        // The gap is a cave's alone.
        {Orientation::Ceiling, 1, 1, false, 4096, ""},
        // 255 * 15 + 2 + 128 = 3955, its sky 16 over it.
        {Orientation::Cave, 128, 15, true, 4096, ""},
        {Orientation::Cave, 128, 16, false, 4096,
         "The roof at 4210 is past the world's reach of 4096: lower the H factor or the gap."},
        {Orientation::Ceiling, 1, 16, false, 4096, ""}, // 4082
        {Orientation::Ceiling, 1, 16, true, 4096,
         "The roof at 4082 (its sky at 4098) is past the world's reach of 4096: lower the H "
         "factor."},
        {Orientation::Ceiling, 1, 16, true, 32768, ""},
        {Orientation::Cave, 1024, 60, true, 32768, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.orientation) << " gap " << c.gap
                                        << " hf " << c.hFactor << " sealed " << c.sealed);
        // No problem comes back as an empty optional, which value_or turns into the empty string
        // the table uses for a map that can be made.
        const auto problem = OrientationProblem(c.orientation, c.gap, c.hFactor, c.sealed, c.bound);
        EXPECT_EQ(problem.value_or(""), c.problem);
    }
}

// One cell, 2 x 2 pixels: the ceiling's two brushes hang from the roof at
// 255 + 2, every face running the other way round from the floor's.
TEST(Layers, CeilingTextOfOneCell) {
    // Pixel x runs along the map's y and row r along its negative x, and the surface is the level
    // plus 1. So level 20, at x = 1 and r = 0, appears as ( 0 32 21 ), and level 30, at x = 0 and
    // r = 1, as ( -32 0 31 ).
    const std::uint8_t levels[] = {10, 20, 30, 40}; // c00, c10, c01, c11
    const test::Terrain t = test::MakeTerrain(
        2, 2, [&](std::uint32_t x, std::uint32_t r) { return levels[x + 2 * r]; });
    const std::string text = test::MapTextOf(Oriented(t.In(), Orientation::Ceiling),
                                             DefaultSettings(), SplitStyle::Cross);
    EXPECT_EQ(text, test::Crlf(R"(// This map generated by Hillwright
// X-style template selected
// Map size(w x h): 64 X 64
// Ceiling: roof at 257
{
"classname" "worldspawn"
"wad" "d:\quake2\baseq2\quake2.wad"
 {
  ( -32 0 31 ) ( 0 0 11 ) ( 0 32 21 ) e3u1/grass1_2  0 0 0 1 1
  ( -32 0 257 ) ( 0 32 257 ) ( 0 0 257 ) e3u1/grass1_2  0 0 0 1 1
  ( 0 0 257 ) ( 0 32 257 ) ( 0 32 21 ) e2u1/rocks24_2  0 0 0 1 1
  ( 0 32 257 ) ( -32 0 257 ) ( -32 0 31 ) e2u1/rocks24_2  0 0 0 1 1
  ( 0 0 11 ) ( -32 0 31 ) ( -32 0 257 ) e2u1/rocks24_2  0 0 0 1 1
 }
 {
  ( 0 32 21 ) ( -32 32 41 ) ( -32 0 31 ) e3u1/grass1_2  0 0 0 1 1
  ( 0 32 257 ) ( -32 0 257 ) ( -32 32 257 ) e3u1/grass1_2  0 0 0 1 1
  ( -32 32 257 ) ( -32 0 257 ) ( -32 0 31 ) e2u1/rocks24_2  0 0 0 1 1
  ( -32 0 257 ) ( 0 32 257 ) ( 0 32 21 ) e2u1/rocks24_2  0 0 0 1 1
  ( -32 32 41 ) ( 0 32 21 ) ( 0 32 257 ) e2u1/rocks24_2  0 0 0 1 1
 }
}
)"));
}

// Over random maps in every orientation: the cell writer's text is the
// prisms' text, on one thread or several, whole rows to a block or rows cut
// into pieces; every face points out of its brush; a ceiling's brushes hang
// from the roof, and a cave's ceiling row is its floor row raised by the gap.
TEST(Layers, TextIsThePrismsAndEveryFacePointsOut) {
    std::mt19937 rng(2804);
    const Palette palette = test::RandomPalette(rng);
    AppSettings settings = test::NamedTextures();
    settings.TextureByColour = 1;
    settings.DetailRed = 1;
    struct Size {
        std::uint32_t w, h;
    };
    // The wide one cuts its rows of cells into pieces.
    for (const Size size : {Size{9, 7}, Size{2, 2}, Size{5, 1}, Size{1400, 3}}) {
        for (const Orientation orientation : {Orientation::Ceiling, Orientation::Cave}) {
            const auto terrain = test::RandomHills(rng, size.w, size.h, 60, palette);
            // The remainder is at most 960, so the gap covers 64 to 1024, exactly the range a cave
            // accepts.
            TerrainInput in =
                Oriented(terrain.In(), orientation, 64 + static_cast<std::uint32_t>(rng() % 961));
            in.hFactor = 1 + static_cast<std::uint32_t>(rng() % 4);
            const auto style = static_cast<SplitStyle>(rng() % 3);
            SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " orientation "
                                            << static_cast<int>(orientation) << " gap " << in.gap);

            const std::string text = test::MapTextOf(in, settings, style);
            EXPECT_EQ(MapTextOn(in, settings, style, 4), text);
            std::string expected = text;
            // The first brace alone on its line opens the world entity. Adding 2 steps over the CR
            // LF before it, so the prism writer's extra line lands as the last of the header
            // comments.
            const std::size_t world = expected.find("\r\n{\r\n");
            ASSERT_NE(world, std::string::npos);
            // A cell is split into two triangles, and each triangle is one brush in each layer.
            const std::uint64_t brushes =
                2 * CellsAcross(in) * CellsDown(in) * LayerCount(orientation);
            expected.insert(world + 2, "// Simplified terrain: max error 0, " +
                                           std::to_string(brushes) + " brushes\r\n");
            EXPECT_EQ(PrismTextOf(in, settings, style, 3), expected);

            const std::int64_t roof = TerrainRoof(in);
            const auto parsed = Parse(text);
            ASSERT_EQ(parsed.size(), 1u);
            const auto& all = parsed[0].brushes;
            ASSERT_EQ(all.size(), brushes);
            EXPECT_EQ(ExactPrismCount(in), brushes);
            for (std::size_t n = 0; n < all.size(); ++n) {
                // The five faces name 15 points, but a triangular prism has six corners. Finding
                // another number means that two faces disagree about a corner they share. The sum
                // taken below also needs exactly six.
                std::vector<MapPoint> corners;
                for (const auto& face : all[n])
                    for (const MapPoint& p : face)
                        if (std::find(corners.begin(), corners.end(), p) == corners.end())
                            corners.push_back(p);
                ASSERT_EQ(corners.size(), 6u) << "brush " << n;
                MapPoint sum6;
                for (const MapPoint& p : corners)
                    sum6 = {sum6.x + p.x, sum6.y + p.y, sum6.z + p.z};
                for (std::size_t f = 0; f < all[n].size(); ++f) {
                    const auto& p = all[n][f];
                    // The sum of the corners is six times the brush's centre, so the face point is
                    // scaled by 6 instead of dividing, which keeps the test exact. For the first
                    // brush of the one-cell ceiling, the flat face has a normal of (0, 0, 1024).
                    // The corner heights add up to 3 * 257 + 31 + 11 + 21 = 834, and 6 * 257 - 834
                    // = 708, so the product is positive and the face points out.
                    const MapPoint normal = Cross(Minus(p[0], p[1]), Minus(p[2], p[1]));
                    const MapPoint out = Minus({6 * p[1].x, 6 * p[1].y, 6 * p[1].z}, sum6);
                    ASSERT_GT(Dot(normal, out), 0) << "brush " << n << " face " << f;
                }
                // The top face (the surface) is seen from the open side: from
                // below under a hanging brush, whose flat end is the roof.
                const auto& top = all[n][0];
                const auto& flat = all[n][1];
                // A floor brush has its flat end at 0, so the height of that face is enough to
                // tell the layers apart.
                const bool hanging = flat[0].z == roof;
                EXPECT_EQ(Cross(Minus(top[0], top[1]), Minus(top[2], top[1])).z < 0, hanging);
                for (const MapPoint& p : flat)
                    EXPECT_EQ(p.z, hanging ? roof : 0);
            }
            if (orientation == Orientation::Ceiling) {
                for (const auto& brush : all)
                    EXPECT_EQ(brush[1][0].z, roof);
            } else {
                // Row by row of cells: the floor's row, then the same row raised.
                const std::size_t row = 2 * static_cast<std::size_t>(CellsAcross(in));
                // The layers alternate by rows of cells, not by whole maps. With 8 cells across, a
                // row is 16 brushes: 0 to 15 are floor, 16 to 31 the ceiling over them, and brush
                // 16 is compared with brush 0.
                for (std::size_t n = 0; n < all.size(); ++n) {
                    const bool ceiling = (n / row) % 2 == 1;
                    if (!ceiling)
                        continue;
                    const auto& floor = all[n - row];
                    for (std::size_t k = 0; k < 3; ++k) {
                        MapPoint raised = floor[0][k];
                        raised.z += in.gap;
                        // The points are matched in reverse, 2 - k against k, because the hanging
                        // surface has to face down where the floor's faces up.
                        EXPECT_EQ(all[n][0][2 - k], raised) << "brush " << n;
                    }
                }
            }
        }
    }
}

TEST(Layers, FiguresAndLimitsCountBothLayers) {
    const Figures floor = ComputeFigures(9, 7, 1, 2, 32, 32);
    const Figures ceiling = ComputeFigures(9, 7, 1, 2, 32, 32, false, Orientation::Ceiling);
    const Figures cave = ComputeFigures(9, 7, 1, 2, 32, 32, false, Orientation::Cave, 100);
    EXPECT_EQ(ceiling.polyhedrons, floor.polyhedrons);
    EXPECT_EQ(cave.polyhedrons, 2 * floor.polyhedrons);
    EXPECT_EQ(cave.faces, 2 * floor.faces);
    EXPECT_EQ(cave.surFaces, 2 * floor.surFaces);
    // With an H factor of 2 the floor's top is 255 * 2 + 1 = 511. The roof adds one unit, and a
    // cave its gap of 100 on top of that.
    EXPECT_EQ(floor.extentZ, 511);
    EXPECT_EQ(ceiling.extentZ, 512);
    EXPECT_EQ(cave.extentZ, 612);
    // Sealed: a ceiling's box has the headroom under it, a cave's none.
    EXPECT_EQ(ComputeFigures(9, 7, 1, 2, 32, 32, true, Orientation::Ceiling).extentZ,
              512 + kSkyHeadroom + 2 * kSkyThickness);
    EXPECT_EQ(ComputeFigures(9, 7, 1, 2, 32, 32, true, Orientation::Cave, 100).extentZ,
              612 + 2 * kSkyThickness);
    // The roof counts towards the size limit.
    EXPECT_FALSE(ExceedsMapLimit(9, 7, 1, 31, 32, 32, false, 8000, Orientation::Cave, 64));
    // The roof is at 255 * 31 + 2 = 7907 before the gap. A gap of 64 gives 7971, within 8000, and
    // a gap of 100 gives 8007, past it.
    EXPECT_TRUE(ExceedsMapLimit(9, 7, 1, 31, 32, 32, false, 8000, Orientation::Cave, 100));

    std::mt19937 rng(5);
    const auto terrain = test::RandomHills(rng, 9, 7, 30);
    const TerrainInput in = terrain.In();
    for (const bool sealed : {false, true}) {
        AppSettings settings = DefaultSettings();
        settings.SealInSkyBox = sealed ? 1 : 0;
        const Q2LimitsCounter f = CountExactQ2Limits(in, settings, SplitStyle::Cross);
        const Q2LimitsCounter c =
            CountExactQ2Limits(Oriented(in, Orientation::Cave, 100), settings, SplitStyle::Cross);
        // The sky box is six brushes around the whole map, however many layers there are. They are
        // taken off both counts before doubling is checked.
        const std::uint64_t sky = sealed ? 6 : 0;
        EXPECT_EQ(c.Brushes() - sky, 2 * (f.Brushes() - sky));
        EXPECT_GT(c.BrushSides(), f.BrushSides());
        // Left to the unsealed case because the sky box would add points above the roof.
        if (!sealed) {
            EXPECT_EQ(c.Highest().z, 255 + 2 + 100);
        }
    }
}

// A simplified ceiling or cave is the floor's triangulation in each layer,
// the budget shared between the layers.
TEST(Layers, SimplifiedLayersAreTheFloorsTriangulation) {
    std::mt19937 rng(9);
    const auto terrain = test::RandomHills(rng, 33, 29, 4);
    const TerrainInput floor = terrain.In();
    SimplifyOptions options;
    options.maxError = 3;
    const SimplifiedTerrain flat =
        SimplifyTerrain(floor, DefaultSettings(), SplitStyle::Cross, options);
    // A refused result would leave nothing meaningful to compare the layers with, so the test
    // stops here.
    ASSERT_FALSE(flat.refused);
    for (const Orientation orientation : {Orientation::Ceiling, Orientation::Cave}) {
        const TerrainInput in = Oriented(floor, orientation, 96);
        const SimplifiedTerrain s =
            SimplifyTerrain(in, DefaultSettings(), SplitStyle::Cross, options);
        ASSERT_EQ(s.prisms.size(), flat.prisms.size() * LayerCount(orientation));
        EXPECT_EQ(s.errorReached, flat.errorReached);
        for (std::size_t n = 0; n < s.prisms.size(); ++n) {
            // Simplified prisms come one whole layer after the other, unlike the row by row order
            // of the exact text. If the floor had 10 prisms, number 13 would be prism 3 moved into
            // layer 1.
            const std::size_t layer = n / flat.prisms.size();
            EXPECT_EQ(s.prisms[n],
                      InLayer(flat.prisms[n % flat.prisms.size()], LayerOf(in, layer)));
        }
    }
    // A budget of 2 * 40 brushes gives each layer of a cave 40.
    SimplifyOptions budget;
    budget.maxBrushes = 40;
    const SimplifiedTerrain one =
        SimplifyTerrain(floor, DefaultSettings(), SplitStyle::Cross, budget);
    budget.maxBrushes = 80;
    const SimplifiedTerrain two = SimplifyTerrain(Oriented(floor, Orientation::Cave),
                                                  DefaultSettings(), SplitStyle::Cross, budget);
    // Doubling both the budget and the layers must give the same triangulation twice, not one
    // layer that uses up what the other leaves.
    EXPECT_EQ(two.prisms.size(), 2 * one.prisms.size());
    EXPECT_LE(two.prisms.size(), 80u);
}

// The surface's height at (x, y) over a brush's triangle, when (x, y) lies in it.
std::optional<double> SurfaceAt(const std::array<MapPoint, 3>& t, double x, double y) {
    const auto d = [](const MapPoint& p) { return std::pair{double(p.x), double(p.y)}; };
    const auto [x0, y0] = d(t[0]);
    const auto [x1, y1] = d(t[1]);
    const auto [x2, y2] = d(t[2]);
    // The weights a, b and c say how much each corner counts at (x, y), and dividing by det makes
    // them independent of the winding. The triangle must not be edge-on from above, or det is 0.
    // For ( -32 0 31 ) ( 0 0 11 ) ( 0 32 21 ) at (-16, 8), det is 1024 and the weights are 0.5,
    // 0.25 and 0.25, so the height is 15.5 + 2.75 + 5.25 = 23.5.
    const double det = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
    const double a = ((y1 - y2) * (x - x2) + (x2 - x1) * (y - y2)) / det;
    const double b = ((y2 - y0) * (x - x2) + (x0 - x2) * (y - y2)) / det;
    const double c = 1 - a - b;
    // The small tolerance keeps a point on a shared edge inside both triangles, despite rounding.
    if (a < -1e-9 || b < -1e-9 || c < -1e-9)
        return std::nullopt;
    return a * double(t[0].z) + b * double(t[1].z) + c * double(t[2].z);
}

// The sealed ceiling and cave: the box holds every brush and entity; the
// player's box touches no brush of the terrain; the lamps stand in the open.
TEST(Layers, SealedRoomHasRoomToStand) {
    std::mt19937 rng(28);
    for (int n = 0; n < 24; ++n) {
        const Orientation orientation = n % 3 == 0 ? Orientation::Ceiling : Orientation::Cave;
        const auto terrain =
            test::RandomHills(rng, 5 + static_cast<std::uint32_t>(rng() % 30),
                              5 + static_cast<std::uint32_t>(rng() % 30), 1 + n % 40);
        // Even cases take the narrowest gap a cave allows, where finding a place to stand is
        // hardest. Odd ones go up to 363.
        TerrainInput in = Oriented(terrain.In(), orientation,
                                   n % 2 == 0 ? 64 : 64 + static_cast<std::uint32_t>(rng() % 300));
        in.hFactor = 1 + static_cast<std::uint32_t>(rng() % 3);
        AppSettings settings = DefaultSettings();
        settings.SealInSkyBox = 1;
        SCOPED_TRACE(testing::Message() << "case " << n << ": " << in.width << "x" << in.height
                                        << " gap " << in.gap << " hf " << in.hFactor);
        const std::string text = test::MapTextOf(in, settings, SplitStyle::Cross);
        const auto entities = Parse(text);
        ASSERT_EQ(entities.size(), 9u);
        const SealedMap sealed = MakeSealedMap(in, ColourMethod::Crayscale);
        // The sky box's six brushes are the last of the world's, so the indices below this count
        // are terrain. Were they written first, the loops that follow would measure the wrong
        // brushes.
        const std::size_t terrainBrushes = entities[0].brushes.size() - 6;

        // Every terrain point within the room.
        for (std::size_t b = 0; b < terrainBrushes; ++b)
            for (const auto& face : entities[0].brushes[b])
                for (const MapPoint& p : face) {
                    ASSERT_GE(p.z, sealed.inside.lowest.z);
                    ASSERT_LE(p.z, sealed.inside.highest.z);
                }

        // The player: 32 across, from 24 under its origin to 32 over it.
        const MapPoint origin = ParsePoint(entities[1].Key("origin"));
        EXPECT_EQ(origin, sealed.playerStart);
        const std::int64_t feet = origin.z - 24, head = origin.z + 32;
        EXPECT_GE(feet, sealed.inside.lowest.z);
        EXPECT_LE(head, sealed.inside.highest.z);
        // Where some cell of a cave leaves room, the player has room.
        bool room = orientation == Orientation::Ceiling;
        // A step of 2 takes the two brushes of one cell together, and ceiling rows are skipped by
        // their flat end. The search ends at the first cell with enough room.
        for (std::size_t b = 0; b + 1 < terrainBrushes && !room; b += 2) {
            if (entities[0].brushes[b][1][0].z != 0)
                continue;
            std::int64_t lo = INT64_MAX, hi = INT64_MIN;
            for (std::size_t k = b; k < b + 2; ++k)
                for (const MapPoint& p : entities[0].brushes[k][0])
                    lo = std::min(lo, p.z), hi = std::max(hi, p.z);
            // The ceiling is the floor raised by the gap, so its lowest corner over the cell is at
            // lo + gap. The player is 24 + 32 = 56 units tall and gets one unit to spare above hi,
            // which gives 57. At a gap of 64 the cell's corners may differ by at most 7.
            room = hi - lo + 57 <= std::int64_t{in.gap};
        }
        // When no cell of a cave is level enough, room stays false and this loop checks nothing,
        // as no clear place can then be demanded.
        for (std::size_t b = 0; b < terrainBrushes && room; ++b) {
            const auto& top = entities[0].brushes[b][0];
            const bool hanging = entities[0].brushes[b][1][0].z != 0;
            std::int64_t lo = top[0].z, hi = top[0].z;
            std::int64_t minX = top[0].x, maxX = top[0].x, minY = top[0].y, maxY = top[0].y;
            for (const MapPoint& p : top) {
                lo = std::min(lo, p.z), hi = std::max(hi, p.z);
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
            // Brushes that merely touch the player's square do not count. The test uses the
            // triangle's bounding box and its extreme heights, which is stricter than measuring
            // the surface right under or over the player.
            if (maxX <= origin.x - 16 || minX >= origin.x + 16 || maxY <= origin.y - 16 ||
                minY >= origin.y + 16)
                continue;
            if (hanging)
                EXPECT_GE(lo, head) << "brush " << b;
            else
                EXPECT_LE(hi, feet) << "brush " << b;
        }
        // The lamps and the sun's pointer lie between the surfaces where they stand.
        for (std::size_t e = 2; e < entities.size(); ++e) {
            if (entities[e].Key("classname") != "light")
                continue;
            const MapPoint p = ParsePoint(entities[e].Key("origin"));
            EXPECT_GT(p.z, sealed.inside.lowest.z);
            EXPECT_LT(p.z, sealed.inside.highest.z);
            for (std::size_t b = 0; b < terrainBrushes; ++b) {
                // A lamp is compared with the triangles it stands over or under. For the others
                // SurfaceAt returns nothing and the brush is skipped.
                const auto z = SurfaceAt(entities[0].brushes[b][0], double(p.x), double(p.y));
                if (!z || e == entities.size() - 1) // the pointer only gives the sun's direction
                    continue;
                const bool hanging = entities[0].brushes[b][1][0].z != 0;
                if (hanging)
                    EXPECT_LT(double(p.z), *z) << "entity " << e;
                else
                    EXPECT_GT(double(p.z), *z) << "entity " << e;
            }
        }
    }
}

} // namespace
} // namespace hw

namespace hw {
namespace {

// The skeleton of a ceiling keeps structural the brushes that hang lowest,
// and of a cave those of both layers that reach furthest into the passage:
// every structural brush reaches further from its flat end than every brush
// made detail. The cell writer and the prism writer agree on which.
TEST(Layers, TheSkeletonKeepsWhatReachesFurthestIntoTheRoom) {
    std::mt19937 rng(31);
    const auto terrain = test::RandomHills(rng, 21, 17, 30);
    AppSettings settings = DefaultSettings();
    settings.VisTerrain = StoredVisTerrain(VisTerrain::Skeleton);
    for (const Orientation orientation :
         {Orientation::Floor, Orientation::Ceiling, Orientation::Cave}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        TerrainInput in = Oriented(terrain.In(), orientation, 100);
        in.hFactor = 2;
        const std::string text = test::MapTextOf(in, settings, SplitStyle::Cross);
        std::string expected = text;
        const std::size_t world = expected.find("\r\n{\r\n");
        const std::uint64_t brushes = 2 * CellsAcross(in) * CellsDown(in) * LayerCount(orientation);
        // The prism writer must make the same brushes detail for the texts to agree, because the
        // mark is part of the compared lines.
        expected.insert(world + 2, "// Simplified terrain: max error 0, " +
                                       std::to_string(brushes) + " brushes\r\n");
        EXPECT_EQ(PrismTextOf(in, settings, SplitStyle::Cross), expected);

        const std::int64_t roof = TerrainRoof(in);
        std::int64_t leastStructural = INT64_MAX, mostDetail = INT64_MIN;
        std::size_t structural = 0;
        // The text is walked line by line here because Parse drops what follows a face's points,
        // and the detail mark stands there.
        std::istringstream lines(text);
        std::string line;
        std::vector<std::string> brush;
        while (std::getline(lines, line)) {
            if (line == " {\r") {
                brush.clear();
                continue;
            }
            if (line.starts_with("  ( ")) {
                brush.push_back(line);
                continue;
            }
            if (line != " }\r")
                continue;
            // The collected lines are wrapped in a minimal entity so that Parse accepts them. They
            // still have their CR, so they need just the LF that getline removed.
            const auto parsed = Parse("{\r\n {\r\n" + [&] {
                std::string b;
                for (const std::string& l : brush)
                    b += l + "\n";
                return b;
            }() + " }\r\n}\r\n");
            const auto& faces = parsed[0].brushes[0];
            const bool hanging = faces[1][0].z == roof && orientation != Orientation::Floor;
            std::int64_t reach = 0;
            if (hanging) {
                // Measuring from the flat end puts both layers of a cave on one scale. With an H
                // factor of 2 and a gap of 100 the roof is at 612: a ceiling at level 0 has its
                // surface at 101 and reaches 511, as far as a floor at level 255 rises from 0.
                reach = roof - std::min({faces[0][0].z, faces[0][1].z, faces[0][2].z});
            } else {
                reach = std::max({faces[0][0].z, faces[0][1].z, faces[0][2].z});
            }
            // The first face's line decides for the whole brush; the other faces are not looked
            // at.
            if (brush[0].find(" 134217728 0 0") == std::string::npos) {
                ++structural;
                leastStructural = std::min(leastStructural, reach);
            } else {
                mostDetail = std::max(mostDetail, reach);
            }
        }
        EXPECT_GT(structural, 0u);
        EXPECT_LT(structural, brushes / 10);
        // The comparison is strict, so brushes of equal reach must all fall on the same side of
        // the cut, across both layers of a cave too.
        EXPECT_GT(leastStructural, mostDetail);
    }
}

} // namespace
} // namespace hw
