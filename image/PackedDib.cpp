/*
 * Reads the fields of a packed DIB straight from its bytes and works out where its parts lie. The
 * size field at the start decides between the info and the core header layout, and almost every
 * other function here depends on that choice. Nothing is cached or changed, so each call reflects
 * the block as it is.
 */
#include "image/PackedDib.h"

namespace hw {

namespace {

// Little-endian fields; a field that does not lie wholly inside the block reads as 0,
// so a short or lying header can never take a read past the block's end.
std::uint32_t Read32(DibView dib, std::uint64_t offset) {
    // Comparing offset with the size first keeps the subtraction from wrapping. In a 10-byte
    // block, a read at 8 finds 2 bytes left and gives 0.
    if (offset > dib.size() || dib.size() - offset < 4) {
        return 0;
    }
    const auto* p = dib.data() + offset;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t Read16(DibView dib, std::uint64_t offset) {
    if (offset > dib.size() || dib.size() - offset < 2) {
        return 0;
    }
    const auto* p = dib.data() + offset;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCoreHeaderSize = 12;

} // namespace

std::uint32_t HeaderSize(DibView dib) {
    return Read32(dib, 0);
}

bool HasInfoHeader(DibView dib) {
    return HeaderSize(dib) >= kInfoHeaderSize;
}

std::uint32_t ImageWidth(DibView dib) {
    // A core header has 16-bit fields, with the width at 4 and the height at 6.
    return HasInfoHeader(dib) ? Read32(dib, 4) : Read16(dib, 4);
}

std::uint32_t ImageHeight(DibView dib) {
    return HasInfoHeader(dib) ? Read32(dib, 8) : Read16(dib, 6);
}

std::uint16_t BitCount(DibView dib) {
    return HasInfoHeader(dib) ? Read16(dib, 14) : Read16(dib, 10);
}

std::uint32_t Compression(DibView dib) {
    return HasInfoHeader(dib) ? Read32(dib, 16) : 0;
}

std::uint16_t ColourCount(DibView dib) {
    if (HasInfoHeader(dib)) {
        const std::uint32_t used = Read32(dib, 32);
        if (used != 0) {
            // Only the low 16 bits count: a field of 65536 gives 0, not the default for the bit
            // depth, and CheckLoadedImage refuses that.
            return static_cast<std::uint16_t>(used & 0xFFFFu);
        }
    }
    switch (BitCount(dib)) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

std::uint32_t ColourEntrySize(DibView dib) {
    return HasInfoHeader(dib) ? 4u : 3u;
}

std::uint32_t ColourTableSize(DibView dib) {
    return static_cast<std::uint32_t>(ColourCount(dib)) * ColourEntrySize(dib);
}

std::uint64_t ColourTableOffset(DibView dib) {
    return HasInfoHeader(dib) ? HeaderSize(dib) : kCoreHeaderSize;
}

std::uint64_t ImageBitsOffset(DibView dib) {
    // Widened before adding, as a header size near 2^32 would wrap in 32 bits.
    return static_cast<std::uint64_t>(HeaderSize(dib)) + ColourTableSize(dib);
}

DibView ImageBits(DibView dib) {
    const std::uint64_t offset = ImageBitsOffset(dib);
    if (offset > dib.size()) {
        return {};
    }
    return dib.subspan(static_cast<std::size_t>(offset));
}

std::uint64_t RowStride8(std::uint32_t width) {
    // Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8. The 64-bit sum cannot wrap, even for
    // the largest width.
    return (static_cast<std::uint64_t>(width) + 3u) & ~std::uint64_t{3};
}

} // namespace hw
