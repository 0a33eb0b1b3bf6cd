// The compiler's side count as the stock compiler works it, in single
// precision: the steps of the rule (BevelRule.cpp), each rounding where the
// stock compiler rounds. Its windings start as squares a million units
// across, so their corners carry errors of some hundredths, which is what
// lets near-copies of planes through its equality test. Sums run left to
// right and nothing is contracted into fused operations, so every step rounds
// as it does there.

#include "quake2/BrushSides.h"
#include "quake2/PlaneArithmetic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace hw {

namespace {

using q2::FCross;
using q2::FDot;
using q2::FIsAxial;
using q2::FNormalise;
using q2::FPlane;
using q2::FSamePlane;
using q2::FSnapped;
using q2::FSnapToAxis;
using q2::FSub;
using q2::FVec;
using q2::kDistEpsilon;
using q2::kFrontMargin;
using q2::kHugeRange;
using q2::kMinBevelCross;
using q2::kMinEdgeLength;
using q2::kNormalEpsilon;

// face starts as a square and is cut by its four other faces; a cut adds at
// most one corner to a convex polygon, and at most doubles it if rounding
// ever bends one, so 4 * 2^4 corners always fit.
class FPolygon {
  public:
    static constexpr std::size_t kCapacity = 64;
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear() { m_size = 0; }
    void resize(std::size_t n) { m_size = n; }
    void push_back(const FVec& v) {
        if (m_size == kCapacity) {
            throw std::logic_error("brush polygon with too many corners");
        }
        m_corners[m_size++] = v;
    }
    FVec& operator[](std::size_t i) { return m_corners[i]; }
    const FVec& operator[](std::size_t i) const { return m_corners[i]; }
    const FVec* begin() const { return m_corners.data(); }
    const FVec* end() const { return m_corners.data() + m_size; }

  private:
    std::array<FVec, kCapacity> m_corners;
    std::size_t m_size = 0;
};

FPolygon FBaseSquare(const FPlane& p) {
    std::size_t major = 0;
    float largest = -kHugeRange;
    for (std::size_t i = 0; i < 3; ++i) {
        const float v = std::fabs(p.normal[i]);
        if (v > largest) {
            major = i;
            largest = v;
        }
    }
    FVec up = {0, 0, 0};
    up[major == 2 ? 0 : 2] = 1;
    const float along = FDot(up, p.normal);
    for (std::size_t i = 0; i < 3; ++i) {
        up[i] = up[i] + -along * p.normal[i];
    }
    FNormalise(up);
    FVec centre;
    for (std::size_t i = 0; i < 3; ++i) {
        centre[i] = p.dist * p.normal[i];
    }
    FVec right = FCross(up, p.normal);
    for (std::size_t i = 0; i < 3; ++i) {
        up[i] = kHugeRange * up[i];
        right[i] = kHugeRange * right[i];
    }
    FPolygon square;
    square.resize(4);
    for (std::size_t i = 0; i < 3; ++i) {
        square[0][i] = (centre[i] - right[i]) + up[i];
        square[1][i] = (centre[i] + right[i]) + up[i];
        square[2][i] = (centre[i] + right[i]) - up[i];
        square[3][i] = (centre[i] - right[i]) - up[i];
    }
    return square;
}

// Keeps the part in front of the plane (on it counts as in front); a cut
// point takes the plane's distance exactly along an axis of its normal.
void FKeepFront(FPolygon& poly, const FPlane& p) {
    const std::size_t n = poly.size();
    std::array<float, FPolygon::kCapacity + 1> dists;
    std::array<int, FPolygon::kCapacity + 1> sides;
    int front = 0;
    int back = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float d = FDot(poly[i], p.normal) - p.dist;
        dists[i] = d;
        sides[i] = d > 0 ? 1 : d < 0 ? -1 : 0;
        front += sides[i] == 1;
        back += sides[i] == -1;
    }
    dists[n] = dists[0];
    sides[n] = sides[0];
    if (front == 0) {
        poly.clear();
        return;
    }
    if (back == 0) {
        return;
    }
    FPolygon kept;
    for (std::size_t i = 0; i < n; ++i) {
        const FVec& a = poly[i];
        if (sides[i] == 0) {
            kept.push_back(a);
            continue;
        }
        if (sides[i] == 1) {
            kept.push_back(a);
        }
        if (sides[i + 1] == 0 || sides[i + 1] == sides[i]) {
            continue;
        }
        const FVec& b = poly[(i + 1) % n];
        const float t = dists[i] / (dists[i] - dists[i + 1]);
        FVec mid;
        for (std::size_t j = 0; j < 3; ++j) {
            if (p.normal[j] >= 1) {
                mid[j] = p.dist;
            } else if (p.normal[j] <= -1) {
                mid[j] = -p.dist;
            } else {
                mid[j] = a[j] + t * (b[j] - a[j]);
            }
        }
        kept.push_back(mid);
    }
    poly = std::move(kept);
}

