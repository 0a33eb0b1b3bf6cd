// The 3D view's vertex data against the map text the exact export writes: the
// same top faces point by point and in the same order, the texture and detail
// flag of every brush, and side faces only where a brush stands on the
// terrain's outer border.
#include "ui/view3d/TerrainMesh.h"

#include "terrain/TerrainLayers.h"
#include "tests/quake2/MapTextTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using hw::MapPoint;

// One face line read back from the map text: its three plane points, its texture, and whether the
// line carries the detail text. The points keep their written order, because the corner by corner
// comparison of the top faces and the direction worked out in ShadeOf both depend on it.
struct FaceLine {
    std::array<MapPoint, 3> points;
    std::string texture;
    bool detail = false;
};
using BrushText = std::array<FaceLine, 5>;

// Every brush of the map text, faces in their written order.
std::vector<BrushText> ParseBrushes(const std::string& text) {
    // The variable face is the parser's whole state: -1 means no face line is expected, 0 to 4 is
    // the slot of the open brush that the next face line fills.
    std::vector<BrushText> brushes;
    std::istringstream lines(text);
    std::string line;
    int face = -1;
    while (std::getline(lines, line)) {
        // The map text may end its lines in CR LF, while getline strips just the LF. Without this
        // step the exact comparison with the opening brace below would fail on such lines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == " {") {
            brushes.emplace_back();
            face = 0;
            continue;
        }
        // Text ahead of the first brush and lines that are no faces are passed over here. The
        // check on face also keeps back() from being called on an empty vector.
        if (face < 0 || line.rfind("  (", 0) != 0)
            continue;
        std::istringstream in(line);
        FaceLine f;
        std::string paren;
        // The same string swallows the opening and the closing bracket of each point, which works
        // because the text has blanks around its brackets.
        for (MapPoint& p : f.points)
            in >> paren >> p.x >> p.y >> p.z >> paren;
        in >> f.texture;
        f.detail = line.find(" 134217728 0 0") != std::string::npos;
        brushes.back()[static_cast<std::size_t>(face++)] = f;
        // After the fifth face the parser ignores face lines until the next brush opens, so the
        // index can't run past the array of five.
        if (face == 5)
            face = -1;
    }
    return brushes;
}

// Turns a vertex of the mesh back into whole map units, so that it can be compared exactly with
// the integers parsed from the text.
MapPoint PointOf(const hw::ViewVertex& v) {
    return {static_cast<std::int64_t>(v.x), static_cast<std::int64_t>(v.y),
            static_cast<std::int64_t>(v.z)};
}

// A tuple brings the ordering that std::sort, std::set and std::multiset need, comparing x, then
// y, then z.
auto Key(const MapPoint& p) {
    return std::tuple(p.x, p.y, p.z);
}

// A side quad as its four corners in a fixed order, with tint, detail flag and shade.
using Quad =
    std::tuple<std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>>, int, bool, int>;

// Sorting the corners makes two quads equal whatever corner they start at and whichever way round
// they run. The winding is therefore lost here and has to be checked separately on the mesh's
// triangles.
Quad MakeQuad(std::vector<MapPoint> corners, int tint, bool detail, int shade) {
    std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> keys;
    for (const MapPoint& p : corners)
        keys.push_back(Key(p));
    std::sort(keys.begin(), keys.end());
    return {keys, tint, detail, shade};
}

