#include "quake2/Q2Limits.h"

#include "quake2/SealedMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>
#include <vector>

// How the stock compiler arrives at the sides of a brush, as far as the count
// goes (worked out from its map loader; the figures were checked against its
// own counts on exported maps):
//
// 1. Every face line gives a plane through its three points, normal
//    (p1 - p2) x (p3 - p2) made unit length. A normal within 0.00001 of an
//    axis on some component is set to that axis exactly, and a distance within
//    0.01 of a whole number is rounded to it. A face whose points make no
//    normal is dropped, and so is a face whose plane the brush already has, or
//    has facing the other way (planes count as equal when every normal
//    component is within 0.00001 and the distance within 0.01).
// 2. Each kept face gets its polygon: its plane cut back by every other face's
//    plane. The corners of all polygons are the brush's corners and bounds.
// 3. Axial bevels: for each of the six directions +-x, +-y, +-z, a face whose
//    normal is exactly that direction is looked for; when there is none, a
//    side with that normal through the brush's bound in that direction is
//    added.
// 4. Edge bevels: when the brush now has more than six sides, every edge of
//    the polygon of every non-axial face is tried, unless it is shorter than
//    0.5 or runs along an axis (its unit direction snapped as a normal is in 1).
//    For each axis and both signs, the plane through the edge whose normal is
//    the edge direction crossed with that axis direction is a candidate, unless
//    that cross product is shorter than 0.5 (edge within 30 degrees of the
//    axis). A candidate becomes a side when the brush has no equal plane yet
//    and no corner of the brush lies more than 0.1 in front of it.
//
// CountBrushSides does this in double precision: the brush sides of the BSP
// that a compiler working in double writes (the same to the side on whole
// sample maps of cells). The stock compiler works in single precision from
// polygons cut out of squares a million units across; their corners are off
// by some hundredths, which often defeats its equality test, so it adds
// near-copies of planes the brush already has (a side re-found from one of
// its own edges, a bevel found from both faces of an edge). That is a tenth
// more on maps of cells and a third more on simplified ones, too much to
// leave out, and it cannot be worked out without the rounding itself, so
// CountBrushSidesInSinglePrecision repeats the steps rounding as the stock
// compiler does. Its totals on the sample maps come within half a percent of
// the stock compiler's own (which also reuses planes of earlier brushes that
// are equal within the tolerances, a difference too small to chase).

