#pragma once
// The pixel grid: width x height palette indices without row padding, row 0 the
// bottom row of the picture; pixel (x, r) at x + r * width.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hw {

// Copies n rows of length bytes, stride apart, from source. A null source gives
// an empty grid. The caller guarantees the rows lie within the source block.
std::vector<std::uint8_t> CopyPixelRows(const std::uint8_t* source, std::size_t length,
                                        std::size_t stride, std::size_t rows);

} // namespace hw