// Returns (a - o) x (b - o), whose z is positive when o, a, b run counter-clockwise seen from
// above. For o = (0,0,0), a = (1,0,0), b = (0,1,0) it gives (0,0,1); swapping a and b gives
// (0,0,-1).
std::array<double, 3> Cross(const MapPoint& o, const MapPoint& a, const MapPoint& b) {
    const double ux = static_cast<double>(a.x - o.x), uy = static_cast<double>(a.y - o.y),
                 uz = static_cast<double>(a.z - o.z);
    const double vx = static_cast<double>(b.x - o.x), vy = static_cast<double>(b.y - o.y),
                 vz = static_cast<double>(b.z - o.z);
    return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

// The sun's share of a face line's plane, from the map's own rule that
// (p1 - p2) x (p3 - p2) points out of the brush.
int ShadeOf(const std::array<MapPoint, 3>& p) {
    // The middle point is the origin of both edges. For the points (0,0,0), (0,1,0), (1,1,0),
    // clockwise from above, u is (0,-1,0) and v is (1,0,0), and the product is (0,0,1): up, as a
    // top face needs.
    const auto d = [](const MapPoint& a, const MapPoint& b) {
        return std::array<double, 3>{static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y),
                                     static_cast<double>(a.z - b.z)};
    };
    const auto u = d(p[0], p[1]), v = d(p[2], p[1]);
    return hw::SunShade(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                        u[0] * v[1] - u[1] * v[0]);
}

// Colours whose classes differ: 0 grey, 1 red, 2 green, 3 blue, then greys.
hw::Palette ClassPalette() {
    // The terrain in the mesh test uses the values 0 to 8, so the coloured entries 1 to 3, the tie
    // at 4 and plain greys all occur in it.
    hw::Palette palette = hw::test::GreyPalette();
    palette[1] = {200, 20, 10, 0};
    palette[2] = {10, 180, 30, 0};
    palette[3] = {0, 40, 220, 0};
    palette[4] = {90, 90, 10, 0}; // red and green tie: grey
    return palette;
}

// One terrain with the settings to export it under. The last two fields have defaults, so a row
// that stops after sameTexture is an exact map without the ground rules.
struct MapCase {
    const char* name;
    std::uint32_t width, height, grid, hFactor, xSize, ySize;
    bool byColour;
    bool detail;                // all four detail flags
    bool sameTexture;           // red and blue textures share one name
    std::uint32_t maxError = 0; // simplified within this many units; 0: exact
    bool ground = false;        // Steep and High on
};

// The sizes are in pixels, and cells lie between them: 11 x 9 at grid 3 gives 10 / 3 = 3 by 8 / 3
// = 2 cells, leaving the last column unread. 3 x 3 at grid 3 gives 2 / 3 = 0 cells, the empty map.
const MapCase kCases[] = {
    {"one cell", 2, 2, 1, 1, 32, 32, false, false, false},
    {"strip across", 6, 2, 1, 3, 16, 64, true, false, false},
    {"strip down", 2, 5, 1, 2, 40, 8, true, true, false},
    {"square grid 1", 5, 5, 1, 4, 32, 32, true, true, true},
    {"grid 2 odd sides", 7, 6, 2, 1, 24, 48, true, false, true},
    {"grid 3 unread columns", 11, 9, 3, 60, 8000, 4, false, true, false},
    {"no cell", 3, 3, 3, 1, 32, 32, true, true, false},
    {"simplified", 17, 13, 1, 4, 32, 32, false, false, false, 12},
    {"simplified by colour", 21, 15, 2, 3, 16, 24, true, true, false, 30},
    {"steep and high", 9, 7, 1, 3, 32, 32, false, false, false, 0, true},
    {"steep and high by colour", 9, 7, 1, 3, 24, 40, true, true, true, 0, true},
    {"steep and high simplified", 17, 13, 1, 3, 32, 32, false, false, false, 12, true},
};

// Each parameter pairs a case with a way of splitting the cells: 12 cases times 3 styles make 36
// runs.
class MeshAgainstText : public ::testing::TestWithParam<std::tuple<MapCase, hw::SplitStyle>> {};

