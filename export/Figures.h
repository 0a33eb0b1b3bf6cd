#pragma once
// The figures the "General" page shows, and the size-limit test of the export.

#include <cstdint>
#include <string>

namespace hw {

struct Figures {
    std::uint64_t polyhedrons = 0;
    std::uint64_t faces = 0;
    std::uint64_t surFaces = 0;
    std::int64_t extentX = 0; // cellsAcross * xs
    std::int64_t extentY = 0; // cellsDown * ys
    std::int64_t extentZ = 0; // 255 * hf + 1
};

Figures ComputeFigures(std::uint32_t width, std::uint32_t height, std::uint32_t gridSize,
                       std::uint32_t hFactor, std::uint32_t xSize, std::uint32_t ySize);
// "%ux%ux%u"
std::string FormatMaxMapSize(const Figures& figures);

inline constexpr std::int64_t kMapSizeLimit = 8000;

// True when the export must ask "Map size exceede Quake2 limits. Continue?".
bool ExceedsMapLimit(std::uint32_t width, std::uint32_t height, std::uint32_t gridSize,
                     std::uint32_t hFactor, std::uint32_t xSize, std::uint32_t ySize);

} // namespace hw
