/*
 * Gathers rows lying stride bytes apart into one tight block, keeping their order and dropping
 * what lies between them.
 */
#include "image/PixelGrid.h"

#include "base/Assert.h"

#include <cstring>

namespace hw {

std::vector<std::uint8_t> CopyPixelRows(DibView source, std::size_t length, std::size_t stride,
                                        std::size_t rows) {
    if (source.empty() || length == 0 || rows == 0) {
        return {};
    }
    // The last row ends at (rows - 1) * stride + length, put without overflow.
    HW_ASSERT(length <= source.size() &&
              (stride == 0 || rows - 1 <= (source.size() - length) / stride));
    std::vector<std::uint8_t> grid(length * rows);
    // With length 5 and stride 8, row 2 is read at byte 16 and written at byte 10.
    for (std::size_t k = 0; k < rows; ++k) {
        std::memcpy(grid.data() + k * length, source.data() + k * stride, length);
    }
    return grid;
}

} // namespace hw