namespace hw {

namespace {

using Vec = std::array<double, 3>;

constexpr double kNormalEpsilon = 0.00001;
constexpr double kDistEpsilon = 0.01;
constexpr double kMinEdgeLength = 0.5;
constexpr double kMinBevelCross = 0.5;
constexpr double kFrontMargin = 0.1;

Vec Sub(const Vec& a, const Vec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double Length(const Vec& a) {
    return std::sqrt(Dot(a, a));
}
// Scales a to unit length and gives its former length; a zero vector stays zero.
double Normalise(Vec& a) {
    const double length = Length(a);
    if (length == 0) {
        return 0;
    }
    for (double& c : a) {
        c /= length;
    }
    return length;
}

// A direction that is an axis but for rounding becomes that axis exactly.
void SnapToAxis(Vec& v) {
    for (std::size_t i = 0; i < 3; ++i) {
        for (const double sign : {1.0, -1.0}) {
            if (std::fabs(v[i] - sign) < kNormalEpsilon) {
                v = {0, 0, 0};
                v[i] = sign;
                return;
            }
        }
    }
}

bool IsAxial(const Vec& v) {
    return std::any_of(v.begin(), v.end(), [](double c) { return c == 1 || c == -1; });
}

struct Plane {
    Vec normal;
    double dist = 0;
};

Plane Snapped(Plane p) {
    SnapToAxis(p.normal);
    const double whole = std::round(p.dist);
    if (std::fabs(p.dist - whole) < kDistEpsilon) {
        p.dist = whole;
    }
    return p;
}

bool SamePlane(const Plane& a, const Vec& normal, double dist) {
    for (std::size_t i = 0; i < 3; ++i) {
        if (std::fabs(a.normal[i] - normal[i]) >= kNormalEpsilon) {
            return false;
        }
    }
    return std::fabs(a.dist - dist) < kDistEpsilon;
}

using Polygon = std::vector<Vec>;

// A square on the plane large enough to hold every face of a brush whose
// corners are within reach of the origin.
Polygon BaseSquare(const Plane& p, double reach) {
    std::size_t major = 0;
    for (std::size_t i = 1; i < 3; ++i) {
        if (std::fabs(p.normal[i]) > std::fabs(p.normal[major])) {
            major = i;
        }
    }
    Vec up = {0, 0, 0};
    up[major == 2 ? 0 : 2] = 1;
    // Up made perpendicular to the normal, then a second direction across both.
    const double along = Dot(up, p.normal);
    for (std::size_t i = 0; i < 3; ++i) {
        up[i] -= along * p.normal[i];
    }
    Normalise(up);
    const Vec right = Cross(up, p.normal);
    Vec centre;
    for (std::size_t i = 0; i < 3; ++i) {
        centre[i] = p.normal[i] * p.dist;
    }
    Polygon square;
    for (const auto& [r, u] : {std::pair{-1.0, 1.0}, {1.0, 1.0}, {1.0, -1.0}, {-1.0, -1.0}}) {
        Vec v;
        for (std::size_t i = 0; i < 3; ++i) {
            v[i] = centre[i] + reach * (r * right[i] + u * up[i]);
        }
        square.push_back(v);
    }
    return square;
}

// Keeps the part of the polygon behind the plane (on it counts as behind).
void KeepBehind(Polygon& poly, const Plane& p) {
    if (poly.empty()) {
        return;
    }
    Polygon kept;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec& a = poly[i];
        const Vec& b = poly[(i + 1) % n];
        const double da = Dot(a, p.normal) - p.dist;
        const double db = Dot(b, p.normal) - p.dist;
        if (da <= 0) {
            kept.push_back(a);
        }
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
            const double t = da / (da - db);
            kept.push_back(
                {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])});
        }
    }
    if (kept.size() < 3) {
        kept.clear();
    }
    poly = std::move(kept);
}

Vec ToVec(const MapPoint& p) {
    return {static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z)};
}

} // namespace