TEST_P(MeshAgainstText, TopFacesSidesAndFloorFollowTheMapText) {
    const auto& [c, style] = GetParam();
    const hw::test::Terrain terrain = hw::test::MakeTerrain(
        c.width, c.height,
        [](std::uint32_t x, std::uint32_t r) {
            return static_cast<std::uint8_t>((x * 7 + r * 13 + x * r) % 9);
        },
        ClassPalette());
    hw::TerrainInput in = terrain.In();
    in.gridSize = c.grid;
    in.hFactor = c.hFactor;
    in.xSize = c.xSize;
    in.ySize = c.ySize;
    hw::AppSettings settings = hw::DefaultSettings();
    settings.TextureByColour = c.byColour ? 1 : 0;
    settings.DetailFace = settings.DetailRed = settings.DetailGreen = settings.DetailBlue =
        c.detail ? 1 : 0;
    settings.DetailGreen = 0; // one class without the flag
    if (c.sameTexture)
        settings.TextureBlue = settings.TextureRed;
    if (c.ground) {
        settings.TextureBySlope = settings.TextureByHeight = 1;
        settings.SteepAngle = 60;
        settings.HighAbove = 100;
    }

    hw::SimplifyOptions simplify;
    std::string text;
    if (c.maxError) {
        simplify.maxError = c.maxError;
        hw::test::StringSink sink;
        hw::WritePrismMapText(sink, in, settings, style,
                              hw::SimplifyTerrain(in, settings, style, simplify));
        text = sink.text;
    } else {
        text = hw::test::MapTextOf(in, settings, style);
    }
    const hw::TerrainMesh mesh = hw::BuildTerrainMesh(in, settings, style, simplify);
    const std::vector<BrushText> brushes = ParseBrushes(text);
    EXPECT_EQ(mesh.summary.simplified, c.maxError != 0);
    if (c.maxError && !c.byColour) {
        // Simplified for real: fewer brushes than the cells would give (by
        // colour, this picture's classes change too often to merge much).
        EXPECT_LT(brushes.size(), 2 * hw::CellsAcross(in) * hw::CellsDown(in));
    }

    ASSERT_EQ(mesh.prismCount, brushes.size());
    ASSERT_EQ(mesh.topVertexCount, 3 * brushes.size());
    if (brushes.empty()) {
        EXPECT_TRUE(mesh.Empty());
        EXPECT_TRUE(mesh.vertices.empty());
        return;
    }

    std::int64_t minX = 0, maxX = 0, minY = 0, maxY = 0, maxZ = 0;
    bool first = true;
    for (const BrushText& b : brushes)
        for (const FaceLine& f : b)
            for (const MapPoint& p : f.points) {
                if (first)
                    minX = maxX = p.x, minY = maxY = p.y;
                first = false;
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
                maxZ = std::max(maxZ, p.z);
            }

    std::multiset<Quad> expectedSides;
    for (std::size_t n = 0; n < brushes.size(); ++n) {
        SCOPED_TRACE("brush " + std::to_string(n));
        const FaceLine& top = brushes[n][0];
        int tint = -1;
        for (std::size_t k = 0; k < 3; ++k) {
            const hw::ViewVertex& v = mesh.vertices[3 * n + k];
            EXPECT_EQ(Key(PointOf(v)), Key(top.points[k])) << "corner " << k;
            EXPECT_EQ((v.flags & hw::kVertexDetail) != 0, top.detail);
            // Every brush structural: those of no detail colour.
            EXPECT_EQ((v.flags & hw::kVertexStructural) != 0, !top.detail);
            EXPECT_EQ(v.flags & (hw::kVertexSide | hw::kVertexBottom), 0);
            EXPECT_EQ(v.shade, ShadeOf(top.points));
            if (k == 2) { // clockwise seen from above
                EXPECT_LT(Cross(PointOf(mesh.vertices[3 * n]), PointOf(mesh.vertices[3 * n + 1]),
                                PointOf(v))[2],
                          0);
            }
            if (k == 0)
                tint = v.tint;
            EXPECT_EQ(v.tint, tint);
        }
        ASSERT_LT(tint, static_cast<int>(hw::kTintCount));
        EXPECT_EQ(mesh.tints.textureOfTint[static_cast<std::size_t>(tint)], top.texture);
        EXPECT_TRUE(mesh.tints.used[static_cast<std::size_t>(tint)]);

        // A side face in one of the border planes: the quad between the two
        // top corners in that plane and the floor.
        for (std::size_t s = 2; s < 5; ++s) {
            const auto& pts = brushes[n][s].points;
            const auto all = [&](auto pred) { return std::all_of(pts.begin(), pts.end(), pred); };
            const auto inPlane = [&](auto pred) {
                if (!all(pred))
                    return;
                std::vector<MapPoint> quad;
                for (const MapPoint& p : top.points)
                    if (pred(p)) {
                        quad.push_back(p);
                        quad.push_back({p.x, p.y, 0});
                    }
                ASSERT_EQ(quad.size(), 4u);
                expectedSides.insert(MakeQuad(quad, tint, top.detail, ShadeOf(pts)));
            };
            inPlane([&](const MapPoint& p) { return p.x == minX; });
            inPlane([&](const MapPoint& p) { return p.x == maxX; });
            inPlane([&](const MapPoint& p) { return p.y == minY; });
            inPlane([&](const MapPoint& p) { return p.y == maxY; });
        }
    }

    std::multiset<Quad> sides;
    std::vector<hw::ViewVertex> floor;
    for (std::size_t v = mesh.topVertexCount; v < mesh.vertices.size(); v += 6) {
        const hw::ViewVertex* q = &mesh.vertices[v];
        if (q->flags & hw::kVertexBottom) {
            floor.assign(q, q + 6);
            continue;
        }
        std::vector<MapPoint> corners;
        for (int k = 0; k < 6; ++k) {
            EXPECT_TRUE(q[k].flags & hw::kVertexSide);
            const MapPoint p = PointOf(q[k]);
            if (std::none_of(corners.begin(), corners.end(),
                             [&](const MapPoint& o) { return o == p; }))
                corners.push_back(p);
        }
        ASSERT_EQ(corners.size(), 4u);
        // Clockwise seen from outside: each triangle's counter-clockwise
        // normal points into the terrain (or down, for the floor).
        for (int t = 0; t < 6; t += 3) {
            const auto n = Cross(PointOf(q[t]), PointOf(q[t + 1]), PointOf(q[t + 2]));
            const double cx = 0.5 * static_cast<double>(minX + maxX),
                         cy = 0.5 * static_cast<double>(minY + maxY);
            const double out = n[0] * (static_cast<double>(q[t].x) - cx) +
                               n[1] * (static_cast<double>(q[t].y) - cy);
            EXPECT_LT(out, 0) << "side triangle " << v + static_cast<std::size_t>(t);
        }
        sides.insert(MakeQuad(corners, q->tint, (q->flags & hw::kVertexDetail) != 0, q->shade));
    }
    EXPECT_EQ(sides, expectedSides);
    // Along each border of the exact map, one side per cell edge.
    const std::uint64_t across = hw::CellsAcross(in), down = hw::CellsDown(in);
    if (!c.maxError) {
        EXPECT_EQ(sides.size(), 2 * (across + down));
    }

    ASSERT_EQ(floor.size(), 6u);
    std::set<std::tuple<std::int64_t, std::int64_t, std::int64_t>> floorCorners;
    for (int t = 0; t < 6; t += 3)
        EXPECT_GT(Cross(PointOf(floor[static_cast<std::size_t>(t)]),
                        PointOf(floor[static_cast<std::size_t>(t) + 1]),
                        PointOf(floor[static_cast<std::size_t>(t) + 2]))[2],
                  0); // clockwise from below
    for (const hw::ViewVertex& v : floor) {
        floorCorners.insert(Key(PointOf(v)));
        EXPECT_EQ(v.shade, 0); // the sun is above
    }
    const std::set<std::tuple<std::int64_t, std::int64_t, std::int64_t>> rectangle{
        {minX, minY, 0}, {minX, maxY, 0}, {maxX, minY, 0}, {maxX, maxY, 0}};
    EXPECT_EQ(floorCorners, rectangle);
    EXPECT_EQ(std::tuple(mesh.bounds.minX, mesh.bounds.maxX, mesh.bounds.minY, mesh.bounds.maxY,
                         mesh.bounds.minZ, mesh.bounds.maxZ),
              std::tuple(minX, maxX, minY, maxY, std::int64_t{0}, maxZ));
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<MapCase, hw::SplitStyle>>& info) {
    // Indexed by the value of the enum, so the names must stand in the order of the SplitStyle
    // values.
    static const char* const styles[] = {"Backslash", "Slash", "Cross"};
    std::string name = std::get<0>(info.param).name;
    name += std::string("_") + styles[static_cast<int>(std::get<1>(info.param))];
    // GoogleTest accepts just letters, digits and underscores in a parameter's name: "grid 2 odd
    // sides" with Slash becomes "grid_2_odd_sides_Slash". The cast is needed because isalnum is
    // undefined for negative characters.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(SmallMaps, MeshAgainstText,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(hw::SplitStyle::Backslash,
                                                              hw::SplitStyle::Slash,
                                                              hw::SplitStyle::Cross)),
                         CaseName);

