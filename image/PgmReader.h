#pragma once
// Binary greymap files ("P5"): a text header of width, height and the largest
// value, then the samples, one byte each when that value is below 256, else
// two, high byte first. Only the first picture of a file is read.

#include "image/ImageBuilder.h"

#include <cstdint>
#include <span>

namespace hw {

// Samples are scaled by the largest value: with one below 256 to the 8-bit
// grey levels (an image like an 8-bit grey BMP), otherwise to 16-bit heights.
// A truncated file, a sample above the largest value or a header that is not
// one gives "Cannot load Bitmap".
LoadOutcome ReadPgmHeightMap(std::span<const std::uint8_t> file, const ReadLimits& limits = {});

} // namespace hw
