/*
 * Assembles an 8-bit packed DIB in one block: header, colour table, then padded rows. CheckSize
 * can turn down a claimed size before a builder allocates anything for it; after that the rows are
 * filled in and Finish hands the block over. The 16-bit heights and the colours go into side
 * planes that share the block's bottom-up order but have no row padding.
 */
#include "image/ImageBuilder.h"

#include "base/Assert.h"

#include <cstring>

namespace hw {

namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kMaxDimension = 0x7FFFFFFF;

void Put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

} // namespace

ImageBuilder::ImageBuilder(std::uint32_t width, std::uint32_t height, PixelKind kind,
                           std::uint32_t paletteSize)
    : m_width(width), m_height(height), m_kind(kind),
      m_paletteSize(kind == PixelKind::Indexed ? paletteSize : 256u), m_stride(RowStride8(width)) {
    HW_ASSERT(m_paletteSize >= 1 && m_paletteSize <= 256);
    // For 5 x 3 pixels and 256 colours the stride is 8, the rows start at 40 + 1024 = 1064 and the
    // block takes 1064 + 24 = 1088 bytes.
    m_bitsOffset = kInfoHeaderSize + std::uint64_t{4} * m_paletteSize;
    m_dib = PackedDib(static_cast<std::size_t>(m_bitsOffset + m_stride * height));
    std::uint8_t* h = m_dib.Bytes().data();
    Put32(h, kInfoHeaderSize);
    Put32(h + 4, width);
    Put32(h + 8, height);
    h[12] = 1; // planes
    h[14] = 8; // bits per pixel
    Put32(h + 20, static_cast<std::uint32_t>(m_stride * height));
    Put32(h + 32, m_paletteSize);
    // Pixel values are grey levels here, so entry i has to be the grey i. This needs m_dib in
    // place, as SetPaletteEntry writes into it.
    if (kind != PixelKind::Indexed) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            const auto v = static_cast<std::uint8_t>(i);
            SetPaletteEntry(i, v, v, v);
        }
    }
    const std::size_t pixels = std::size_t{width} * height;
    if (kind == PixelKind::Grey16) {
        m_dib.Planes().heights16.resize(pixels);
    }
    if (kind == PixelKind::Rgb8) {
        m_dib.Planes().rgb.resize(3 * pixels);
    }
}

void ImageBuilder::SetPaletteEntry(std::uint32_t index, std::uint8_t red, std::uint8_t green,
                                   std::uint8_t blue) {
    HW_ASSERT(index < m_paletteSize);
    std::uint8_t* entry = m_dib.Bytes().data() + kInfoHeaderSize + 4 * std::size_t{index};
    // A DIB colour entry stores blue first and ends with a reserved byte.
    entry[0] = blue;
    entry[1] = green;
    entry[2] = red;
    entry[3] = 0;
}

std::uint8_t* ImageBuilder::Row(std::uint32_t y) {
    HW_ASSERT(y < m_height);
    // The block keeps its rows bottom-up: the picture's top row comes last.
    const std::uint64_t row = std::uint64_t{m_height} - 1u - y;
    return m_dib.Bytes().data() + m_bitsOffset + row * m_stride;
}

void ImageBuilder::SetIndexRow(std::uint32_t y, const std::uint8_t* indices) {
    std::memcpy(Row(y), indices, m_width);
}

void ImageBuilder::SetHeightRow(std::uint32_t y, const std::uint16_t* heights) {
    HW_ASSERT(m_kind == PixelKind::Grey16);
    std::uint8_t* row = Row(y);
    // Counted in pixels without padding, unlike Row: at width 5 the second stored row starts at 5
    // in the plane but 8 bytes into the block's rows.
    const std::size_t at = std::size_t{m_height - 1u - y} * m_width;
    std::uint16_t* plane = m_dib.Planes().heights16.data() + at;
    for (std::uint32_t x = 0; x < m_width; ++x) {
        plane[x] = heights[x];
        row[x] = Level8(heights[x]);
    }
}

void ImageBuilder::SetRgbRow(std::uint32_t y, const std::uint8_t* rgb, std::size_t step) {
    HW_ASSERT(m_kind == PixelKind::Rgb8);
    std::uint8_t* row = Row(y);
    const std::size_t at = 3 * std::size_t{m_height - 1u - y} * m_width;
    std::uint8_t* plane = m_dib.Planes().rgb.data() + at;
    for (std::uint32_t x = 0; x < m_width; ++x, rgb += step, plane += 3) {
        plane[0] = rgb[0];
        plane[1] = rgb[1];
        plane[2] = rgb[2];
        // The sum is an int of at most 765, so it cannot overflow. The mean is rounded down: 10,
        // 20 and 31 give 20.
        row[x] = static_cast<std::uint8_t>((rgb[0] + rgb[1] + rgb[2]) / 3);
    }
}

LoadedImage ImageBuilder::Finish() {
    LoadedImage image;
    // The palette is read from the block, so it must be built before the move. The block is given
    // away after that, so Finish is the last call.
    BuildImagePalette(m_dib.View(), image.palette);
    image.dib = std::move(m_dib);
    return image;
}

LoadOutcome CannotLoad() {
    LoadOutcome outcome;
    outcome.messages = {{kMsgCannotLoad, MessageIcon::Information}};
    return outcome;
}

LoadOutcome TooLarge() {
    LoadOutcome outcome;
    outcome.messages = {{kMsgTooLarge, MessageIcon::Information},
                        {kMsgCannotLoad, MessageIcon::Information}};
    return outcome;
}

std::optional<LoadOutcome> CheckSize(std::uint64_t width, std::uint64_t height,
                                     const ReadLimits& limits) {
    if (width == 0 || height == 0) {
        return CannotLoad();
    }
    // Both sides are tested before the product, which then stays below 2^62 and cannot wrap. A
    // picture of exactly maxPixels is still accepted.
    if (width > kMaxDimension || height > kMaxDimension || width * height > limits.maxPixels) {
        return TooLarge();
    }
    return std::nullopt;
}

} // namespace hw
