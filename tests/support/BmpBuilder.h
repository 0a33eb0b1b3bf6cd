#pragma once
// Writes small BMP files for tests and sample maps: rows of palette indices and a
// palette in, the bytes of a whole file out. The knobs make the headers that readers
// meet in the wild: core or info headers of every size, top-down rows, a declared
// colour count, a bit count or compression that does not match the rows.

#include "image/Palette.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace hw::test {

struct Bmp8 {
    // The picture's rows, top row first, one palette index per pixel; all rows as long as
    // the first.
    std::vector<std::vector<std::uint8_t>> rows;
    // Written as the colour table, cut or padded with black to TableEntries().
    Palette palette;
    // 12: core header (16-bit sizes, RGBTRIPLE entries). 40 or more: info header, fields
    // beyond the first 40 bytes zero, RGBQUAD entries.
    std::uint32_t headerSize = 40;
    bool topDown = false;          // negative height, rows stored top row first
    std::uint32_t clrUsed = 0;     // biClrUsed; info headers only
    std::uint16_t bitCount = 8;    // only the field: rows are always one byte per pixel
    std::uint32_t compression = 0; // biCompression; info headers only

    std::uint32_t Width() const {
        return rows.empty() ? 0u : static_cast<std::uint32_t>(rows.front().size());
    }
    std::uint32_t Height() const { return static_cast<std::uint32_t>(rows.size()); }
    std::uint32_t TableEntries() const { return headerSize >= 40 && clrUsed != 0 ? clrUsed : 256u; }
};

inline void PutLE16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutLE32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    PutLE16(bytes, offset, value & 0xFFFFu);
    PutLE16(bytes, offset + 2, value >> 16);
}

// Offsets of the file header and of info header fields within a whole file.
inline constexpr std::size_t kFileHeaderSize = 14;
inline constexpr std::size_t kOffWidth = kFileHeaderSize + 4;
inline constexpr std::size_t kOffHeight = kFileHeaderSize + 8;
inline constexpr std::size_t kOffBitCount = kFileHeaderSize + 14;
inline constexpr std::size_t kOffCompression = kFileHeaderSize + 16;
inline constexpr std::size_t kOffClrUsed = kFileHeaderSize + 32;

inline std::uint64_t Stride8(std::uint32_t width) {
    return (std::uint64_t{width} + 3u) & ~3ull;
}

inline std::vector<std::uint8_t> MakeBmp(const Bmp8& bmp) {
    const bool core = bmp.headerSize < 40;
    const std::size_t headerSize = core ? 12 : bmp.headerSize;
    const std::size_t entrySize = core ? 3 : 4;
    const std::size_t tableBytes = std::size_t{bmp.TableEntries()} * entrySize;
    const auto stride = static_cast<std::size_t>(Stride8(bmp.Width()));
    const std::size_t pixelsAt = kFileHeaderSize + headerSize + tableBytes;
    std::vector<std::uint8_t> out(pixelsAt + stride * bmp.Height(), 0);

    out[0] = 'B';
    out[1] = 'M';
    PutLE32(out, 2, static_cast<std::uint32_t>(out.size()));
    PutLE32(out, 10, static_cast<std::uint32_t>(pixelsAt));

    PutLE32(out, kFileHeaderSize, core ? 12u : bmp.headerSize);
    if (core) {
        PutLE16(out, kFileHeaderSize + 4, bmp.Width());
        PutLE16(out, kFileHeaderSize + 6, bmp.Height());
        PutLE16(out, kFileHeaderSize + 8, 1); // planes
        PutLE16(out, kFileHeaderSize + 10, bmp.bitCount);
    } else {
        PutLE32(out, kOffWidth, bmp.Width());
        PutLE32(out, kOffHeight, bmp.topDown ? 0u - bmp.Height() : bmp.Height());
        PutLE16(out, kFileHeaderSize + 12, 1); // planes
        PutLE16(out, kOffBitCount, bmp.bitCount);
        PutLE32(out, kOffCompression, bmp.compression);
        PutLE32(out, kFileHeaderSize + 20, static_cast<std::uint32_t>(stride * bmp.Height()));
        PutLE32(out, kOffClrUsed, bmp.clrUsed);
    }

    std::size_t at = kFileHeaderSize + headerSize;
    for (std::uint32_t i = 0; i < bmp.TableEntries(); ++i, at += entrySize) {
        if (i < bmp.palette.size()) {
            out[at] = bmp.palette[i].blue;
            out[at + 1] = bmp.palette[i].green;
            out[at + 2] = bmp.palette[i].red;
        }
    }

    for (std::uint32_t r = 0; r < bmp.Height(); ++r) {
        const auto& row = bmp.rows[bmp.topDown ? r : bmp.Height() - 1 - r];
        std::copy(row.begin(), row.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        at += stride;
    }
    return out;
}

// Entry i is the grey (i, i, i).
inline Palette GreyPalette(std::size_t count = 256) {
    Palette palette(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        palette[i] = {v, v, v, 0};
    }
    return palette;
}

// Rows of a width x height picture whose pixel (x, y), y counted from the top, is f(x, y).
template <typename F>
std::vector<std::vector<std::uint8_t>> MakeRows(std::uint32_t width, std::uint32_t height, F f) {
    std::vector<std::vector<std::uint8_t>> rows(height, std::vector<std::uint8_t>(width));
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            rows[y][x] = static_cast<std::uint8_t>(f(x, y));
        }
    }
    return rows;
}

inline bool WriteFileBytes(const std::filesystem::path& path,
                           const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace hw::test
