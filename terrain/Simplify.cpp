#include "terrain/Simplify.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string_view>

namespace hw {

namespace {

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

std::int64_t Orient(P2 a, P2 b, P2 c) {
    return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

// Positive when d lies inside the circle through the counter-clockwise a, b, c.
bool InCircle(P2 a, P2 b, P2 c, P2 d) {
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

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    if (b < 0) {
        a = -a;
        b = -b;
    }
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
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
    Lattice(const TerrainInput& in, const AppSettings& settings, SplitStyle style) {
        const std::uint64_t across = ::hw::CellsAcross(in);
        const std::uint64_t down = ::hw::CellsDown(in);
        if ((across + 1) * (down + 1) >= kNoPoint || across + 1 > (1u << 30) ||
            down + 1 > (1u << 30)) {
            throw std::length_error("height map too large to simplify");
        }
        nx = static_cast<std::int64_t>(across + 1);
        ny = static_cast<std::int64_t>(down + 1);
        xSize = in.xSize;
        ySize = in.ySize;
        const ColourMethod method = ColourMethodOf(settings.ColourMethod);

        z.resize(static_cast<std::size_t>(nx * ny));
        if (across == 0 || down == 0) {
            return;
        }
        for (std::int64_t v = 0; v < ny; ++v) {
            const auto j = static_cast<std::uint64_t>(std::min(v, ny - 2));
            const auto b = static_cast<unsigned>(static_cast<std::uint64_t>(v) - j);
            for (std::int64_t u = 0; u < nx; ++u) {
                const auto i = static_cast<std::uint64_t>(std::min(u, nx - 2));
                const auto a = static_cast<unsigned>(static_cast<std::uint64_t>(u) - i);
                z[static_cast<std::size_t>(u + v * nx)] =
                    CornerOfCell(in, method, i, j, a, b).top.z;
            }
        }

        // Classes whose top faces read alike share a key; the first class of
        // a key in this order stands for it (grey first, the plain texture).
        constexpr std::array<ColourClass, 4> order{ColourClass::Grey, ColourClass::Red,
                                                   ColourClass::Green, ColourClass::Blue};
        std::array<int, 4> keyOfClass{};
        int keys = 0;
        for (const ColourClass cls : order) {
            const std::string& tex = FaceTexture(settings, BrushFace::Top, cls);
            const std::string_view suffix = FaceSuffix(settings, cls);
            int found = -1;
            for (int k = 0; k < keys; ++k) {
                const ColourClass other = keyClass[static_cast<std::size_t>(k)];
                if (FaceTexture(settings, BrushFace::Top, other) == tex &&
                    FaceSuffix(settings, other) == suffix) {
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
                std::uint8_t info = static_cast<std::uint8_t>(key[0] | (key[1] << 2));
                if (key[0] != key[1]) {
                    info |= kMixed;
                }
                if (kind == CellKind::Slash) {
                    info |= kSlashCell;
                }
                cell[static_cast<std::size_t>(i + j * across)] = info;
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
            lo = std::min(lo, FloorDiv(num, dv));
            hi = std::max(hi, CeilDiv(num, dv));
        }
    }
    return {lo, hi - 1};
}

// The key of the region the triangle lies in, or the cell that spoils it.
void CheckColours(const Lattice& L, P2 a, P2 b, P2 c, TriangleCheck& out) {
    out.valid = true;
    out.key = 0;
    if (!L.Constrained()) {
        return;
    }
    const std::int64_t area2 = Orient(a, b, c);
    const std::int64_t u0 = std::min({a.u, b.u, c.u});
    const std::int64_t v0 = std::min({a.v, b.v, c.v});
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
    out.key = std::max(key, 0);
}

TriangleCheck Measure(const Lattice& L, Id ia, Id ib, Id ic) {
    const P2 a = L.At(ia), b = L.At(ib), c = L.At(ic);
    TriangleCheck out;
    // The plane z = za + gu (u - ua) + gv (v - va).
    const double d = static_cast<double>(Orient(a, b, c));
    const double zb = L.Z(ib) - L.Z(ia), zc = L.Z(ic) - L.Z(ia);
    const double bu = static_cast<double>(b.u - a.u), bv = static_cast<double>(b.v - a.v);
    const double cu = static_cast<double>(c.u - a.u), cv = static_cast<double>(c.v - a.v);
    const double gu = (zb * cv - zc * bv) / d;
    const double gv = (bu * zc - cu * zb) / d;
    const double za = L.Z(ia);
    double best = kSlack;
    const std::int64_t* z = L.z.data();
    ForEachRow(a, b, c, [&](std::int64_t v, std::int64_t u0, std::int64_t u1) {
        const std::int64_t row = v * L.nx;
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

// The smallest angle of the triangle seen from above, in map units.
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

bool IsHalfCell(P2 a, P2 b, P2 c) {
    const std::int64_t u0 = std::min({a.u, b.u, c.u}), v0 = std::min({a.v, b.v, c.v});
    return std::max({a.u, b.u, c.u}) == u0 + 1 && std::max({a.v, b.v, c.v}) == v0 + 1;
}

bool Shapely(const Lattice& L, P2 a, P2 b, P2 c) {
    return IsHalfCell(a, b, c) || MinAngleDegrees(L, a, b, c) >= kMinAngleDegrees;
}

// --- Greedy insertion on a Delaunay triangulation ---------------------------------

class GreedyMesh {
  public:
    explicit GreedyMesh(const Lattice& lattice) : L(lattice) {
        m_inserted.assign(static_cast<std::size_t>(L.nx * L.ny), 0);
        const Id p00 = L.IdOf(0, 0), p10 = L.IdOf(L.nx - 1, 0);
        const Id p01 = L.IdOf(0, L.ny - 1), p11 = L.IdOf(L.nx - 1, L.ny - 1);
        for (const Id p : {p00, p10, p01, p11}) {
            m_inserted[p] = 1;
        }
        const std::int32_t t0 = AddTriangle(p00, p10, p11, kNoEdge, kNoEdge, kNoEdge);
        const std::int32_t t1 = AddTriangle(p00, p11, p01, 3 * t0 + 2, kNoEdge, kNoEdge);
        (void)t1;
        Legalize(3 * t0 + 2);
        Flush();
    }

    std::size_t Triangles() const { return m_tri.size() / 3; }
    double TopPriority() const {
        return m_heap.empty() ? 0.0 : m_prio[static_cast<std::size_t>(m_heap[0])];
    }
    // How many triangles the next insertion adds.
    std::size_t TopGrowth() const {
        const Id p = m_cand[static_cast<std::size_t>(m_heap[0])];
        return p != kNoPoint && L.OnBorder(L.At(p)) ? 1 : 2;
    }
    bool TopHasCandidate() const {
        return !m_heap.empty() && m_cand[static_cast<std::size_t>(m_heap[0])] != kNoPoint;
    }

    // Inserts the worst triangle's candidate corner. A corner chosen outside
    // its triangle may have gone in meanwhile: then the triangle chooses again
    // and nothing is inserted (answers false).
    bool Step() {
        const std::int32_t t = m_heap[0];
        const Id p = m_cand[static_cast<std::size_t>(t)];
        if (m_inserted[p]) {
            m_pending.push_back(t);
            Flush();
            return false;
        }
        Insert(p, t);
        Flush();
        return true;
    }

    const std::vector<Id>& TriangleCorners() const { return m_tri; }

  private:
    static std::int32_t Next(std::int32_t e) { return e % 3 == 2 ? e - 2 : e + 1; }
    static std::int32_t Prev(std::int32_t e) { return e % 3 == 0 ? e + 2 : e - 1; }

    void Link(std::int32_t a, std::int32_t b) {
        m_half[static_cast<std::size_t>(a)] = b;
        if (b != kNoEdge) {
            m_half[static_cast<std::size_t>(b)] = a;
        }
    }

    // Sets triangle t (a new one when t < 0) to a, b, c with the given
    // opposite half-edges of a-b, b-c and c-a.
    std::int32_t SetTriangle(std::int32_t t, Id a, Id b, Id c, std::int32_t ab, std::int32_t bc,
                             std::int32_t ca) {
        if (t < 0) {
            t = static_cast<std::int32_t>(Triangles());
            m_tri.insert(m_tri.end(), {a, b, c});
            m_half.insert(m_half.end(), {kNoEdge, kNoEdge, kNoEdge});
            m_cand.push_back(kNoPoint);
            m_prio.push_back(0);
            m_heapPos.push_back(-1);
        } else {
            const std::size_t e = 3 * static_cast<std::size_t>(t);
            m_tri[e] = a;
            m_tri[e + 1] = b;
            m_tri[e + 2] = c;
        }
        Link(3 * t, ab);
        Link(3 * t + 1, bc);
        Link(3 * t + 2, ca);
        m_pending.push_back(t);
        return t;
    }
    std::int32_t AddTriangle(Id a, Id b, Id c, std::int32_t ab, std::int32_t bc, std::int32_t ca) {
        return SetTriangle(-1, a, b, c, ab, bc, ca);
    }

    Id Vertex(std::int32_t e) const { return m_tri[static_cast<std::size_t>(e)]; }
    std::int32_t Opp(std::int32_t e) const { return m_half[static_cast<std::size_t>(e)]; }

    std::int32_t Locate(P2 p, std::int32_t t) const {
        for (std::size_t guard = 0; guard < Triangles() + 8; ++guard) {
            bool moved = false;
            for (std::int32_t k = 0; k < 3; ++k) {
                const std::int32_t e = 3 * t + k;
                if (Orient(L.At(Vertex(e)), L.At(Vertex(Next(e))), p) < 0) {
                    const std::int32_t o = Opp(e);
                    if (o == kNoEdge) {
                        throw std::logic_error("corner outside the map");
                    }
                    t = o / 3;
                    moved = true;
                    break;
                }
            }
            if (!moved) {
                return t;
            }
        }
        // The walk can circle where the triangulation is not Delaunay (the
        // cells whose diagonal is kept); look at every triangle then.
        for (std::int32_t u = 0; u < static_cast<std::int32_t>(Triangles()); ++u) {
            const std::int32_t e = 3 * u;
            if (Orient(L.At(Vertex(e)), L.At(Vertex(e + 1)), p) >= 0 &&
                Orient(L.At(Vertex(e + 1)), L.At(Vertex(e + 2)), p) >= 0 &&
                Orient(L.At(Vertex(e + 2)), L.At(Vertex(e)), p) >= 0) {
                return u;
            }
        }
        throw std::logic_error("corner not found");
    }

    void Insert(Id id, std::int32_t start) {
        const P2 p = L.At(id);
        const std::int32_t t = Locate(p, start);
        m_inserted[id] = 1;
        const std::int32_t e0 = 3 * t;
        std::int32_t on = -1;
        for (std::int32_t k = 0; k < 3; ++k) {
            if (Orient(L.At(Vertex(e0 + k)), L.At(Vertex(Next(e0 + k))), p) == 0) {
                on = e0 + k;
            }
        }
        if (on < 0) {
            const Id a = Vertex(e0), b = Vertex(e0 + 1), c = Vertex(e0 + 2);
            const std::int32_t hab = Opp(e0), hbc = Opp(e0 + 1), hca = Opp(e0 + 2);
            const std::int32_t t1 = AddTriangle(b, c, id, hbc, kNoEdge, kNoEdge);
            const std::int32_t t2 = AddTriangle(c, a, id, hca, kNoEdge, 3 * t1 + 1);
            SetTriangle(t, a, b, id, hab, 3 * t1 + 2, 3 * t2 + 1);
            Legalize(3 * t);
            Legalize(3 * t1);
            Legalize(3 * t2);
            return;
        }
        // On the edge a-b of triangle a, b, c; its other side is b, a, d.
        const Id a = Vertex(on), b = Vertex(Next(on)), c = Vertex(Prev(on));
        const std::int32_t hbc = Opp(Next(on)), hca = Opp(Prev(on));
        const std::int32_t other = Opp(on);
        if (other == kNoEdge) {
            const std::int32_t t1 = AddTriangle(id, b, c, kNoEdge, hbc, kNoEdge);
            SetTriangle(t, a, id, c, kNoEdge, 3 * t1 + 2, hca);
            Legalize(3 * t1 + 1);
            Legalize(3 * t + 2);
            return;
        }
        const std::int32_t s = other / 3;
        const Id d = Vertex(Prev(other));
        const std::int32_t had = Opp(Next(other)), hdb = Opp(Prev(other));
        // a, p, c and p, b, c on this side; b, p, d and p, a, d on the other.
        const std::int32_t t1 = AddTriangle(id, b, c, kNoEdge, hbc, kNoEdge);
        const std::int32_t s1 = AddTriangle(id, a, d, kNoEdge, had, kNoEdge);
        SetTriangle(t, a, id, c, 3 * s1, 3 * t1 + 2, hca);
        SetTriangle(s, b, id, d, 3 * t1, 3 * s1 + 2, hdb);
        Legalize(3 * t1 + 1);
        Legalize(3 * t + 2);
        Legalize(3 * s1 + 1);
        Legalize(3 * s + 2);
    }

    // Whether the quad of edge a-b (triangles a, b, c and b, a, d) is one cell
    // of the exact export whose halves differ: then its diagonal must be the
    // exact one. Answers 1 to keep a-b, 2 to flip, 0 when no cell rule applies.
    int CellRule(P2 a, P2 b, P2 c, P2 d) const {
        if (!L.Constrained()) {
            return 0;
        }
        const std::int64_t u0 = std::min({a.u, b.u, c.u, d.u}), v0 = std::min({a.v, b.v, c.v, d.v});
        if (std::max({a.u, b.u, c.u, d.u}) != u0 + 1 || std::max({a.v, b.v, c.v, d.v}) != v0 + 1) {
            return 0;
        }
        const std::uint8_t info = L.Cell(u0, v0);
        if (!(info & kMixed)) {
            return 0;
        }
        const bool slashEdge = (a.u - b.u) == (a.v - b.v);
        return slashEdge == ((info & kSlashCell) != 0) ? 1 : 2;
    }

    void Legalize(std::int32_t first) {
        m_stack.push_back(first);
        while (!m_stack.empty()) {
            const std::int32_t ea = m_stack.back();
            m_stack.pop_back();
            const std::int32_t eb = Opp(ea);
            if (eb == kNoEdge) {
                continue;
            }
            const Id A = Vertex(ea), B = Vertex(Next(ea)), C = Vertex(Prev(ea));
            const Id D = Vertex(Prev(eb));
            const P2 pa = L.At(A), pb = L.At(B), pc = L.At(C), pd = L.At(D);
            const int rule = CellRule(pa, pb, pc, pd);
            if (rule == 1 || (rule == 0 && !InCircle(pa, pb, pc, pd))) {
                continue;
            }
            const std::int32_t t1 = ea / 3, t2 = eb / 3;
            const std::int32_t hBC = Opp(Next(ea)), hCA = Opp(Prev(ea));
            const std::int32_t hAD = Opp(Next(eb)), hDB = Opp(Prev(eb));
            // A, D, C and D, B, C share the new diagonal D-C.
            SetTriangle(t1, A, D, C, hAD, kNoEdge, hCA);
            SetTriangle(t2, D, B, C, hDB, hBC, 3 * t1 + 1);
            m_stack.push_back(3 * t1);
            m_stack.push_back(3 * t2);
        }
    }

    void Evaluate(std::int32_t t) {
        const std::size_t e = 3 * static_cast<std::size_t>(t);
        const Id a = m_tri[e], b = m_tri[e + 1], c = m_tri[e + 2];
        const TriangleCheck check = Measure(L, a, b, c);
        double prio = check.maxError;
        Id cand = check.worst;
        if (!check.valid) {
            prio = kInvalid + static_cast<double>(Orient(L.At(a), L.At(b), L.At(c)));
            cand = Refinement(a, b, c, check);
        } else if (!Shapely(L, L.At(a), L.At(b), L.At(c))) {
            prio = kNeedle + kMinAngleDegrees - MinAngleDegrees(L, L.At(a), L.At(b), L.At(c));
            cand = NeedleFix(a, b, c);
        }
        m_cand[static_cast<std::size_t>(t)] = cand;
        m_prio[static_cast<std::size_t>(t)] = cand == kNoPoint ? 0.0 : prio;
    }

    // The corner to insert into a triangle that crosses a texture border: a
    // corner of the cell that spoils it, inside the triangle if one is, else
    // the triangle's worst corner, else one just outside (its insertion flips
    // the triangle away).
    Id Refinement(Id a, Id b, Id c, const TriangleCheck& check) const {
        const P2 pa = L.At(a), pb = L.At(b), pc = L.At(c);
        Id outside = kNoPoint;
        for (std::int64_t dv = 0; dv < 2; ++dv) {
            for (std::int64_t du = 0; du < 2; ++du) {
                const P2 q{check.badI + du, check.badJ + dv};
                const Id id = L.IdOf(q.u, q.v);
                if (m_inserted[id]) {
                    continue;
                }
                if (Orient(pa, pb, q) >= 0 && Orient(pb, pc, q) >= 0 && Orient(pc, pa, q) >= 0) {
                    return id;
                }
                outside = id;
            }
        }
        if (check.worst != kNoPoint) {
            return check.worst;
        }
        if (outside != kNoPoint) {
            return outside;
        }
        // Any corner not yet in, inside the triangle.
        Id found = kNoPoint;
        ForEachRow(pa, pb, pc, [&](std::int64_t v, std::int64_t u0, std::int64_t u1) {
            for (std::int64_t u = u0; u <= u1 && found == kNoPoint; ++u) {
                if (!m_inserted[L.IdOf(u, v)]) {
                    found = L.IdOf(u, v);
                }
            }
        });
        return found;
    }

    // The corner whose insertion widens a needle, as Delaunay refinement
    // does: its circumcentre (brought onto the map, so that a needle along
    // the border splits the border), else the middle of its longest edge,
    // else the free corner nearest the circumcentre within its circle.
    Id NeedleFix(Id a, Id b, Id c) const {
        const P2 pa = L.At(a), pb = L.At(b), pc = L.At(c);
        const double ax = static_cast<double>(pa.u), ay = static_cast<double>(pa.v);
        const double bx = static_cast<double>(pb.u) - ax, by = static_cast<double>(pb.v) - ay;
        const double cx = static_cast<double>(pc.u) - ax, cy = static_cast<double>(pc.v) - ay;
        const double d = 2 * (bx * cy - by * cx);
        const double ox = (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / d;
        const double oy = (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / d;
        const auto clampU = [&](double u) {
            return std::clamp<std::int64_t>(std::llround(u), 0, L.nx - 1);
        };
        const auto clampV = [&](double v) {
            return std::clamp<std::int64_t>(std::llround(v), 0, L.ny - 1);
        };
        const double centreU = ax + ox, centreV = ay + oy;
        const Id centre = L.IdOf(clampU(centreU), clampV(centreV));
        if (!m_inserted[centre]) {
            return centre;
        }
        std::array<std::pair<P2, P2>, 3> edges{{{pa, pb}, {pb, pc}, {pc, pa}}};
        std::sort(edges.begin(), edges.end(), [](const auto& x, const auto& y) {
            const auto len = [](const auto& e) {
                const std::int64_t du = e.first.u - e.second.u, dv = e.first.v - e.second.v;
                return du * du + dv * dv;
            };
            return len(x) > len(y);
        });
        for (const auto& [p, q] : edges) {
            const Id mid = L.IdOf(clampU(0.5 * static_cast<double>(p.u + q.u)),
                                  clampV(0.5 * static_cast<double>(p.v + q.v)));
            if (!m_inserted[mid]) {
                return mid;
            }
        }
        const double r = std::sqrt(ox * ox + oy * oy);
        const std::int64_t reach = static_cast<std::int64_t>(std::ceil(r)) + 1;
        Id best = kNoPoint;
        double bestDist = r * r;
        for (std::int64_t v = clampV(centreV - static_cast<double>(reach));
             v <= clampV(centreV + static_cast<double>(reach)); ++v) {
            for (std::int64_t u = clampU(centreU - static_cast<double>(reach));
                 u <= clampU(centreU + static_cast<double>(reach)); ++u) {
                const double du = static_cast<double>(u) - centreU,
                             dv = static_cast<double>(v) - centreV;
                const Id id = L.IdOf(u, v);
                if (du * du + dv * dv < bestDist && !m_inserted[id]) {
                    bestDist = du * du + dv * dv;
                    best = id;
                }
            }
        }
        return best;
    }

    void Flush() {
        ++m_flush;
        for (const std::int32_t t : m_pending) {
            const auto at = static_cast<std::size_t>(t);
            if (m_stamp.size() <= at) {
                m_stamp.resize(at + 1, 0);
            }
            if (m_stamp[at] == m_flush) {
                continue;
            }
            m_stamp[at] = m_flush;
            Evaluate(t);
            if (m_heapPos[at] < 0) {
                m_heapPos[at] = static_cast<std::int32_t>(m_heap.size());
                m_heap.push_back(t);
            }
            Up(m_heapPos[at]);
            Down(m_heapPos[at]);
        }
        m_pending.clear();
    }

    bool Less(std::int32_t i, std::int32_t j) const {
        return m_prio[static_cast<std::size_t>(m_heap[static_cast<std::size_t>(i)])] <
               m_prio[static_cast<std::size_t>(m_heap[static_cast<std::size_t>(j)])];
    }
    void Swap(std::int32_t i, std::int32_t j) {
        std::swap(m_heap[static_cast<std::size_t>(i)], m_heap[static_cast<std::size_t>(j)]);
        m_heapPos[static_cast<std::size_t>(m_heap[static_cast<std::size_t>(i)])] = i;
        m_heapPos[static_cast<std::size_t>(m_heap[static_cast<std::size_t>(j)])] = j;
    }
    void Up(std::int32_t i) {
        while (i > 0) {
            const std::int32_t parent = (i - 1) / 2;
            if (!Less(parent, i)) {
                break;
            }
            Swap(parent, i);
            i = parent;
        }
    }
    void Down(std::int32_t i) {
        const auto n = static_cast<std::int32_t>(m_heap.size());
        for (;;) {
            std::int32_t top = i;
            const std::int32_t l = 2 * i + 1, r = 2 * i + 2;
            if (l < n && Less(top, l)) {
                top = l;
            }
            if (r < n && Less(top, r)) {
                top = r;
            }
            if (top == i) {
                return;
            }
            Swap(top, i);
            i = top;
        }
    }

    const Lattice& L;
    std::vector<Id> m_tri;
    std::vector<std::int32_t> m_half;
    std::vector<Id> m_cand;
    std::vector<double> m_prio;
    std::vector<std::int32_t> m_heapPos;
    std::vector<std::int32_t> m_heap;
    std::vector<std::int32_t> m_pending;
    std::vector<std::uint32_t> m_stamp;
    std::uint32_t m_flush = 0;
    std::vector<std::int32_t> m_stack;
    std::vector<std::uint8_t> m_inserted;
};

// --- Removing what the error allows -------------------------------------------------

class Decimator {
  public:
    Decimator(const Lattice& lattice, const std::vector<Id>& corners, double limit)
        : L(lattice), m_limit(limit + kSlack) {
        m_local.assign(static_cast<std::size_t>(L.nx * L.ny), -1);
        const std::size_t n = corners.size() / 3;
        m_tris.resize(n);
        m_key.resize(n);
        m_alive.assign(n, 1);
        for (std::size_t t = 0; t < n; ++t) {
            for (std::size_t k = 0; k < 3; ++k) {
                const Id id = corners[3 * t + k];
                std::int32_t& local = m_local[id];
                if (local < 0) {
                    local = static_cast<std::int32_t>(m_points.size());
                    m_points.push_back(id);
                    m_star.emplace_back();
                }
                m_tris[t][k] = static_cast<std::uint32_t>(local);
                m_star[static_cast<std::size_t>(local)].push_back(static_cast<std::uint32_t>(t));
            }
            const TriangleCheck check =
                Measure(L, corners[3 * t], corners[3 * t + 1], corners[3 * t + 2]);
            m_key[t] = static_cast<std::uint8_t>(check.key);
        }
    }

    // Passes over all corners until one removes nothing; answers how many went.
    std::size_t Run(const ExportProgress& progress) {
        std::size_t removed = 0;
        for (int pass = 0; pass < 6; ++pass) {
            std::size_t now = 0;
            for (std::size_t v = 0; v < m_points.size(); ++v) {
                if ((v & 1023) == 0 && progress && !progress(0, 0)) {
                    throw ExportCancelled{};
                }
                if (TryRemove(static_cast<std::uint32_t>(v))) {
                    ++now;
                }
            }
            removed += now;
            if (now == 0) {
                break;
            }
        }
        return removed;
    }

    template <class Visit> void ForEachTriangle(Visit&& visit) const {
        for (std::size_t t = 0; t < m_tris.size(); ++t) {
            if (m_alive[t]) {
                visit(m_points[m_tris[t][0]], m_points[m_tris[t][1]], m_points[m_tris[t][2]],
                      m_key[t]);
            }
        }
    }

  private:
    bool TryRemove(std::uint32_t v) {
        auto& star = m_star[v];
        if (star.empty()) {
            return false;
        }
        const P2 pv = L.At(m_points[v]);
        const bool onBorder = L.OnBorder(pv);
        if ((pv.u == 0 || pv.u == L.nx - 1) && (pv.v == 0 || pv.v == L.ny - 1)) {
            return false;
        }
        // The neighbours, each tried as the corner v moves onto.
        m_neighbours.clear();
        for (const std::uint32_t t : star) {
            for (const std::uint32_t w : m_tris[t]) {
                if (w != v &&
                    std::find(m_neighbours.begin(), m_neighbours.end(), w) == m_neighbours.end()) {
                    m_neighbours.push_back(w);
                }
            }
        }
        for (const std::uint32_t w : m_neighbours) {
            const P2 pw = L.At(m_points[w]);
            if (onBorder) {
                // Along the border only, on the same side.
                const bool sameSide = (pv.u == 0 && pw.u == 0) || (pv.v == 0 && pw.v == 0) ||
                                      (pv.u == L.nx - 1 && pw.u == L.nx - 1) ||
                                      (pv.v == L.ny - 1 && pw.v == L.ny - 1);
                if (!sameSide) {
                    continue;
                }
            }
            if (TryCollapse(v, w)) {
                return true;
            }
        }
        return false;
    }

    bool TryCollapse(std::uint32_t v, std::uint32_t w) {
        auto& star = m_star[v];
        m_changes.clear();
        for (const std::uint32_t t : star) {
            auto tri = m_tris[t];
            if (tri[0] == w || tri[1] == w || tri[2] == w) {
                continue;
            }
            for (auto& k : tri) {
                if (k == v) {
                    k = w;
                }
            }
            const P2 a = L.At(m_points[tri[0]]), b = L.At(m_points[tri[1]]),
                     c = L.At(m_points[tri[2]]);
            if (Orient(a, b, c) <= 0 || !Shapely(L, a, b, c)) {
                return false;
            }
            const TriangleCheck check =
                Measure(L, m_points[tri[0]], m_points[tri[1]], m_points[tri[2]]);
            if (!check.valid || check.maxError > m_limit) {
                return false;
            }
            m_changes.push_back({t, tri, static_cast<std::uint8_t>(check.key)});
        }
        // Apply: triangles with w die, the others now use w.
        std::vector<std::uint32_t> const keep;
        for (const std::uint32_t t : star) {
            const auto& tri = m_tris[t];
            if (tri[0] == w || tri[1] == w || tri[2] == w) {
                m_alive[t] = 0;
                for (const std::uint32_t k : tri) {
                    if (k != v) {
                        auto& s = m_star[k];
                        s.erase(std::find(s.begin(), s.end(), t));
                    }
                }
            }
        }
        for (const auto& change : m_changes) {
            m_tris[change.t] = change.tri;
            m_key[change.t] = change.key;
            m_star[w].push_back(change.t);
        }
        star.clear();
        return true;
    }

    struct Change {
        std::uint32_t t;
        std::array<std::uint32_t, 3> tri;
        std::uint8_t key;
    };

    const Lattice& L;
    double m_limit;
    std::vector<std::int32_t> m_local;
    std::vector<Id> m_points;
    std::vector<std::vector<std::uint32_t>> m_star;
    std::vector<std::array<std::uint32_t, 3>> m_tris;
    std::vector<std::uint8_t> m_key;
    std::vector<std::uint8_t> m_alive;
    std::vector<std::uint32_t> m_neighbours;
    std::vector<Change> m_changes;
};

// Runs greedy insertion until the error holds or the budget is reached, or
// (when steps is set) for exactly that many insertions.
struct GreedyOutcome {
    std::size_t steps = 0;
    std::size_t bestSteps = 0;
    double bestError = std::numeric_limits<double>::infinity();
    bool overBudget = false; // the texture borders needed more than the budget
    std::size_t bordersNeed = 0;
};

GreedyOutcome RunGreedy(GreedyMesh& mesh, double target, std::uint64_t budget,
                        std::optional<std::size_t> steps, const ExportProgress& progress,
                        double& firstError) {
    GreedyOutcome out;
    for (;;) {
        if (steps && out.steps == *steps) {
            break;
        }
        if ((out.steps & 255) == 0 && progress && !progress(mesh.Triangles(), 0)) {
            throw ExportCancelled{};
        }
        const double top = mesh.TopPriority();
        const bool seenOne = std::isfinite(out.bestError);
        if (top >= kNeedle && mesh.TopHasCandidate()) {
            // Texture borders and needles are mended before anything else;
            // past the budget, a sound surface seen before is the answer.
            if (seenOne && mesh.Triangles() > budget) {
                break;
            }
            if (mesh.Step()) {
                ++out.steps;
            }
            continue;
        }
        if (mesh.Triangles() > budget) {
            if (seenOne) {
                break;
            }
            out.overBudget = true;
            out.bordersNeed = mesh.Triangles();
            return out;
        }
        if (!std::isfinite(firstError)) {
            firstError = top;
        }
        // Of equal errors the later is kept: more of the budget, a closer surface.
        if (top <= out.bestError) {
            out.bestError = top;
            out.bestSteps = out.steps;
        }
        if (top <= target + kSlack || !mesh.TopHasCandidate()) {
            break;
        }
        if (mesh.Triangles() + mesh.TopGrowth() > budget) {
            break;
        }
        if (mesh.Step()) {
            ++out.steps;
        }
    }
    return out;
}

std::atomic<SimplifyWatcher> g_simplifyWatcher{nullptr};

} // namespace

void SetSimplifyWatcher(SimplifyWatcher watcher) {
    g_simplifyWatcher.store(watcher);
}

SimplifiedTerrain SimplifyTerrain(const TerrainInput& in, const AppSettings& settings,
                                  SplitStyle style, const SimplifyOptions& options,
                                  const ExportProgress& progress) {
    if (const SimplifyWatcher watcher = g_simplifyWatcher.load()) {
        watcher();
    }
    SimplifiedTerrain result;
    if (CellsAcross(in) == 0 || CellsDown(in) == 0) {
        return result;
    }
    const Lattice lattice(in, settings, style);
    const double target = options.maxError ? static_cast<double>(*options.maxError) : 0.0;
    const std::uint64_t budget =
        options.maxBrushes ? *options.maxBrushes : std::numeric_limits<std::uint64_t>::max();

    // Progress: insertion reports triangles made so far, the last pass none;
    // both are turned into one share of a whole here.
    constexpr std::uint64_t kWhole = 1000;
    const std::uint64_t expected =
        options.maxBrushes ? std::max<std::uint64_t>(*options.maxBrushes, 1)
                           : std::max<std::uint64_t>(2 * CellsAcross(in) * CellsDown(in) / 8, 1);
    ExportProgress share;
    std::uint64_t shown = 0; // a second run to the best state does not go back
    if (progress) {
        share = [&](std::uint64_t triangles, std::uint64_t) {
            const std::uint64_t done =
                std::min<std::uint64_t>(triangles, expected) * (kWhole - 100) / expected;
            shown = std::max(shown, done);
            return progress(shown, kWhole);
        };
    }

    double firstError = std::numeric_limits<double>::infinity();
    auto mesh = std::make_unique<GreedyMesh>(lattice);
    const GreedyOutcome run = RunGreedy(*mesh, target, budget, std::nullopt, share, firstError);
    if (run.overBudget) {
        result.refused = true;
        result.textureBorders = lattice.Constrained();
        result.bordersNeed = run.bordersNeed;
        return result;
    }
    if (run.bestSteps != run.steps) {
        // The error rose again after the best state within the budget: go back there.
        mesh = std::make_unique<GreedyMesh>(lattice);
        RunGreedy(*mesh, target, budget, run.bestSteps, share, firstError);
    }

    // Once the error holds, every corner it can do without goes. A budget
    // that stopped the refinement first is better spent on a closer surface.
    Decimator decimator(lattice, mesh->TriangleCorners(), target);
    mesh.reset();
    if (options.maxError && run.bestError <= target + kSlack) {
        ExportProgress pass;
        if (progress) {
            pass = [&](std::uint64_t, std::uint64_t) { return progress(kWhole - 100, kWhole); };
        }
        decimator.Run(pass);
    }

    struct Ordered {
        std::int64_t v3, u3;
        TerrainPrism prism;
    };
    std::vector<Ordered> ordered;
    double reached = 0;
    decimator.ForEachTriangle([&](Id a, Id b, Id c, std::uint8_t key) {
        const P2 pa = lattice.At(a), pb = lattice.At(b), pc = lattice.At(c);
        reached = std::max(reached, Measure(lattice, a, b, c).maxError);
        const auto point = [&](Id id, P2 p) {
            MapPoint m;
            m.x = -p.v * std::int64_t{in.xSize};
            m.y = p.u * std::int64_t{in.ySize};
            m.z = lattice.z[id];
            return m;
        };
        Ordered o;
        o.v3 = pa.v + pb.v + pc.v;
        o.u3 = pa.u + pb.u + pc.u;
        // Counter-clockwise on the lattice is counter-clockwise on the map
        // from above; prisms run the other way round.
        o.prism.top = {point(a, pa), point(c, pc), point(b, pb)};
        o.prism.colourClass = lattice.keyClass[key];
        ordered.push_back(o);
    });
    std::sort(ordered.begin(), ordered.end(), [](const Ordered& x, const Ordered& y) {
        return x.v3 != y.v3 ? x.v3 < y.v3 : x.u3 < y.u3;
    });
    result.prisms.reserve(ordered.size());
    for (const Ordered& o : ordered) {
        result.prisms.push_back(o.prism);
    }
    result.errorReached = static_cast<std::int64_t>(std::ceil(reached - kSlack));
    if (progress && !progress(kWhole, kWhole)) {
        throw ExportCancelled{};
    }
    return result;
}

std::string BordersNeedMessage(std::uint64_t bordersNeed, std::uint64_t budget) {
    return "The borders between textures need " + std::to_string(bordersNeed) +
           " brushes, more than the budget of " + std::to_string(budget) + ".";
}

std::string TerrainNeedsMessage(std::uint64_t need, std::uint64_t budget) {
    return "The terrain needs at least " + std::to_string(need) +
           " brushes, more than the budget of " + std::to_string(budget) + ".";
}

std::string RefusalMessage(const SimplifiedTerrain& refused, std::uint64_t budget) {
    return refused.textureBorders ? BordersNeedMessage(refused.bordersNeed, budget)
                                  : TerrainNeedsMessage(refused.bordersNeed, budget);
}

TerrainPrismsSummary ForEachTerrainPrism(const TerrainInput& in, const AppSettings& settings,
                                         SplitStyle style, const SimplifyOptions& options,
                                         const PrismVisitor& visit,
                                         const ExportProgress& progress) {
    TerrainPrismsSummary summary;
    if (!options.Enabled()) {
        ForEachExactPrism(in, settings, style, [&](const TerrainPrism& prism) {
            ++summary.brushes;
            if (visit) {
                visit(prism);
            }
        });
        return summary;
    }
    const SimplifiedTerrain terrain = SimplifyTerrain(in, settings, style, options, progress);
    summary.simplified = true;
    summary.refused = terrain.refused;
    summary.bordersNeed = terrain.bordersNeed;
    if (terrain.refused) {
        summary.refusal = RefusalMessage(terrain, options.maxBrushes.value_or(0));
        return summary;
    }
    summary.brushes = terrain.prisms.size();
    summary.errorReached = terrain.errorReached;
    if (visit) {
        for (const TerrainPrism& prism : terrain.prisms) {
            visit(prism);
        }
    }
    return summary;
}

} // namespace hw