BrushSideCount CountBrushSides(const TerrainPrism& prism) {
    BrushSideCount count;

    std::vector<Plane> planes; // every side so far: faces, then bevels
    double reach = 1;
    for (const auto& face : PrismFaces(prism)) {
        for (const MapPoint& p : face) {
            reach = std::max({reach, std::fabs(static_cast<double>(p.x)),
                              std::fabs(static_cast<double>(p.y)),
                              std::fabs(static_cast<double>(p.z))});
        }
        const Vec p1 = ToVec(face[0]);
        const Vec p2 = ToVec(face[1]);
        const Vec p3 = ToVec(face[2]);
        Plane plane;
        plane.normal = Cross(Sub(p1, p2), Sub(p3, p2));
        if (Normalise(plane.normal) == 0) {
            continue;
        }
        plane.dist = Dot(p1, plane.normal);
        plane = Snapped(plane);
        const Vec flipped = {-plane.normal[0], -plane.normal[1], -plane.normal[2]};
        const bool known = std::any_of(planes.begin(), planes.end(), [&](const Plane& q) {
            return SamePlane(q, plane.normal, plane.dist) || SamePlane(q, flipped, -plane.dist);
        });
        if (known) {
            continue;
        }
        planes.push_back(plane);
    }
    count.faces = static_cast<unsigned>(planes.size());
    reach = 4 * (reach + 1);

    std::vector<Polygon> polygons(planes.size());
    std::vector<Vec> corners;
    Vec lowest = {0, 0, 0};
    Vec highest = {0, 0, 0};
    bool anyCorner = false;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        Polygon poly = BaseSquare(planes[i], reach);
        for (std::size_t j = 0; j < planes.size() && !poly.empty(); ++j) {
            if (j != i) {
                KeepBehind(poly, planes[j]);
            }
        }
        for (const Vec& c : poly) {
            corners.push_back(c);
            for (std::size_t a = 0; a < 3; ++a) {
                lowest[a] = anyCorner ? std::min(lowest[a], c[a]) : c[a];
                highest[a] = anyCorner ? std::max(highest[a], c[a]) : c[a];
            }
            anyCorner = true;
        }
        polygons[i] = std::move(poly);
    }

    for (std::size_t axis = 0; axis < 3; ++axis) {
        for (const double dir : {-1.0, 1.0}) {
            const bool present = std::any_of(planes.begin(), planes.begin() + count.faces,
                                             [&](const Plane& q) { return q.normal[axis] == dir; });
            if (present) {
                continue;
            }
            Plane bevel;
            bevel.normal = {0, 0, 0};
            bevel.normal[axis] = dir;
            bevel.dist = dir > 0 ? highest[axis] : -lowest[axis];
            planes.push_back(Snapped(bevel));
            ++count.axialBevels;
        }
    }
    if (planes.size() == 6) {
        return count; // a box needs nothing more
    }

    for (std::size_t f = 0; f < count.faces; ++f) {
        if (IsAxial(planes[f].normal)) {
            continue;
        }
        const Polygon& poly = polygons[f];
        for (std::size_t j = 0; j < poly.size(); ++j) {
            Vec edge = Sub(poly[j], poly[(j + 1) % poly.size()]);
            if (Normalise(edge) < kMinEdgeLength) {
                continue;
            }
            SnapToAxis(edge);
            if (IsAxial(edge)) {
                continue;
            }
            for (std::size_t axis = 0; axis < 3; ++axis) {
                for (const double dir : {-1.0, 1.0}) {
                    Vec toward = {0, 0, 0};
                    toward[axis] = dir;
                    Vec normal = Cross(edge, toward);
                    if (Normalise(normal) < kMinBevelCross) {
                        continue;
                    }
                    const double dist = Dot(poly[j], normal);
                    const bool known =
                        std::any_of(planes.begin(), planes.end(),
                                    [&](const Plane& q) { return SamePlane(q, normal, dist); });
                    if (known) {
                        continue;
                    }
                    const bool outside =
                        std::any_of(corners.begin(), corners.end(), [&](const Vec& c) {
                            return Dot(c, normal) - dist > kFrontMargin;
                        });
                    if (outside) {
                        continue;
                    }
                    planes.push_back(Snapped(Plane{normal, dist}));
                    ++count.edgeBevels;
                }
            }
        }
    }
    return count;
}

