// Any bytes as a BMP file: read, check, and copy the pixel rows as the export would.

#include "FuzzCheck.h"

#include "image/PixelGrid.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const hw::LoadOutcome outcome = hw::fuzz::LoadChecked(data, size);
    if (outcome.image) {
        const hw::DibView view = outcome.image->dib.View();
        const std::uint32_t width = hw::ImageWidth(view);
        const std::uint32_t height = hw::ImageHeight(view);
        const auto grid = hw::CopyPixelRows(
            hw::ImageBits(view), width, static_cast<std::size_t>(hw::RowStride8(width)), height);
        hw::fuzz::Require(grid.size() == std::uint64_t{width} * height, "one byte per pixel");
        const auto table = hw::ColourTable(outcome.image->palette);
        hw::fuzz::Require(table.size() == 256, "256 colours to look up");
    }
    return 0;
}