// The tops drawn as structural are the brushes the map writes without the
// detail contents, under every vis choice, exact and simplified, on the floor,
// under a ceiling and in a cave (whose hanging brushes rank by how far they
// hang).
TEST(MeshStructure, TheStructuralTopsAreTheMapsStructuralBrushes) {
    const hw::test::Terrain terrain =
        hw::test::MakeTerrain(31, 23, [](std::uint32_t x, std::uint32_t r) {
            return static_cast<std::uint8_t>((x * 37 + r * 91 + x * r * 13) % 256);
        });
    for (const hw::Orientation orientation :
         {hw::Orientation::Floor, hw::Orientation::Ceiling, hw::Orientation::Cave})
        for (const hw::VisTerrain vis :
             {hw::VisTerrain::Structural, hw::VisTerrain::Skeleton, hw::VisTerrain::Detail}) {
            for (const std::uint32_t maxError : {0u, 40u}) {
                SCOPED_TRACE(std::to_string(static_cast<int>(orientation)) + " vis " +
                             std::to_string(static_cast<int>(vis)) + " error " +
                             std::to_string(maxError));
                hw::AppSettings settings = hw::DefaultSettings();
                settings.SealInSkyBox = 0;
                settings.VisTerrain = hw::StoredVisTerrain(vis);
                hw::TerrainInput in = terrain.In();
                in.orientation = orientation;
                in.gap = 128;
                hw::SimplifyOptions simplify;
                std::string text;
                if (maxError) {
                    simplify.maxError = maxError;
                    hw::test::StringSink sink;
                    hw::WritePrismMapText(
                        sink, in, settings, hw::SplitStyle::Cross,
                        hw::SimplifyTerrain(in, settings, hw::SplitStyle::Cross, simplify));
                    text = sink.text;
                } else {
                    text = hw::test::MapTextOf(in, settings, hw::SplitStyle::Cross);
                }
                const hw::TerrainMesh mesh =
                    hw::BuildTerrainMesh(in, settings, hw::SplitStyle::Cross, simplify);
                const std::vector<BrushText> brushes = ParseBrushes(text);
                ASSERT_EQ(mesh.prismCount, brushes.size());
                EXPECT_EQ(mesh.vis, vis);
                std::uint64_t structural = 0;
                for (std::size_t n = 0; n < brushes.size(); ++n) {
                    const bool drawn = (mesh.vertices[3 * n].flags & hw::kVertexStructural) != 0;
                    EXPECT_EQ(drawn, !brushes[n][0].detail) << "brush " << n;
                    structural += drawn;
                }
                EXPECT_EQ(mesh.structuralCount, structural);
                if (vis == hw::VisTerrain::Skeleton) {
                    EXPECT_GT(structural, 0u);
                }
            }
        }
}