namespace {

// The same steps in single precision, each rounding where the stock compiler
// rounds: its windings start as squares a million units across, so their
// corners carry errors of some hundredths, which is what lets near-copies of
// planes through its equality test. Sums run left to right and nothing is
// contracted into fused operations, so every step rounds as it does there.
using FVec = std::array<float, 3>;

constexpr float kHugeRange = 1 << 20;

float FDot(const FVec& a, const FVec& b) {
    float s = a[0] * b[0];
    s = s + a[1] * b[1];
    s = s + a[2] * b[2];
    return s;
}
FVec FSub(const FVec& a, const FVec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
FVec FCross(const FVec& a, const FVec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Length in single precision, its square root and reciprocal taken in double.
float FNormalise(FVec& v) {
    const float squared = FDot(v, v);
    const auto length = static_cast<float>(std::sqrt(static_cast<double>(squared)));
    if (length == 0) {
        v = {0, 0, 0};
        return 0;
    }
    const auto scale = static_cast<float>(1.0 / static_cast<double>(length));
    for (float& c : v) {
        c = c * scale;
    }
    return length;
}
void FSnapToAxis(FVec& v) {
    for (std::size_t i = 0; i < 3; ++i) {
        for (const float sign : {1.0f, -1.0f}) {
            if (std::fabs(static_cast<double>(v[i] - sign)) < kNormalEpsilon) {
                v = {0, 0, 0};
                v[i] = sign;
                return;
            }
        }
    }
}
bool FIsAxial(const FVec& v) {
    return std::any_of(v.begin(), v.end(), [](float c) { return c == 1 || c == -1; });
}

using FPlane = Q2Plane;

FPlane FSnapped(FPlane p) {
    FSnapToAxis(p.normal);
    const double whole = std::floor(static_cast<double>(p.dist) + 0.5);
    if (std::fabs(static_cast<double>(p.dist) - whole) < kDistEpsilon) {
        p.dist = static_cast<float>(whole);
    }
    return p;
}

bool FSamePlane(const FPlane& a, const FVec& normal, float dist) {
    for (std::size_t i = 0; i < 3; ++i) {
        if (!(std::fabs(static_cast<double>(a.normal[i] - normal[i])) < kNormalEpsilon)) {
            return false;
        }
    }
    return std::fabs(static_cast<double>(a.dist - dist)) < kDistEpsilon;
}

// A polygon held in place: counting runs once per brush, millions of times on
// a large map, and the heap would cost more than the arithmetic. A prism's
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

std::vector<Q2Plane> BrushPlanesInSinglePrecision(const TerrainPrism& prism) {
    std::vector<Q2Plane> planes;
    CountSidesInSinglePrecision(prism, [&](const Q2Plane& p) { planes.push_back(p); });
    return planes;
}

// The compiler's table of planes (worked out from its map loader, checked
// against the plane counts it prints on exported maps):
//
// 1. Every brush side's plane is looked up in one table for the whole map, in
//    the order the brushes come in the map text and, in a brush, the order
//    of the sides: the plane of each face line (a face dropped as a copy of
//    another is looked up all the same), then each axial bevel, then each
//    edge bevel as it is added (the steps of the side count above).
// 2. The plane is first snapped: a normal within 0.00001 of an axis on some
//    component is set to that axis, a distance within 0.01 of a whole number
//    rounded to it.
// 3. It is found when an entry has every normal component within 0.00001 of
//    it and its distance within 0.01. The compiler searches only the buckets
//    of distances next to the plane's own, which holds every entry that close,
//    so its search finds one exactly when any entry is equal.
// 4. A plane not found is stored with its opposite (normal and distance
//    negated), two entries. The compiler stops with an error when storing
//    would take the table past 65,536 entries.
//
// Equality within tolerances is not transitive, so the order matters for
// near-copies; the count follows the compiler's. What it does not follow:
// the compiler works a brush's later steps from the table's entries, which
// may be an earlier brush's near-copy of the plane, where the count keeps the
// brush's own planes; and after loading, the compiler adds a few axial planes
// of its own (the bounds of the world, its blocks of 1024), most of them
// already in a terrain map's table.

namespace {

constexpr std::uint32_t kNone = 0xffffffffu;
constexpr std::size_t kBucketBits = 15;
// A bucket holds distances in a band 1/32 wide, wider than the tolerance:
// an equal entry is in the plane's band or one of its two neighbours.
constexpr double kBandsPerUnit = 32;

std::int64_t BandOf(float dist) {
    return static_cast<std::int64_t>(std::floor(static_cast<double>(dist) * kBandsPerUnit));
}

std::size_t BucketOf(std::int64_t band) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(band) * 0x9E3779B97F4A7C15ull) >>
                                    (64 - kBucketBits));
}

} // namespace

Q2Plane SnappedQ2Plane(Q2Plane p) {
    return FSnapped(p);
}

bool SameQ2Plane(const Q2Plane& a, const Q2Plane& b) {
    return FSamePlane(a, b.normal, b.dist);
}

bool Q2PlaneTable::HoldsSnapped(const Q2Plane& snapped) const {
    if (m_heads.empty()) {
        return false;
    }
    const std::int64_t band = BandOf(snapped.dist);
    for (std::int64_t b = band - 1; b <= band + 1; ++b) {
        for (std::uint32_t e = m_heads[BucketOf(b)]; e != kNone; e = m_next[e]) {
            if (FSamePlane(m_entries[e], snapped.normal, snapped.dist)) {
                return true;
            }
        }
    }
    return false;
}

bool Q2PlaneTable::Holds(const Q2Plane& plane) const {
    return HoldsSnapped(FSnapped(plane));
}

void Q2PlaneTable::Link(std::uint32_t entry) {
    const std::size_t bucket = BucketOf(BandOf(m_entries[entry].dist));
    m_next.push_back(m_heads[bucket]);
    m_heads[bucket] = entry;
}

