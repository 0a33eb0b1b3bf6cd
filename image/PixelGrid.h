#pragma once
// The pixel grid: width x height palette indices without row padding, row 0 the
// bottom row of the picture; pixel (x, r) at x + r * width.

#include "image/PackedDib.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hw {

// Copies rows rows of length bytes, stride apart, from source. An empty source
// gives an empty grid; any other must hold every row copied.
std::vector<std::uint8_t> CopyPixelRows(DibView source, std::size_t length, std::size_t stride,
                                        std::size_t rows);

} // namespace hw
