#pragma once
// One plane as the stock compiler works it, and its rules for storing planes:
// what the plane table (PlaneTable.h) holds and what the side rules
// (PlaneArithmetic.h) work with.

#include <array>

namespace hw {

// A plane as the stock compiler works it, in single precision: the points p
// with normal . p == dist. No default values: brushes hold arrays of them
// that are filled, never cleared.
struct Q2Plane {
    std::array<float, 3> normal;
    float dist;
};

// The plane as the compiler stores it: a normal within 0.00001 of an axis on
// some component becomes that axis, and a distance within 0.01 of a whole
// number becomes that number.
Q2Plane SnappedQ2Plane(Q2Plane p);
// The compiler's equality: every normal component within 0.00001 and the
// distance within 0.01 (not transitive, so the order planes come in matters).
bool SameQ2Plane(const Q2Plane& a, const Q2Plane& b);

} // namespace hw
