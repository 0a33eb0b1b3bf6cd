#pragma once
// Shorthands the image tests share: reading a file's bytes as the program does.

#include "image/BmpReader.h"
#include "image/LoadChecks.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/MemoryByteSource.h"

#include <optional>
#include <string>
#include <vector>

namespace hw::test {

inline std::optional<PackedDib> ReadBytes(const std::vector<std::uint8_t>& file) {
    MemoryByteSource source(file);
    return ReadBmpFile(source);
}

inline LoadOutcome LoadBytes(const std::vector<std::uint8_t>& file) {
    return CheckLoadedImage(ReadBytes(file));
}

// The block ReadBmpFile makes of a file: everything after the file header, then 14 zeros.
inline PackedDib BlockOf(const std::vector<std::uint8_t>& file) {
    std::vector<std::uint8_t> block(file.begin() + kFileHeaderSize, file.end());
    block.resize(file.size(), 0);
    return PackedDib(std::move(block));
}

inline std::vector<std::string> Texts(const std::vector<UserMessage>& messages) {
    std::vector<std::string> texts;
    for (const auto& m : messages) {
        texts.push_back(m.text);
    }
    return texts;
}

inline const std::vector<std::string> kRefused = {kMsgCannotLoad};
inline const std::vector<std::string> kRefusedNot8Bit = {kMsgMust8Bit, kMsgCannotLoad};
inline const std::vector<std::string> kRefusedTooLarge = {kMsgTooLarge, kMsgCannotLoad};

// A small picture with a different index in every pixel, so misplaced rows show.
inline Bmp8 Numbered(std::uint32_t width, std::uint32_t height) {
    Bmp8 bmp;
    bmp.rows = MakeRows(width, height, [width](std::uint32_t x, std::uint32_t y) {
        return (1 + x + y * width) & 0xFF;
    });
    bmp.palette = GreyPalette();
    return bmp;
}

// The picture as the export sees it: bottom row first, no padding.
inline std::vector<std::uint8_t> BottomUp(const Bmp8& bmp) {
    std::vector<std::uint8_t> grid;
    for (auto row = bmp.rows.rbegin(); row != bmp.rows.rend(); ++row) {
        grid.insert(grid.end(), row->begin(), row->end());
    }
    return grid;
}

} // namespace hw::test
