/*
 * Grows one pixel rectangle to take in another, and rewrites the 8-bit rows inside a rectangle
 * from the 16-bit heights.
 */
#include "terrain/HeightRows.h"

#include "image/ImageBuilder.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace hw {

void PixelRect::Unite(const PixelRect& other) {
    if (other.Empty()) {
        return;
    }
    // An empty rectangle stays out of the min and max, where a default one would drag left and
    // bottom to 0.
    if (Empty()) {
        *this = other;
        return;
    }
    left = std::min(left, other.left);
    bottom = std::min(bottom, other.bottom);
    right = std::max(right, other.right);
    top = std::max(top, other.top);
}

void SyncRows(PackedDib& image, const PixelRect& rect) {
    if (rect.Empty()) {
        return;
    }
    const DibView dib = image.View();
    const std::uint32_t width = ImageWidth(dib);
    const std::uint64_t stride = RowStride8(width);
    const std::uint64_t offset = ImageBitsOffset(dib);
    const std::vector<std::uint16_t>& heights = std::as_const(image).Planes().heights16;
    std::uint8_t* rows = image.Bytes().data() + offset;
    for (std::uint32_t r = rect.bottom; r < rect.top; ++r) {
        for (std::uint32_t x = rect.left; x < rect.right; ++x) {
            // Rows lie stride bytes apart but heights only width apart, hence two indices.
            rows[r * stride + x] = Level8(heights[x + std::uint64_t{r} * width]);
        }
    }
}

} // namespace hw
