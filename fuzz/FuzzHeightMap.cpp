// Any bytes as a height map file of any format: told apart, read, checked, and
// every corner of the terrain taken as the export takes it. What is adopted
// must hold together (rows in the block, planes covering every pixel); what is
// refused ends with "Cannot load Bitmap".

#include "FuzzCheck.h"

#include "image/HeightMapFile.h"
#include "terrain/ImageTerrain.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A small cap, so that a header claiming a large picture is refused
    // instead of filling memory; the readers' own cap is far larger.
    hw::ReadLimits limits;
    limits.maxPixels = std::uint64_t{1} << 18;
    const hw::LoadOutcome outcome = hw::LoadHeightMap({data, size}, limits);
    if (!outcome.image) {
        hw::fuzz::Require(!outcome.messages.empty() &&
                              outcome.messages.back().text == hw::kMsgCannotLoad,
                          "a refusal ends with \"Cannot load Bitmap\"");
        return 0;
    }
    hw::fuzz::Require(outcome.messages.empty(), "an adopted image shows no message");
    const hw::LoadedImage& image = *outcome.image;
    const hw::DibView view = image.dib.View();
    const std::uint32_t width = hw::ImageWidth(view);
    const std::uint32_t height = hw::ImageHeight(view);
    hw::fuzz::Require(width >= 1 && height >= 1 && hw::BitCount(view) == 8,
                      "an adopted image is an 8-bit picture");
    hw::fuzz::Require(image.palette.size() == hw::ColourCount(view) && !image.palette.empty(),
                      "one palette entry per colour");
    hw::fuzz::Require(hw::ImageBits(view).size() >= hw::RowStride8(width) * height,
                      "the rows lie in the block");
    const std::uint64_t pixels = std::uint64_t{width} * height;
    const hw::PixelPlanes& planes = image.dib.Planes();
    hw::fuzz::Require(planes.heights16.empty() || planes.heights16.size() == pixels,
                      "16-bit heights for every pixel");
    hw::fuzz::Require(planes.rgb.empty() || planes.rgb.size() == 3 * pixels,
                      "a colour for every pixel");
    hw::fuzz::Require(planes.heights16.empty() || planes.rgb.empty(), "one plane at most");

    std::vector<std::uint8_t> grid;
    hw::ExportOptions options;
    options.hFactor = 60;
    const hw::TerrainInput in = hw::MakeTerrainInput(image, options, grid);
    const std::uint64_t across = hw::CellsAcross(in);
    const std::uint64_t down = hw::CellsDown(in);
    for (std::uint64_t j = 0; j < down; ++j)
        for (std::uint64_t i = 0; i < across; ++i) {
            const hw::CellCorner c = hw::CornerOfCell(in, hw::ColourMethod::Crayscale, i, j, 1, 1);
            hw::fuzz::Require(c.top.z >= 1 && c.top.z <= 255 * 60 + 1, "tops within the range");
        }
    return 0;
}
