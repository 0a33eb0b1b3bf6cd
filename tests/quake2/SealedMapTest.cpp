// The sealed map: its extra text (world keys, sky brushes, entities), the sky
// boxing the centred terrain in without a gap, the player start above the
// surface, and the figures and limits counting the box. With the option off
// the text does not change at all.

#include "quake2/SealedMap.h"
#include "quake2/Figures.h"
#include "quake2/Q2Limits.h"
#include "terrain/Simplify.h"
#include "tests/quake2/MapTextTestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace hw {
namespace {

using test::MakeTerrain;
using test::MapTextOf;

// The map text read back: entities with their keys and brushes, each brush
// face its three points and what follows them.
struct ParsedFace {
    std::array<MapPoint, 3> points;
    std::string rest; // texture and suffix
};
struct ParsedEntity {
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<std::vector<ParsedFace>> brushes;
    std::string Key(const std::string& name) const {
        for (const auto& [k, v] : keys)
            if (k == name)
                return v;
        return {};
    }
};

std::vector<ParsedEntity> Parse(const std::string& text) {
    std::vector<ParsedEntity> entities;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_TRUE(!line.empty() && line.back() == '\r') << line;
        line.pop_back();
        if (line.starts_with("//"))
            continue;
        if (line == "{") {
            entities.emplace_back();
        } else if (line == " {") {
            entities.back().brushes.emplace_back();
        } else if (line == " }" || line == "}") {
            continue;
        } else if (line.starts_with("\"")) {
            const auto mid = line.find("\" \"");
            entities.back().keys.emplace_back(line.substr(1, mid - 1),
                                              line.substr(mid + 3, line.size() - mid - 4));
        } else {
            ParsedFace face;
            std::istringstream f(line);
            std::string paren;
            for (MapPoint& p : face.points)
                f >> paren >> p.x >> p.y >> p.z >> paren;
            std::getline(f, face.rest);
            entities.back().brushes.back().push_back(face);
        }
    }
    return entities;
}

