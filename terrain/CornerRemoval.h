#pragma once
// The removal pass: once greedy insertion has made the error hold, every
// inserted corner that the error still allows goes, collapsed onto one of its
// neighbours, pass after pass until a pass removes nothing. Plain greedy
// insertion cannot undo a corner that later ones made needless; this does,
// keeping every triangle counter-clockwise, shapely, within the error and in
// one texture region.
//
// The surface need not stand at a corner's own height over it: any height
// within the error of every corner of the lattice under the triangles will
// do. A collapse that fails at the heights there may hold with another height
// over the corner that stays, and the removal takes that height (the middle of
// what the error allows, whole map units). The pass then gains more in rounds:
// every corner's height goes to the middle of what its triangles allow, which
// leaves room for further removals; and corners move to lattice points in line
// with their neighbours, where their edges then run along the lattice's axes
// (or its diagonals, worth less) and the error still holds. The compiler
// shares the planes of sides along the axes between neighbours and adds far
// fewer bevel planes to such brushes, and the planes are what a simplified map
// runs out of first; each round removes again what the moves made needless.

#include "terrain/ExportProgress.h"
#include "terrain/SimplifyLattice.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace hw::simplify {

// A triangle of the surface: its corners counter-clockwise, the surface's
// heights over them (within [the lowest, the highest] corner height of the
// lattice) and the key of its texture region.
struct SurfaceTriangle {
    std::array<Id, 3> corners;
    std::array<std::int64_t, 3> z;
    std::uint8_t key = 0;
};
using SurfaceTriangleVisitor = std::function<void(const SurfaceTriangle&)>;

// Visits the triangles of corners (three a triangle, as InsertGreedily gives
// them). When remove is set, first removes every corner that keeps all within
// limit, with the heights and moves above; otherwise every triangle stands at
// its corners' own heights. progress is called now and then; answering false
// throws ExportCancelled.
void ForEachTriangleAfterRemoval(const Lattice& lattice, std::vector<Id> corners, double limit,
                                 bool remove, const ExportProgress& progress,
                                 const SurfaceTriangleVisitor& visit);

} // namespace hw::simplify