constexpr std::size_t kPrismFaces = 5;
constexpr std::size_t kMaxSides = kPrismFaces * (1 + 6 * FPolygon::kCapacity) + 6;

} // namespace

namespace {

// The sides of the brush; each plane the compiler looks up for them goes to
// found(plane), in its order (nothing is held on the heap: the count runs on
// threads).
template <typename Found>
BrushSideCount CountSidesInSinglePrecision(const TerrainPrism& prism, Found&& found) {
    BrushSideCount count;
    // A side's polygon, when it has one (the faces do, the bevels not), is
    // one of the faces' polygons, by index.
    struct Side {
        FPlane plane;
        int polygon; // -1 for none
    };
    std::array<FPolygon, kPrismFaces> polygons;
    // Held in place like the polygons (the count runs on threads that should
    // not each take a heap of their own): every edge of every face polygon
    // gives at most six bevels, beside the faces and the six axial sides.
    class Sides {
      public:
        std::size_t size() const { return m_size; }
        void push_back(const Side& side) {
            if (m_size == kMaxSides) {
                throw std::logic_error("brush with too many sides");
            }
            m_sides[m_size++] = side;
        }
        Side& operator[](std::size_t i) { return m_sides[i]; }
        const Side* begin() const { return m_sides.data(); }
        const Side* end() const { return m_sides.data() + m_size; }

      private:
        std::array<Side, kMaxSides> m_sides;
        std::size_t m_size = 0;
    };
    Sides sides;
    for (const auto& face : PrismFaces(prism)) {
        FVec p[3];
        for (std::size_t i = 0; i < 3; ++i) {
            p[i] = {static_cast<float>(face[i].x), static_cast<float>(face[i].y),
                    static_cast<float>(face[i].z)};
        }
        FPlane plane;
        plane.normal = FCross(FSub(p[0], p[1]), FSub(p[2], p[1]));
        FNormalise(plane.normal);
        if (plane.normal == FVec{0, 0, 0}) {
            continue;
        }
        plane.dist = FDot(p[0], plane.normal);
        plane = FSnapped(plane);
        found(plane);
        const FVec flipped = {-plane.normal[0], -plane.normal[1], -plane.normal[2]};
        const bool known = std::any_of(sides.begin(), sides.end(), [&](const Side& q) {
            return FSamePlane(q.plane, plane.normal, plane.dist) ||
                   FSamePlane(q.plane, flipped, -plane.dist);
        });
        if (!known) {
            sides.push_back({plane, static_cast<int>(sides.size())});
        }
    }
    count.faces = static_cast<unsigned>(sides.size());

    FVec lowest = {kHugeRange, kHugeRange, kHugeRange};
    FVec highest = {-kHugeRange, -kHugeRange, -kHugeRange};
    for (std::size_t i = 0; i < sides.size(); ++i) {
        FPolygon& poly = polygons[i];
        poly = FBaseSquare(sides[i].plane);
        for (std::size_t j = 0; j < sides.size() && !poly.empty(); ++j) {
            if (j == i) {
                continue;
            }
            const FPlane& q = sides[j].plane;
            FKeepFront(poly, FPlane{{-q.normal[0], -q.normal[1], -q.normal[2]}, -q.dist});
        }
        for (const FVec& c : poly) {
            for (std::size_t a = 0; a < 3; ++a) {
                lowest[a] = std::min(lowest[a], c[a]);
                highest[a] = std::max(highest[a], c[a]);
            }
        }
    }
    const auto polygonOf = [&](const Side& side) -> const FPolygon* {
        return side.polygon < 0 ? nullptr : &polygons[static_cast<std::size_t>(side.polygon)];
    };

    // The axial sides take the first six places in the order -x, +x, -y, +y,
    // -z, +z, the others keep theirs after them: the edge bevels are sought in
    // that order, which decides which near-copies come first.
    std::size_t order = 0;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        for (const float dir : {-1.0f, 1.0f}) {
            std::size_t i = 0;
            while (i < sides.size() && sides[i].plane.normal[axis] != dir) {
                ++i;
            }
            if (i == sides.size()) {
                FPlane bevel;
                bevel.normal = {0, 0, 0};
                bevel.normal[axis] = dir;
                bevel.dist = dir > 0 ? highest[axis] : -lowest[axis];
                sides.push_back({FSnapped(bevel), -1});
                ++count.axialBevels;
                found(sides[sides.size() - 1].plane);
            }
            if (i != order) {
                std::swap(sides[order], sides[i]);
            }
            ++order;
        }
    }
    if (sides.size() == 6) {
        return count;
    }

