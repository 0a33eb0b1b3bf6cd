#pragma once
// Cutting the height map into cells and cells into triangular prisms. Pure
// geometry: corners with map coordinates and colours; the text writer only
// formats what this gives.

#include "base/Assert.h"
#include "image/Palette.h"
#include "settings/AppSettings.h"
#include "settings/OptionLimits.h"
#include "terrain/MapPoint.h"
#include "terrain/Textures.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace hw {

enum class SplitStyle { Backslash, Slash, Cross };
// Which side of the surface the solid lies on: under it down to z 0 (a floor),
// over it up to a flat roof (a ceiling), or both, the ceiling's surface raised
// by the gap (a cave).
enum class Orientation { Floor, Ceiling, Cave };
// Which diagonal a cell is split along: Backslash from c10 to c01, Slash from c00 to c11.
enum class CellKind { Backslash, Slash };

struct TerrainInput {
    std::span<const std::uint8_t> pixels; // height rows of width indices, bottom row first
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Bytes from the start of one row of pixels to the next, so that the
    // input can lie over an image's own padded rows; 0 is taken as the width.
    // heights16 and rgb have no padding whatever it is.
    std::uint64_t rowStride = 0;
    std::array<PaletteEntry, 256> colours{}; // by palette index; black where the palette ends
    // Where the image has them, width * height values in the order of pixels:
    // 16-bit heights, which set the tops in place of the colours' levels, and
    // the pixels' own colours (red, green, blue), used in place of the palette.
    std::span<const std::uint16_t> heights16;
    std::span<const std::uint8_t> rgb;
    // Holds what heights16 and rgb point into, so a copy of the input handed
    // to another thread keeps them whatever becomes of the image.
    std::shared_ptr<const void> planesOwner;
    std::uint32_t gridSize = 1; // G; 0 is taken as 1
    std::uint32_t hFactor = 1;
    std::uint32_t xSize = 32;
    std::uint32_t ySize = 32;
    // Added to every point's x and y: 0 but in a sealed map, which centres
    // the terrain on the origin.
    std::int64_t offsetX = 0;
    std::int64_t offsetY = 0;
    // The layers of prisms the surface gives (TerrainLayers.h); gap is the
    // height of a cave's passage and counts for nothing else.
    Orientation orientation = Orientation::Floor;
    std::uint32_t gap = kDefaultGap;
};

// The corners of a cell, named by column offset then row offset: C10 is the
// lower right one. The values index a cell's corner array.
enum class Corner : std::uint8_t { C00 = 0, C10 = 1, C01 = 2, C11 = 3 };

// One corner of a cell: its top point (its bottom point is the same with z 0)
// and the colour of its pixel.
struct CellCorner {
    MapPoint top;
    PaletteEntry colour;
};

// Which point of a corner a face passes through.
struct CornerPoint {
    Corner corner;
    bool top;
};

// A brush has five faces, in this order: its top, its bottom, then three sides.
inline constexpr std::size_t kFacesPerBrush = 5;

// The kind of the face at position n (below kFacesPerBrush) of a brush's faces.
inline BrushFace FaceAt(std::size_t n) {
    HW_ASSERT(n < kFacesPerBrush);
    return n < FaceIndex(BrushFace::Side) ? static_cast<BrushFace>(n) : BrushFace::Side;
}

// One brush of a cell: the corners of its triangle (whose colours give its
// class) and the three points of each face, top, bottom, then three sides. The
// order of the points puts (p1 - p2) x (p3 - p2) outside the brush. Both the
// geometry and the text writer follow these tables.
struct BrushRecipe {
    std::array<Corner, 3> triangle;
    std::array<std::array<CornerPoint, 3>, kFacesPerBrush> faces;
};
const std::array<BrushRecipe, 2>& CellRecipe(CellKind kind);

struct Face {
    MapPoint p1, p2, p3;
    const std::string* texture = nullptr; // points into the settings
};

struct Brush {
    std::array<Face, kFacesPerBrush> faces; // top, bottom, three sides
    ColourClass colourClass = ColourClass::Grey;
    std::string_view suffix;
};

// Cells across and down that the export builds: ceil(n / G) - 1, or 0 when n <= G.
std::uint64_t CellsAcross(const TerrainInput& in);
std::uint64_t CellsDown(const TerrainInput& in);
// Cross is a checkerboard counted from the bottom left: cell (0, 0) is a Backslash cell.
CellKind KindOfCell(SplitStyle style, std::uint64_t i, std::uint64_t j);

// The top of a corner whose 16-bit height is v: round(v * 255 * hFactor / 65535) + 1,
// halves rounded up. For v = 257 * level it is level * hFactor + 1, as for 8 bits.
constexpr std::int64_t Top16(std::uint16_t v, std::uint32_t hFactor) {
    const std::int64_t scaled = std::int64_t{v} * 255 * std::int64_t{hFactor};
    return (2 * scaled + 65535) / (2 * 65535) + 1;
}

// The corner of cell (i, j) at column offset a and row offset b (0 or 1); the
// cell must exist (i below CellsAcross, j below CellsDown). Its height is
// ColourLevel of its colour times H factor, plus 1, or with 16-bit heights v,
// Top16(v, H factor).
CellCorner CornerOfCell(const TerrainInput& in, ColourMethod method, std::uint64_t i,
                        std::uint64_t j, unsigned a, unsigned b);

// The two brushes of cell (i, j), which must exist.
std::array<Brush, 2> CellBrushes(const TerrainInput& in, const AppSettings& settings,
                                 std::uint64_t i, std::uint64_t j, CellKind kind);

} // namespace hw
