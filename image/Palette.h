#pragma once
// The image's palette: one entry per colour-table entry, red, green, blue.

#include "image/PackedDib.h"

#include <array>
#include <cstdint>
#include <vector>

namespace hw {

struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

using Palette = std::vector<PaletteEntry>;

// Fills palette with ColourCount entries from the colour table (RGBQUAD after an
// info header, RGBTRIPLE after a core header). Returns false, leaving palette
// untouched, when the count is 0 or the table does not fit in the block.
bool BuildImagePalette(DibView dib, Palette& palette);

// The 256-entry colour table the export looks colours up in: the palette's
// entries, and black for every index not below the colour count.
std::array<PaletteEntry, 256> ColourTable(const Palette& palette);

} // namespace hw