bool Q2PlaneTable::Add(const Q2Plane& plane) {
    if (Over()) {
        return false;
    }
    const Q2Plane snapped = FSnapped(plane);
    if (HoldsSnapped(snapped)) {
        return false;
    }
    if (m_heads.empty()) {
        m_heads.assign(std::size_t{1} << kBucketBits, kNone);
    }
    const auto entry = static_cast<std::uint32_t>(m_entries.size());
    m_entries.push_back(snapped);
    m_entries.push_back(
        {{-snapped.normal[0], -snapped.normal[1], -snapped.normal[2]}, -snapped.dist});
    Link(entry);
    Link(entry + 1);
    return true;
}

namespace {

// Enough prisms that a batch keeps every thread busy for some milliseconds,
// few enough that a batch's memory stays at a few megabytes.
constexpr std::size_t kBatch = std::size_t{1} << 15;
// Below this a batch is counted on the calling thread: threads cost more.
constexpr std::size_t kThreadedFrom = 2048;

// Counts the sides of the prisms; with planes given, also appends their
// planes in order, leaving out those the table already holds (the table only
// grows, so they would be found there when their turn comes) and those the
// same to the bit as one met before in these prisms (by its turn the first is
// in the table, or was found equal to an entry, which the copy equals too).
// The table is only read here: the threads of a batch share it.
std::uint64_t CountSides(const TerrainPrism* from, const TerrainPrism* to,
                         const Q2PlaneTable& table, std::vector<Q2Plane>* planes) {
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

} // namespace

void Q2LimitsCounter::CountPending() const {
    const std::size_t n = m_pending.size();
    if (n == 0) {
        return;
    }
    const TerrainPrism* const prisms = m_pending.data();
    const std::size_t wanted = m_threads != 0 ? m_threads : std::thread::hardware_concurrency();
    const std::size_t threads =
        n < kThreadedFrom ? 1 : std::clamp<std::size_t>(wanted, 1, n / (kThreadedFrom / 2));
    // The planes are only wanted until the table is past its limit.
    const bool planes = !m_planes.Over();
    std::vector<std::vector<Q2Plane>> found(threads);
    const auto addFound = [&] {
        for (const std::vector<Q2Plane>& slice : found) {
            for (const Q2Plane& plane : slice) {
                if (m_planes.Over()) {
                    return;
                }
                m_planes.Add(plane);
            }
        }
    };
    if (threads <= 1) {
        m_brushSides += CountSides(prisms, prisms + n, m_planes, planes ? &found[0] : nullptr);
        addFound();
        m_pending.clear();
        return;
    }
    std::vector<std::uint64_t> sums(threads, 0);
    std::vector<std::exception_ptr> failures(threads);
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    const auto slice = [&](std::size_t t) {
        try {
            sums[t] = CountSides(prisms + n * t / threads, prisms + n * (t + 1) / threads, m_planes,
                                 planes ? &found[t] : nullptr);
        } catch (...) {
            failures[t] = std::current_exception();
        }
    };
    try {
        for (std::size_t t = 1; t < threads; ++t) {
            workers.emplace_back(slice, t);
        }
    } catch (...) {
        // No thread to be had: what is not started is counted here.
        for (std::size_t t = workers.size() + 1; t < threads; ++t) {
            slice(t);
        }
    }
    slice(0);
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    for (const std::uint64_t sum : sums) {
        m_brushSides += sum;
    }
    addFound();
    m_pending.clear();
}

void Q2LimitsCounter::Add(const TerrainPrism& prism) {
    const bool first = m_brushes == 0;
    ++m_brushes;
    if (m_threads == 1 && m_planes.Over()) {
        m_brushSides += CountBrushSidesInSinglePrecision(prism).Total();
    } else if (m_threads == 1) {
        m_brushSides +=
            CountSidesInSinglePrecision(prism, [&](const Q2Plane& p) { m_planes.Add(p); }).Total();
    } else {
        m_pending.push_back(prism);
        if (m_pending.size() == kBatch) {
            CountPending();
        }
    }
    if (first) {
        m_lowest = prism.top[0];
        m_highest = prism.top[0];
    }
    for (const MapPoint& p : prism.top) {
        m_lowest = {std::min(m_lowest.x, p.x), std::min(m_lowest.y, p.y),
                    std::min(m_lowest.z, p.z)};
        m_highest = {std::max(m_highest.x, p.x), std::max(m_highest.y, p.y),
                     std::max(m_highest.z, p.z)};
    }
    // The bottom corners stand on the floor.
    m_lowest.z = std::min<std::int64_t>(m_lowest.z, 0);
    m_highest.z = std::max<std::int64_t>(m_highest.z, 0);
}

void Q2LimitsCounter::AddBox(const MapPoint& lowest, const MapPoint& highest) {
    if (m_brushes == 0) {
        m_lowest = lowest;
        m_highest = highest;
    }
    ++m_brushes;
    m_brushSides += 6;
    // The box's planes go in after the prisms gathered so far, which are
    // counted first to keep the map's order.
    CountPending();
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const std::array<std::int64_t, 3> low = {lowest.x, lowest.y, lowest.z};
        const std::array<std::int64_t, 3> high = {highest.x, highest.y, highest.z};
        Q2Plane plane{{0, 0, 0}, 0};
        plane.normal[axis] = -1;
        plane.dist = -static_cast<float>(low[axis]);
        m_planes.Add(plane);
        plane.normal[axis] = 1;
        plane.dist = static_cast<float>(high[axis]);
        m_planes.Add(plane);
    }
    m_lowest = {std::min(m_lowest.x, lowest.x), std::min(m_lowest.y, lowest.y),
                std::min(m_lowest.z, lowest.z)};
    m_highest = {std::max(m_highest.x, highest.x), std::max(m_highest.y, highest.y),
                 std::max(m_highest.z, highest.z)};
}

