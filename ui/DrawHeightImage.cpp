/*
 * Turns packed height images into QImages and draws a part of one scaled without smoothing. Both
 * conversions flip the rows, which are stored bottom-up; the one for a PackedDib prefers its
 * colour plane and falls back on the 8-bit block with the palette. DrawHeightImage sizes the
 * target with StretchTarget and gets the scaled picture from a CStretchCache, which calls
 * StretchNearest only when image, source or size has changed. Failure shows as a null picture, or
 * as 0 from DrawHeightImage.
 */
#include "ui/DrawHeightImage.h"

#include <QList>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace hw {

namespace {

// QImage takes its sides as int, so larger values are refused before they are cast.
constexpr std::uint32_t kMaxQImageSide =
    static_cast<std::uint32_t>(std::numeric_limits<int>::max());

// Index of the source pixel whose span holds the centre of target pixel i when
// count source pixels are spread over targetCount target pixels. (2i + 1) is below
// 2^32 and count below 2^31, so the product fits in 64 bits.
int NearestSource(int i, int count, int targetCount) {
    // With 10 source pixels over 4 target pixels, i = 0 gives 10 / 8 = 1 and i = 3 gives 70 / 8 =
    // 8. As 2i + 1 is below twice targetCount, the result stays below count.
    const auto numerator =
        (2 * static_cast<std::uint64_t>(i) + 1) * static_cast<std::uint64_t>(count);
    return static_cast<int>(numerator / (2 * static_cast<std::uint64_t>(targetCount)));
}

} // namespace

QImage HeightImageToQImage(DibView dib, const Palette& palette) {
    if (dib.empty() || BitCount(dib) != 8) {
        return {};
    }
    const std::uint32_t width = ImageWidth(dib);
    const std::uint32_t height = ImageHeight(dib);
    if (width == 0 || height == 0 || width > kMaxQImageSide || height > kMaxQImageSide) {
        return {};
    }
    QImage picture(static_cast<int>(width), static_cast<int>(height), QImage::Format_Indexed8);
    if (picture.isNull()) {
        return {}; // too big for memory
    }

    // The table has 256 entries whatever the palette's length, so each possible byte has a colour;
    // those past the palette's end are black.
    QList<QRgb> colours(256, qRgb(0, 0, 0));
    const std::size_t used = std::min<std::size_t>(palette.size(), 256);
    for (std::size_t i = 0; i < used; ++i) {
        colours[static_cast<qsizetype>(i)] =
            qRgb(palette[i].red, palette[i].green, palette[i].blue);
    }
    picture.setColorTable(colours);

    // The block keeps its rows bottom-up; the picture's first line is the top row.
    const DibView bits = ImageBits(dib);
    const std::uint64_t stride = RowStride8(width);
    // The lines of the QImage and the rows of the block have separate strides, since each may be
    // padded in its own way.
    uchar* const first = picture.bits();
    const auto lineBytes = static_cast<std::size_t>(picture.bytesPerLine());
    for (std::uint32_t y = 0; y < height; ++y) {
        uchar* line = first + y * lineBytes;
        const std::uint64_t start = static_cast<std::uint64_t>(height - 1 - y) * stride;
        std::size_t present = 0;
        // The data may end early. If a row of width 100 has only 30 bytes left, those are copied
        // and the other 70 become index 0; a row starting past the end is all zeros. Without the
        // fill the line would show uninitialised memory.
        if (start < bits.size()) {
            present = static_cast<std::size_t>(std::min<std::uint64_t>(width, bits.size() - start));
            std::memcpy(line, bits.data() + start, present);
        }
        std::memset(line + present, 0, width - present);
    }
    return picture;
}

QImage HeightImageToQImage(const PackedDib& image, const Palette& palette) {
    const DibView dib = image.View();
    const std::vector<std::uint8_t>& rgb = image.Planes().rgb;
    const std::uint32_t width = ImageWidth(dib);
    const std::uint32_t height = ImageHeight(dib);
    // Testing the width first keeps the division from dividing by zero, and dividing the size
    // avoids a product that could overflow. For 4 by 2 pixels the plane has 24 bytes, and 24 / 3 /
    // 4 = 2 matches the height. A match means there are enough bytes for all the rows copied
    // below.
    if (rgb.empty() || width == 0 || height == 0 || width > kMaxQImageSide ||
        height > kMaxQImageSide || rgb.size() / 3 / width != height) {
        return HeightImageToQImage(dib, palette);
    }
    QImage picture(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
    if (picture.isNull()) {
        return {};
    }
    // The plane keeps the bottom row first, as the block does.
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    // The plane's rows follow each other without padding, while QImage may pad its lines, so the
    // copy goes row by row.
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(picture.scanLine(static_cast<int>(y)),
                    rgb.data() + static_cast<std::size_t>(height - 1 - y) * rowBytes, rowBytes);
    }
    return picture;
}

