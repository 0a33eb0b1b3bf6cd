#include "quake2/StreamedLimits.h"

#include "image/FileError.h"
#include "image/HeightMapFile.h"
#include "image/ImageBuilder.h"
#include "image/PackedDib.h"
#include "image/Palette.h"
#include "image/PgmReader.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace hw {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
// Headers and colour table are read whole; past this they are left to the
// ordinary load, which holds the file anyway.
constexpr std::uint64_t kMaxHead = std::uint64_t{4} << 20;

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Fills in one row of corners: the pixels at columns 0, step, 2 step... of the
// image's row r (counted from the bottom), count of them; heights is null but
// for an image of 16-bit heights.
using CornerRowReader =
    std::function<void(std::uint64_t r, std::uint8_t* levels, std::uint16_t* heights,
                       std::uint64_t step, std::uint64_t count)>;

// Counts the limits of the image of result.width x result.height pixels.
// The corners of the cells are the pixels at multiples of G: taken as an
// image of their own at grid size 1, they give the same cells, the same
// coordinates and the same split. Two rows of cells at a time keep the
// checkerboard's parity and need three rows of corners.
void CountCornerWindows(StreamedLimits& result, const std::array<PaletteEntry, 256>& colours,
                        bool withHeights, const ExportOptions& options, const AppSettings& settings,
                        const CornerRowReader& readRow) {
    const std::uint64_t g = options.gridSize == 0 ? 1 : options.gridSize;
    const std::uint64_t across = (std::uint64_t{result.width} + g - 1) / g;
    const std::uint64_t down = (std::uint64_t{result.height} + g - 1) / g;
    if (across < 2 || down < 2) {
        return;
    }
    std::vector<std::uint8_t> window(static_cast<std::size_t>(3 * across));
    std::vector<std::uint16_t> heights(withHeights ? window.size() : 0);
    TerrainInput in;
    in.width = static_cast<std::uint32_t>(across);
    in.colours = colours;
    in.gridSize = 1;
    in.hFactor = options.hFactor;
    in.xSize = options.xSize;
    in.ySize = options.ySize;
    in.orientation = options.orientation;
    in.gap = options.gap;
    const StructuralTest structural = StructuralByColour(settings);
    for (std::uint64_t j = 0; j + 1 < down; j += 2) {
        // Past twice the brushes the map is over: the rows left are not read.
        if (result.limits.Settled() || result.limits.WasCut()) {
            result.limits.Cut();
            return;
        }
        const std::uint64_t windowRows = std::min<std::uint64_t>(3, down - j);
        for (std::uint64_t k = 0; k < windowRows; ++k) {
            const auto at = static_cast<std::size_t>(k * across);
            readRow((j + k) * g, window.data() + at, withHeights ? heights.data() + at : nullptr, g,
                    across);
        }
        const auto used = static_cast<std::size_t>(windowRows * across);
        in.height = static_cast<std::uint32_t>(windowRows);
        in.pixels = std::span<const std::uint8_t>(window.data(), used);
        if (withHeights) {
            in.heights16 = std::span<const std::uint16_t>(heights.data(), used);
        }
        const std::int64_t shift = -static_cast<std::int64_t>(j) * std::int64_t{options.xSize};
        CountPrisms(
            result.limits,
            [&](const PrismVisitor& visit) {
                ForEachExactPrism(in, settings, options.style, visit);
            },
            structural,
            [shift](const TerrainPrism& prism) {
                TerrainPrism moved = prism;
                for (MapPoint& p : moved.top) {
                    p.x += shift;
                }
                return moved;
            });
    }
}

} // namespace

std::optional<StreamedLimits> CountBmpLimitsStreamed(FileByteSource& file,
                                                     const ExportOptions& options,
                                                     const AppSettings& settings) {
    const std::uint64_t length = file.GetLength();
    std::array<std::uint8_t, kFileHeaderSize> fileHeader{};
    if (length < kFileHeaderSize + 4 ||
        file.ReadAt(0, fileHeader.data(), fileHeader.size()) < fileHeader.size() ||
        fileHeader[0] != 'B' || fileHeader[1] != 'M') {
        return std::nullopt;
    }
    const std::uint64_t available = length - kFileHeaderSize;

    // The headers first, then as much more as the colour table needs.
    std::vector<std::uint8_t> head(
        static_cast<std::size_t>(std::min<std::uint64_t>(available, 64)));
    if (file.Read(head.data(), head.size()) < head.size()) {
        return std::nullopt;
    }
    const std::uint64_t tableEnd = ImageBitsOffset(DibView(head.data(), head.size()));
    const std::uint64_t headerSize = Le32(head.data());
    const std::uint64_t headLength =
        std::min(available, std::max<std::uint64_t>({tableEnd, headerSize, head.size()}));
    if (headLength > kMaxHead) {
        return std::nullopt;
    }
    if (headLength > head.size()) {
        const std::size_t had = head.size();
        head.resize(static_cast<std::size_t>(headLength));
        if (file.Read(head.data() + had, head.size() - had) < head.size() - had) {
            return std::nullopt;
        }
    }
    // The layout as a whole block would have it; the colour table's end is
    // known now that all of it is there.
    const DibView view(head.data(), head.size());
    const std::optional<std::uint64_t> rowsAt =
        PixelRowsStart(view, FileHeaderOffBits(fileHeader), available);
    const bool topDown = HasTopDownRows(view);
    const std::uint32_t width = ImageWidth(view);
    const std::uint32_t rows = PixelRowCount(view);

    StreamedLimits result;
    result.limits = Q2LimitsCounter(0, options.target);
    // Rows that are not where the file says start past its end: refused with
    // "Cannot load Bitmap", after whatever the headers are refused for.
    result.checked =
        CheckImageHeaders(PackedDib(std::move(head)), available, rowsAt.value_or(available + 1));
    if (!result.checked.image) {
        return result;
    }
    result.width = width;
    result.height = rows;

    const std::uint64_t stride = RowStride8(width);
    std::vector<std::uint8_t> row(width);
    CountCornerWindows(result, ColourTable(result.checked.image->palette), false, options, settings,
                       [&](std::uint64_t r, std::uint8_t* levels, std::uint16_t*,
                           std::uint64_t step, std::uint64_t count) {
                           const std::uint64_t stored = topDown ? rows - 1 - r : r;
                           if (file.ReadAt(kFileHeaderSize + *rowsAt + stored * stride, row.data(),
                                           row.size()) < row.size()) {
                               throw FileError(FileErrorCause::EndOfFile, file.Name(), 0);
                           }
                           for (std::uint64_t i = 0; i < count; ++i) {
                               levels[i] = row[static_cast<std::size_t>(i * step)];
                           }
                       });
    return result;
}

