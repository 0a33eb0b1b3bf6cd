/*
 * Changes the 16-bit heights of an image's pixels under a brush, and makes such heights for images
 * that lack them. ApplyDab asserts HasEditableHeights, so any other image goes through
 * GreyHeightsOf first. A dab clips the brush to the image, gives that rectangle to the history,
 * rewrites the heights in it and then brings the 8-bit rows into step. UnderBrush decides which
 * pixels take part and BrushWeight how strongly. GreyHeightsOf and GreyHeightAt both prefer 16-bit
 * heights and otherwise share LevelHeight, so they agree on a pixel.
 */
#include "terrain/HeightEdit.h"

#include "base/Assert.h"
#include "image/ImageBuilder.h"
#include "terrain/EditHistory.h"
#include "terrain/HeightLevels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace hw {

namespace {

bool IsGrey(const PaletteEntry& c) {
    return c.red == c.green && c.green == c.blue;
}

std::uint16_t ClampHeight(std::int64_t v) {
    // Raising 65000 by 1024 gives 66024, which is held at 65535; the cast alone would wrap it
    // round to 488.
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(v, 0, 0xFFFF));
}

// Moves from towards to by at most step.
std::int64_t Towards(std::int64_t from, std::int64_t to, std::int64_t step) {
    // Stops at the goal instead of passing it: from 100 towards 130 by 50 gives 130. The step must
    // not be negative.
    if (to > from) {
        return std::min(to, from + step);
    }
    return std::max(to, from - step);
}

// The 16-bit height of the pixel at index at (x + row * width) of an image
// without 16-bit heights: its colour's level times 257.
std::uint16_t LevelHeight(const PixelPlanes& planes, const std::array<PaletteEntry, 256>& colours,
                          DibView bits, std::uint64_t at, std::uint64_t bitsAt,
                          ColourMethod method) {
    PaletteEntry c;
    // Colours of the image's own come before the palette. The two indices differ because at counts
    // pixels without row padding, while bitsAt counts bytes with it.
    if (!planes.rgb.empty()) {
        const std::uint64_t p = 3 * at;
        c = {planes.rgb[p], planes.rgb[p + 1], planes.rgb[p + 2], 0};
    } else {
        c = colours[bits[bitsAt]];
    }
    // 257 spreads the levels over the whole 16-bit range: 0 stays 0, 128 becomes 32896 and 255
    // becomes 65535.
    return static_cast<std::uint16_t>(257 * ColourLevel(c.red, c.green, c.blue, method));
}

} // namespace

bool HasEditableHeights(const PackedDib& image) {
    const DibView dib = image.View();
    if (dib.empty() || BitCount(dib) != 8) {
        return false;
    }
    const std::uint64_t width = ImageWidth(dib);
    const std::uint64_t height = ImageHeight(dib);
    // The block must hold every padded row, since SyncRows writes into them after each dab.
    const std::uint64_t rows = ImageBitsOffset(dib) + RowStride8(ImageWidth(dib)) * height;
    const PixelPlanes& planes = image.Planes();
    return planes.rgb.empty() && planes.heights16.size() == width * height && rows <= dib.size();
}

LoadedImage GreyHeightsOf(const PackedDib& image, const Palette& palette, ColourMethod method) {
    const DibView dib = image.View();
    const std::uint32_t width = ImageWidth(dib);
    const std::uint32_t height = ImageHeight(dib);
    const std::uint64_t stride = RowStride8(width);
    const DibView bits = ImageBits(dib);
    // The 8-bit rows are required even when the planes supply the heights or colours.
    HW_ASSERT(BitCount(dib) == 8 && stride * height <= bits.size());
    const PixelPlanes& planes = image.Planes();
    const std::array<PaletteEntry, 256> colours = ColourTable(palette);

    ImageBuilder builder(width, height, PixelKind::Grey16);
    std::vector<std::uint16_t> line(width);
    for (std::uint32_t y = 0; y < height; ++y) {
        // The builder counts rows from the top, the grid from the bottom.
        const std::uint64_t r = height - 1 - y;
        const std::uint64_t at = r * width;
        if (planes.heights16.size() == std::uint64_t{width} * height) {
            std::copy_n(planes.heights16.begin() + static_cast<std::ptrdiff_t>(at), width,
                        line.begin());
        } else {
            for (std::uint32_t x = 0; x < width; ++x) {
                line[x] = LevelHeight(planes, colours, bits, at + x, r * stride + x, method);
            }
        }
        builder.SetHeightRow(y, line.data());
    }
    return builder.Finish();
}

