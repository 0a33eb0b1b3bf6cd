#include "image/LoadChecks.h"

#include <algorithm>

namespace hw {

namespace {

constexpr std::uint32_t kMaxDimension = 0x7FFFFFFF;
constexpr std::uint32_t kMostNegativeHeight = 0x80000000; // -2147483648 has no positive twin

// A negative biHeight marks rows stored top row first; only an info header carries one.
bool IsTopDown(DibView dib) {
    const std::uint32_t height = ImageHeight(dib);
    return HasInfoHeader(dib) && height > kMaxDimension && height != kMostNegativeHeight;
}

void PutLE32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Puts the rows bottom-up, as the rest of the program expects, and makes the height positive.
void FlipToBottomUp(PackedDib& dib, std::uint64_t offset, std::uint64_t stride,
                    std::uint32_t rows) {
    std::span<std::uint8_t> const bytes = dib.Bytes();
    const auto first = static_cast<std::size_t>(offset);
    const auto rowBytes = static_cast<std::size_t>(stride);
    for (std::size_t top = 0, bottom = rows == 0 ? 0 : rows - 1u; top < bottom; ++top, --bottom) {
        auto* a = bytes.data() + first + top * rowBytes;
        auto* b = bytes.data() + first + bottom * rowBytes;
        std::swap_ranges(a, a + rowBytes, b);
    }
    PutLE32(bytes, 8, rows);
}

} // namespace

namespace {

// The checks of CheckLoadedImage. available is how many bytes of the block's
// layout the file holds and rowsAt where the pixel rows start in it: the
// block's own length and the end of the colour table for a whole block; the
// file's for a block of headers and colour table alone, whose rows stay in
// the file (then nothing is flipped).
LoadOutcome Check(std::optional<PackedDib> read, std::optional<std::uint64_t> available,
                  std::optional<std::uint64_t> rowsAt) {
    LoadOutcome outcome;
    const UserMessage cannotLoad{kMsgCannotLoad, MessageIcon::Information};
    if (!read) {
        outcome.messages.push_back(cannotLoad);
        return outcome;
    }
    PackedDib& dib = *read;
    const DibView view = dib.View();

    const std::uint32_t width = ImageWidth(view);
    const std::uint32_t heightField = ImageHeight(view);
    const bool topDown = IsTopDown(view);
    if (width > kMaxDimension || (heightField > kMaxDimension && !topDown)) {
        outcome.messages = {{kMsgTooLarge, MessageIcon::Information}, cannotLoad};
        return outcome;
    }

    if (BitCount(view) != 8 || ColourCount(view) == 0) {
        outcome.messages = {{kMsgMust8Bit, MessageIcon::Exclamation}, cannotLoad};
        return outcome;
    }

    // From here on the file claims to be a usable 8-bit image; anything that does not hold
    // together (compressed rows, a colour table or pixel rows beyond the block, no pixels
    // at all) is refused without a reason of its own. An image of width or height 0 has
    // nothing to show, and no cell of a map could be built from it.
    Palette palette;
    if (width == 0 || heightField == 0 || Compression(view) != 0 ||
        !BuildImagePalette(view, palette)) {
        outcome.messages = {cannotLoad};
        return outcome;
    }
    const std::uint32_t rows = topDown ? 0u - heightField : heightField;
    const std::uint64_t stride = RowStride8(width);
    const std::uint64_t offset = rowsAt.value_or(ImageBitsOffset(view));
    const std::uint64_t size = available.value_or(view.size());
    const std::uint64_t pixelBytes = stride * rows; // below 2^62: both factors below 2^31 + 4
    if (offset > size || pixelBytes > size - offset) {
        outcome.messages = {cannotLoad};
        return outcome;
    }

    if (topDown && !rowsAt) {
        FlipToBottomUp(dib, offset, stride, rows);
    }
    outcome.image = LoadedImage{std::move(dib), std::move(palette)};
    return outcome;
}

} // namespace

LoadOutcome CheckLoadedImage(std::optional<PackedDib> read) {
    return Check(std::move(read), std::nullopt, std::nullopt);
}

LoadOutcome CheckImageHeaders(PackedDib head, std::uint64_t available, std::uint64_t rowsAt) {
    return Check(std::move(head), available, rowsAt);
}

bool HasTopDownRows(DibView dib) {
    return IsTopDown(dib);
}

} // namespace hw
