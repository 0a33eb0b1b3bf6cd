/*
 * Builds the terrain input of an image in three ways that differ in where the pixels lie: copied
 * into the caller's grid, left in the block's padded rows, or packed together inside the block.
 * Each way starts with InputWithoutPixels, which throws on rows or planes of the wrong size, so no
 * pixels are copied, moved or pointed to before the checks have passed.
 */
#include "terrain/ImageTerrain.h"

#include "image/PixelGrid.h"

#include <cstring>
#include <stdexcept>

namespace hw {

TerrainInput MakeTerrainInput(const LoadedImage& image, const ExportOptions& options,
                              std::vector<std::uint8_t>& grid) {
    return MakeTerrainInput(image.dib, image.palette, options, grid);
}

namespace {

// Everything of the input but the pixels, checked as MakeTerrainInput promises.
TerrainInput InputWithoutPixels(const PackedDib& block, const Palette& palette,
                                const ExportOptions& options) {
    const DibView dib = block.View();
    const std::uint32_t width = ImageWidth(dib);
    const std::uint32_t height = ImageHeight(dib);
    const DibView bits = ImageBits(dib);
    const std::uint64_t stride = RowStride8(width);
    // Dividing avoids a product that could overflow, and the test for 0 guards the division. With
    // 100 bytes and a stride of 12, 8 rows pass (100 / 8 = 12) and 9 throw (100 / 9 = 11).
    if (height != 0 && stride > bits.size() / height) {
        throw std::invalid_argument("image rows do not fit in the image block");
    }

    // The planes a reader kept beside the rows must cover every pixel, or a
    // corner would be read past them.
    const PixelPlanes& planes = block.Planes();
    // Widened before multiplying: 70000 by 70000 pixels is more than 32 bits hold.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if ((!planes.heights16.empty() && planes.heights16.size() != pixels) ||
        (!planes.rgb.empty() && planes.rgb.size() != 3 * pixels)) {
        throw std::invalid_argument("pixel planes do not match the image");
    }

    TerrainInput in;
    in.heights16 = planes.heights16;
    in.rgb = planes.rgb;
    in.planesOwner = block.SharedPlanes();
    in.width = width;
    in.height = height;
    in.colours = ColourTable(palette);
    in.gridSize = options.gridSize;
    in.hFactor = options.hFactor;
    in.xSize = options.xSize;
    in.ySize = options.ySize;
    in.orientation = options.orientation;
    in.gap = options.gap;
    return in;
}

} // namespace

TerrainInput TerrainInputOverBlock(const PackedDib& block, const Palette& palette,
                                   const ExportOptions& options) {
    TerrainInput in = InputWithoutPixels(block, palette, options);
    const std::uint64_t stride = RowStride8(in.width);
    // The check on the rows guarantees that this many bytes are there to take.
    in.pixels = ImageBits(block.View()).first(static_cast<std::size_t>(stride * in.height));
    in.rowStride = stride;
    return in;
}

TerrainInput TerrainInputPackedInBlock(PackedDib& block, const Palette& palette,
                                       const ExportOptions& options) {
    TerrainInput in = InputWithoutPixels(block, palette, options);
    const DibView dib = block.View();
    const std::size_t offset = static_cast<std::size_t>(ImageBitsOffset(dib));
    const std::size_t width = in.width;
    const std::size_t stride = static_cast<std::size_t>(RowStride8(in.width));
    std::uint8_t* rows = block.Bytes().data() + offset;
    // Each row moves down to where the one before it ends, never over a row
    // not yet moved.
    for (std::size_t r = 1; r < in.height; ++r) {
        // Source and target can overlap, so memcpy would not do: with width 5 and stride 8, row 1
        // moves from bytes 8-12 to 5-9. Row 0 is already in place.
        std::memmove(rows + r * width, rows + r * stride, width);
    }
    in.pixels = {rows, width * in.height};
    return in;
}

TerrainInput MakeTerrainInput(const PackedDib& block, const Palette& palette,
                              const ExportOptions& options, std::vector<std::uint8_t>& grid) {
    TerrainInput in = InputWithoutPixels(block, palette, options);
    const DibView bits = ImageBits(block.View());
    grid = CopyPixelRows(bits, in.width, static_cast<std::size_t>(RowStride8(in.width)), in.height);
    // Set only after the grid is filled, as filling it may move its storage; the caller must not
    // resize it while the input is in use.
    in.pixels = grid;
    return in;
}

} // namespace hw
