// Simplified terrain: the surface stays within the error, the triangles tile
// the map without T-junctions or needles, textures stay where the exact map
// puts them, and the budget holds. (The text of a simplified map is tested
// with the map text, tests/quake2.)

#include "terrain/Simplify.h"
#include "image/BmpReader.h"
#include "terrain/ImageTerrain.h"
#include "tests/terrain/TerrainTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <random>

namespace hw {
namespace {

// Lattice corners count cells, so u runs across the map and v down it in whole steps. The
// defaulted comparison orders by u first and then v, and also supplies the equality, which is what
// lets Lp serve as a map key below.
struct Lp {
    std::int64_t u, v;
    auto operator<=>(const Lp&) const = default;
};

// Twice the signed area of a, b, c in whole numbers, so no rounding enters the orientation and
// tiling checks. It is positive when the corners run counter-clockwise with u to the right and v
// up: (0,0), (1,0), (0,1) gives 1 * 1 - 0 * 0 = 1. Zero means the three lie on one line.
std::int64_t Cross(Lp a, Lp b, Lp c) {
    return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

// A prism's top back on the corner lattice, counter-clockwise there.
struct LatticeTriangle {
    // The entries of p and z belong together by index, so any reordering has to touch both arrays.
    std::array<Lp, 3> p;
    std::array<double, 3> z;
    ColourClass cls;
};

// Undoes the placing of corners on the map, where Y grows with the column and X falls with the
// row. At sizes of 32 the point (-64, 32) comes back as u = 32 / 32 = 1 and v = 64 / 32 = 2.
LatticeTriangle ToLattice(const TerrainInput& in, const TerrainPrism& prism) {
    LatticeTriangle t;
    for (std::size_t k = 0; k < 3; ++k) {
        const MapPoint& m = prism.top[k];
        // Integer division would silently round a point that lies between corners onto a
        // neighbour, so both remainders are checked first.
        EXPECT_EQ(m.y % in.ySize, 0);
        EXPECT_EQ(m.x % in.xSize, 0);
        t.p[k] = {m.y / std::int64_t{in.ySize}, -m.x / std::int64_t{in.xSize}};
        t.z[k] = static_cast<double>(m.z);
    }
    // The step to the lattice is a turn with scaling and keeps the winding, and prism tops are
    // wound clockwise. Swapping two corners makes them counter-clockwise, which Cross and
    // OverlapArea rely on; the heights are swapped alike so that each stays with its corner.
    std::swap(t.p[1], t.p[2]);
    std::swap(t.z[1], t.z[2]);
    t.cls = prism.colourClass;
    return t;
}

// Area of the convex polygon clipped from triangle a by the counter-clockwise triangle b.
double OverlapArea(const std::array<std::array<double, 2>, 3>& a,
                   const std::array<std::array<double, 2>, 3>& b) {
    // Starts from the whole of a and cuts it by one edge of b at a time. What is left after three
    // cuts is the shared part, and an empty polygon ends the loop early with area 0.
    std::vector<std::array<double, 2>> poly(a.begin(), a.end());
    for (std::size_t k = 0; k < 3 && !poly.empty(); ++k) {
        const auto& p = b[k];
        const auto& q = b[(k + 1) % 3];
        // Positive for points to the left of the edge from p to q, which is the inside because b
        // is counter-clockwise. A clockwise b would keep the wrong half.
        const auto side = [&](const std::array<double, 2>& x) {
            return (q[0] - p[0]) * (x[1] - p[1]) - (q[1] - p[1]) * (x[0] - p[0]);
        };
        std::vector<std::array<double, 2>> next;
        for (std::size_t n = 0; n < poly.size(); ++n) {
            const auto& s = poly[n];
            const auto& e = poly[(n + 1) % poly.size()];
            const double ds = side(s), de = side(e);
            // Points exactly on the edge count as inside, so triangles that merely touch leave a
            // polygon without area, not a false overlap.
            if (ds >= 0)
                next.push_back(s);
            if ((ds >= 0) != (de >= 0)) {
                // The crossing point divides s to e in the ratio of the two side values: ds = 1
                // and de = -3 give t = 0.25. The signs differ here, so ds - de cannot be zero.
                const double t = ds / (ds - de);
                next.push_back({s[0] + t * (e[0] - s[0]), s[1] + t * (e[1] - s[1])});
            }
        }
        poly = std::move(next);
    }
    // Shoelace sum over the remaining corners, the last joined to the first. The absolute value
    // makes the winding of a irrelevant.
    double area = 0;
    for (std::size_t n = 0; n < poly.size(); ++n) {
        const auto& s = poly[n];
        const auto& e = poly[(n + 1) % poly.size()];
        area += s[0] * e[1] - s[1] * e[0];
    }
    return std::fabs(area) / 2;
}

// The whole contract of a simplified terrain against the exact map of the same input.
void ExpectSound(const TerrainInput& in, const AppSettings& settings, SplitStyle style,
                 const SimplifyOptions& options, const SimplifiedTerrain& terrain) {
    // A failed ASSERT leaves only this function, not the test that called it. Later steps lean on
    // earlier ones, for example on every triangle having a positive area, so the order of the
    // checks matters.
    ASSERT_FALSE(terrain.refused);
    const std::int64_t across = static_cast<std::int64_t>(CellsAcross(in));
    const std::int64_t down = static_cast<std::int64_t>(CellsDown(in));
    if (options.maxBrushes) {
        EXPECT_LE(terrain.prisms.size(), *options.maxBrushes);
    }

    // Exact corner heights and exact triangles.
    std::map<Lp, double> height;
    // The texture and suffix are views, so the text behind them has to outlive the list; settings
    // is held by the caller throughout.
    struct ExactTriangle {
        std::array<std::array<double, 2>, 3> p;
        std::string_view texture, suffix;
    };
    std::vector<ExactTriangle> exact;
    // The exact map is the reference for all that follows. Neighbouring prisms write the same
    // corner several times, and the map ends up with one height for each corner they touch. The
    // lookups with at() further down throw if a simplified surface strays to a corner that is not
    // among them.
    ForEachExactPrism(in, settings, style, [&](const TerrainPrism& prism) {
        const LatticeTriangle t = ToLattice(in, prism);
        ExactTriangle e;
        for (std::size_t k = 0; k < 3; ++k) {
            height[t.p[k]] = t.z[k];
            e.p[k] = {static_cast<double>(t.p[k].u), static_cast<double>(t.p[k].v)};
        }
        e.texture = FaceTexture(settings, BrushFace::Top, t.cls);
        e.suffix = FaceSuffix(settings, t.cls);
        exact.push_back(e);
    });

    std::vector<LatticeTriangle> tris;
    for (const TerrainPrism& prism : terrain.prisms)
        tris.push_back(ToLattice(in, prism));

    // Tiling: all counter-clockwise, areas add up to the rectangle, every edge
    // on the border or shared whole by exactly two triangles in opposite
    // directions. An edge with a corner in its middle (a T-junction) would be
    // used once off the border.
    std::int64_t area2 = 0;
    // The key keeps the direction of the edge. Two neighbours that are both counter-clockwise walk
    // their common edge in opposite directions and so make two entries with a count of 1 each.
    std::map<std::pair<Lp, Lp>, int> edges;
    for (const auto& t : tris) {
        const std::int64_t a = Cross(t.p[0], t.p[1], t.p[2]);
        ASSERT_GT(a, 0) << "a triangle is flat or turned over";
        area2 += a;
        for (std::size_t k = 0; k < 3; ++k)
            ++edges[{t.p[k], t.p[(k + 1) % 3]}];
    }
    // Cross gives doubled areas, hence the factor 2: a map of 4 x 3 cells must add up to 24. The
    // sum alone would not notice a gap balanced by an overlap; the edge checks below cover that.
    EXPECT_EQ(area2, 2 * across * down);
    for (const auto& [edge, count] : edges) {
        // A count of 2 would mean two triangles lying on the same side of one edge, that is, on
        // top of each other.
        EXPECT_EQ(count, 1);
        const auto [a, b] = edge;
        // An edge is on the border only if both its ends share the same outer line. Two ends on
        // different sides of the map make an inner edge, which needs its twin.
        const bool border = (a.u == b.u && (a.u == 0 || a.u == across)) ||
                            (a.v == b.v && (a.v == 0 || a.v == down));
        if (!border) {
            EXPECT_EQ(edges.count({b, a}), 1u)
                << "edge (" << a.u << "," << a.v << ")-(" << b.u << "," << b.v << ") has no twin";
        }
    }

    // Every corner on the surface within the error; no needles. The surface
    // stands at the corners' own heights unless the removal ran (the error
    // set), which may stand it elsewhere within the error, in whole units
    // between the lowest and the highest corner.
    const auto [lowest, highest] =
        std::minmax_element(height.begin(), height.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; });
    double worst = 0;
    for (const auto& t : tris) {
        for (std::size_t k = 0; k < 3; ++k) {
            // Without an error limit the heights are compared for equality, not closeness. They
            // are whole numbers turned into double on both sides by ToLattice, so there is no
            // rounding to allow for.
            if (!options.maxError) {
                ASSERT_EQ(t.z[k], height.at(t.p[k]));
            } else {
                ASSERT_GE(t.z[k], lowest->second);
                ASSERT_LE(t.z[k], highest->second);
            }
        }
        // The divisor of the interpolation below. It cannot be zero, as the tiling check has
        // already returned on any triangle without a positive area.
        const double d = static_cast<double>(Cross(t.p[0], t.p[1], t.p[2]));
        const std::int64_t u0 = std::min({t.p[0].u, t.p[1].u, t.p[2].u});
        const std::int64_t u1 = std::max({t.p[0].u, t.p[1].u, t.p[2].u});
        const std::int64_t v0 = std::min({t.p[0].v, t.p[1].v, t.p[2].v});
        const std::int64_t v1 = std::max({t.p[0].v, t.p[1].v, t.p[2].v});
        // Visits every lattice corner in the triangle's bounding box and passes over those outside
        // the triangle. As the triangles cover the whole map, each corner of the exact map is
        // measured at least once.
        for (std::int64_t v = v0; v <= v1; ++v) {
            for (std::int64_t u = u0; u <= u1; ++u) {
                const Lp q{u, v};
                // Each weight is the doubled area of the triangle that q forms with the edge
                // opposite one corner, and the three add up to d. A point on an edge has a weight
                // of zero and still counts, so shared edges are measured from both sides.
                const double w0 = static_cast<double>(Cross(t.p[1], t.p[2], q));
                const double w1 = static_cast<double>(Cross(t.p[2], t.p[0], q));
                const double w2 = static_cast<double>(Cross(t.p[0], t.p[1], q));
                if (w0 < 0 || w1 < 0 || w2 < 0)
                    continue;
                // Height of the tilted triangle at q. For corners (0,0), (2,0), (0,2), d is 4; at
                // q = (1,0) the weights are 2, 2 and 0, so heights 10 and 30 on the first two
                // corners give 20.
                const double z = (w0 * t.z[0] + w1 * t.z[1] + w2 * t.z[2]) / d;
                worst = std::max(worst, std::fabs(z - height.at(q)));
            }
        }
        // A triangle that fits in a single cell is exempt: its angles follow from the cell sizes
        // alone, and cells that are far longer than wide could not do better.
        if (u1 - u0 != 1 || v1 - v0 != 1) {
            // Angles are taken in map units, seen from above. On the lattice they would be wrong
            // whenever xSize and ySize differ.
            std::array<std::array<double, 2>, 3> m;
            for (std::size_t k = 0; k < 3; ++k)
                m[k] = {-static_cast<double>(t.p[k].v) * in.xSize,
                        static_cast<double>(t.p[k].u) * in.ySize};
            for (std::size_t k = 0; k < 3; ++k) {
                const auto& o = m[k];
                const auto& p = m[(k + 1) % 3];
                const auto& r = m[(k + 2) % 3];
                const double ax = p[0] - o[0], ay = p[1] - o[1], bx = r[0] - o[0], by = r[1] - o[1];
                // The arctangent of cross over dot product stays accurate for very small angles
                // and gives 0 to 180 degrees, also for obtuse corners.
                const double angle = std::atan2(std::fabs(ax * by - ay * bx), ax * bx + ay * by) *
                                     180 / std::numbers::pi;
                EXPECT_GE(angle, 3.0 - 1e-9) << "needle at (" << t.p[k].u << "," << t.p[k].v << ")";
            }
        }
    }
    // The terrain's own figure must cover the error measured here; the small addition only absorbs
    // rounding in the interpolation.
    EXPECT_LE(worst, static_cast<double>(terrain.errorReached) + 1e-6);
    // The error limit binds only when no budget is set. With both, the budget wins and the error
    // reached may be larger.
    if (options.maxError && !options.maxBrushes) {
        EXPECT_LE(terrain.errorReached, *options.maxError);
    }

    // Textures: wherever a simplified top overlaps an exact one, both read alike.
    for (const auto& t : tris) {
        std::array<std::array<double, 2>, 3> a;
        for (std::size_t k = 0; k < 3; ++k)
            a[k] = {static_cast<double>(t.p[k].u), static_cast<double>(t.p[k].v)};
        const std::string_view texture = FaceTexture(settings, BrushFace::Top, t.cls);
        const std::string_view suffix = FaceSuffix(settings, t.cls);
        for (const auto& e : exact) {
            // Exact triangles are counter-clockwise on the lattice after ToLattice.
            if (e.texture == texture && e.suffix == suffix)
                continue;
            // Compares bounding boxes along one axis. Boxes that only touch count as apart, which
            // spares the clipping for nearly every pair, since each simplified triangle is held
            // against all exact ones.
            const auto outside = [&](std::size_t axis) {
                const double lo = std::min({e.p[0][axis], e.p[1][axis], e.p[2][axis]});
                const double hi = std::max({e.p[0][axis], e.p[1][axis], e.p[2][axis]});
                return std::max({a[0][axis], a[1][axis], a[2][axis]}) <= lo ||
                       std::min({a[0][axis], a[1][axis], a[2][axis]}) >= hi;
            };
            if (outside(0) || outside(1))
                continue;
            // Only pairs with a different texture or suffix get here, so any real overlap is a
            // brush that paints over ground of another kind. The tolerance is for rounding in the
            // clipping.
            ASSERT_LT(OverlapArea(a, e.p), 1e-9)
                << "a " << texture << suffix << " brush covers " << e.texture << e.suffix;
        }
    }
}

// The seed is fixed, so a failing case comes back on the next run. All cases draw from one
// generator, and inserting a case changes the terrain of those after it.
TEST(Simplify, RandomTerrainsStayWithinTheErrorAndTileTheMap) {
    std::mt19937 rng(11);
    struct Case {
        std::uint32_t w, h, grid, hFactor, xs, ys;
        int noise;
        SplitStyle style;
        std::uint32_t error;
    };
    // The sizes run from a single cell (2 x 2 pixels) to grids that do not divide the image
    // evenly. In the last case one level is 60 units high, so an error of 300 spans five levels on
    // very steep ground.
    const Case cases[] = {
        {2, 2, 1, 1, 32, 32, 50, SplitStyle::Cross, 0},
        {3, 2, 1, 1, 32, 32, 255, SplitStyle::Cross, 0},
        {17, 9, 1, 1, 32, 32, 0, SplitStyle::Cross, 0},
        {17, 9, 1, 3, 16, 64, 8, SplitStyle::Backslash, 0},
        {40, 33, 1, 1, 32, 32, 4, SplitStyle::Slash, 2},
        {40, 33, 2, 2, 8, 8, 20, SplitStyle::Cross, 5},
        {64, 64, 1, 1, 32, 32, 0, SplitStyle::Cross, 1},
        {65, 31, 3, 5, 24, 12, 30, SplitStyle::Cross, 40},
        {50, 50, 1, 60, 4, 4, 255, SplitStyle::Cross, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " grid " << c.grid << " error "
                                        << c.error << " noise " << c.noise);
        const auto terrain = test::RandomHills(rng, c.w, c.h, c.noise);
        TerrainInput in = terrain.In();
        in.gridSize = c.grid;
        in.hFactor = c.hFactor;
        in.xSize = c.xs;
        in.ySize = c.ys;
        SimplifyOptions options;
        options.maxError = c.error;
        const AppSettings settings = DefaultSettings();
        const SimplifiedTerrain s = SimplifyTerrain(in, settings, c.style, options);
        ExpectSound(in, settings, c.style, options, s);
        // The exact map has two brushes to a cell, and simplifying may not exceed that. For 65 x
        // 31 pixels at grid 3 there are 21 x 10 cells, so the limit is 420.
        EXPECT_LE(s.prisms.size(), 2 * CellsAcross(in) * CellsDown(in));
    }
}

TEST(Simplify, FlatAndEvenSlopesMergeWithoutError) {
    // A plane of constant slope: error 0 still needs only the rectangle.
    const auto slope = test::MakeTerrain(33, 21, [](std::uint32_t x, std::uint32_t r) {
        // The largest value is 2 * 32 + 3 * 20 = 124, so the byte does not wrap and the plane has
        // no step in it.
        return static_cast<std::uint8_t>(2 * x + 3 * r);
    });
    for (const SplitStyle style : {SplitStyle::Backslash, SplitStyle::Slash, SplitStyle::Cross}) {
        SimplifyOptions options;
        options.maxError = 0;
        const SimplifiedTerrain s = SimplifyTerrain(slope.In(), DefaultSettings(), style, options);
        ExpectSound(slope.In(), DefaultSettings(), style, options, s);
        // Two triangles are the least that can cover a rectangle, whichever way the cells are
        // split.
        EXPECT_EQ(s.prisms.size(), 2u);
        EXPECT_EQ(s.errorReached, 0);
    }
}

TEST(Simplify, TexturesByColourKeepTheirBorders) {
    std::mt19937 rng(5);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // Few colours, in blobs, so that regions and borders both occur.
        Palette palette(256);
        // Three colours with one clearly strongest channel and one even grey, so each colour class
        // occurs.
        const PaletteEntry pick[4] = {
            {200, 40, 40, 0}, {40, 200, 40, 0}, {40, 40, 200, 0}, {120, 120, 120, 0}};
        // Each colour takes 64 neighbouring indices, and the round shifts which comes first: in
        // round 0 indices 0 to 63 are red, in round 1 green. Similar heights therefore share a
        // colour and form regions. Round 5 draws every entry at random instead, which breaks the
        // regions up; the braces fix the order of the three draws.
        for (std::size_t i = 0; i < 256; ++i)
            palette[i] = round == 5 ? PaletteEntry{static_cast<std::uint8_t>(rng()),
                                                   static_cast<std::uint8_t>(rng()),
                                                   static_cast<std::uint8_t>(rng()), 0}
                                    : pick[(i / 64 + static_cast<std::size_t>(round)) % 4];
        const auto terrain = test::RandomHills(rng, 30 + static_cast<std::uint32_t>(round) * 3, 27,
                                               round == 4 ? 255 : 10, palette);
        AppSettings settings = DefaultSettings();
        settings.TextureByColour = 1;
        // Detail flags change the suffix, not the texture. Varying them makes borders differ in
        // suffix as well, and ExpectSound compares both.
        settings.DetailRed = round % 2;
        settings.DetailFace = round == 3;
        for (const SplitStyle style : {SplitStyle::Cross, SplitStyle::Slash}) {
            SimplifyOptions options;
            options.maxError = static_cast<std::uint32_t>(round * 3);
            const SimplifiedTerrain s = SimplifyTerrain(terrain.In(), settings, style, options);
            ExpectSound(terrain.In(), settings, style, options, s);
        }
    }
}

TEST(Simplify, BudgetIsNeverExceededAndKeepsTheBestSurface) {
    std::mt19937 rng(3);
    const auto terrain = test::RandomHills(rng, 60, 45, 12);
    const AppSettings settings = DefaultSettings();
    // Starts at the largest value so that the first budget passes whatever its error. From there
    // the error may stay or fall as the budget grows.
    std::int64_t previous = std::numeric_limits<std::int64_t>::max();
    for (const std::uint64_t budget : {2u, 3u, 10u, 50u, 200u, 1000u, 6000u}) {
        SCOPED_TRACE(budget);
        SimplifyOptions options;
        options.maxBrushes = budget;
        const SimplifiedTerrain s =
            SimplifyTerrain(terrain.In(), settings, SplitStyle::Cross, options);
        ExpectSound(terrain.In(), settings, SplitStyle::Cross, options, s);
        EXPECT_LE(s.errorReached, previous) << "a larger budget gave a worse surface";
        previous = s.errorReached;
    }
    // At one pixel to a cell, 60 x 45 pixels make 59 x 44 cells and 5192 exact brushes. The last
    // budget of 6000 has room for all of them, so nothing may be left to improve.
    EXPECT_EQ(previous, 0);

    // Both: the error stops the refinement before the budget does.
    SimplifyOptions both;
    // The budget here is far above the exact count, so the result has to be identical, prism by
    // prism, to that of the error limit alone.
    both.maxError = 6;
    both.maxBrushes = 100000;
    SimplifyOptions errorOnly;
    errorOnly.maxError = 6;
    const auto a = SimplifyTerrain(terrain.In(), settings, SplitStyle::Cross, both);
    const auto b = SimplifyTerrain(terrain.In(), settings, SplitStyle::Cross, errorOnly);
    EXPECT_EQ(a.prisms, b.prisms);
    both.maxBrushes = 20;
    const auto c = SimplifyTerrain(terrain.In(), settings, SplitStyle::Cross, both);
    ExpectSound(terrain.In(), settings, SplitStyle::Cross, both, c);
    // With only 20 brushes the error of 6 cannot be kept. ExpectSound does not compare the error
    // with its limit when a budget is set, so this line proves that the budget was the one that
    // decided.
    EXPECT_GT(c.errorReached, 6);
}

TEST(Simplify, BordersBeyondTheBudgetAreRefusedWithTheirCount) {
    // Stripes of red and blue: every column border needs its cells kept.
    Palette palette(256);
    // Pure red and pure blue give the same level by either colour method, 85 or 255. The ground is
    // flat, and the borders between stripes are the only reason to keep brushes.
    palette[0] = {255, 0, 0, 0};
    palette[1] = {0, 0, 255, 0};
    const auto stripes = test::MakeTerrain(
        16, 16, [](std::uint32_t x, std::uint32_t) { return static_cast<std::uint8_t>(x / 3 % 2); },
        palette);
    AppSettings settings = DefaultSettings();
    settings.TextureByColour = 1;
    SimplifyOptions options;
    options.maxBrushes = 10;
    const SimplifiedTerrain s = SimplifyTerrain(stripes.In(), settings, SplitStyle::Cross, options);
    ASSERT_TRUE(s.refused);
    EXPECT_GT(s.bordersNeed, 10u);
    // A refusal comes with no partial surface, only with the count that would be enough.
    EXPECT_TRUE(s.prisms.empty());
    // With the budget the borders need, it goes through.
    options.maxBrushes = s.bordersNeed;
    const SimplifiedTerrain ok =
        SimplifyTerrain(stripes.In(), settings, SplitStyle::Cross, options);
    ExpectSound(stripes.In(), settings, SplitStyle::Cross, options, ok);
    EXPECT_EQ(BordersNeedMessage(321, 10),
              "The borders between textures need 321 brushes, more than the budget of 10.");
    // Any budget from there on gives a sound surface within it, also where a
    // refinement crosses a border and would need more brushes to mend it.
    // Red ground below index 128, blue above, heights rising with the index.
    Palette shades(256);
    for (std::size_t i = 0; i < 256; ++i)
        shades[i] = i < 128 ? PaletteEntry{static_cast<std::uint8_t>(2 * i), 0, 0, 0}
                            : PaletteEntry{0, 0, static_cast<std::uint8_t>(2 * (i - 128)), 0};
    const auto blobs = test::MakeTerrain(
        28, 24,
        [&](std::uint32_t x, std::uint32_t r) {
            // The height index stays between 10 and 110, so red ground uses 10 to 110 and blue 138
            // to 238. Neither reaches the black entries at 0 and 128, and a value of h gives both
            // colours the same strength, so heights run on smoothly over a border.
            const int h = 60 + static_cast<int>(50 * std::sin(0.4 * x) * std::cos(0.3 * r));
            return static_cast<std::uint8_t>(((x / 6 + r / 8) % 2 == 0 ? 0 : 128) + h);
        },
        shades);
    // A long narrow map: its rectangle alone is two needles.
    const auto strip = test::MakeTerrain(120, 4, [&](std::uint32_t x, std::uint32_t r) {
        // The values lie between 60 and 167 and fit a byte. Split once, 119 x 3 square cells would
        // leave an angle of about 1.4 degrees, below the 3 that ExpectSound demands.
        return static_cast<std::uint8_t>(100 + 40 * std::sin(0.3 * x) + 9 * r);
    });
    for (const test::Terrain* t : {&stripes, &blobs, &strip}) {
        // The strip has no texture borders in play, so its need comes from the needle rule alone.
        settings.TextureByColour = t == &strip ? 0 : 1;
        // A budget of 2 is too small for all three maps; this first run serves to learn the count
        // they ask for.
        options.maxBrushes = 2;
        const std::uint64_t need =
            SimplifyTerrain(t->In(), settings, SplitStyle::Cross, options).bordersNeed;
        ASSERT_GT(need, 2u);
        // Tries thirty budgets in a row from the smallest accepted one, as a surface that breaks
        // the limit by a brush or two shows up only at certain budgets.
        for (std::uint64_t budget = need; budget < need + 30; ++budget) {
            SCOPED_TRACE(budget);
            options.maxBrushes = budget;
            const SimplifiedTerrain within =
                SimplifyTerrain(t->In(), settings, SplitStyle::Cross, options);
            ExpectSound(t->In(), settings, SplitStyle::Cross, options, within);
        }
    }
    EXPECT_EQ(TerrainNeedsMessage(40, 10),
              "The terrain needs at least 40 brushes, more than the budget of 10.");
    // Without textures by colour, the colours do not matter.
    settings.TextureByColour = 0;
    options.maxBrushes = 10;
    EXPECT_FALSE(SimplifyTerrain(stripes.In(), settings, SplitStyle::Cross, options).refused);
}

TEST(Simplify, TerrainPrismsAreTheExactOnesWithoutOptions) {
    std::mt19937 rng(9);
    const auto terrain = test::RandomHills(rng, 12, 9, 40);
    std::vector<TerrainPrism> exact, mapped;
    ForEachExactPrism(terrain.In(), DefaultSettings(), SplitStyle::Cross,
                      [&](const TerrainPrism& p) { exact.push_back(p); });
    const TerrainPrismsSummary none =
        ForEachTerrainPrism(terrain.In(), DefaultSettings(), SplitStyle::Cross, {},
                            [&](const TerrainPrism& p) { mapped.push_back(p); });
    // The vectors are compared element by element, so the order of the prisms counts too.
    EXPECT_EQ(mapped, exact);
    EXPECT_FALSE(none.simplified);
    EXPECT_EQ(none.brushes, exact.size());

    mapped.clear();
    SimplifyOptions options;
    options.maxError = 3;
    const TerrainPrismsSummary simple =
        ForEachTerrainPrism(terrain.In(), DefaultSettings(), SplitStyle::Cross, options,
                            [&](const TerrainPrism& p) { mapped.push_back(p); });
    EXPECT_TRUE(simple.simplified);
    EXPECT_EQ(simple.brushes, mapped.size());
    // Two separate runs on the same input must agree, which also rules out any dependence on
    // chance in the simplifier.
    EXPECT_EQ(mapped,
              SimplifyTerrain(terrain.In(), DefaultSettings(), SplitStyle::Cross, options).prisms);
}

TEST(Simplify, CancelStopsTheTriangulation) {
    std::mt19937 rng(2);
    const auto terrain = test::RandomHills(rng, 100, 100, 20);
    SimplifyOptions options;
    options.maxError = 0;
    int calls = 0;
    // The callback agrees twice and declines on the third call. The map must be big enough to
    // report progress three times, or nothing would be thrown and the test would fail.
    EXPECT_THROW(SimplifyTerrain(terrain.In(), DefaultSettings(), SplitStyle::Cross, options,
                                 [&](std::uint64_t, std::uint64_t) { return ++calls < 3; }),
                 ExportCancelled);
}

} // namespace
} // namespace hw

