/*
 * Reads a block's colour table into a palette, and pads a palette out to the 256 slots a byte
 * index can name.
 */
#include "image/Palette.h"

namespace hw {

bool BuildImagePalette(DibView dib, Palette& palette) {
    const std::uint32_t count = ColourCount(dib);
    if (count == 0) {
        return false;
    }
    const std::uint64_t offset = ColourTableOffset(dib);
    const std::uint32_t entrySize = ColourEntrySize(dib);
    const std::uint64_t tableBytes = std::uint64_t{count} * entrySize;
    // The offset is tested first, so the subtraction cannot wrap. A table ending exactly at the
    // block's end passes.
    if (offset > dib.size() || tableBytes > dib.size() - offset) {
        return false;
    }
    Palette built(count);
    const std::uint8_t* entry = dib.data() + offset;
    for (PaletteEntry& colour : built) {
        // Both entry kinds store blue, green, red in that order.
        colour.blue = entry[0];
        colour.green = entry[1];
        colour.red = entry[2];
        colour.flags = 0;
        entry += entrySize;
    }
    palette = std::move(built);
    return true;
}

std::array<PaletteEntry, 256> ColourTable(const Palette& palette) {
    // Starts all zero: with 16 colours, slots 16 to 255 stay black.
    std::array<PaletteEntry, 256> table{};
    const std::size_t filled = palette.size() < table.size() ? palette.size() : table.size();
    for (std::size_t i = 0; i < filled; ++i) {
        table[i] = palette[i];
    }
    return table;
}

} // namespace hw
