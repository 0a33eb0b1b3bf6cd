// The compiler's bevel rule, worked exactly in double precision.

#include "quake2/BrushSides.h"
#include "quake2/PlaneArithmetic.h"

#include <algorithm>
#include <array>
#include <cmath>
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

using q2::kDistEpsilon;
using q2::kFrontMargin;
using q2::kMinBevelCross;
using q2::kMinEdgeLength;
using q2::kNormalEpsilon;

using Vec = std::array<double, 3>;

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

} // namespace hw