std::optional<StreamedLimits> CountPgmLimitsStreamed(FileByteSource& file,
                                                     const ExportOptions& options,
                                                     const AppSettings& settings) {
    const std::uint64_t length = file.GetLength();
    std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min(length, kMaxHead)));
    head.resize(file.ReadAt(0, head.data(), head.size()));
    if (head.size() < 3 || SniffHeightMap(head) != HeightMapFormat::Pgm) {
        return std::nullopt;
    }
    const bool wholeFile = head.size() >= length;

    StreamedLimits result;
    result.limits = Q2LimitsCounter(0, options.target);
    const std::optional<PgmHeader> header = ReadPgmHeader(head);
    if (!header) {
        // A header that runs past what was read (comments of megabytes) is
        // left to the ordinary load.
        if (!wholeFile) {
            return std::nullopt;
        }
        result.checked = CannotLoad();
        return result;
    }
    if (std::optional<LoadOutcome> refused = CheckSize(header->width, header->height, {})) {
        result.checked = std::move(*refused);
        return result;
    }
    const auto width = static_cast<std::uint32_t>(header->width);
    const auto height = static_cast<std::uint32_t>(header->height);
    const std::uint32_t top = header->maxValue;
    const bool wide = header->Wide();
    const std::uint64_t sampleBytes = wide ? 2 : 1;
    const std::uint64_t rowBytes = std::uint64_t{width} * sampleBytes;
    if (rowBytes * height > length - header->samplesAt) {
        result.checked = CannotLoad();
        return result;
    }
    head.clear();
    head.shrink_to_fit();

    // Every sample is checked before anything is counted, as the load checks
    // them: one above the largest value refuses the file.
    {
        std::vector<std::uint8_t> piece(std::size_t{1} << 20); // an even count of bytes
        std::uint64_t left = rowBytes * height;
        std::uint64_t at = header->samplesAt;
        while (left > 0) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
            if (file.ReadAt(at, piece.data(), n) < n) {
                throw FileError(FileErrorCause::EndOfFile, file.Name(), 0);
            }
            for (std::size_t i = 0; i < n; i += static_cast<std::size_t>(sampleBytes)) {
                const std::uint32_t v =
                    wide ? (std::uint32_t{piece[i]} << 8) | piece[i + 1] : piece[i];
                if (v > top) {
                    result.checked = CannotLoad();
                    return result;
                }
            }
            left -= n;
            at += n;
        }
    }

    // What the load would adopt stands in as a one-pixel image with its palette.
    result.checked.image = ImageBuilder(1, 1, PixelKind::Grey8).Finish();
    result.width = width;
    result.height = height;

    // The block keeps the picture's top row last: row r from the bottom is the
    // file's row height - 1 - r.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes));
    CountCornerWindows(result, ColourTable(result.checked.image->palette), wide, options, settings,
                       [&](std::uint64_t r, std::uint8_t* levels, std::uint16_t* heights,
                           std::uint64_t step, std::uint64_t count) {
                           const std::uint64_t stored = height - 1 - r;
                           if (file.ReadAt(header->samplesAt + stored * rowBytes, row.data(),
                                           row.size()) < row.size()) {
                               throw FileError(FileErrorCause::EndOfFile, file.Name(), 0);
                           }
                           for (std::uint64_t i = 0; i < count; ++i) {
                               const auto x = static_cast<std::size_t>(i * step * sampleBytes);
                               if (wide) {
                                   const auto h16 = static_cast<std::uint16_t>(ScalePgmSample(
                                       (std::uint32_t{row[x]} << 8) | row[x + 1], top));
                                   heights[i] = h16;
                                   levels[i] = Level8(h16);
                               } else {
                                   levels[i] =
                                       static_cast<std::uint8_t>(ScalePgmSample(row[x], top));
                               }
                           }
                       });
    return result;
}

} // namespace hw
