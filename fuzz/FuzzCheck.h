#pragma once
// What must hold of every outcome of loading, whatever the input: a refusal ends with
// "Cannot load Bitmap"; an adopted image is bottom-up, within its block and has its
// palette. A breach aborts, which libFuzzer reports as a finding.

#include "image/BmpReader.h"
#include "image/LoadChecks.h"
#include "tests/support/MemoryByteSource.h"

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
    Require(!read || read->Size() == size, "the block is the file's length");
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
    return outcome;
}

} // namespace hw::fuzz