MapPoint Cross(const MapPoint& a, const MapPoint& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
MapPoint Minus(const MapPoint& a, const MapPoint& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
std::int64_t Dot(const MapPoint& a, const MapPoint& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The outward normal of a face line, as the map's face convention has it.
MapPoint Normal(const std::array<MapPoint, 3>& p) {
    return Cross(Minus(p[0], p[1]), Minus(p[2], p[1]));
}

MapPoint ParsePoint(const std::string& text) {
    MapPoint p;
    std::istringstream(text) >> p.x >> p.y >> p.z;
    return p;
}

AppSettings Sealed(std::string sky = kDefaultTextureSky) {
    AppSettings s = DefaultSettings();
    s.SealInSkyBox = 1;
    s.TextureSky = std::move(sky);
    return s;
}

test::Terrain RandomTerrain(std::uint32_t w, std::uint32_t h, unsigned seed) {
    std::mt19937 random(seed);
    return MakeTerrain(w, h, [&](auto, auto) { return static_cast<std::uint8_t>(random() % 256); });
}

TEST(SealedMap, OffTheTextIsTodaysWhateverTheSkyTexture) {
    const test::Terrain t = RandomTerrain(6, 5, 1);
    AppSettings other = DefaultSettings();
    other.TextureSky = "some/sky";
    for (const SplitStyle style : {SplitStyle::Cross, SplitStyle::Backslash, SplitStyle::Slash})
        EXPECT_EQ(MapTextOf(t.In(), other, style), MapTextOf(t.In(), DefaultSettings(), style));
    EXPECT_EQ(DefaultSettings().SealInSkyBox, 0);
}

// 5 x 4 pixels at grid 1: 4 cells across (y, 48 units each) and 3 down (x, 32
// units each), so the terrain spans x -96..0 and y 0..192 before it moves.
TEST(SealedMap, TextIsTheCentredTerrainTheSkyAndTheEntities) {
    test::Terrain t = RandomTerrain(5, 4, 2);
    t.input.ySize = 48;
    t.input.hFactor = 2;
    const std::string plain = MapTextOf(t.In(), DefaultSettings(), SplitStyle::Cross);
    // With every brush structural, as the vis choice keeps them.
    AppSettings structural = Sealed("my/sky");
    structural.VisTerrain = StoredVisTerrain(VisTerrain::Structural);
    const std::string sealed = MapTextOf(t.In(), structural, SplitStyle::Cross);

    // The first three lines and the world's first two keys are as ever.
    EXPECT_EQ(sealed.substr(0, sealed.find("\"wad\"")), plain.substr(0, plain.find("\"wad\"")));

    const auto a = Parse(plain);
    const auto b = Parse(sealed);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 9u); // world, player start, five lamps, the sun's aim and pointer
    EXPECT_EQ(b[0].keys, (std::vector<std::pair<std::string, std::string>>{
                             {"classname", "worldspawn"},
                             {"wad", "d:\\quake2\\baseq2\\quake2.wad"},
                             {"sky", "unit1_"},
                             {"_sun", "sun_target"},
                             {"_sun_light", "250"},
                             {"_sun_ambient", "20"},
                             {"_sun_color", "1 0.95 0.85"}}));

    // The terrain's brushes, moved by +48 in x and -96 in y, then six of sky.
    ASSERT_EQ(b[0].brushes.size(), a[0].brushes.size() + 6);
    for (std::size_t n = 0; n < a[0].brushes.size(); ++n) {
        ASSERT_EQ(b[0].brushes[n].size(), 5u);
        for (std::size_t f = 0; f < 5; ++f) {
            const ParsedFace& was = a[0].brushes[n][f];
            const ParsedFace& is = b[0].brushes[n][f];
            EXPECT_EQ(is.rest, was.rest);
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_EQ(is.points[k],
                          (MapPoint{was.points[k].x + 48, was.points[k].y - 96, was.points[k].z}));
        }
    }
    for (std::size_t n = a[0].brushes.size(); n < b[0].brushes.size(); ++n) {
        ASSERT_EQ(b[0].brushes[n].size(), 6u);
        for (const ParsedFace& face : b[0].brushes[n])
            EXPECT_EQ(face.rest, " my/sky  0 0 0 1 1 0 4 0");
    }

    const std::vector<std::string> classes = {
        "info_player_start", "light", "light", "light", "light", "light", "info_null", "light"};
    for (std::size_t e = 1; e < b.size(); ++e) {
        EXPECT_EQ(b[e].Key("classname"), classes[e - 1]);
        EXPECT_TRUE(b[e].brushes.empty());
    }
    // The sun's pointer aims at the target the world names, from above it.
    EXPECT_EQ(b[8].Key("target"), b[0].Key("_sun"));
    EXPECT_EQ(b[7].Key("targetname"), b[0].Key("_sun"));
    EXPECT_GT(ParsePoint(b[8].Key("origin")).z, ParsePoint(b[7].Key("origin")).z);
    for (std::size_t e = 2; e <= 6; ++e)
        EXPECT_GT(std::stoi(b[e].Key("light")), 0);
}

// What the sky brushes enclose: every point of the terrain, every entity, and
// a room closed on all six sides, each side wholly behind a sky brush.
TEST(SealedMap, SkyBoxesInTheTerrainWithoutAGap) {
    struct Case {
        std::uint32_t w, h, grid, xs, ys, hf;
    };
    const Case cases[] = {
        {9, 7, 1, 32, 32, 1},    {40, 25, 3, 17, 45, 5},
        {2, 2, 1, 4, 4, 60},     {1, 1, 1, 32, 32, 1}, // no cell: a room of its own
        {6, 300, 1, 8000, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " grid " << c.grid);
        test::Terrain t = RandomTerrain(c.w, c.h, c.w * 31 + c.h);
        t.input.gridSize = c.grid;
        t.input.xSize = c.xs;
        t.input.ySize = c.ys;
        t.input.hFactor = c.hf;
        const SealedMap s = MakeSealedMap(t.In(), ColourMethod::Crayscale);
        const MapBox& room = s.inside;
        const auto within = [](const MapPoint& p, const MapBox& b) {
            return b.lowest.x <= p.x && p.x <= b.highest.x && b.lowest.y <= p.y &&
                   p.y <= b.highest.y && b.lowest.z <= p.z && p.z <= b.highest.z;
        };

        const auto parsed = Parse(MapTextOf(t.In(), Sealed(), SplitStyle::Cross));
        const auto& brushes = parsed[0].brushes;
        ASSERT_GE(brushes.size(), 6u);
        const std::size_t terrain = brushes.size() - 6;
        for (std::size_t n = 0; n < terrain; ++n)
            for (const ParsedFace& face : brushes[n])
                for (const MapPoint& p : face.points)
                    ASSERT_TRUE(within(p, room)) << p.x << " " << p.y << " " << p.z;
        for (std::size_t e = 1; e < parsed.size(); ++e)
            EXPECT_TRUE(within(ParsePoint(parsed[e].Key("origin")), room)) << e;
        EXPECT_GE(room.highest.x - room.lowest.x, kSkyMinInside);
        EXPECT_GE(room.highest.y - room.lowest.y, kSkyMinInside);
        // Centred in x and y: the halves differ by one unit at most.
        EXPECT_LE(std::abs(room.highest.x + room.lowest.x), 1);
        EXPECT_LE(std::abs(room.highest.y + room.lowest.y), 1);

        // Each sky brush in the text is the box it names: its faces point out,
        // and its corners lie on or behind every face.
        for (std::size_t k = 0; k < 6; ++k) {
            const MapBox& box = s.sky[k];
            const auto& faces = brushes[terrain + k];
            for (const ParsedFace& face : faces) {
                const MapPoint normal = Normal(face.points);
                const MapPoint centre2{box.lowest.x + box.highest.x, box.lowest.y + box.highest.y,
                                       box.lowest.z + box.highest.z};
                const MapPoint p2{2 * face.points[1].x, 2 * face.points[1].y, 2 * face.points[1].z};
                EXPECT_GT(Dot(normal, Minus(p2, centre2)), 0) << "sky brush " << k;
                for (int corner = 0; corner < 8; ++corner) {
                    const MapPoint q{corner & 1 ? box.highest.x : box.lowest.x,
                                     corner & 2 ? box.highest.y : box.lowest.y,
                                     corner & 4 ? box.highest.z : box.lowest.z};
                    EXPECT_LE(Dot(normal, Minus(q, face.points[1])), 0) << "sky brush " << k;
                }
            }
        }

        // Just outside every side of the room, on a grid over it, is sky.
        const auto inSky = [&](const MapPoint& p) {
            for (const MapBox& b : s.sky)
                if (within(p, b))
                    return true;
            return false;
        };
        const auto steps = [](std::int64_t lo, std::int64_t hi) {
            std::vector<std::int64_t> v;
            for (int i = 0; i <= 16; ++i)
                v.push_back(lo + (hi - lo) * i / 16);
            return v;
        };
        const MapPoint lo = room.lowest, hi = room.highest;
        for (std::int64_t u : steps(lo.x, hi.x))
            for (std::int64_t v : steps(lo.y, hi.y)) {
                EXPECT_TRUE(inSky({u, v, lo.z - 1}));
                EXPECT_TRUE(inSky({u, v, hi.z + 1}));
            }
        for (std::int64_t u : steps(lo.y, hi.y))
            for (std::int64_t v : steps(lo.z, hi.z)) {
                EXPECT_TRUE(inSky({lo.x - 1, u, v}));
                EXPECT_TRUE(inSky({hi.x + 1, u, v}));
            }
        for (std::int64_t u : steps(lo.x, hi.x))
            for (std::int64_t v : steps(lo.z, hi.z)) {
                EXPECT_TRUE(inSky({u, lo.y - 1, v}));
                EXPECT_TRUE(inSky({u, hi.y + 1, v}));
            }
    }
}

// The player stands clear above every brush top under its 32 x 32 box, near
// the middle, facing it, with headroom below the sky.
TEST(SealedMap, PlayerStartIsAboveTheSurfaceNearTheMiddle) {
    struct Case {
        std::uint32_t w, h, grid, xs, ys, hf;
        bool spike; // one pixel at the top level beside the start
    };
    const Case cases[] = {
        {33, 33, 1, 32, 32, 1, false},   {33, 33, 1, 4, 4, 60, true},
        {65, 40, 2, 64, 16, 7, true},    {9, 9, 1, 32, 32, 3, true},
        {129, 129, 4, 32, 32, 2, false}, {1, 1, 1, 32, 32, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.w << "x" << c.h << " grid " << c.grid << " H " << c.hf);
        test::Terrain t = RandomTerrain(c.w, c.h, c.w + 7 * c.hf);
        t.input.gridSize = c.grid;
        t.input.xSize = c.xs;
        t.input.ySize = c.ys;
        t.input.hFactor = c.hf;
        const SealedMap s = MakeSealedMap(t.In(), ColourMethod::Crayscale);
        const MapPoint start = ParsePoint(s.entities[0].keys[1].second);
        if (c.spike) {
            // Raise the corner nearest the start to the top: the start must rise with it.
            TerrainInput in = CentredInput(t.In(), s);
            const std::int64_t i = (start.y - in.offsetY) / c.ys;
            const std::int64_t j = (in.offsetX - start.x) / c.xs;
            t.pixels[static_cast<std::size_t>(i * c.grid + j * c.grid * c.w)] = 255;
        }
        const std::string text = MapTextOf(t.In(), Sealed(), SplitStyle::Cross);
        const auto parsed = Parse(text);
        ASSERT_EQ(parsed[1].Key("classname"), "info_player_start");
        const MapPoint origin = ParsePoint(parsed[1].Key("origin"));
        EXPECT_EQ(parsed[1].Key("angle"), "90"); // along +y
        EXPECT_EQ(origin.x, 0);
        EXPECT_LE(origin.y, 0); // so +y looks at the middle
        const SealedMap again = MakeSealedMap(t.In(), ColourMethod::Crayscale);
        EXPECT_GE(origin.y, again.inside.lowest.y + 16);

        // Feet 24 below the origin, the head 32 above it.
        std::int64_t highest = 0;
        const auto& brushes = parsed[0].brushes;
        for (std::size_t n = 0; n + 6 < brushes.size(); ++n) {
            const auto& top = brushes[n][0].points;
            std::int64_t x0 = top[0].x, x1 = top[0].x, y0 = top[0].y, y1 = top[0].y;
            for (const MapPoint& p : top) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
            if (x1 < origin.x - 16 || x0 > origin.x + 16 || y1 < origin.y - 16 ||
                y0 > origin.y + 16)
                continue;
            for (const MapPoint& p : top)
                highest = std::max(highest, p.z);
        }
        EXPECT_GE(origin.z - 24, highest);
        EXPECT_LE(origin.z - 24, highest + 16); // not dropped from high up
        EXPECT_LE(origin.z + 32, again.inside.highest.z);
    }
}

// A simplified terrain is sealed the same way: its prisms centred inside the
// sky, the same entities, and the player start clear of the simplified surface.
TEST(SealedMap, SimplifiedTerrainIsSealedToo) {
    test::Terrain t = RandomTerrain(33, 33, 5);
    t.input.hFactor = 4;
    SimplifyOptions simplify;
    simplify.maxError = 200;
    const AppSettings settings = Sealed();
    const SimplifiedTerrain terrain =
        SimplifyTerrain(t.In(), settings, SplitStyle::Cross, simplify);
    ASSERT_FALSE(terrain.refused);
    test::StringSink sink;
    WritePrismMapText(sink, t.In(), settings, SplitStyle::Cross, terrain);
    const auto parsed = Parse(sink.text);
    const SealedMap s = MakeSealedMap(t.In(), ColourMethod::Crayscale);
    ASSERT_EQ(parsed.size(), 9u);
    ASSERT_EQ(parsed[0].brushes.size(), terrain.prisms.size() + 6);
    EXPECT_EQ(parsed[0].Key("_sun"), "sun_target");
    for (std::size_t n = 0; n < terrain.prisms.size(); ++n)
        EXPECT_EQ(parsed[0].brushes[n][0].points[0], Centred(terrain.prisms[n], s).top[0]);
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(parsed[0].brushes[terrain.prisms.size() + k].size(), 6u);
    const MapPoint origin = ParsePoint(parsed[1].Key("origin"));
    EXPECT_EQ(origin.z, s.playerStart.z + terrain.errorReached);
    // No simplified top under the player's box reaches its feet.
    int checked = 0;
    for (std::size_t n = 0; n < terrain.prisms.size(); ++n) {
        const auto& top = parsed[0].brushes[n][0].points;
        std::int64_t x0 = top[0].x, x1 = top[0].x, y0 = top[0].y, y1 = top[0].y;
        for (const MapPoint& p : top) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        if (x1 < origin.x - 16 || x0 > origin.x + 16 || y1 < origin.y - 16 || y0 > origin.y + 16)
            continue;
        // The plane's height at the corners of the player's box, from the top face.
        const MapPoint normal = Normal(top);
        ASSERT_NE(normal.z, 0);
        for (const std::int64_t dx : {-16, 16})
            for (const std::int64_t dy : {-16, 16}) {
                const double z =
                    static_cast<double>(top[1].z) -
                    (static_cast<double>(normal.x) * static_cast<double>(origin.x + dx - top[1].x) +
                     static_cast<double>(normal.y) *
                         static_cast<double>(origin.y + dy - top[1].y)) /
                        static_cast<double>(normal.z);
                // Only where the box corner lies over this triangle.
                if (origin.x + dx < x0 || origin.x + dx > x1 || origin.y + dy < y0 ||
                    origin.y + dy > y1)
                    continue;
                const MapPoint corner{origin.x + dx, origin.y + dy, 0};
                int left = 0, right = 0;
                for (std::size_t k = 0; k < 3; ++k) {
                    const MapPoint& p = top[k];
                    const MapPoint& q = top[(k + 1) % 3];
                    const std::int64_t side =
                        (q.x - p.x) * (corner.y - p.y) - (q.y - p.y) * (corner.x - p.x);
                    left += side > 0;
                    right += side < 0;
                }
                if (left > 0 && right > 0)
                    continue;
                ++checked;
                EXPECT_LE(z, static_cast<double>(origin.z - 24) + 1e-9);
            }
    }
    EXPECT_GE(checked, 4); // every corner of the box is over some triangle
}

TEST(SealedMap, BoxFacesFollowTheFaceConventionOfTheTerrain) {
    // The terrain's own top face points up by the same rule.
    TerrainPrism prism;
    prism.top = {MapPoint{0, 32, 5}, MapPoint{0, 0, 5}, MapPoint{-32, 0, 5}};
    EXPECT_GT(Normal(PrismFaces(prism)[0]).z, 0);
    EXPECT_LT(Normal(PrismFaces(prism)[1]).z, 0);

    const MapBox box{{-3, 4, -5}, {7, 9, 20}};
    const MapPoint expected[] = {{0, 0, -1}, {0, 0, 1},  {-1, 0, 0},
                                 {1, 0, 0},  {0, -1, 0}, {0, 1, 0}};
    const auto faces = BoxFaces(box);
    for (std::size_t f = 0; f < 6; ++f) {
        const MapPoint n = Normal(faces[f]);
        EXPECT_GT(Dot(n, expected[f]), 0) << f;
        EXPECT_EQ(Cross(n, expected[f]), (MapPoint{0, 0, 0})) << f;
    }
}

TEST(SealedMap, FiguresAndLimitsCountTheBox) {
    const Figures plain = ComputeFigures(9, 7, 1, 1, 32, 32);
    const Figures sealed = ComputeFigures(9, 7, 1, 1, 32, 32, true);
    EXPECT_EQ(sealed.polyhedrons, plain.polyhedrons + 6);
    EXPECT_EQ(sealed.faces, plain.faces + 36);
    EXPECT_EQ(sealed.surFaces, plain.surFaces + 6);
    EXPECT_EQ(FormatMaxMapSize(plain), "256x192x256");
    EXPECT_EQ(FormatMaxMapSize(sealed), "288x224x544");
    // Too small to stand in: the room is widened to 128 inside.
    EXPECT_EQ(FormatMaxMapSize(ComputeFigures(1, 1, 1, 1, 32, 32, true)), "160x160x544");

    // H factor 31: the terrain alone is 7906 high and asks nothing; its sky is 8194.
    EXPECT_FALSE(ExceedsMapLimit(9, 7, 1, 31, 32, 32));
    EXPECT_TRUE(ExceedsMapLimit(9, 7, 1, 31, 32, 32, true));
    EXPECT_FALSE(ExceedsMapLimit(9, 7, 1, 30, 32, 32, true));
    // 250 columns of cells of 32 make 8000 and pass; with 32 units of wall they do not.
    EXPECT_FALSE(ExceedsMapLimit(251, 3, 1, 1, 16, 32));
    EXPECT_TRUE(ExceedsMapLimit(251, 3, 1, 1, 16, 32, true));

    test::Terrain t = RandomTerrain(9, 7, 3);
    const Q2LimitsCounter a = CountExactQ2Limits(t.In(), DefaultSettings(), SplitStyle::Cross);
    const Q2LimitsCounter b = CountExactQ2Limits(t.In(), Sealed(), SplitStyle::Cross);
    EXPECT_EQ(b.Brushes(), a.Brushes() + 6);
    const SealedMap s = MakeSealedMap(t.In(), ColourMethod::Crayscale);
    // The terrain moves to the middle, where the stock compiler's rounding
    // gives its brushes other side counts; the sky adds six boxes of six.
    Q2LimitsCounter centred;
    ForEachExactPrism(CentredInput(t.In(), s), Sealed(), SplitStyle::Cross,
                      [&](const TerrainPrism& p) { centred.Add(p); });
    EXPECT_EQ(b.BrushSides(), centred.BrushSides() + 36);
    EXPECT_EQ(b.Lowest(), (MapPoint{s.inside.lowest.x - 16, s.inside.lowest.y - 16, -16}));
    EXPECT_EQ(b.Highest(), (MapPoint{s.inside.highest.x + 16, s.inside.highest.y + 16,
                                     s.inside.highest.z + 16}));
    EXPECT_EQ(b.Highest().z, 256 + 256 + 16);
}

} // namespace
} // namespace hw