    for (std::size_t f = 6; f < sides.size(); ++f) {
        const FPolygon* const own = polygonOf(sides[f]);
        if (!own || own->empty()) {
            continue;
        }
        const FPolygon& poly = *own; // the faces' polygons stay where they are
        for (std::size_t j = 0; j < poly.size(); ++j) {
            FVec edge = FSub(poly[j], poly[(j + 1) % poly.size()]);
            if (FNormalise(edge) < kMinEdgeLength) {
                continue;
            }
            FSnapToAxis(edge);
            if (FIsAxial(edge)) {
                continue;
            }
            for (std::size_t axis = 0; axis < 3; ++axis) {
                for (const float dir : {-1.0f, 1.0f}) {
                    FVec toward = {0, 0, 0};
                    toward[axis] = dir;
                    FVec normal = FCross(edge, toward);
                    if (FNormalise(normal) < kMinBevelCross) {
                        continue;
                    }
                    const float dist = FDot(poly[j], normal);
                    bool taken = false;
                    for (const Side& k : sides) {
                        if (FSamePlane(k.plane, normal, dist)) {
                            taken = true;
                            break;
                        }
                        const FPolygon* const corners = polygonOf(k);
                        const bool outside =
                            corners &&
                            std::any_of(corners->begin(), corners->end(), [&](const FVec& c) {
                                return FDot(c, normal) - dist > kFrontMargin;
                            });
                        if (outside) {
                            taken = true;
                            break;
                        }
                    }
                    if (taken) {
                        continue;
                    }
                    sides.push_back({FSnapped(FPlane{normal, dist}), -1});
                    ++count.edgeBevels;
                    found(sides[sides.size() - 1].plane);
                }
            }
        }
    }
    return count;
}

} // namespace

BrushSideCount CountBrushSidesInSinglePrecision(const TerrainPrism& prism) {
    return CountSidesInSinglePrecision(prism, [](const Q2Plane&) {});
}

BrushSideCount CountBrushSidesInSinglePrecision(const TerrainPrism& prism, Q2PlaneTable& table) {
    return CountSidesInSinglePrecision(prism, [&](const Q2Plane& p) { table.Add(p); });
}

std::vector<Q2Plane> BrushPlanesInSinglePrecision(const TerrainPrism& prism) {
    std::vector<Q2Plane> planes;
    CountSidesInSinglePrecision(prism, [&](const Q2Plane& p) { planes.push_back(p); });
    return planes;
}

Q2Plane SnappedQ2Plane(Q2Plane p) {
    return FSnapped(p);
}

bool SameQ2Plane(const Q2Plane& a, const Q2Plane& b) {
    return FSamePlane(a, b.normal, b.dist);
}

std::uint64_t CountPrismSidesInSinglePrecision(const TerrainPrism* from, const TerrainPrism* to,
                                               const Q2PlaneTable& table,
                                               std::vector<Q2Plane>* planes) {
    std::uint64_t sides = 0;
    if (!planes) {
        for (const TerrainPrism* p = from; p != to; ++p) {
            sides += CountBrushSidesInSinglePrecision(*p).Total();
        }
        return sides;
    }
    // The planes met lately, one per slot by their bits: neighbouring
    // prisms share most planes.
    constexpr std::size_t kSlots = 4096;
    std::array<std::array<std::uint32_t, 4>, kSlots> met{};
    std::array<bool, kSlots> used{};
    const auto look = [&](const Q2Plane& plane) {
        const Q2Plane snapped = SnappedQ2Plane(plane);
        std::array<std::uint32_t, 4> bits;
        std::memcpy(bits.data(), snapped.normal.data(), 3 * sizeof(float));
        std::memcpy(&bits[3], &snapped.dist, sizeof(float));
        std::uint64_t hash = 0;
        for (const std::uint32_t b : bits) {
            hash = (hash ^ b) * 0x100000001B3ull;
        }
        const std::size_t slot = static_cast<std::size_t>(hash >> 32) % kSlots;
        if (used[slot] && met[slot] == bits) {
            return;
        }
        used[slot] = true;
        met[slot] = bits;
        if (!table.Holds(snapped)) {
            planes->push_back(snapped);
        }
    };
    for (const TerrainPrism* p = from; p != to; ++p) {
        sides += CountSidesInSinglePrecision(*p, look).Total();
    }
    return sides;
}

} // namespace hw
