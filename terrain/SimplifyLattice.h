#pragma once
// The ground the simplifier works on: the lattice of the grid's corners with
// their heights, the texture region of every cell where textures go by colour,
// and the measure of one triangle over it (its largest vertical error at the
// corners it covers, and whether it keeps to one texture region). Corners are
// numbered u + v * nx, u across the cells from the left and v up the rows of
// cells from the bottom of the picture; all lattice arithmetic is exact.
// The insertion (GreedyInsertion.h) and the removal (CornerRemoval.h) both
// judge triangles by this measure alone.

#include "settings/AppSettings.h"
#include "terrain/TerrainBrushes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace hw::simplify {

using Id = std::uint32_t; // a corner of the lattice: u + v * nx
constexpr Id kNoPoint = std::numeric_limits<Id>::max();
constexpr std::int32_t kNoEdge = -1;

// Triangles that cover exact triangles of different textures come before any
// height error, the larger first.
constexpr double kInvalid = 1e18;
// Then needles, the thinnest first.
constexpr double kNeedle = 1e15;
// A corner counts as on the surface when it is this close (map units).
constexpr double kSlack = 1e-6;

// The smallest angle a simplified triangle may take, seen from above in map
// units, unless the triangle is one of a cell's exact halves. Compilers split
// brushes with long thin tops into slivers and tiny portals; the exact
// export's own triangles have 45 degrees with square cells.
constexpr double kMinAngleDegrees = 3.0;

struct P2 {
    std::int64_t u, v;
};

inline std::int64_t Orient(P2 a, P2 b, P2 c) {
    return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

// Positive when d lies inside the circle through the counter-clockwise a, b, c.
inline bool InCircle(P2 a, P2 b, P2 c, P2 d) {
    // Exact for any lattice that fits in memory; the squared distances of
    // large maps overflow 64 bits.
    __extension__ typedef __int128 W;
    const W adx = a.u - d.u, ady = a.v - d.v;
    const W bdx = b.u - d.u, bdy = b.v - d.v;
    const W cdx = c.u - d.u, cdy = c.v - d.v;
    const W ad = adx * adx + ady * ady;
    const W bd = bdx * bdx + bdy * bdy;
    const W cd = cdx * cdx + cdy * cdy;
    const W det =
        adx * (bdy * cd - bd * cdy) - ady * (bdx * cd - bd * cdx) + ad * (bdx * cdy - bdy * cdx);
    return det > 0;
}

inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    if (b < 0) {
        a = -a;
        b = -b;
    }
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
inline std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}

// --- The corner lattice and its texture regions ------------------------------

// Cell information bits: the keys of the exact halves, whether they differ,
// and which diagonal the exact export cuts the cell along.
constexpr std::uint8_t kKeyMask = 3;
constexpr std::uint8_t kMixed = 1u << 4;
constexpr std::uint8_t kSlashCell = 1u << 5;

class Lattice {
  public:
    // The corners of in's cells, their heights and, where textures go by
    // colour and differ, the texture region of every cell. Throws
    // std::length_error for a grid too large to number its corners.
    Lattice(const TerrainInput& in, const AppSettings& settings, SplitStyle style);

    bool Constrained() const { return !cell.empty(); }
    std::int64_t CellsAcross() const { return nx - 1; }
    std::uint8_t Cell(std::int64_t i, std::int64_t j) const {
        return cell[static_cast<std::size_t>(i + j * (nx - 1))];
    }
    P2 At(Id p) const {
        return {static_cast<std::int64_t>(p) % nx, static_cast<std::int64_t>(p) / nx};
    }
    Id IdOf(std::int64_t u, std::int64_t v) const { return static_cast<Id>(u + v * nx); }
    double Z(Id p) const { return static_cast<double>(z[p]); }
    bool OnBorder(P2 p) const { return p.u == 0 || p.v == 0 || p.u == nx - 1 || p.v == ny - 1; }

    std::int64_t nx = 0, ny = 0;
    std::uint32_t xSize = 32, ySize = 32;
    std::vector<std::int64_t> z;
    std::vector<std::uint8_t> cell;
    std::vector<std::uint32_t> nextDiff;
    std::array<ColourClass, 4> keyClass{ColourClass::Grey, ColourClass::Grey, ColourClass::Grey,
                                        ColourClass::Grey};
};

// --- Measuring one triangle -------------------------------------------------------

struct TriangleCheck {
    double maxError = 0; // at the corners inside or on the triangle
    Id worst = kNoPoint; // where, unless every corner lies on the plane
    bool valid = true;   // covers exact triangles of one key only
    int key = 0;
    std::int64_t badI = -1, badJ = -1; // a cell that makes it invalid
};

// The corners inside or on the counter-clockwise triangle a, b, c, row by row:
// visit(v, uFirst, uLast).
template <class Visit> void ForEachRow(P2 a, P2 b, P2 c, Visit&& visit) {
    const std::int64_t v0 = std::min({a.v, b.v, c.v});
    const std::int64_t v1 = std::max({a.v, b.v, c.v});
    const std::int64_t u0 = std::min({a.u, b.u, c.u});
    const std::int64_t u1 = std::max({a.u, b.u, c.u});
    const std::array<std::pair<P2, P2>, 3> edges{{{a, b}, {b, c}, {c, a}}};
    for (std::int64_t v = v0; v <= v1; ++v) {
        std::int64_t lo = u0, hi = u1;
        for (const auto& [p, q] : edges) {
            // Inside: (q - p) x (x - p) >= 0, that is A u + C >= 0.
            const std::int64_t A = -(q.v - p.v);
            const std::int64_t C = (q.u - p.u) * (v - p.v) + (q.v - p.v) * p.u;
            if (A > 0) {
                lo = std::max(lo, CeilDiv(-C, A));
            } else if (A < 0) {
                hi = std::min(hi, FloorDiv(C, -A));
            } else if (C < 0) {
                hi = lo - 1;
            }
        }
        if (lo <= hi) {
            visit(v, lo, hi);
        }
    }
}

// The error and the texture region of the counter-clockwise triangle ia, ib, ic.
TriangleCheck Measure(const Lattice& L, Id ia, Id ib, Id ic);
// The same for a surface that stands at heights za, zb, zc over the three
// corners instead of at the corners' own heights.
TriangleCheck MeasureOver(const Lattice& L, Id ia, Id ib, Id ic, double za, double zb, double zc);
// The texture region alone (valid, key and the cell that spoils it; the
// error is left as it is).
void CheckColours(const Lattice& L, P2 a, P2 b, P2 c, TriangleCheck& out);
// Narrows [lo, hi] to the heights the surface may take over corner w of the
// counter-clockwise triangle w, a, b (standing at za and zb over a and b) so
// that every corner of the lattice inside or on the triangle stays within
// limit of the surface. Leaves lo > hi when no height does; may stop early
// then.
void NarrowHeight(const Lattice& L, Id w, Id a, Id b, double za, double zb, double limit,
                  double& lo, double& hi);

// The smallest angle of the triangle seen from above, in map units.
double MinAngleDegrees(const Lattice& L, P2 a, P2 b, P2 c);
// Whether the triangle is half of one cell.
bool IsHalfCell(P2 a, P2 b, P2 c);
// Half a cell, or no angle below kMinAngleDegrees: a triangle the compilers take well.
bool Shapely(const Lattice& L, P2 a, P2 b, P2 c);

} // namespace hw::simplify
