/*
 * Turns a height map into prisms, exact or with fewer triangles, and words the refusal when a
 * brush budget cannot be met. The simplified path builds one corner lattice, inserts corners
 * greedily, hands the resulting corners to the removal pass and collects its triangles as sorted
 * prisms. Ceilings and caves are simplified as a floor and layered afterwards, so the
 * triangulation never deals with orientation. A visitor sees simplified prisms only once the whole
 * terrain has succeeded, so a refusal or a cancelled run leaves it with nothing half done.
 */
#include "terrain/Simplify.h"

#include "terrain/CornerRemoval.h"
#include "terrain/GreedyInsertion.h"
#include "terrain/SimplifyLattice.h"
#include "terrain/TerrainLayers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace hw {

using simplify::GreedyOutcome;
using simplify::Id;
using simplify::kSlack;
using simplify::Lattice;
using simplify::P2;
using simplify::SurfaceTriangle;

namespace {

// Atomic because the thread that sets the watcher need not be the one that simplifies; null means
// none is set.
std::atomic<SimplifyWatcher> g_simplifyWatcher{nullptr};

} // namespace

void SetSimplifyWatcher(SimplifyWatcher watcher) {
    g_simplifyWatcher.store(watcher);
}

SimplifiedTerrain SimplifyTerrain(const TerrainInput& in, const AppSettings& settings,
                                  SplitStyle style, const SimplifyOptions& options,
                                  const ExportProgress& progress) {
    if (in.orientation != Orientation::Floor) {
        // One surface makes every layer: it is simplified as the floor's,
        // each layer taking its share of the budget, and then turned into
        // the layers, which therefore meet the same error.
        const std::size_t layers = LayerCount(in.orientation);
        // The copy shares the pixels, which are spans, and its Floor orientation keeps the
        // recursion one level deep.
        TerrainInput floor = in;
        floor.orientation = Orientation::Floor;
        SimplifyOptions each = options;
        if (each.maxBrushes) {
            // Rounds down so the layers together stay within the budget: 1001 brushes for a cave
            // give 500 a layer, 1000 in all.
            each.maxBrushes = *each.maxBrushes / layers;
        }
        SimplifiedTerrain result = SimplifyTerrain(floor, settings, style, each, progress);
        if (result.refused) {
            // The need was counted for one layer, but callers compare it with the undivided
            // budget, so a cave needing 600 a layer reports 1200.
            result.bordersNeed *= layers;
            return result;
        }
        std::vector<TerrainPrism> prisms;
        prisms.reserve(result.prisms.size() * layers);
        // Layers form the outer loop, so a cave's whole floor precedes its ceiling and each layer
        // keeps the sorted order.
        for (std::size_t n = 0; n < layers; ++n) {
            const TerrainLayer layer = LayerOf(in, n);
            for (const TerrainPrism& prism : result.prisms) {
                prisms.push_back(InLayer(prism, layer));
            }
        }
        result.prisms = std::move(prisms);
        return result;
    }
    // Loaded once, so the pointer tested is the pointer called. Standing after the layered branch,
    // it fires once for a cave, not once for the outer call and again for the inner one.
    if (const SimplifyWatcher watcher = g_simplifyWatcher.load()) {
        watcher();
    }
    SimplifiedTerrain result;
    // A grid without cells is a success with no prisms, not a refusal.
    if (CellsAcross(in) == 0 || CellsDown(in) == 0) {
        return result;
    }
    const Lattice lattice(in, settings, style);
    // With only a budget given the target is 0, so insertion keeps refining towards the exact
    // heights until the budget stops it.
    const double target = options.maxError ? static_cast<double>(*options.maxError) : 0.0;
    const std::uint64_t budget =
        options.maxBrushes ? *options.maxBrushes : std::numeric_limits<std::uint64_t>::max();

    // Progress: insertion reports triangles made so far, the last pass none;
    // both are turned into one share of a whole here.
    constexpr std::uint64_t kWhole = 1000;
    // A guess that only scales the progress: the budget, or a quarter of the exact triangles, so
    // 64 by 64 cells give 1024. At least 1, as it is a divisor below.
    const std::uint64_t expected =
        options.maxBrushes ? std::max<std::uint64_t>(*options.maxBrushes, 1)
                           : std::max<std::uint64_t>(2 * CellsAcross(in) * CellsDown(in) / 8, 1);
    ExportProgress share;
    std::uint64_t shown = 0; // a second run to the best state does not go back
    if (progress) {
        share = [&](std::uint64_t triangles, std::uint64_t) {
            // Insertion fills the first 900 of 1000 shares: with 400 expected, 100 triangles show
            // 225. The clamp holds it at 900 when the guess was too low.
            const std::uint64_t done =
                std::min<std::uint64_t>(triangles, expected) * (kWhole - 100) / expected;
            shown = std::max(shown, done);
            return progress(shown, kWhole);
        };
    }

    GreedyOutcome run;
    std::vector<Id> corners = InsertGreedily(lattice, target, budget, share, run);
    if (run.overBudget) {
        result.refused = true;
        result.textureBorders = lattice.Constrained();
        result.bordersNeed = run.bordersNeed;
        return result;
    }

    // Once the error holds, every corner it can do without goes. A budget
    // that stopped the refinement first is better spent on a closer surface.
    const bool remove = options.maxError && run.bestError <= target + kSlack;
    ExportProgress pass;
    if (progress) {
        // The share stands still during this pass, but the call still carries the caller's answer
        // back, so the pass can be cancelled.
        pass = [&](std::uint64_t, std::uint64_t) { return progress(kWhole - 100, kWhole); };
    }

    struct Ordered {
        // Sums of the three corners' coordinates, three times the centroid, which orders triangles
        // exactly without a division.
        std::int64_t v3, u3;
        TerrainPrism prism;
    };
    std::vector<Ordered> ordered;
    double reached = 0;
    // Runs even when remove is false, since this call is also what delivers the triangles.
    ForEachTriangleAfterRemoval(
        lattice, std::move(corners), target, remove, pass, [&](const SurfaceTriangle& t) {
            const auto [a, b, c] = t.corners;
            const P2 pa = lattice.At(a), pb = lattice.At(b), pc = lattice.At(c);
            // Measured at the heights the triangle really stands at, which removal may have
            // shifted from the corners' own, so the reported error is that of the written surface.
            reached = std::max(reached,
                               MeasureOver(lattice, a, b, c, static_cast<double>(t.z[0]),
                                           static_cast<double>(t.z[1]), static_cast<double>(t.z[2]))
                                   .maxError);
            const auto point = [&](std::size_t k, P2 p) {
                MapPoint m;
                // Rows go to negative x and columns to y, a quarter turn that keeps the winding: u
                // 3, v 2 with 32 unit cells is x -64, y 96.
                m.x = -p.v * std::int64_t{in.xSize};
                m.y = p.u * std::int64_t{in.ySize};
                m.z = t.z[k];
                return m;
            };
            Ordered o;
            o.v3 = pa.v + pb.v + pc.v;
            o.u3 = pa.u + pb.u + pc.u;
            // Counter-clockwise on the lattice is counter-clockwise on the map
            // from above; prisms run the other way round.
            o.prism.top = {point(0, pa), point(2, pc), point(1, pb)};
            o.prism.colourClass = lattice.keyClass[t.key];
            ordered.push_back(o);
        });
    // Triangles that do not overlap cannot share a centroid, so no ties arise and the unstable
    // sort still gives one fixed order.
    std::sort(ordered.begin(), ordered.end(), [](const Ordered& x, const Ordered& y) {
        return x.v3 != y.v3 ? x.v3 < y.v3 : x.u3 < y.u3;
    });
    result.prisms.reserve(ordered.size());
    for (const Ordered& o : ordered) {
        result.prisms.push_back(o.prism);
    }
    // Rounds up so the figure never understates the error, after taking off the slack: 3.2 gives
    // 4, but 3.0000001 gives 3.
    result.errorReached = static_cast<std::int64_t>(std::ceil(reached - kSlack));
    // The last report can still cancel, in which case the finished result is dropped.
    if (progress && !progress(kWhole, kWhole)) {
        throw ExportCancelled{};
    }
    return result;
}

