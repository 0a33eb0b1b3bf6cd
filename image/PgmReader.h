#pragma once
// Binary greymap files ("P5"): a text header of width, height and the largest
// value, then the samples, one byte each when that value is below 256, else
// two, high byte first. Only the first picture of a file is read.

#include "image/ImageBuilder.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace hw {

// Samples are scaled by the largest value: with one below 256 to the 8-bit
// grey levels (an image like an 8-bit grey BMP), otherwise to 16-bit heights.
// A truncated file, a sample above the largest value or a header that is not
// one gives "Cannot load Bitmap".
LoadOutcome ReadPgmHeightMap(std::span<const std::uint8_t> file, const ReadLimits& limits = {});

// The header of a binary greymap: the picture's size, the largest value and
// where the samples start.
struct PgmHeader {
    std::uint64_t width = 0, height = 0;
    std::uint32_t maxValue = 0;
    std::size_t samplesAt = 0;
    bool Wide() const { return maxValue > 255; }
};

// nullopt when the bytes do not start with a header ReadPgmHeightMap takes
// (sizes are not checked here). A header cut short by the end of the bytes is
// refused as well, so a caller that holds only the file's beginning must tell
// that case apart itself.
std::optional<PgmHeader> ReadPgmHeader(std::span<const std::uint8_t> file);

// A sample scaled as ReadPgmHeightMap scales it: to a grey level with a
// largest value below 256, else to a 16-bit height. v must not exceed top.
constexpr std::uint32_t ScalePgmSample(std::uint32_t v, std::uint32_t top) {
    return top > 255 ? (v * 65535u + top / 2) / top : (v * 255u + top / 2) / top;
}

} // namespace hw
