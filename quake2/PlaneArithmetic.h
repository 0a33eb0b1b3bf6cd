#pragma once
// The compiler's tolerances, and its vector arithmetic in single precision,
// for the files of its plane and side rules (BevelRule.cpp,
// SinglePrecisionSides.cpp, PlaneTable.cpp). Every file that includes this
// is compiled with -ffp-contract=off (quake2/CMakeLists.txt): a multiply-add
// fused into one rounding would count other sides than the stock compiler.

#include "quake2/Q2Plane.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace hw::q2 {

constexpr double kNormalEpsilon = 0.00001;
constexpr double kDistEpsilon = 0.01;
constexpr double kMinEdgeLength = 0.5;
constexpr double kMinBevelCross = 0.5;
constexpr double kFrontMargin = 0.1;

// The same steps in single precision, each rounding where the stock compiler
// rounds: its windings start as squares a million units across, so their
// corners carry errors of some hundredths, which is what lets near-copies of
// planes through its equality test. Sums run left to right and nothing is
// contracted into fused operations, so every step rounds as it does there.
using FVec = std::array<float, 3>;

constexpr float kHugeRange = 1 << 20;

inline float FDot(const FVec& a, const FVec& b) {
    float s = a[0] * b[0];
    s = s + a[1] * b[1];
    s = s + a[2] * b[2];
    return s;
}
inline FVec FSub(const FVec& a, const FVec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline FVec FCross(const FVec& a, const FVec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Length in single precision, its square root and reciprocal taken in double.
inline float FNormalise(FVec& v) {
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
inline void FSnapToAxis(FVec& v) {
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
inline bool FIsAxial(const FVec& v) {
    return std::any_of(v.begin(), v.end(), [](float c) { return c == 1 || c == -1; });
}

using FPlane = Q2Plane;

inline FPlane FSnapped(FPlane p) {
    FSnapToAxis(p.normal);
    const double whole = std::floor(static_cast<double>(p.dist) + 0.5);
    if (std::fabs(static_cast<double>(p.dist) - whole) < kDistEpsilon) {
        p.dist = static_cast<float>(whole);
    }
    return p;
}

inline bool FSamePlane(const FPlane& a, const FVec& normal, float dist) {
    for (std::size_t i = 0; i < 3; ++i) {
        if (!(std::fabs(static_cast<double>(a.normal[i] - normal[i])) < kNormalEpsilon)) {
            return false;
        }
    }
    return std::fabs(static_cast<double>(a.dist - dist)) < kDistEpsilon;
}

} // namespace hw::q2
