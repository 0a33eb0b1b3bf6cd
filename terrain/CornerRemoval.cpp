#include "terrain/CornerRemoval.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace hw::simplify {

namespace {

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

} // namespace

void ForEachTriangleAfterRemoval(const Lattice& lattice, std::vector<Id> corners, double limit,
                                 bool remove, const ExportProgress& progress,
                                 const LatticeTriangleVisitor& visit) {
    Decimator decimator(lattice, corners, limit);
    std::vector<Id>().swap(corners);
    if (remove) {
        decimator.Run(progress);
    }
    decimator.ForEachTriangle(visit);
}

} // namespace hw::simplify