std::optional<std::uint16_t> GreyHeightAt(const PackedDib& image, const Palette& palette,
                                          ColourMethod method, std::uint32_t x, std::uint32_t row) {
    const DibView dib = image.View();
    const std::uint64_t width = ImageWidth(dib);
    const std::uint64_t height = ImageHeight(dib);
    // Tested before any index is formed: an x past the width would otherwise land on a pixel of a
    // later row.
    if (x >= width || row >= height) {
        return std::nullopt;
    }
    const std::uint64_t at = x + row * width;
    const PixelPlanes& planes = image.Planes();
    if (planes.heights16.size() == width * height) {
        return planes.heights16[at];
    }
    const std::uint64_t bitsAt = RowStride8(ImageWidth(dib)) * row + x;
    const DibView bits = ImageBits(dib);
    // Checks just the source LevelHeight will read: the depth and length of the 8-bit rows when
    // there is no colour plane, or else the plane's three bytes for each pixel.
    if (planes.rgb.empty() ? BitCount(dib) != 8 || bitsAt >= bits.size()
                           : planes.rgb.size() != 3 * width * height) {
        return std::nullopt;
    }
    return LevelHeight(planes, ColourTable(palette), bits, at, bitsAt, method);
}

bool ColoursChooseTextures(const PackedDib& image, const Palette& palette,
                           const AppSettings& settings) {
    if (!IsOn(settings.TextureByColour)) {
        return false;
    }
    const PixelPlanes& planes = image.Planes();
    if (!planes.heights16.empty()) {
        return false; // the 256 greys
    }
    if (!planes.rgb.empty()) {
        // One pixel with unequal components settles it; an all-grey plane is read to its end.
        for (std::size_t p = 0; p + 2 < planes.rgb.size(); p += 3) {
            if (planes.rgb[p] != planes.rgb[p + 1] || planes.rgb[p + 1] != planes.rgb[p + 2]) {
                return true;
            }
        }
        return false;
    }
    // The whole palette is judged, not the entries the pixels use, so a single coloured entry
    // counts even if no pixel has it.
    return !std::all_of(palette.begin(), palette.end(), IsGrey);
}

std::uint16_t HeightAt(const PackedDib& image, std::uint32_t x, std::uint32_t row) {
    const std::uint32_t width = ImageWidth(image.View());
    const std::vector<std::uint16_t>& heights = image.Planes().heights16;
    const std::uint64_t at = x + std::uint64_t{row} * width;
    // The test on x is needed as well: with a width of 10, x = 10 in row 0 gives index 10, which
    // is pixel 0 of row 1.
    HW_ASSERT(x < width && at < heights.size());
    return heights[at];
}

bool UnderBrush(const BrushSettings& brush, std::int64_t dx, std::int64_t dy) {
    const std::int64_t r = brush.radius;
    if (brush.shape == BrushShape::Square) {
        return std::max(std::abs(dx), std::abs(dy)) <= r;
    }
    // With radius 1 the limit is 2, so the diagonal neighbours are in; with radius 2 it is 6, so
    // (2, 1) at 5 is in and (2, 2) at 8 is out.
    return dx * dx + dy * dy <= r * r + r; // a rounder circle for small radii
}

double BrushWeight(const BrushSettings& brush, std::int64_t dx, std::int64_t dy) {
    if (!UnderBrush(brush, dx, dy)) {
        return 0.0;
    }
    const double fx = static_cast<double>(dx);
    const double fy = static_cast<double>(dy);
    // Distance follows the shape, so a square brush fades in square rings and a round one in
    // circles.
    const double d = brush.shape == BrushShape::Square ? std::max(std::abs(fx), std::abs(fy))
                                                       : std::sqrt(fx * fx + fy * fy);
    // 1 at the centre, falling as a smooth step to 0 one pixel past the rim.
    const double s = 1.0 - std::min(1.0, d / (static_cast<double>(brush.radius) + 1.0));
    // With radius 3 and distance 2, s is 1 - 2/4 = 0.5 and the weight 0.5; on the rim, at distance
    // 3, it is still about 0.16. The added 1 in the divisor also lets radius 0 work, giving its
    // one pixel weight 1.
    return s * s * (3.0 - 2.0 * s);
}

