#include "terrain/CornerRemoval.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace hw::simplify {

namespace {

// Rounds of heights, moves and removals after the first removal; each
// gains less than the one before, and a round that moves nothing ends them.
constexpr int kRounds = 2;
// What an edge is worth to the compiler's plane table, as the moves weigh it: one along an axis
// gets its side plane from the lattice's lines and no bevels of its own from that side; one along a
// diagonal shares its side plane with the edges on the same line only.
constexpr double kAxisEdge = 1.0;
constexpr double kDiagonalEdge = 0.3;
// A move must gain at least this much (a diagonal alone is not worth one).
constexpr double kLeastGain = 0.5;

class Decimator {
  public:
    Decimator(const Lattice& lattice, const std::vector<Id>& corners, double limit)
        : L(lattice), m_limit(limit + kSlack / 2) {
        m_local.assign(static_cast<std::size_t>(L.nx * L.ny), -1);
        if (!L.z.empty()) {
            const auto [low, high] = std::minmax_element(L.z.begin(), L.z.end());
            m_zLow = static_cast<double>(*low);
            m_zHigh = static_cast<double>(*high);
        }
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
                    m_height.push_back(L.z[id]);
                    m_star.emplace_back();
                }
                m_tris[t][k] = static_cast<std::uint32_t>(local);
                m_star[static_cast<std::size_t>(local)].push_back(static_cast<std::uint32_t>(t));
            }
            const TriangleCheck check =
                Measure(L, corners[3 * t], corners[3 * t + 1], corners[3 * t + 2]);
            m_key[t] = static_cast<std::uint8_t>(check.key);
        }
        m_dirty.assign(m_points.size(), 1);
        m_changedIn.assign(m_points.size(), 0);
    }

    // The first removal, then the rounds.
    void Run(const ExportProgress& progress) {
        m_progress = &progress;
        Remove();
        for (int round = 0; round < kRounds; ++round) {
            Relax();
            Remove();
            const std::size_t moved = Align();
            Remove();
            ++m_round;
            if (moved == 0) {
                break;
            }
        }
        m_progress = nullptr;
    }

    void ForEachTriangle(const SurfaceTriangleVisitor& visit) const {
        for (std::size_t t = 0; t < m_tris.size(); ++t) {
            if (m_alive[t]) {
                SurfaceTriangle s;
                for (std::size_t k = 0; k < 3; ++k) {
                    s.corners[k] = m_points[m_tris[t][k]];
                    s.z[k] = m_height[m_tris[t][k]];
                }
                s.key = m_key[t];
                visit(s);
            }
        }
    }

  private:
    using Tri = std::array<std::uint32_t, 3>;

    void CheckProgress(std::size_t step) const {
        if ((step & 1023) == 0 && m_progress && *m_progress && !(*m_progress)(0, 0)) {
            throw ExportCancelled{};
        }
    }

    // Passes over the corners whose surroundings changed since they were last
    // tried, until a pass removes nothing.
    void Remove() {
        for (int pass = 0; pass < 6; ++pass) {
            std::size_t now = 0;
            for (std::size_t v = 0; v < m_points.size(); ++v) {
                CheckProgress(v);
                if (!m_dirty[v]) {
                    continue;
                }
                m_dirty[v] = 0;
                if (TryRemove(static_cast<std::uint32_t>(v))) {
                    ++now;
                }
            }
            if (now == 0) {
                break;
            }
        }
    }

    // Corner w and every corner of its triangles are to be tried again.
    void MarkAround(std::uint32_t w) {
        m_dirty[w] = 1;
        m_changedIn[w] = m_round + 1;
        for (const std::uint32_t t : m_star[w]) {
            for (const std::uint32_t k : m_tris[t]) {
                m_dirty[k] = 1;
                m_changedIn[k] = m_round + 1;
            }
        }
    }
    // Whether anything around corner v changed since the round before began
    // (everything counts as changed in the first round).
    bool Changed(std::size_t v) const { return m_round == 0 || m_changedIn[v] >= m_round; }

    bool IsMapCorner(P2 p) const {
        return (p.u == 0 || p.u == L.nx - 1) && (p.v == 0 || p.v == L.ny - 1);
    }
    // Whether q is on the same side of the map's border as the border corner p.
    bool SameBorderSide(P2 p, P2 q) const {
        return (p.u == 0 && q.u == 0) || (p.v == 0 && q.v == 0) ||
               (p.u == L.nx - 1 && q.u == L.nx - 1) || (p.v == L.ny - 1 && q.v == L.ny - 1);
    }

    void CollectNeighbours(std::uint32_t v) {
        m_neighbours.clear();
        for (const std::uint32_t t : m_star[v]) {
            for (const std::uint32_t w : m_tris[t]) {
                if (w != v &&
                    std::find(m_neighbours.begin(), m_neighbours.end(), w) == m_neighbours.end()) {
                    m_neighbours.push_back(w);
                }
            }
        }
    }

    // Narrows [lo, hi] to the heights over corner w (one of tri's) that keep
    // tri within the error.
    void NarrowFor(const Tri& tri, std::uint32_t w, double& lo, double& hi) const {
        std::size_t k = 0;
        while (tri[k] != w) {
            ++k;
        }
        const std::uint32_t a = tri[(k + 1) % 3];
        const std::uint32_t b = tri[(k + 2) % 3];
        NarrowHeight(L, m_points[w], m_points[a], m_points[b], static_cast<double>(m_height[a]),
                     static_cast<double>(m_height[b]), m_limit, lo, hi);
    }
    // The same for the one lattice corner q, in whichever of the new
    // triangles (m_changes) it lies.
    void NarrowAtCorner(P2 q, std::uint32_t w, double& lo, double& hi) const {
        for (const auto& change : m_changes) {
            std::size_t k = 0;
            while (change.tri[k] != w) {
                ++k;
            }
            const std::uint32_t a = change.tri[(k + 1) % 3];
            const std::uint32_t b = change.tri[(k + 2) % 3];
            const P2 pw = L.At(m_points[w]), pa = L.At(m_points[a]), pb = L.At(m_points[b]);
            const std::int64_t ow = Orient(pa, pb, q), oa = Orient(pb, pw, q),
                               ob = Orient(pw, pa, q);
            if (ow < 0 || oa < 0 || ob < 0) {
                continue;
            }
            const auto d = static_cast<double>(ow + oa + ob);
            const double lw = static_cast<double>(ow) / d;
            const double rest = (static_cast<double>(oa) * static_cast<double>(m_height[a]) +
                                 static_cast<double>(ob) * static_cast<double>(m_height[b])) /
                                d;
            const double off = L.Z(L.IdOf(q.u, q.v)) - rest;
            if (lw < 1e-9) {
                if (std::fabs(off) > m_limit) {
                    lo = 1;
                    hi = 0;
                }
                return;
            }
            lo = std::max(lo, (off - m_limit) / lw);
            hi = std::min(hi, (off + m_limit) / lw);
            return;
        }
    }
    // The middle of [lo, hi] in whole units, when a whole unit is in it.
    static bool MiddleHeight(double lo, double hi, std::int64_t& height) {
        const double middle = std::round(0.5 * (lo + hi));
        if (lo > hi || middle < std::ceil(lo) || middle > std::floor(hi)) {
            return false;
        }
        height = static_cast<std::int64_t>(middle);
        return true;
    }
    bool ShapelyTriangle(const Tri& tri) const {
        const P2 a = L.At(m_points[tri[0]]), b = L.At(m_points[tri[1]]), c = L.At(m_points[tri[2]]);
        return Orient(a, b, c) > 0 && Shapely(L, a, b, c);
    }
    // The texture region's key, or -1 when the triangle covers two.
    int KeyOf(const Tri& tri) const {
        TriangleCheck check;
        CheckColours(L, L.At(m_points[tri[0]]), L.At(m_points[tri[1]]), L.At(m_points[tri[2]]),
                     check);
        return check.valid ? check.key : -1;
    }

    // --- Removing a corner ---------------------------------------------------------

    bool TryRemove(std::uint32_t v) {
        if (m_star[v].empty()) {
            return false;
        }
        const P2 pv = L.At(m_points[v]);
        if (IsMapCorner(pv)) {
            return false;
        }
        const bool onBorder = L.OnBorder(pv);
        // The neighbours, each tried as the corner v moves onto.
        CollectNeighbours(v);
        for (const std::uint32_t w : m_neighbours) {
            // Along the border only, on the same side.
            if (onBorder && !SameBorderSide(pv, L.At(m_points[w]))) {
                continue;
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
            Tri tri = m_tris[t];
            if (tri[0] == w || tri[1] == w || tri[2] == w) {
                continue;
            }
            for (auto& k : tri) {
                if (k == v) {
                    k = w;
                }
            }
            if (!ShapelyTriangle(tri)) {
                return false;
            }
            const int key = KeyOf(tri);
            if (key < 0) {
                return false;
            }
            m_changes.push_back({t, tri, static_cast<std::uint8_t>(key)});
        }
        // The heights over w that hold the new triangles: w's own, or else one
        // that holds w's other triangles too. The corner under v first: it
        // is the one most often out of reach, and the scans stop at the first
        // corner that leaves no height.
        double lo = m_zLow, hi = m_zHigh;
        NarrowAtCorner(L.At(m_points[v]), w, lo, hi);
        if (lo > hi) {
            return false;
        }
        for (const auto& change : m_changes) {
            NarrowFor(change.tri, w, lo, hi);
            if (lo > hi) {
                return false;
            }
        }
        std::int64_t height = m_height[w];
        const auto now = static_cast<double>(height);
        if (now < lo || now > hi) {
            for (const std::uint32_t t : m_star[w]) {
                const Tri& tri = m_tris[t];
                if (tri[0] != v && tri[1] != v && tri[2] != v) {
                    NarrowFor(tri, w, lo, hi);
                }
                if (lo > hi) {
                    return false;
                }
            }
            if (!MiddleHeight(lo, hi, height)) {
                return false;
            }
        }
        // Apply: triangles with w die, the others now use w.
        for (const std::uint32_t t : star) {
            const Tri& tri = m_tris[t];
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
        m_height[w] = height;
        MarkAround(w);
        return true;
    }

    // --- Heights ------------------------------------------------------------------

    // Every corner whose surroundings changed goes to the middle of the
    // heights its triangles allow.
    void Relax() {
        for (std::size_t v = 0; v < m_points.size(); ++v) {
            CheckProgress(v);
            if (m_star[v].empty() || !Changed(v)) {
                continue;
            }
            double lo = m_zLow, hi = m_zHigh;
            for (const std::uint32_t t : m_star[v]) {
                NarrowFor(m_tris[t], static_cast<std::uint32_t>(v), lo, hi);
                if (lo > hi) {
                    break;
                }
            }
            std::int64_t height = 0;
            if (MiddleHeight(lo, hi, height) && height != m_height[v]) {
                m_height[v] = height;
                MarkAround(static_cast<std::uint32_t>(v));
            }
        }
    }

    // --- Moves towards the axes ------------------------------------------------------

    double EdgeWorth(P2 p, P2 q) const {
        const std::int64_t du = p.u - q.u, dv = p.v - q.v;
        if (du == 0 || dv == 0) {
            return kAxisEdge;
        }
        if ((du == dv || du == -dv) && L.xSize == L.ySize) {
            return kDiagonalEdge;
        }
        return 0.0;
    }

    std::size_t Align() {
        std::size_t moved = 0;
        for (std::size_t v = 0; v < m_points.size(); ++v) {
            CheckProgress(v);
            if (!m_star[v].empty() && Changed(v) && TryMove(static_cast<std::uint32_t>(v))) {
                ++moved;
            }
        }
        return moved;
    }

    // Moves corner v to the lattice point in line with its neighbours that
    // gains the most, if any keeps its triangles sound.
    bool TryMove(std::uint32_t v) {
        const P2 pv = L.At(m_points[v]);
        if (IsMapCorner(pv)) {
            return false;
        }
        CollectNeighbours(v);
        const auto worth = [&](P2 p) {
            double sum = 0;
            for (const std::uint32_t w : m_neighbours) {
                sum += EdgeWorth(p, L.At(m_points[w]));
            }
            return sum;
        };
        const double now = worth(pv);
        const bool onBorder = L.OnBorder(pv);
        // In line with one neighbour across or along, or with two at once;
        // the most gained first, then the nearest.
        m_moves.clear();
        const auto consider = [&](P2 p) {
            if (p.u < 0 || p.v < 0 || p.u >= L.nx || p.v >= L.ny || (p.u == pv.u && p.v == pv.v)) {
                return;
            }
            if (onBorder ? !SameBorderSide(pv, p) : L.OnBorder(p)) {
                return;
            }
            const double gain = worth(p) - now;
            if (gain < kLeastGain) {
                return;
            }
            const std::int64_t distance = std::abs(p.u - pv.u) + std::abs(p.v - pv.v);
            m_moves.push_back({gain, distance, p});
        };
        for (const std::uint32_t w : m_neighbours) {
            const P2 pw = L.At(m_points[w]);
            consider({pw.u, pv.v});
            consider({pv.u, pw.v});
            for (const std::uint32_t x : m_neighbours) {
                if (x != w) {
                    consider({pw.u, L.At(m_points[x]).v});
                }
            }
        }
        std::sort(m_moves.begin(), m_moves.end(), [](const Move& a, const Move& b) {
            if (a.gain != b.gain) {
                return a.gain > b.gain;
            }
            if (a.distance != b.distance) {
                return a.distance < b.distance;
            }
            return a.to.u != b.to.u ? a.to.u < b.to.u : a.to.v < b.to.v;
        });
        for (const Move& move : m_moves) {
            const Id to = L.IdOf(move.to.u, move.to.v);
            const std::int32_t there = m_local[to];
            if (there >= 0 && !m_star[static_cast<std::size_t>(there)].empty()) {
                continue;
            }
            if (TryMoveTo(v, to)) {
                return true;
            }
        }
        return false;
    }

    bool TryMoveTo(std::uint32_t v, Id to) {
        const Id from = m_points[v];
        m_points[v] = to;
        bool sound = true;
        double lo = m_zLow, hi = m_zHigh;
        for (const std::uint32_t t : m_star[v]) {
            if (!ShapelyTriangle(m_tris[t]) || KeyOf(m_tris[t]) < 0) {
                sound = false;
                break;
            }
        }
        for (const std::uint32_t t : m_star[v]) {
            if (!sound) {
                break;
            }
            NarrowFor(m_tris[t], v, lo, hi);
            sound = lo <= hi;
        }
        std::int64_t height = 0;
        if (!sound || !MiddleHeight(lo, hi, height)) {
            m_points[v] = from;
            return false;
        }
        m_local[from] = -1;
        m_local[to] = static_cast<std::int32_t>(v);
        m_height[v] = height;
        for (const std::uint32_t t : m_star[v]) {
            m_key[t] = static_cast<std::uint8_t>(KeyOf(m_tris[t]));
        }
        MarkAround(v);
        return true;
    }

    struct Change {
        std::uint32_t t;
        Tri tri;
        std::uint8_t key;
    };
    struct Move {
        double gain;
        std::int64_t distance;
        P2 to;
    };

    const Lattice& L;
    // What the error at a corner may reach: the target with half the slack
    // the final measure allows, so that rounding cannot tip it over.
    double m_limit;
    double m_zLow = 0, m_zHigh = 0;
    const ExportProgress* m_progress = nullptr;
    std::vector<std::int32_t> m_local;
    std::vector<Id> m_points;
    std::vector<std::int64_t> m_height; // the surface over each corner
    std::vector<std::vector<std::uint32_t>> m_star;
    std::vector<Tri> m_tris;
    std::vector<std::uint8_t> m_key;
    std::vector<std::uint8_t> m_alive;
    std::vector<std::uint8_t> m_dirty;      // to be tried for removal again
    std::vector<std::uint32_t> m_changedIn; // the round its surroundings last changed in, plus one
    std::uint32_t m_round = 0;
    std::vector<std::uint32_t> m_neighbours;
    std::vector<Change> m_changes;
    std::vector<Move> m_moves;
};

} // namespace

void ForEachTriangleAfterRemoval(const Lattice& lattice, std::vector<Id> corners, double limit,
                                 bool remove, const ExportProgress& progress,
                                 const SurfaceTriangleVisitor& visit) {
    Decimator decimator(lattice, corners, limit);
    std::vector<Id>().swap(corners);
    if (remove) {
        decimator.Run(progress);
    }
    decimator.ForEachTriangle(visit);
}

} // namespace hw::simplify
