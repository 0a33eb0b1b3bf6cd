#pragma once
// Simplified terrain: a triangulation of the grid's corner points whose
// surface stays within a vertical error of the exact corner heights, with far
// fewer triangles than the two per cell of the exact export. Every triangle
// becomes one prism brush, written like the cell brushes.
//
// The work is in three parts, each in a file of its own: the corner lattice
// and the measure of one triangle (SimplifyLattice.h), the Delaunay mesh and
// greedy insertion (GreedyInsertion.h), and the removal pass
// (CornerRemoval.h).
//
// The surface is built by greedy insertion (M. Garland and P. S. Heckbert,
// "Fast Polygonal Approximation of Terrains and Height Fields", 1995): start
// from the map's rectangle as two triangles, and keep inserting the corner with
// the largest vertical error into a Delaunay triangulation. A last pass then
// removes every inserted corner that the error still allows (collapsing it
// onto a neighbour), which plain greedy insertion cannot undo; it may stand
// the surface at other heights than the corners' own where the error allows,
// and moves corners so that edges run along the lattice's axes, which the
// compiler's plane table takes far more cheaply (CornerRemoval.h).

#include "settings/AppSettings.h"
#include "terrain/ExportProgress.h"
#include "terrain/TerrainPrisms.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hw {

// Either limit switches simplification on; with neither the map is exact.
struct SimplifyOptions {
    std::optional<std::uint32_t> maxError;   // map units: every corner within this of its height
    std::optional<std::uint64_t> maxBrushes; // never more brushes than this
    bool Enabled() const { return maxError.has_value() || maxBrushes.has_value(); }
    friend bool operator==(const SimplifyOptions&, const SimplifyOptions&) = default;
};

// Where textures follow colours, a brush may only cover exact triangles whose
// top face gets the same texture and flags. When the borders between them need
// more brushes than the budget, nothing is simplified.
struct SimplifiedTerrain {
    bool refused = false;
    bool textureBorders = false;      // refused for the borders between textures
    std::uint64_t bordersNeed = 0;    // brushes the texture borders alone need (when refused)
    std::int64_t errorReached = 0;    // largest vertical difference at any corner, map units
    std::vector<TerrainPrism> prisms; // rows from the bottom of the picture, then from the left
};

// The triangulation itself. progress is called now and then with a share done
// out of a total; answering false throws ExportCancelled.
// Called at the start of every simplification when set, on the thread that
// runs it: tests watch where the dialog's counts run. Not for production use.
using SimplifyWatcher = void (*)();
void SetSimplifyWatcher(SimplifyWatcher watcher);

SimplifiedTerrain SimplifyTerrain(const TerrainInput& in, const AppSettings& settings,
                                  SplitStyle style, const SimplifyOptions& options,
                                  const ExportProgress& progress = {});

// The text of a refusal, for the dialog and the command line: what the
// texture borders need, or (without textures to keep apart, where only the
// shape of a long narrow map asks for more) what the terrain needs.
std::string BordersNeedMessage(std::uint64_t bordersNeed, std::uint64_t budget);
std::string TerrainNeedsMessage(std::uint64_t need, std::uint64_t budget);

std::string RefusalMessage(const SimplifiedTerrain& refused, std::uint64_t budget);

// What the map an export writes will hold: its prisms, exact or simplified.
struct TerrainPrismsSummary {
    bool simplified = false;
    bool refused = false; // the budget is below what the texture borders need
    std::uint64_t bordersNeed = 0;
    std::string refusal; // the message when refused
    std::uint64_t brushes = 0;
    std::int64_t errorReached = 0; // simplified maps only
};

// The one source of the prisms of the map that "Done" and the command line
// write with these options: the exact cells (ForEachExactPrism) when neither
// limit is set, else the simplified terrain. visit sees every prism in the
// order the map text writes them; nothing is visited when refused.
TerrainPrismsSummary ForEachTerrainPrism(const TerrainInput& in, const AppSettings& settings,
                                         SplitStyle style, const SimplifyOptions& options,
                                         const PrismVisitor& visit,
                                         const ExportProgress& progress = {});

} // namespace hw