PixelRect ApplyDab(PackedDib& image, const BrushSettings& brush, std::int64_t cx, std::int64_t cr,
                   EditHistory& history) {
    HW_ASSERT(HasEditableHeights(image));
    const DibView dib = image.View();
    const std::int64_t width = ImageWidth(dib);
    const std::int64_t height = ImageHeight(dib);
    const std::int64_t r = brush.radius;
    // Signed 64-bit bounds let the centre lie off the image: cx = 2 with radius 5 covers columns 0
    // to 7, x1 being excluded.
    const std::int64_t x0 = std::max<std::int64_t>(0, cx - r);
    const std::int64_t x1 = std::min<std::int64_t>(width, cx + r + 1);
    const std::int64_t y0 = std::max<std::int64_t>(0, cr - r);
    const std::int64_t y1 = std::min<std::int64_t>(height, cr + r + 1);
    if (x0 >= x1 || y0 >= y1) {
        return {};
    }
    const PixelRect rect{static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0),
                         static_cast<std::uint32_t>(x1), static_cast<std::uint32_t>(y1)};
    // Must come before the first write below, while the image still holds the old heights.
    history.Keep(image, rect);
    std::vector<std::uint16_t>& heights = image.Planes().heights16;
    const auto at = [width](std::int64_t x, std::int64_t y) {
        return static_cast<std::size_t>(x + y * width);
    };
    const auto strength = static_cast<std::int64_t>(brush.strength);
    const std::int64_t target = brush.height;

    // Smooth reads the heights as they were before this pass, one pixel
    // round the brush too.
    std::vector<std::uint16_t> before;
    std::int64_t bx0 = 0, by0 = 0, bw = 0;
    // Without the copy, a pixel would average in neighbours this same pass had already smoothed,
    // and the result would depend on the scan order.
    if (brush.tool == EditTool::Smooth) {
        bx0 = std::max<std::int64_t>(0, x0 - 1);
        by0 = std::max<std::int64_t>(0, y0 - 1);
        const std::int64_t bx1 = std::min(width, x1 + 1);
        const std::int64_t by1 = std::min(height, y1 + 1);
        bw = bx1 - bx0;
        before.resize(static_cast<std::size_t>(bw * (by1 - by0)));
        for (std::int64_t y = by0; y < by1; ++y) {
            std::copy_n(heights.begin() + static_cast<std::ptrdiff_t>(at(bx0, y)), bw,
                        before.begin() + static_cast<std::ptrdiff_t>((y - by0) * bw));
        }
    }
    // Valid only for Smooth, and only inside the copied rectangle, whose rows are bw long.
    const auto old = [&](std::int64_t x, std::int64_t y) -> std::int64_t {
        return before[static_cast<std::size_t>((x - bx0) + (y - by0) * bw)];
    };

    for (std::int64_t y = y0; y < y1; ++y) {
        for (std::int64_t x = x0; x < x1; ++x) {
            const std::int64_t dx = x - cx;
            const std::int64_t dy = y - cr;
            if (!UnderBrush(brush, dx, dy)) {
                continue;
            }
            std::uint16_t& h = heights[at(x, y)];
            // Held as a signed 64-bit value so that v - step can go below 0 before it is clamped.
            const std::int64_t v = h;
            switch (brush.tool) {
            case EditTool::Raise:
            case EditTool::Lower: {
                // Rounding can leave the outer pixels still: strength 2 at weight 0.16 gives a
                // step of 0.
                const auto step = static_cast<std::int64_t>(
                    std::lround(static_cast<double>(strength) * BrushWeight(brush, dx, dy)));
                h = ClampHeight(brush.tool == EditTool::Raise ? v + step : v - step);
                break;
            }
            case EditTool::Flatten:
                h = ClampHeight(Towards(v, target, strength));
                break;
            case EditTool::Smooth: {
                std::int64_t sum = 0, count = 0;
                // The window is cut at the image's edge, so a corner pixel of a larger image
                // averages 4 heights, itself included, and an inner one 9. The one-pixel margin of
                // the copy keeps these reads inside it.
                for (std::int64_t ny = std::max(by0, y - 1); ny <= std::min(height - 1, y + 1);
                     ++ny) {
                    for (std::int64_t nx = std::max(bx0, x - 1); nx <= std::min(width - 1, x + 1);
                         ++nx) {
                        sum += old(nx, ny);
                        ++count;
                    }
                }
                // Rounds to the nearest whole height, halves upwards: a sum of 10 over 4 pixels
                // gives 24 / 8 = 3. The count is at least 1, as the pixel itself is in the window.
                const std::int64_t mean = (2 * sum + count) / (2 * count);
                // The strength caps the distance before the weight is applied: from 1000 to a mean
                // of 5000 with strength 1024 and weight 0.5, the step is 512.
                const auto step = static_cast<std::int64_t>(
                    std::lround(static_cast<double>(std::min(strength, std::abs(mean - v))) *
                                BrushWeight(brush, dx, dy)));
                h = ClampHeight(Towards(v, mean, step));
                break;
            }
            case EditTool::Pin: {
                const double w = BrushWeight(brush, dx, dy);
                // Moves by a share of the signed distance: from 1000 to a target of 3000 at weight
                // 0.5 gives 2000, and the centre, at weight 1, lands exactly on the target.
                h = ClampHeight(v + static_cast<std::int64_t>(
                                        std::lround(static_cast<double>(target - v) * w)));
                break;
            }
            }
        }
    }
    // Runs once all the heights are final, because the rows are worked out from them.
    SyncRows(image, rect);
    return rect;
}

} // namespace hw
