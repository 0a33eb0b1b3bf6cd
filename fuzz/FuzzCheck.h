#pragma once
// What must hold of every outcome of loading, whatever the input: a refusal ends with
// "Cannot load Bitmap"; an adopted image is bottom-up, within its block and has its
// palette. A breach aborts, which libFuzzer reports as a finding.

#include "image/BmpReader.h"
#include "image/LoadChecks.h"
#include "tests/support/MemoryByteSource.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace hw::fuzz {

inline void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

inline LoadOutcome LoadChecked(const std::uint8_t* data, std::size_t size) {
    test::MemoryByteSource source({data, size});
    std::optional<PackedDib> read = ReadBmpFile(source);
    // Cut back only to refuse rows that are not where the file says.
    Require(!read || read->Size() <= size, "the block is at most the file's length");
    LoadOutcome outcome = CheckLoadedImage(std::move(read));
    if (!outcome.image) {
        Require(!outcome.messages.empty() && outcome.messages.back().text == kMsgCannotLoad,
                "a refusal ends with \"Cannot load Bitmap\"");
        return outcome;
    }
    Require(outcome.messages.empty(), "an adopted image shows no message");
    const DibView view = outcome.image->dib.View();
    const std::uint32_t width = ImageWidth(view);
    const std::uint32_t height = ImageHeight(view);
    Require(width >= 1 && width <= 0x7FFFFFFF && height >= 1 && height <= 0x7FFFFFFF,
            "an adopted image is bottom-up and not empty");
    Require(BitCount(view) == 8, "an adopted image has 8 bits per pixel");
    Require(outcome.image->palette.size() == ColourCount(view), "one palette entry per colour");
    Require(ImageBits(view).size() >= RowStride8(width) * height, "the rows lie in the block");

    // The rows are the file's own bytes, from where bfOffBits says (right after the colour
    // table when it is 0 or the table's start, 14 + the header's size), never the zero
    // tail and never the headers or the table.
    const std::uint64_t stride = RowStride8(width);
    const std::uint64_t pixelBytes = stride * height;
    const auto le32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(data[at]) |
               (static_cast<std::uint32_t>(data[at + 1]) << 8) |
               (static_cast<std::uint32_t>(data[at + 2]) << 16) |
               (static_cast<std::uint32_t>(data[at + 3]) << 24);
    };
    const std::uint32_t offBits = le32(10);
    const std::uint64_t tableEnd = 14 + ImageBitsOffset(view);
    const bool afterTable = offBits == 0 || offBits == 14 + std::uint64_t{le32(14)};
    const std::uint64_t start = afterTable ? tableEnd : offBits;
    Require(start >= tableEnd, "the rows start at or after the colour table");
    Require(start <= size && pixelBytes <= size - start, "the rows lie within the file");
    const bool topDown = le32(14) >= 40 && (le32(22) & 0x80000000u) != 0;
    const DibView bits = ImageBits(view);
    for (std::uint64_t r = 0; r < height; ++r) {
        const std::uint64_t fileRow = topDown ? height - 1 - r : r;
        Require(std::equal(bits.begin() + static_cast<std::ptrdiff_t>(r * stride),
                           bits.begin() + static_cast<std::ptrdiff_t>(r * stride + width),
                           data + start + fileRow * stride),
                "each row is the file's row");
    }
    return outcome;
}

} // namespace hw::fuzz
