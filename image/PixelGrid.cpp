#include "image/PixelGrid.h"

#include <cstring>

namespace hw {

std::vector<std::uint8_t> CopyPixelRows(const std::uint8_t* source, std::size_t length,
                                        std::size_t stride, std::size_t rows) {
    if (source == nullptr || length == 0 || rows == 0) {
        return {};
    }
    std::vector<std::uint8_t> grid(length * rows);
    for (std::size_t k = 0; k < rows; ++k) {
        std::memcpy(grid.data() + k * length, source + k * stride, length);
    }
    return grid;
}

} // namespace hw