namespace hw {
namespace {

// HW_SAMPLES_DIR has to be a string constant set by the build; the slash before the file name is
// added here.
LoadedImage LoadSample(const std::string& name) {
    FileByteSource source(std::string(HW_SAMPLES_DIR) + "/" + name);
    LoadOutcome outcome = CheckLoadedImage(ReadBmpFile(source));
    EXPECT_TRUE(outcome.image.has_value()) << name;
    return std::move(*outcome.image);
}

TEST(Simplify, SamplesStaySoundUnderBothLimits) {
    struct Case {
        const char* file;
        std::uint32_t grid, xs;
        std::optional<std::uint32_t> error;
        std::optional<std::uint64_t> budget;
        bool byColour;
    };
    // Covers an error alone, a budget alone and, for the crater, both together.
    const Case cases[] = {
        {"hills.bmp", 1, 32, 2, std::nullopt, false},
        {"hills.bmp", 1, 16, 2, std::nullopt, false},
        {"hills.bmp", 2, 32, std::nullopt, 500, false},
        {"crater.bmp", 1, 32, 3, 3000, false},
        {"coloured.bmp", 1, 32, 4, std::nullopt, true},
        {"coloured.bmp", 2, 32, std::nullopt, 4000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " grid " << c.grid);
        const LoadedImage image = LoadSample(c.file);
        ExportOptions options;
        options.gridSize = c.grid;
        options.xSize = options.ySize = c.xs;
        std::vector<std::uint8_t> grid;
        const TerrainInput in = MakeTerrainInput(image, options, grid);
        AppSettings settings = DefaultSettings();
        settings.TextureByColour = c.byColour;
        // Has an effect only in the cases by colour, where red brushes then carry the detail
        // suffix; otherwise all suffixes stay plain.
        settings.DetailRed = 1;
        SimplifyOptions simplify;
        simplify.maxError = c.error;
        simplify.maxBrushes = c.budget;
        const SimplifiedTerrain s = SimplifyTerrain(in, settings, SplitStyle::Cross, simplify);
        ExpectSound(in, settings, SplitStyle::Cross, simplify, s);
    }
}

TEST(Simplify, HillsAtErrorTwoTakeAtMostFourThousandBrushes) {
    const LoadedImage image = LoadSample("hills.bmp");
    std::vector<std::uint8_t> grid;
    const TerrainInput in = MakeTerrainInput(image, ExportOptions{}, grid);
    SimplifyOptions options;
    options.maxError = 2;
    const SimplifiedTerrain s = SimplifyTerrain(in, DefaultSettings(), SplitStyle::Cross, options);
    // ExpectSound would accept the exact map as a result. This ceiling is what notices a
    // simplifier that still gives sound surfaces but merges too little.
    EXPECT_LE(s.prisms.size(), 4000u);
    EXPECT_LE(s.errorReached, 2);
}

} // namespace
} // namespace hw
