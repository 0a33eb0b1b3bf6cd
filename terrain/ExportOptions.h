#pragma once
// The options of one export, as the "Style" page and the command line give
// them: the grid, the sizes, the split style, the simplifier's limits and the
// threads. Every stage reads them: the terrain input is made from them, the
// limits are counted and the map is written with them.

#include "image/FileIdentity.h"
#include "settings/AppSettings.h"
#include "settings/OptionLimits.h"
#include "terrain/Simplify.h"
#include "terrain/TerrainBrushes.h"

#include <cstdint>
#include <optional>

namespace hw {

// The "Style" page's values and the grid size.
struct ExportOptions {
    std::uint32_t gridSize = 1;
    std::uint32_t hFactor = 1;
    std::uint32_t xSize = 32;
    std::uint32_t ySize = 32;
    SplitStyle style = SplitStyle::Cross;
    // The file the height map was read from, when known: the map never
    // overwrites it, whatever name the map is given.
    std::optional<FileIdentity> heightMapFile;
    SimplifyOptions simplify; // neither limit set: the exact cells
    // The game the map is for: its limits, and how large a map may be before
    // the export asks. With fit, the terrain is simplified to the least max
    // error at which it fits that target less reserve percent of its counts
    // (simplify's limits then bound the fit: the least error and a budget).
    TargetId target = TargetId::Quake2;
    bool fit = false;
    unsigned reserve = kDefaultReserve;
    // Threads that make the map text, the calling one included; 0 takes one
    // per hardware thread. The map is the same whatever the count.
    unsigned threads = 0;
    // Floor, ceiling or cave, and a cave's passage height (kGapRange).
    Orientation orientation = Orientation::Floor;
    std::uint32_t gap = kDefaultGap;
};

} // namespace hw
