#pragma once
// The removal pass: once greedy insertion has made the error hold, every
// inserted corner that the error still allows goes, collapsed onto one of its
// neighbours, pass after pass until a pass removes nothing. Plain greedy
// insertion cannot undo a corner that later ones made needless; this does,
// keeping every triangle counter-clockwise, shapely, within the error and in
// one texture region.

#include "terrain/ExportProgress.h"
#include "terrain/SimplifyLattice.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace hw::simplify {

// A triangle of the surface: its corners counter-clockwise, and the key of its
// texture region.
using LatticeTriangleVisitor = std::function<void(Id a, Id b, Id c, std::uint8_t key)>;

// Visits the triangles of corners (three a triangle, as InsertGreedily gives
// them), after removing every corner that keeps all within limit when remove
// is set. progress is called now and then; answering false throws
// ExportCancelled.
void ForEachTriangleAfterRemoval(const Lattice& lattice, std::vector<Id> corners, double limit,
                                 bool remove, const ExportProgress& progress,
                                 const LatticeTriangleVisitor& visit);

} // namespace hw::simplify