std::string BordersNeedMessage(std::uint64_t bordersNeed, std::uint64_t budget) {
    return "The borders between textures need " + std::to_string(bordersNeed) +
           " brushes, more than the budget of " + std::to_string(budget) + ".";
}

std::string TerrainNeedsMessage(std::uint64_t need, std::uint64_t budget) {
    return "The terrain needs at least " + std::to_string(need) +
           " brushes, more than the budget of " + std::to_string(budget) + ".";
}

// bordersNeed holds the need in both cases; textureBorders only picks the wording.
std::string RefusalMessage(const SimplifiedTerrain& refused, std::uint64_t budget) {
    return refused.textureBorders ? BordersNeedMessage(refused.bordersNeed, budget)
                                  : TerrainNeedsMessage(refused.bordersNeed, budget);
}

TerrainPrismsSummary ForEachTerrainPrism(const TerrainInput& in, const AppSettings& settings,
                                         SplitStyle style, const SimplifyOptions& options,
                                         const PrismVisitor& visit,
                                         const ExportProgress& progress) {
    TerrainPrismsSummary summary;
    // Brushes are counted even without a visitor, so an empty visit serves for a plain count. This
    // path makes no progress reports.
    if (!options.Enabled()) {
        ForEachExactPrism(in, settings, style, [&](const TerrainPrism& prism) {
            ++summary.brushes;
            if (visit) {
                visit(prism);
            }
        });
        return summary;
    }
    const SimplifiedTerrain terrain = SimplifyTerrain(in, settings, style, options, progress);
    summary.simplified = true;
    summary.refused = terrain.refused;
    summary.bordersNeed = terrain.bordersNeed;
    if (terrain.refused) {
        // Quotes the caller's whole budget, which matches a need already multiplied by the layers.
        // The brush count stays 0.
        summary.refusal = RefusalMessage(terrain, options.maxBrushes.value_or(0));
        return summary;
    }
    summary.brushes = terrain.prisms.size();
    summary.errorReached = terrain.errorReached;
    if (visit) {
        for (const TerrainPrism& prism : terrain.prisms) {
            visit(prism);
        }
    }
    return summary;
}

} // namespace hw
