#pragma once
// Cutting the height map into cells and cells into triangular prisms. Pure
// geometry: corners with map coordinates; the text writer only formats them.

#include "export/Textures.h"
#include "image/Palette.h"

#include <array>
#include <cstdint>
#include <span>

namespace hw {

enum class SplitStyle { Backslash, Slash, Cross };
enum class CellKind { Backslash, Slash };

struct TerrainInput {
    std::span<const std::uint8_t> pixels; // width * height indices, bottom row first
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::array<PaletteEntry, 256> colours{};
    std::uint32_t gridSize = 1; // G, at least 1
    std::uint32_t hFactor = 1;
    std::uint32_t xSize = 32;
    std::uint32_t ySize = 32;
};

struct MapPoint {
    std::int64_t x = 0, y = 0, z = 0;
    friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

struct Face {
    MapPoint p1, p2, p3;
    const std::string* texture = nullptr;
};

struct Brush {
    std::array<Face, 5> faces; // top, bottom, three sides
    std::string_view suffix;
};

// Cells across and down that the export builds: ceil(n / G) - 1, or 0 when n <= G.
std::uint64_t CellsAcross(const TerrainInput& in);
std::uint64_t CellsDown(const TerrainInput& in);
CellKind KindOfCell(SplitStyle style, std::uint64_t i, std::uint64_t j);

// The two brushes of cell (i, j).
std::array<Brush, 2> CellBrushes(const TerrainInput& in, const AppSettings& settings,
                                 std::uint64_t i, std::uint64_t j, CellKind kind);

} // namespace hw
