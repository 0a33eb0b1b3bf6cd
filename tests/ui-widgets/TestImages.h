#pragma once
// Small 8-bit packed DIBs built in the tests, laid out as a BMP file without its
// file header: a 40-byte info header, the colour table, then the rows bottom-up.

#include "image/PackedDib.h"
#include "image/Palette.h"

#include <QRgb>

#include <cstdint>
#include <functional>
#include <vector>

namespace widget_tests {

inline void PutLE(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value,
                  int size) {
    for (int i = 0; i < size; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// colours: the colour table; index(x, y) gives the pixel with y counted from the top.
inline hw::PackedDib
MakeDib(std::uint32_t width, std::uint32_t height, const std::vector<QRgb>& colours,
        const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& index) {
    const std::size_t stride = (width + 3u) & ~3u;
    const std::size_t table = colours.size() * 4;
    std::vector<std::uint8_t> bytes(40 + table + stride * height, 0);
    PutLE(bytes, 0, 40, 4);     // biSize: info header
    PutLE(bytes, 4, width, 4);  // biWidth
    PutLE(bytes, 8, height, 4); // biHeight, positive: rows bottom-up
    PutLE(bytes, 12, 1, 2);     // biPlanes
    PutLE(bytes, 14, 8, 2);     // biBitCount
    PutLE(bytes, 32, static_cast<std::uint32_t>(colours.size()), 4); // biClrUsed
    for (std::size_t i = 0; i < colours.size(); ++i) {
        bytes[40 + 4 * i + 0] = static_cast<std::uint8_t>(qBlue(colours[i]));
        bytes[40 + 4 * i + 1] = static_cast<std::uint8_t>(qGreen(colours[i]));
        bytes[40 + 4 * i + 2] = static_cast<std::uint8_t>(qRed(colours[i]));
    }
    for (std::uint32_t row = 0; row < height; ++row) { // row 0: the bottom of the picture
        for (std::uint32_t x = 0; x < width; ++x) {
            bytes[40 + table + row * stride + x] = index(x, height - 1 - row);
        }
    }
    return hw::PackedDib(std::move(bytes));
}

inline hw::Palette MakePalette(const std::vector<QRgb>& colours) {
    hw::Palette palette;
    for (QRgb c : colours) {
        palette.push_back({static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                           static_cast<std::uint8_t>(qBlue(c)), 0});
    }
    return palette;
}

// 256 colours, each index its own: red = i, green = 255 - i, blue = 7i mod 256.
inline std::vector<QRgb> DistinctColours() {
    std::vector<QRgb> colours;
    for (int i = 0; i < 256; ++i) {
        colours.push_back(qRgb(i, 255 - i, (7 * i) & 0xFF));
    }
    return colours;
}

} // namespace widget_tests
