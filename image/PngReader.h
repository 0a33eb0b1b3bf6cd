#pragma once
// PNG height maps: grey (1 to 16 bits), grey with alpha, palette (1 to 8
// bits), and 8-bit RGB with or without alpha, interlaced or not. Alpha and
// transparency chunks are ignored, and no gamma is applied: a height is the
// stored value. 16-bit RGB is refused.

#include "image/ImageBuilder.h"

#include <cstdint>
#include <span>

namespace hw {

// Grey up to 8 bits and palette images load like their 8-bit BMP twins (the
// 256 greys or the file's palette); 16-bit grey keeps its heights; RGB keeps
// a colour per pixel. A broken, truncated or unsupported file gives "Cannot
// load Bitmap".
LoadOutcome ReadPngHeightMap(std::span<const std::uint8_t> file, const ReadLimits& limits = {});

} // namespace hw