// A stretched picture is made one pixel larger each way: a 100 by 50 source drawn into 200 by 100
// gives 201 by 101. Equal sizes stay as they are, which keeps a one-to-one copy exact.
QRect StretchTarget(const QRect& destination, const QRect& source) {
    if (destination.size() == source.size()) {
        return destination;
    }
    return {destination.topLeft(), destination.size() + QSize(1, 1)};
}

// The source is cut to the image, but the size is not reduced to match: the part that remains is
// spread over the whole of it.
QImage StretchNearest(const QImage& image, const QRect& source, QSize size) {
    const QRect from = source & image.rect();
    if (from.isEmpty() || size.isEmpty()) {
        return {};
    }
    QImage scaled(size, QImage::Format_RGB32);
    if (scaled.isNull()) {
        return {};
    }
    const int width = size.width();
    const int height = size.height();
    // The source column for each target column is the same in every row, so it is worked out once.
    std::vector<int> columns(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i) {
        columns[static_cast<std::size_t>(i)] = from.left() + NearestSource(i, from.width(), width);
    }

    // Indexed pictures are read straight from their bytes through a local table; other formats go
    // through the slower pixel().
    if (image.format() == QImage::Format_Indexed8) {
        std::array<QRgb, 256> colours{};
        colours.fill(qRgb(0, 0, 0));
        const QList<QRgb> table = image.colorTable();
        for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 256); ++i) {
            // Format_RGB32 expects the top byte to be 0xFF, so it is set whatever alpha the table
            // holds.
            colours[static_cast<std::size_t>(i)] = table[i] | 0xFF000000u;
        }
        for (int j = 0; j < height; ++j) {
            const uchar* in =
                image.constScanLine(from.top() + NearestSource(j, from.height(), height));
            auto* out = reinterpret_cast<QRgb*>(scaled.scanLine(j));
            for (int i = 0; i < width; ++i) {
                out[i] = colours[in[columns[static_cast<std::size_t>(i)]]];
            }
        }
    } else {
        for (int j = 0; j < height; ++j) {
            const int row = from.top() + NearestSource(j, from.height(), height);
            auto* out = reinterpret_cast<QRgb*>(scaled.scanLine(j));
            for (int i = 0; i < width; ++i) {
                out[i] = image.pixel(columns[static_cast<std::size_t>(i)], row) | 0xFF000000u;
            }
        }
    }
    return scaled;
}

// Qt gives an image a new cacheKey when its contents change, so an edited image is scaled again.
// After a failure m_scaled is null and the next call retries. The reference returned holds its
// picture only until the next Get or Clear.
const QImage& CStretchCache::Get(const QImage& image, const QRect& source, QSize size) {
    if (m_scaled.isNull() || m_nImageKey != image.cacheKey() || m_source != source ||
        m_size != size) {
        m_scaled = StretchNearest(image, source, size);
        m_nImageKey = image.cacheKey();
        m_source = source;
        m_size = size;
    }
    return m_scaled;
}

void CStretchCache::Clear() {
    m_scaled = QImage();
    m_nImageKey = 0;
    m_source = QRect();
    m_size = QSize();
}

int DrawHeightImage(QPainter& painter, const QRect& destination, const QImage& image,
                    const QRect& source, CStretchCache* cache) {
    if (image.isNull() || (source & image.rect()).isEmpty() || destination.isEmpty()) {
        return 0;
    }
    const QRect target = StretchTarget(destination, source);
    // Both cases go through the cached RGB32 picture (for a one-to-one copy an
    // exact copy of the source), so a repaint at an unchanged size only blits.
    CStretchCache local;
    // Without a cache from the caller, the local one owns the picture until the function returns,
    // so the reference below stays valid while painting.
    CStretchCache& scaled = cache != nullptr ? *cache : local;
    const QImage& picture = scaled.Get(image, source, target.size());
    if (picture.isNull()) {
        return 0;
    }
    painter.drawImage(target.topLeft(), picture);
    // Counts the source rows used, not the rows painted, so 0 means that nothing was drawn.
    return (source & image.rect()).height();
}

} // namespace hw
