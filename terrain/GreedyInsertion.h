#pragma once
// Greedy insertion on a Delaunay triangulation: from the map's rectangle as
// two triangles, the corner with the largest vertical error (texture borders
// and needles mended first) goes into the triangulation, which is kept
// Delaunay, until the error holds, the budget of triangles would be passed or
// no corner is left off the surface. Where the error rose again after the
// best surface within the budget, the insertion is run once more to that
// best state.

#include "terrain/ExportProgress.h"
#include "terrain/SimplifyLattice.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hw::simplify {

struct GreedyOutcome {
    std::size_t steps = 0;
    std::size_t bestSteps = 0;
    double bestError = std::numeric_limits<double>::infinity();
    bool overBudget = false; // the texture borders needed more than the budget
    std::size_t bordersNeed = 0;
};

// The triangles (three corners each, counter-clockwise) of the best surface
// greedy insertion reaches within the error target and the budget of
// triangles; run tells how it went. When run.overBudget, the texture borders
// alone needed more than the budget and nothing is returned. progress is
// called now and then with the triangles made so far (and 0); answering
// false throws ExportCancelled.
std::vector<Id> InsertGreedily(const Lattice& lattice, double target, std::uint64_t budget,
                               const ExportProgress& progress, GreedyOutcome& run);

} // namespace hw::simplify
