/*
 * Holds the corner grid that simplification works on and measures triangles against it. The
 * constructor stores each corner's height and, where textures differ, a packed byte per cell and a
 * table for testing a run of cells in one lookup. MeasureOver compares a triangle's plane with the
 * stored heights, then has CheckColours test that it covers a single texture key. NarrowHeight
 * finds which heights one corner may take within an error limit, and Shapely turns down thin
 * triangles.
 */
#include "terrain/SimplifyLattice.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace hw::simplify {

Lattice::Lattice(const TerrainInput& in, const AppSettings& settings, SplitStyle style) {
    const std::uint64_t across = ::hw::CellsAcross(in);
    const std::uint64_t down = ::hw::CellsDown(in);
    // Ids number the corners row by row and must stay below kNoPoint, which stands for no corner.
    // The side limits also cover a product that wraps in 64 bits, since one side is then above
    // 2^30.
    if ((across + 1) * (down + 1) >= kNoPoint || across + 1 > (1u << 30) || down + 1 > (1u << 30)) {
        throw std::length_error("height map too large to simplify");
    }
    nx = static_cast<std::int64_t>(across + 1);
    ny = static_cast<std::int64_t>(down + 1);
    xSize = in.xSize;
    ySize = in.ySize;
    const ColourMethod method = ColourMethodOf(settings.ColourMethod);

    z.resize(static_cast<std::size_t>(nx * ny));
    // Without cells there is nothing to read heights from, and the clamping to ny - 2 and nx - 2
    // below needs at least two corners each way.
    if (across == 0 || down == 0) {
        return;
    }
    for (std::int64_t v = 0; v < ny; ++v) {
        // No cell starts at the last row or column of corners, so these are read as the far
        // corners of the cell before. With ny = 5, v = 4 gives j = 3 and b = 1.
        const auto j = static_cast<std::uint64_t>(std::min(v, ny - 2));
        const auto b = static_cast<unsigned>(static_cast<std::uint64_t>(v) - j);
        for (std::int64_t u = 0; u < nx; ++u) {
            const auto i = static_cast<std::uint64_t>(std::min(u, nx - 2));
            const auto a = static_cast<unsigned>(static_cast<std::uint64_t>(u) - i);
            z[static_cast<std::size_t>(u + v * nx)] = CornerOfCell(in, method, i, j, a, b).top.z;
        }
    }

    // Classes whose top faces read alike share a key; the first class of
    // a key in this order stands for it (grey first, the plain texture).
    // The ground's rules are no border: they are decided on each final
    // triangle, so a class that follows the ground keeps it whatever the
    // slope and the height below it.
    constexpr std::array<ColourClass, 4> order{ColourClass::Grey, ColourClass::Red,
                                               ColourClass::Green, ColourClass::Blue};
    // Keys are numbered from 0 as they are found. If Grey and Red read alike while Green and Blue
    // each differ from the rest, the keys are 0, 0, 1 and 2.
    std::array<int, 4> keyOfClass{};
    int keys = 0;
    for (const ColourClass cls : order) {
        int found = -1;
        for (int k = 0; k < keys; ++k) {
            if (TopsAlike(settings, keyClass[static_cast<std::size_t>(k)], cls)) {
                found = k;
            }
        }
        if (found < 0) {
            found = keys++;
            keyClass[static_cast<std::size_t>(found)] = cls;
        }
        keyOfClass[static_cast<std::size_t>(cls)] = found;
    }
    if (keys == 1) {
        return;
    }

    const std::uint64_t cells = across * down;
    cell.resize(static_cast<std::size_t>(cells));
    bool any = false;
    for (std::uint64_t j = 0; j < down; ++j) {
        for (std::uint64_t i = 0; i < across; ++i) {
            std::array<PaletteEntry, 4> colour;
            for (unsigned b = 0; b < 2; ++b) {
                for (unsigned a = 0; a < 2; ++a) {
                    // a + 2 * b is the corner numbering that the recipe's triangles index with
                    // below.
                    colour[a + 2 * b] = CornerOfCell(in, method, i, j, a, b).colour;
                }
            }
            const CellKind kind = KindOfCell(style, i, j);
            const auto& recipe = CellRecipe(kind);
            std::array<int, 2> key{};
            for (std::size_t n = 0; n < 2; ++n) {
                const auto& t = recipe[n].triangle;
                const ColourClass cls = DominantChannel(colour[static_cast<std::size_t>(t[0])],
                                                        colour[static_cast<std::size_t>(t[1])],
                                                        colour[static_cast<std::size_t>(t[2])]);
                key[n] = keyOfClass[static_cast<std::size_t>(cls)];
            }
            // The first half's key sits in bits 0 and 1, the second's in bits 2 and 3; four
            // classes give keys 0 to 3 at most. Keys 1 and 2 pack to 1 | 8 = 9 before the flags.
            std::uint8_t info = static_cast<std::uint8_t>(key[0] | (key[1] << 2));
            if (key[0] != key[1]) {
                info |= kMixed;
            }
            if (kind == CellKind::Slash) {
                info |= kSlashCell;
            }
            cell[static_cast<std::size_t>(i + j * across)] = info;
            // Cell 0 is written on the first turn, so its key is known whenever this compares with
            // it.
            if (key[0] != key[1] || key[0] != (cell[0] & kKeyMask)) {
                any = true;
            }
        }
    }
    if (!any) {
        // One texture everywhere: nothing to keep apart.
        cell.clear();
        return;
    }
    // For every cell, the next cell to its right in the row that is mixed
    // or of another key: a row of cells is one region in constant time.
    nextDiff.resize(static_cast<std::size_t>(cells));
    for (std::uint64_t j = 0; j < down; ++j) {
        std::uint32_t next = static_cast<std::uint32_t>(across);
        // Going from the right, each cell takes next before the border on its own left is tested.
        // A row with keys 0 0 1 1 gets 2 2 4 4, where 4 is the end of the row.
        for (std::uint64_t i = across; i-- > 0;) {
            const std::size_t at = static_cast<std::size_t>(i + j * across);
            nextDiff[at] = next;
            const std::uint8_t c = cell[at];
            if (i > 0) {
                const std::uint8_t left = cell[at - 1];
                if ((c & kMixed) || (left & kMixed) || (c & kKeyMask) != (left & kKeyMask)) {
                    next = static_cast<std::uint32_t>(i);
                }
            }
        }
    }
}

