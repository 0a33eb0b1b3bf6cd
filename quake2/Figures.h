#pragma once
// The figures the "General" page shows, and the size-limit test of the export.
// All in 64-bit arithmetic, so no image that loads overflows them.

#include "settings/OptionLimits.h"
#include "terrain/TerrainBrushes.h"

#include <cstdint>
#include <string>

namespace hw {

struct Figures {
    std::uint64_t cellsAcross = 0; // ceil(W / g) - 1; 0 for an empty image
    std::uint64_t cellsDown = 0;   // ceil(H / g) - 1; 0 for an empty image
    std::uint64_t polyhedrons = 0; // two brushes per cell
    std::uint64_t faces = 0;       // five faces per brush
    std::uint64_t surFaces = 0;    // one per brush
    std::int64_t extentX = 0;      // cellsAcross * xs
    std::int64_t extentY = 0;      // cellsDown * ys
    std::int64_t extentZ = 0;      // 255 * hf + 1
    friend bool operator==(const Figures&, const Figures&) = default;
};

// A grid size of 0 is taken as 1. A sealed map adds its six sky brushes of six
// faces each, and the box's outer size to the extents: 16 units of wall on
// every side (an extent below 128 widened to 128 first), and the ceiling
// 256 units above the highest possible top.
// A ceiling's extentZ is its roof, a cave's its raised roof, and a cave
// counts the brushes of both layers; a sealed cave's box closes on its
// terrain with no headroom.
Figures ComputeFigures(std::uint32_t width, std::uint32_t height, std::uint32_t gridSize,
                       std::uint32_t hFactor, std::uint32_t xSize, std::uint32_t ySize,
                       bool sealed = false, Orientation orientation = Orientation::Floor,
                       std::uint32_t gap = kDefaultGap);

// "AxBxC" from the three extents.
std::string FormatMaxMapSize(const Figures& figures);

inline constexpr std::int64_t kMapSizeLimit = 8000;

// True when the export must ask "Map size exceede Quake2 limits. Continue?":
// when X size times W div G, Y size times H div G or 255 * H factor + 1 is
// above 8000, and also when the map's real extents are: X size spaces the rows
// of cells and Y size the columns, so the rows of cells times X size and the
// columns times Y size are checked too. An extent of exactly 8000 passes.
// A sealed map is judged by its box's outer size.
// limit stands for 8000 for another target's world.
bool ExceedsMapLimit(std::uint32_t width, std::uint32_t height, std::uint32_t gridSize,
                     std::uint32_t hFactor, std::uint32_t xSize, std::uint32_t ySize,
                     bool sealed = false, std::int64_t limit = kMapSizeLimit,
                     Orientation orientation = Orientation::Floor, std::uint32_t gap = kDefaultGap);

} // namespace hw
