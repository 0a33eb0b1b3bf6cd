#include "quake2/Figures.h"

#include "quake2/SealedMap.h"
#include "terrain/TerrainLayers.h"

#include <algorithm>

namespace hw {

namespace {

std::uint64_t Grid(std::uint32_t gridSize) {
    return gridSize == 0 ? 1 : gridSize;
}

// Sample positions 0, g, 2g, ... below n, less one; an empty image has no cell
// rather than minus one.
std::uint64_t CellsOf(std::uint32_t n, std::uint64_t g) {
    // Without this the final subtraction would wrap the unsigned result to a huge count.
    if (n == 0) {
        return 0;
    }
    // With n = 257 and g = 16 this is 272 / 16 - 1 = 16 cells; n = 256 gives 15.
    return (n + g - 1) / g - 1;
}

// The outer size of a sealed map's box along an axis the terrain spans n units of.
std::int64_t SealedOuter(std::int64_t n) {
    // A span of 100 is widened to 128 and becomes 160 with both walls.
    return std::max(n, kSkyMinInside) + 2 * kSkyThickness;
}

} // namespace

Figures ComputeFigures(std::uint32_t width, std::uint32_t height, std::uint32_t gridSize,
                       std::uint32_t hFactor, std::uint32_t xSize, std::uint32_t ySize, bool sealed,
                       Orientation orientation, std::uint32_t gap) {
    const std::uint64_t g = Grid(gridSize);
    Figures f;
    f.cellsAcross = CellsOf(width, g);
    f.cellsDown = CellsOf(height, g);
    const std::uint64_t cells = f.cellsAcross * f.cellsDown * LayerCount(orientation);
    f.polyhedrons = 2 * cells;
    f.faces = 10 * cells;
    f.surFaces = 2 * cells;
    f.extentX = static_cast<std::int64_t>(f.cellsAcross) * xSize;
    f.extentY = static_cast<std::int64_t>(f.cellsDown) * ySize;
    TerrainInput in;
    in.hFactor = hFactor;
    in.orientation = orientation;
    in.gap = gap;
    f.extentZ = TerrainRoof(in);
    if (sealed) {
        f.polyhedrons += 6;
        f.faces += 36;
        f.surFaces += 6;
        f.extentX = SealedOuter(f.extentX);
        f.extentY = SealedOuter(f.extentY);
        // A cave's box closes on its terrain; the others leave headroom.
        f.extentZ += (orientation == Orientation::Cave ? 0 : kSkyHeadroom) + 2 * kSkyThickness;
    }
    return f;
}

std::string FormatMaxMapSize(const Figures& figures) {
    return std::to_string(figures.extentX) + "x" + std::to_string(figures.extentY) + "x" +
           std::to_string(figures.extentZ);
}

bool ExceedsMapLimit(std::uint32_t width, std::uint32_t height, std::uint32_t gridSize,
                     std::uint32_t hFactor, std::uint32_t xSize, std::uint32_t ySize, bool sealed,
                     std::int64_t limit, Orientation orientation, std::uint32_t gap) {
    const std::uint64_t g = Grid(gridSize);
    const std::int64_t across = static_cast<std::int64_t>(width / g);
    const std::int64_t down = static_cast<std::int64_t>(height / g);
    const Figures built =
        ComputeFigures(width, height, gridSize, hFactor, xSize, ySize, false, orientation, gap);
    if (sealed) {
        const Figures box =
            ComputeFigures(width, height, gridSize, hFactor, xSize, ySize, true, orientation, gap);
        const std::int64_t largest = std::max({
            box.extentZ,
            SealedOuter(static_cast<std::int64_t>(built.cellsDown) * xSize),
            SealedOuter(static_cast<std::int64_t>(built.cellsAcross) * ySize),
        });
        if (largest > limit) {
            return true;
        }
    }
    const std::int64_t largest = std::max({
        std::int64_t{xSize} * across,
        std::int64_t{ySize} * down,
        built.extentZ,
        // The extents of the brushes themselves: rows of cells along map X,
        // columns along map Y.
        static_cast<std::int64_t>(built.cellsDown) * xSize,
        static_cast<std::int64_t>(built.cellsAcross) * ySize,
    });
    return largest > limit;
}

} // namespace hw
