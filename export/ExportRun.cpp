/*
 * Carries one export from a loaded image to a finished map and reports how it ended as an
 * ExportResult. The RunExport overloads lead to Run, which opens the target, checks the image and
 * the map size, builds a TerrainInput, has the text written and replaces the target last.
 * InputWithoutPixels checks the block and fills in all but the pixels. The builders on top of it
 * differ in where the pixels lie: in the block's own rows, moved together inside the block, or
 * copied to a caller's grid.
 */
#include "export/ExportRun.h"

#include "export/Figures.h"
#include "export/MapFile.h"
#include "image/FileError.h"
#include "image/PackedDib.h"
#include "image/Palette.h"
#include "image/PixelGrid.h"
#include "image/SystemPath.h"

#include <cstring>
#include <optional>
#include <stdexcept>

namespace hw {

namespace {

ExportResult Stop(ExportStatus status, std::string text, MessageIcon icon = MessageIcon::None) {
    ExportResult result;
    result.status = status;
    result.messages.push_back({std::move(text), icon});
    return result;
}

} // namespace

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
    // Dividing instead of multiplying keeps the test free of overflow, and the height test keeps
    // it from dividing by zero. With a stride of 8, 13 rows and 100 bytes, 100 / 13 is 7, less
    // than 8, so the block is rejected: the rows would need 104.
    if (height != 0 && stride > bits.size() / height) {
        throw std::invalid_argument("image rows do not fit in the image block");
    }

    // The planes a reader kept beside the rows must cover every pixel, or a
    // corner would be read past them.
    const PixelPlanes& planes = block.Planes();
    const std::uint64_t pixels = std::uint64_t{width} * height;
    // An empty plane means there is none and passes. The count is 64 bits wide, so large
    // dimensions cannot wrap round to a matching size.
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
    return in;
}

} // namespace

// The result looks into the block's rows without copying them, so the block must outlive it and
// stay unchanged.
TerrainInput TerrainInputOverBlock(const PackedDib& block, const Palette& palette,
                                   const ExportOptions& options) {
    TerrainInput in = InputWithoutPixels(block, palette, options);
    const std::uint64_t stride = RowStride8(in.width);
    in.pixels = ImageBits(block.View()).first(static_cast<std::size_t>(stride * in.height));
    // Tells readers to step over the padding after each row; InputPackedInBlock leaves this at its
    // default, its rows lying end to end.
    in.rowStride = stride;
    return in;
}

namespace {

// The same for a block that is used up: its rows are moved together in place,
// so the pixels are never held twice. Afterwards the block is no image any more.
TerrainInput InputPackedInBlock(PackedDib& block, const Palette& palette,
                                const ExportOptions& options) {
    // The checks come before the first row is moved, so a block that is rejected here is still
    // whole.
    TerrainInput in = InputWithoutPixels(block, palette, options);
    const DibView dib = block.View();
    const std::size_t offset = static_cast<std::size_t>(ImageBitsOffset(dib));
    const std::size_t width = in.width;
    const std::size_t stride = static_cast<std::size_t>(RowStride8(in.width));
    std::uint8_t* rows = block.Bytes().data() + offset;
    // Each row moves down to where the one before it ends, never over a row
    // not yet moved.
    for (std::size_t r = 1; r < in.height; ++r) {
        // Row 0 is in place already. With width 5 and stride 8, row 1 goes from byte 8 to 5 and
        // row 2 from 16 to 10; source and target can overlap, which memmove allows and memcpy does
        // not.
        std::memmove(rows + r * width, rows + r * stride, width);
    }
    in.pixels = {rows, width * in.height};
    return in;
}

} // namespace

// Replaces whatever grid held. The caller must not resize or free grid while the result is in use.
TerrainInput MakeTerrainInput(const PackedDib& block, const Palette& palette,
                              const ExportOptions& options, std::vector<std::uint8_t>& grid) {
    TerrainInput in = InputWithoutPixels(block, palette, options);
    const DibView bits = ImageBits(block.View());
    grid = CopyPixelRows(bits, in.width, static_cast<std::size_t>(RowStride8(in.width)), in.height);
    in.pixels = grid;
    return in;
}

ExportResult RunExport(const std::string& mapFile, const LoadedImage* image,
                       const ExportOptions& options, const AppSettings& settings,
                       const ExportCallbacks& callbacks) {
    return RunExport(mapFile, image ? &image->dib : nullptr, image ? &image->palette : nullptr,
                     options, settings, callbacks);
}