namespace {

// The u range of the cells that the triangle covers with some area in the
// band of cells j (between rows j and j + 1): [first, last].
std::pair<std::int64_t, std::int64_t> CellSpan(P2 a, P2 b, P2 c, std::int64_t j) {
    std::int64_t lo = std::numeric_limits<std::int64_t>::max();
    std::int64_t hi = std::numeric_limits<std::int64_t>::min();
    const std::array<std::pair<P2, P2>, 3> edges{{{a, b}, {b, c}, {c, a}}};
    for (auto [p, q] : edges) {
        if (p.v > q.v) {
            std::swap(p, q);
        }
        // The edge is clipped to the band; one that merely touches it has y0 equal to y1 and still
        // adds that point.
        const std::int64_t y0 = std::max(p.v, j);
        const std::int64_t y1 = std::min(q.v, j + 1);
        if (y0 > y1) {
            continue;
        }
        if (p.v == q.v) {
            lo = std::min({lo, p.u, q.u});
            hi = std::max({hi, p.u, q.u});
            continue;
        }
        // u at height y on the edge: p.u + (y - p.v) (q.u - p.u) / (q.v - p.v).
        const std::int64_t dv = q.v - p.v;
        for (const std::int64_t y : {y0, y1}) {
            const std::int64_t num = p.u * dv + (y - p.v) * (q.u - p.u);
            // Rounding goes outwards so that partly covered cells count. The edge from (0, 0) to
            // (3, 2) crosses v = 1 at u = 1.5, which gives 1 as a lower end and 2 as an upper end.
            lo = std::min(lo, FloorDiv(num, dv));
            hi = std::max(hi, CeilDiv(num, dv));
        }
    }
    // hi is a corner position, so the last cell is the one to its left: corners 1 to 3 span cells
    // 1 and 2.
    return {lo, hi - 1};
}

} // namespace