namespace {

std::vector<std::string> Passed(const Q2LimitsCounter& c) {
    std::vector<std::string> passed;
    const std::uint64_t sides = c.BrushSides();
    if (c.Brushes() > kQ2MaxBrushes) {
        passed.push_back(std::to_string(c.Brushes()) + " brushes > " +
                         std::to_string(kQ2MaxBrushes));
    }
    if (sides > kQ2MaxBrushSides) {
        passed.push_back(std::to_string(sides) + " brush sides > " +
                         std::to_string(kQ2MaxBrushSides));
    }
    if (c.Planes() > kQ2MaxPlanes) {
        passed.push_back("at least " + std::to_string(c.Planes()) + " planes > " +
                         std::to_string(kQ2MaxPlanes));
    }
    const std::array<std::int64_t, 3> lowest = {c.Lowest().x, c.Lowest().y, c.Lowest().z};
    const std::array<std::int64_t, 3> highest = {c.Highest().x, c.Highest().y, c.Highest().z};
    const char* const names[] = {"x", "y", "z"};
    for (std::size_t a = 0; a < 3; ++a) {
        if (lowest[a] <= -kQ2WorldBound) {
            passed.push_back(std::string(names[a]) + " reaches " + std::to_string(lowest[a]));
        }
        if (highest[a] >= kQ2WorldBound) {
            passed.push_back(std::string(names[a]) + " reaches " + std::to_string(highest[a]));
        }
    }
    return passed;
}

} // namespace

bool Q2LimitsCounter::Within() const {
    return Passed(*this).empty();
}

std::string Q2LimitsCounter::Line() const {
    const std::vector<std::string> passed = Passed(*this);
    if (passed.empty()) {
        return "Quake 2 limits: within";
    }
    std::string line = "Quake 2 limits: over (";
    for (std::size_t i = 0; i < passed.size(); ++i) {
        if (i > 0) {
            line += "; ";
        }
        line += passed[i];
    }
    return line + ")";
}

void AddSkyBrushes(Q2LimitsCounter& limits, const SealedMap& sealed) {
    for (const MapBox& box : sealed.sky) {
        limits.AddBox(box.lowest, box.highest);
    }
}

Q2LimitsCounter CountExactQ2Limits(const TerrainInput& in, const AppSettings& settings,
                                   SplitStyle style) {
    Q2LimitsCounter counter(0);
    if (!IsOn(settings.SealInSkyBox)) {
        ForEachExactPrism(in, settings, style, [&](const TerrainPrism& p) { counter.Add(p); });
        return counter;
    }
    const SealedMap sealed = MakeSealedMap(in, ColourMethodOf(settings.ColourMethod));
    ForEachExactPrism(CentredInput(in, sealed), settings, style,
                      [&](const TerrainPrism& p) { counter.Add(p); });
    AddSkyBrushes(counter, sealed);
    return counter;
}

} // namespace hw