namespace {

// usedUp is either null or the same block as image. When set, that block's rows are moved together
// once the checks have passed, and it can't be read as an image after that.
ExportResult Run(const std::string& mapFile, const PackedDib* image, PackedDib* usedUp,
                 const Palette* palette, const ExportOptions& options, const AppSettings& settings,
                 const ExportCallbacks& callbacks) {
    if (mapFile.empty()) {
        return Stop(ExportStatus::Refused, kMsgEnterOutputFile);
    }

    // Declared outside the try so that it lives to the end of the run: on a return before Replace,
    // its destructor removes the temporary file. Opening comes before the image checks, so an
    // unusable file name is reported even when no image is loaded.
    std::optional<AtomicMapFile> file;
    try {
        file.emplace(PathFromUtf8(mapFile));
    } catch (const FileError& e) {
        ExportResult result = Stop(ExportStatus::Refused, kMsgCantOpenFile);
        result.detail = FileErrorMessage(e.Cause(), e.FileName());
        result.osError = e.OsError();
        return result;
    }
    if (options.heightMapFile && file->Overwrites(*options.heightMapFile)) {
        return Stop(ExportStatus::Refused, kMsgMapIsHeightMap, MessageIcon::Exclamation);
    }

    if (!image || !palette) {
        return Stop(ExportStatus::Refused, kMsgBitmapNotLoaded);
    }

    const DibView dib = image->View();
    const std::uint16_t colours = ColourCount(dib);
    if (colours == 0 || colours > 256) {
        return Stop(ExportStatus::Refused, kMsgColourCount);
    }

    if (ExceedsMapLimit(ImageWidth(dib), ImageHeight(dib), options.gridSize, options.hFactor,
                        options.xSize, options.ySize, IsOn(settings.SealInSkyBox))) {
        const UserMessage question{kMsgMapLimit, MessageIcon::Question};
        // Without a confirmLimit callback the answer counts as no, so a map over the limit is
        // declined, with no message in the result.
        if (!callbacks.confirmLimit || !callbacks.confirmLimit(question)) {
            ExportResult result;
            result.status = ExportStatus::Declined;
            return result;
        }
    }

    // The pixels are held once: over the block's own rows, padding and all,
    // or moved together in a block that is used up.
    TerrainInput in;
    try {
        in = usedUp ? InputPackedInBlock(*usedUp, *palette, options)
                    : TerrainInputOverBlock(*image, *palette, options);
    } catch (const std::invalid_argument&) {
        // A block whose rows are not all there was never a usable image.
        return Stop(ExportStatus::Refused, kMsgBitmapNotLoaded);
    }
    // Two brushes per cell, so 4 by 3 cells give 24. A simplified run puts its own prism count
    // here instead.
    std::uint64_t brushes = 2 * CellsAcross(in) * CellsDown(in);
    try {
        if (options.simplify.Enabled()) {
            // The triangulation takes the first half of the progress, the text the second.
            ExportProgress first, second;
            // Without a progress callback both stay empty. Otherwise they pass its answer back, so
            // a cancel works in either half.
            if (callbacks.progress) {
                // Maps this stage to 0..1000 of 2000: 50 of 200 becomes 250. Multiplying before
                // dividing keeps the fraction that 50 / 200 would drop.
                first = [&](std::uint64_t done, std::uint64_t total) {
                    return callbacks.progress(total == 0 ? 0 : done * 1000 / total, 2000);
                };
                // Maps the text to 1000..2000, so 50 of 200 becomes 1250. A total of 0 counts as
                // finished here and gives 2000, where the first stage gives 0.
                second = [&](std::uint64_t done, std::uint64_t total) {
                    return callbacks.progress(1000 + (total == 0 ? 1000 : done * 1000 / total),
                                              2000);
                };
            }
            const SimplifiedTerrain terrain =
                SimplifyTerrain(in, settings, options.style, options.simplify, first);
            // Tested before any text is written; the early return drops the temporary file and
            // leaves the old map.
            if (terrain.refused) {
                return Stop(ExportStatus::Refused,
                            RefusalMessage(terrain, options.simplify.maxBrushes.value_or(0)),
                            MessageIcon::Exclamation);
            }
            brushes = terrain.prisms.size();
            WritePrismMapText(*file, in, settings, options.style, terrain, second, options.threads);
        } else {
            WriteMapText(*file, in, settings, options.style, callbacks.progress, options.threads);
        }
        // Syncing a big map takes a while: a Cancel meanwhile still keeps
        // the old map, so ask once more before it is replaced.
        file->Flush();
        // The last call reports everything done: 2000 of 2000 when simplifying, otherwise all rows
        // of cells, or 0 of 0 when there are no cells across.
        const std::uint64_t rows = options.simplify.Enabled() ? 2000
                                   : CellsAcross(in) == 0     ? 0
                                                              : CellsDown(in);
        if (callbacks.progress && !callbacks.progress(rows, rows)) {
            throw ExportCancelled{};
        }
        // Must stay the last step that can fail or be cancelled: until it succeeds, an existing
        // regular file at the target is untouched.
        file->Replace();
    } catch (const ExportCancelled&) {
        ExportResult result;
        result.status = ExportStatus::Cancelled;
        // A cancel carries no message, only its status.
        return result;
    } catch (const FileError& e) {
        // Errors from writing, flushing or replacing end up here as Failed, while a target that
        // could not be opened was Refused above.
        return Stop(ExportStatus::Failed, FileErrorMessage(e.Cause(), e.FileName()),
                    MessageIcon::Exclamation);
    }
    ExportResult written;
    written.status = ExportStatus::Written;
    written.brushes = brushes;
    return written;
}

} // namespace

ExportResult RunExport(const std::string& mapFile, const PackedDib* image, const Palette* palette,
                       const ExportOptions& options, const AppSettings& settings,
                       const ExportCallbacks& callbacks) {
    return Run(mapFile, image, nullptr, palette, options, settings, callbacks);
}

// The block is passed twice, once to be read for the checks and once to be used up. A run that is
// refused or declined before the rows are moved leaves the caller's image intact.
ExportResult RunExport(const std::string& mapFile, LoadedImage&& image,
                       const ExportOptions& options, const AppSettings& settings,
                       const ExportCallbacks& callbacks) {
    return Run(mapFile, &image.dib, &image.dib, &image.palette, options, settings, callbacks);
}

} // namespace hw