// Finds the one key a triangle covers, or names a cell in badI and badJ that prevents it. Half
// cells are looked up directly and other triangles go band by band, so the work grows with their
// height in rows and not with their area. Corners are expected counter-clockwise, as a half cell
// is known by a doubled area of +1.
void CheckColours(const Lattice& L, P2 a, P2 b, P2 c, TriangleCheck& out) {
    out.valid = true;
    out.key = 0;
    if (!L.Constrained()) {
        return;
    }
    const std::int64_t area2 = Orient(a, b, c);
    const std::int64_t u0 = std::min({a.u, b.u, c.u});
    const std::int64_t v0 = std::min({a.v, b.v, c.v});
    // The area alone is not enough: (0, 0), (2, 1), (1, 1) also has a doubled area of 1 but is two
    // cells wide.
    if (area2 == 1 && std::max({a.u, b.u, c.u}) == u0 + 1 && std::max({a.v, b.v, c.v}) == v0 + 1) {
        // Half a cell: one of the exact triangles if it has the cell's diagonal.
        const std::uint8_t info = L.Cell(u0, v0);
        // The corner the triangle lacks names its half and its diagonal.
        bool has[2][2] = {{false, false}, {false, false}};
        for (const P2 p : {a, b, c}) {
            has[p.u - u0][p.v - v0] = true;
        }
        const bool slash = !has[1][0] || !has[0][1]; // missing c10 or c01: cut c00-c11
        if (slash == ((info & kSlashCell) != 0)) {
            // Backslash halves: 0 holds c00, 1 holds c11. Slash: 0 holds c01, 1 holds c10.
            const bool first = slash ? has[0][1] : has[0][0];
            out.key = first ? (info & kKeyMask) : ((info >> 2) & kKeyMask);
            return;
        }
        // Cut along the other diagonal, the triangle overlaps both exact halves, so it passes only
        // if they share a key.
        if (!(info & kMixed)) {
            out.key = info & kKeyMask;
            return;
        }
        out.valid = false;
        out.badI = u0;
        out.badJ = v0;
        return;
    }
    const std::int64_t v1 = std::max({a.v, b.v, c.v});
    const std::int64_t across = L.CellsAcross();
    int key = -1;
    for (std::int64_t j = v0; j < v1; ++j) {
        auto [first, last] = CellSpan(a, b, c, j);
        first = std::max<std::int64_t>(first, 0);
        last = std::min<std::int64_t>(last, across - 1);
        if (first > last) {
            continue;
        }
        const std::size_t at = static_cast<std::size_t>(first + j * across);
        const std::uint8_t info = L.cell[at];
        std::int64_t bad = -1;
        // A mixed cell in the span fails the triangle even if only one of its halves is covered.
        // Otherwise nextDiff settles the whole band: if it says 6, a span ending at 8 fails at
        // cell 6 and one ending at 5 has a single key, still to be compared with the earlier
        // bands.
        if (info & kMixed) {
            bad = first;
        } else if (L.nextDiff[at] <= static_cast<std::uint32_t>(last)) {
            bad = L.nextDiff[at];
        } else if (key >= 0 && key != (info & kKeyMask)) {
            bad = first;
        }
        if (bad >= 0) {
            out.valid = false;
            out.badI = bad;
            out.badJ = j;
            return;
        }
        key = info & kKeyMask;
    }
    // key is still -1 if no band held a cell, and 0 is reported then.
    out.key = std::max(key, 0);
}

TriangleCheck Measure(const Lattice& L, Id ia, Id ib, Id ic) {
    return MeasureOver(L, ia, ib, ic, L.Z(ia), L.Z(ib), L.Z(ic));
}

// Lays a plane through the three given heights, which need not be the corners' own, and keeps the
// largest vertical gap at the lattice corners the triangle covers. The doubled area is a divisor,
// so the three corners must not lie on one line.
TriangleCheck MeasureOver(const Lattice& L, Id ia, Id ib, Id ic, double hA, double hB, double hC) {
    const P2 a = L.At(ia), b = L.At(ib), c = L.At(ic);
    TriangleCheck out;
    // The plane z = za + gu (u - ua) + gv (v - va).
    const double d = static_cast<double>(Orient(a, b, c));
    const double zb = hB - hA, zc = hC - hA;
    const double bu = static_cast<double>(b.u - a.u), bv = static_cast<double>(b.v - a.v);
    const double cu = static_cast<double>(c.u - a.u), cv = static_cast<double>(c.v - a.v);
    // With heights 0, 8, 0 at (0, 0), (4, 0), (0, 4), gu is 8 * 4 / 16 = 2 and gv is 0. The plane
    // is then 2 at (1, 1), and a stored height of 5 there is an error of 3.
    const double gu = (zb * cv - zc * bv) / d;
    const double gv = (bu * zc - cu * zb) / d;
    const double za = hA;
    // Starting from the slack makes smaller gaps count as rounding noise: worst stays kNoPoint and
    // maxError becomes 0.
    double best = kSlack;
    const std::int64_t* z = L.z.data();
    ForEachRow(a, b, c, [&](std::int64_t v, std::int64_t u0, std::int64_t u1) {
        const std::int64_t row = v * L.nx;
        // The height is worked out afresh for each row and then stepped by gu, so rounding errors
        // add up along one row only.
        double s = za + gu * static_cast<double>(u0 - a.u) + gv * static_cast<double>(v - a.v);
        for (std::int64_t u = u0; u <= u1; ++u, s += gu) {
            const double e = std::fabs(s - static_cast<double>(z[row + u]));
            if (e > best) {
                best = e;
                out.worst = static_cast<Id>(row + u);
            }
        }
    });
    out.maxError = out.worst == kNoPoint ? 0.0 : best;
    CheckColours(L, a, b, c, out);
    return out;
}

