#include "export/StreamedLimits.h"

#include "image/FileError.h"
#include "image/PackedDib.h"
#include "image/Palette.h"

#include <algorithm>
#include <array>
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

} // namespace

std::optional<StreamedLimits> CountBmpLimitsStreamed(FileByteSource& file,
                                                     const ExportOptions& options,
                                                     const AppSettings& settings) {
    const std::uint64_t length = file.GetLength();
    std::array<std::uint8_t, kFileHeaderSize> fileHeader{};
    if (length < kFileHeaderSize + 4 ||
        file.ReadAt(0, fileHeader.data(), fileHeader.size()) < fileHeader.size() ||
        fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return std::nullopt;
    const std::uint64_t available = length - kFileHeaderSize;

    // The headers first, then as much more as the colour table needs.
    std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::uint64_t>(available, 64)));
    if (file.Read(head.data(), head.size()) < head.size())
        return std::nullopt;
    const std::uint64_t tableEnd = ImageBitsOffset(DibView(head.data(), head.size()));
    const std::uint64_t headerSize = Le32(head.data());
    const std::uint64_t headLength =
        std::min(available, std::max<std::uint64_t>({tableEnd, headerSize, head.size()}));
    if (headLength > kMaxHead)
        return std::nullopt;
    if (headLength > head.size()) {
        const std::size_t had = head.size();
        head.resize(static_cast<std::size_t>(headLength));
        if (file.Read(head.data() + had, head.size() - had) < head.size() - had)
            return std::nullopt;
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
    // Rows that are not where the file says start past its end: refused with
    // "Cannot load Bitmap", after whatever the headers are refused for.
    result.checked = CheckImageHeaders(PackedDib(std::move(head)), available,
                                       rowsAt.value_or(available + 1));
    if (!result.checked.image)
        return result;
    result.width = width;
    result.height = rows;

    // The corners of the cells are the pixels at multiples of G: taken as an
    // image of their own at grid size 1, they give the same cells, the same
    // coordinates and the same split. Two rows of cells at a time keep the
    // checkerboard's parity and need three rows of corners.
    const std::uint64_t g = options.gridSize == 0 ? 1 : options.gridSize;
    const std::uint64_t across = (std::uint64_t{width} + g - 1) / g;
    const std::uint64_t down = (std::uint64_t{rows} + g - 1) / g;
    if (across < 2 || down < 2)
        return result;
    const std::uint64_t stride = RowStride8(width);
    std::vector<std::uint8_t> row(width);
    std::vector<std::uint8_t> window(static_cast<std::size_t>(3 * across));
    TerrainInput in;
    in.width = static_cast<std::uint32_t>(across);
    in.colours = ColourTable(result.checked.image->palette);
    in.gridSize = 1;
    in.hFactor = options.hFactor;
    in.xSize = options.xSize;
    in.ySize = options.ySize;
    for (std::uint64_t j = 0; j + 1 < down; j += 2) {
        const std::uint64_t windowRows = std::min<std::uint64_t>(3, down - j);
        for (std::uint64_t k = 0; k < windowRows; ++k) {
            const std::uint64_t r = (j + k) * g;
            const std::uint64_t stored = topDown ? rows - 1 - r : r;
            if (file.ReadAt(kFileHeaderSize + *rowsAt + stored * stride, row.data(), row.size()) <
                row.size())
                throw FileError(FileErrorCause::EndOfFile, file.Name(), 0);
            for (std::uint64_t i = 0; i < across; ++i)
                window[static_cast<std::size_t>(k * across + i)] = row[static_cast<std::size_t>(i * g)];
        }
        in.height = static_cast<std::uint32_t>(windowRows);
        in.pixels = std::span<const std::uint8_t>(window.data(),
                                                  static_cast<std::size_t>(windowRows * across));
        const std::int64_t shift = -static_cast<std::int64_t>(j) * std::int64_t{options.xSize};
        ForEachExactPrism(in, settings, options.style, [&](const TerrainPrism& prism) {
            TerrainPrism moved = prism;
            for (MapPoint& p : moved.top)
                p.x += shift;
            result.limits.Add(moved);
        });
    }
    return result;
}

} // namespace hw