TEST(TintTable, OneTintPerTextureName) {
    struct Case {
        const char* name;
        bool byColour;
        const char *face, *red, *green, *blue;
        // tints of Red, Green, Blue, Grey
        std::array<hw::ColourClass, 4> expected;
    };
    using C = hw::ColourClass;
    // Where names coincide, the expected tint is shared: a colour named like the face texture
    // takes Grey, and blue named like red takes Red. With textures by colour off, the four classes
    // all fall back to Grey.
    const Case cases[] = {
        {"by colour off", false, "f", "r", "g", "b", {C::Grey, C::Grey, C::Grey, C::Grey}},
        {"all distinct", true, "f", "r", "g", "b", {C::Red, C::Green, C::Blue, C::Grey}},
        {"green as face", true, "f", "r", "f", "b", {C::Red, C::Grey, C::Blue, C::Grey}},
        {"blue as red", true, "f", "r", "g", "r", {C::Red, C::Green, C::Red, C::Grey}},
        {"all one", true, "x", "x", "x", "x", {C::Grey, C::Grey, C::Grey, C::Grey}},
        {"empty names", true, "", "", "g", "", {C::Grey, C::Green, C::Grey, C::Grey}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hw::AppSettings s = hw::DefaultSettings();
        s.TextureByColour = c.byColour ? 1 : 0;
        s.TextureFace = c.face;
        s.TextureRed = c.red;
        s.TextureGreen = c.green;
        s.TextureBlue = c.blue;
        const hw::TintTable t = hw::MakeTintTable(s);
        EXPECT_EQ(t.tintOfClass, c.expected);
        // Whatever tint a class is given, looking up its texture must lead to the name that
        // FaceTexture returns for the top of such a brush.
        for (std::size_t cls = 0; cls < 4; ++cls)
            EXPECT_EQ(t.textureOfTint[static_cast<std::size_t>(t.tintOfClass[cls])],
                      hw::FaceTexture(s, hw::BrushFace::Top, static_cast<C>(cls)));
    }
}

// The steep and the high texture get tints of their own, unless another top
// texture of the same name has one already; a rule that is off claims none.
TEST(TintTable, TheGroundRulesTintsFollowTheirNames) {
    struct Case {
        const char* name;
        bool byColour, steep, high;
        const char *steepTexture, *highTexture;
        std::uint8_t steepTint, highTint;
    };
    const auto red = static_cast<std::uint8_t>(hw::ColourClass::Red);
    const auto grey = static_cast<std::uint8_t>(hw::ColourClass::Grey);
    // In the last row both names are "h", yet high keeps a tint of its own: the steep rule is off
    // and so has no claim on the name.
    const Case cases[] = {
        {"own names", false, true, true, "s", "h", hw::kTintSteep, hw::kTintHigh},
        {"high as steep", false, true, true, "s", "s", hw::kTintSteep, hw::kTintSteep},
        {"steep as the face", false, true, true, "f", "h", grey, hw::kTintHigh},
        {"high as red, by colour", true, true, true, "s", "r", hw::kTintSteep, red},
        // Without textures by colour the red texture is on no face: its name is no tint's.
        {"high as red", false, true, true, "s", "r", hw::kTintSteep, hw::kTintHigh},
        {"steep off", false, false, true, "h", "h", hw::kTintSteep, hw::kTintHigh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hw::AppSettings s = hw::DefaultSettings();
        s.TextureByColour = c.byColour ? 1 : 0;
        s.TextureFace = "f";
        s.TextureRed = "r";
        s.TextureGreen = "g";
        s.TextureBlue = "b";
        s.TextureBySlope = c.steep ? 1 : 0;
        s.TextureByHeight = c.high ? 1 : 0;
        s.TextureSteep = c.steepTexture;
        s.TextureHigh = c.highTexture;
        const hw::TintTable t = hw::MakeTintTable(s);
        EXPECT_EQ(t.steepTint, c.steepTint);
        EXPECT_EQ(t.highTint, c.highTint);
        // The name behind a ground tint is compared just for a rule that is on, since a rule that
        // is off puts no name in the table.
        if (c.steep) {
            EXPECT_EQ(t.textureOfTint[t.steepTint], c.steepTexture);
        }
        if (c.high) {
            EXPECT_EQ(t.textureOfTint[t.highTint], c.highTexture);
        }
    }
}

TEST(CoarseGridSize, SmallestMultipleWithinTheBudget) {
    // 513 x 257 pixels make 512 x 256 cells, or 262144 prisms at grid 1. The heights are flat
    // because the cell count alone matters here.
    hw::test::Terrain t = hw::test::MakeTerrain(513, 257, [](auto, auto) { return 0; });
    struct Case {
        std::uint32_t grid;
        std::uint64_t budget;
    };
    // A budget of 100000 needs grid 2, with 2 * 256 * 128 = 65536 prisms. From grid 3 with a
    // budget of 5000, 6 still gives 2 * 85 * 42 = 7140 and 9 gives 2 * 56 * 28 = 3136. A budget of
    // 0 can be met just by a grid too wide for a single cell.
    for (const Case c :
         {Case{1, 1u << 20}, Case{1, 100000}, Case{3, 5000}, Case{2, 2}, Case{1, 0}}) {
        SCOPED_TRACE(std::to_string(c.grid) + " / " + std::to_string(c.budget));
        hw::TerrainInput in = t.In();
        in.gridSize = c.grid;
        const std::uint32_t coarse = hw::CoarseGridSize(in, c.budget);
        EXPECT_EQ(coarse % c.grid, 0u);
        const auto prisms = [&](std::uint32_t g) {
            hw::TerrainInput p = in;
            p.gridSize = g;
            return 2 * hw::CellsAcross(p) * hw::CellsDown(p);
        };
        EXPECT_LE(prisms(coarse), c.budget);
        // The next smaller multiple must break the budget, which proves the result is the
        // smallest. If the result is the grid itself, there is no smaller multiple, and the
        // subtraction would give a grid of 0.
        if (coarse > c.grid) {
            EXPECT_GT(prisms(coarse - c.grid), c.budget);
        }
    }
}

} // namespace

namespace {

TEST(SunShade, BrightTowardsTheSunDarkAwayFromIt) {
    struct Case {
        const char* name;
        double nx, ny, nz;
        int expected;
    };
    // The length of the sun's direction. The flat ground's normal (0,0,1) has the product kSunZ /
    // s with the unit vector towards the sun, which the expected value scales to 0 to 255.
    const double s =
        std::sqrt(hw::kSunX * hw::kSunX + hw::kSunY * hw::kSunY + hw::kSunZ * hw::kSunZ);
    // The factor 3 shows that a normal's length has no influence. Faces turned away stop at 0
    // rather than going negative, and a normal of length zero gives 0 too.
    const Case cases[] = {
        {"facing the sun", hw::kSunX * 3, hw::kSunY * 3, hw::kSunZ * 3, 255},
        {"facing away", -hw::kSunX, -hw::kSunY, -hw::kSunZ, 0},
        {"flat ground", 0, 0, 1, static_cast<int>(std::lround(hw::kSunZ / s * 255))},
        {"the floor", 0, 0, -1, 0},
        {"no normal", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hw::SunShade(c.nx, c.ny, c.nz), c.expected);
    }
    // A slope turned towards the sun is brighter than flat ground, one
    // turned away darker.
    EXPECT_GT(hw::SunShade(-1, 1, 2), hw::SunShade(0, 0, 1));
    EXPECT_LT(hw::SunShade(1, -1, 2), hw::SunShade(0, 0, 1));
}

} // namespace

namespace {

// A ceiling and a cave drawn as their map text holds them: a cave's tops are
// those of both layers in the map's order; a hanging surface faces down, its
// corners running clockwise seen from below, lit as the floor's mirror image;
// its border sides run up to the roof, and the roof closes the top.
TEST(MeshOfLayers, HangingSurfacesFaceDownAndTheRoofCloses) {
    const hw::test::Terrain terrain =
        hw::test::MakeTerrain(6, 5, [](std::uint32_t x, std::uint32_t r) {
            return static_cast<std::uint8_t>((x * 37 + r * 11) % 200);
        });
    for (const hw::Orientation orientation : {hw::Orientation::Ceiling, hw::Orientation::Cave}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        hw::TerrainInput in = terrain.In();
        in.orientation = orientation;
        in.gap = 90;
        const hw::AppSettings settings = hw::DefaultSettings();
        const std::string text = hw::test::MapTextOf(in, settings, hw::SplitStyle::Cross);
        const std::vector<BrushText> brushes = ParseBrushes(text);
        const hw::TerrainMesh mesh = hw::BuildTerrainMesh(in, settings, hw::SplitStyle::Cross);
        ASSERT_EQ(mesh.prismCount, brushes.size());
        const std::int64_t roof = hw::TerrainRoof(in);
        std::size_t hanging = 0;
        for (std::size_t n = 0; n < brushes.size(); ++n) {
            const FaceLine& top = brushes[n][0];
            const bool hangs = brushes[n][1].points[0].z == roof;
            hanging += hangs ? 1 : 0;
            std::array<MapPoint, 3> drawn;
            for (std::size_t k = 0; k < 3; ++k)
                drawn[k] = PointOf(mesh.vertices[3 * n + k]);
            // The same corners; clockwise seen from the open side.
            std::multiset<std::tuple<std::int64_t, std::int64_t, std::int64_t>> a, b;
            for (std::size_t k = 0; k < 3; ++k)
                a.insert(Key(drawn[k])), b.insert(Key(top.points[k]));
            EXPECT_EQ(a, b) << "brush " << n;
            const double z = Cross(drawn[0], drawn[1], drawn[2])[2];
            EXPECT_EQ(z > 0, hangs) << "brush " << n;
            // The face line's outward normal, mirrored in z for a hanging one.
            const auto& t = top.points;
            const auto normal = Cross(t[1], t[0], t[2]); // (p1 - p2) x (p3 - p2)
            const int shade = hw::SunShade(normal[0], normal[1], hangs ? -normal[2] : normal[2]);
            EXPECT_EQ(mesh.vertices[3 * n].shade, shade);
            if (!hangs) {
                EXPECT_EQ(shade, ShadeOf(t));
            }
        }
        EXPECT_EQ(hanging,
                  orientation == hw::Orientation::Cave ? brushes.size() / 2 : brushes.size());
        // The flat ends: a roof over the hanging brushes, facing up, and for a
        // cave the floor under the standing ones; every side between the
        // surface and its flat end.
        std::size_t roofs = 0, floors = 0;
        for (std::size_t v = mesh.topVertexCount; v < mesh.vertices.size(); v += 6) {
            const hw::ViewVertex* q = &mesh.vertices[v];
            const double up = Cross(PointOf(q[0]), PointOf(q[1]), PointOf(q[2]))[2];
            if (q->flags & hw::kVertexBottom) {
                if (q->z == static_cast<float>(roof)) {
                    ++roofs;
                    EXPECT_LT(up, 0); // clockwise seen from above
                } else {
                    ++floors;
                    EXPECT_EQ(q->z, 0.0f);
                }
                continue;
            }
            for (int k = 0; k < 6; ++k)
                EXPECT_TRUE(q[k].z <= static_cast<float>(roof));
        }
        EXPECT_EQ(roofs, 1u);
        EXPECT_EQ(floors, orientation == hw::Orientation::Cave ? 1u : 0u);
        EXPECT_EQ(mesh.bounds.maxZ, roof);
        EXPECT_EQ(mesh.bounds.minZ, orientation == hw::Orientation::Cave ? 0 : 1);
    }
}

} // namespace
