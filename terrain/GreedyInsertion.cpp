#include "terrain/GreedyInsertion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace hw::simplify {

namespace {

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

    // The corners of the triangles, three a triangle, handed over: the mesh
    // is done with once they are taken.
    std::vector<Id> TakeTriangleCorners() { return std::move(m_tri); }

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

// Runs greedy insertion until the error holds or the budget is reached, or
// (when steps is set) for exactly that many insertions.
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

} // namespace

std::vector<Id> InsertGreedily(const Lattice& lattice, double target, std::uint64_t budget,
                               const ExportProgress& progress, GreedyOutcome& run) {
    double firstError = std::numeric_limits<double>::infinity();
    auto mesh = std::make_unique<GreedyMesh>(lattice);
    run = RunGreedy(*mesh, target, budget, std::nullopt, progress, firstError);
    if (run.overBudget) {
        return {};
    }
    if (run.bestSteps != run.steps) {
        // The error rose again after the best state within the budget: go back there.
        mesh = std::make_unique<GreedyMesh>(lattice);
        RunGreedy(*mesh, target, budget, run.bestSteps, progress, firstError);
    }
    return mesh->TakeTriangleCorners();
}

} // namespace hw::simplify
