#pragma once
// Writing 16-bit grey PNG files: the form in which edited heights are saved,
// and which the PNG reader turns back into the same heights.

#include "image/PackedDib.h"

#include <cstdint>
#include <vector>

namespace hw {

// The file's bytes for an image with 16-bit heights for every pixel (its
// planes' heights16, bottom row first): a 16-bit greyscale PNG, top row
// first, each height its own grey. Throws std::bad_alloc when memory runs
// out and std::runtime_error when the encoder fails.
std::vector<std::uint8_t> EncodeGrey16Png(const PackedDib& image);

} // namespace hw