// Narrows [lo, hi], the heights w may take, until the surface over w, a, b stays within limit at
// the lattice corners it covers. It never widens the range, so one pair can be passed through
// several triangles around w; lo > hi afterwards means that no height fits.
void NarrowHeight(const Lattice& L, Id iw, Id ia, Id ib, double za, double zb, double limit,
                  double& lo, double& hi) {
    const P2 w = L.At(iw), a = L.At(ia), b = L.At(ib);
    // The surface over corner q is lw zw + rest, with lw the barycentric
    // weight of w and rest = la za + lb zb, both linear along a row.
    const double d = static_cast<double>(Orient(w, a, b));
    // These are the changes for one step in u. The three weights add up to 1, so b's weight
    // changes by minus the sum of the other two, which gives drest.
    const double dlw = static_cast<double>(a.v - b.v) / d;
    const double dla = static_cast<double>(b.v - w.v) / d;
    const double drest = dla * za - (dlw + dla) * zb;
    const std::int64_t* z = L.z.data();
    ForEachRow(w, a, b, [&](std::int64_t v, std::int64_t u0, std::int64_t u1) {
        // A return leaves only the current row's callback, so later rows must pass over an emptied
        // range themselves.
        if (lo > hi) {
            return;
        }
        double lw = static_cast<double>(Orient(a, b, P2{u0, v})) / d;
        const double la = static_cast<double>(Orient(b, w, P2{u0, v})) / d;
        double rest = la * za + (1.0 - lw - la) * zb;
        const std::int64_t* row = z + v * L.nx;
        for (std::int64_t u = u0; u <= u1; ++u, lw += dlw, rest += drest) {
            const double off = static_cast<double>(row[u]) - rest;
            if (lw < 1e-9) {
                // On the edge a-b: w's height does not move the surface there.
                if (std::fabs(off) > limit) {
                    // An empty range is how failure is reported, since no height of w can mend a
                    // corner on that edge.
                    lo = 1;
                    hi = 0;
                    return;
                }
                continue;
            }
            // Solves |lw * zw - off| <= limit for zw. With lw = 0.5, off = 10 and limit = 4, w
            // must stand between 12 and 28.
            const double inverse = 1.0 / lw;
            const double middle = off * inverse, reach = limit * inverse;
            lo = std::max(lo, middle - reach);
            hi = std::min(hi, middle + reach);
            if (lo > hi) {
                return;
            }
        }
    });
}

// Angles are taken in map units seen from above, so the cell sizes count and heights do not: half
// of a 64 by 128 cell gives about 26.6 degrees. The absolute cross product makes the winding
// irrelevant, and atan2 handles obtuse angles as well.
double MinAngleDegrees(const Lattice& L, P2 a, P2 b, P2 c) {
    const auto map = [&](P2 p) {
        return std::array<double, 2>{-static_cast<double>(p.v) * L.xSize,
                                     static_cast<double>(p.u) * L.ySize};
    };
    const std::array<std::array<double, 2>, 3> q{map(a), map(b), map(c)};
    double smallest = 180;
    for (int k = 0; k < 3; ++k) {
        const auto& o = q[static_cast<std::size_t>(k)];
        const auto& p = q[static_cast<std::size_t>((k + 1) % 3)];
        const auto& r = q[static_cast<std::size_t>((k + 2) % 3)];
        const double e1x = p[0] - o[0], e1y = p[1] - o[1];
        const double e2x = r[0] - o[0], e2y = r[1] - o[1];
        const double angle = std::atan2(std::fabs(e1x * e2y - e1y * e2x), e1x * e2x + e1y * e2y) *
                             180.0 / std::numbers::pi;
        smallest = std::min(smallest, angle);
    }
    return smallest;
}

// Three corners not on one line whose box is a single cell can only be half of that cell.
bool IsHalfCell(P2 a, P2 b, P2 c) {
    const std::int64_t u0 = std::min({a.u, b.u, c.u}), v0 = std::min({a.v, b.v, c.v});
    return std::max({a.u, b.u, c.u}) == u0 + 1 && std::max({a.v, b.v, c.v}) == v0 + 1;
}

// Half cells pass at any angle, because with very unequal cell sizes even the exact triangles
// could fall below the limit.
bool Shapely(const Lattice& L, P2 a, P2 b, P2 c) {
    return IsHalfCell(a, b, c) || MinAngleDegrees(L, a, b, c) >= kMinAngleDegrees;
}

} // namespace hw::simplify
