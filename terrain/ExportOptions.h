#pragma once
// The options of one export, as the "Style" page and the command line give
// them: the grid, the sizes, the split style, the simplifier's limits and the
// threads. Every stage reads them: the terrain input is made from them, the
// limits are counted and the map is written with them.

#include "image/FileIdentity.h"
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
    // Threads that make the map text, the calling one included; 0 takes one
    // per hardware thread. The map is the same whatever the count.
    unsigned threads = 0;
};

} // namespace hw
