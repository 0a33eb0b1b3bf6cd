#pragma once
// A rectangle of an image's pixels, and its 8-bit rows kept in step with its
// 16-bit heights: what the edits (HeightEdit.h) and their undo history
// (EditHistory.h) share.

#include "image/PackedDib.h"

#include <cstdint>

namespace hw {

// A rectangle of pixels, right and top excluded.
struct PixelRect {
    std::uint32_t left = 0, bottom = 0, right = 0, top = 0;
    bool Empty() const { return right <= left || top <= bottom; }
    void Unite(const PixelRect& other);
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Sets the 8-bit rows under rect to the levels of the 16-bit heights.
void SyncRows(PackedDib& image, const PixelRect& rect);

} // namespace hw
