// The export of whatever loads. The first four bytes choose the options, the rest is the
// BMP file. Images are kept small (a few hundred cells) so a run stays fast.

#include "FuzzCheck.h"

#include "quake2/Figures.h"
#include "quake2/MapText.h"
#include "terrain/ImageTerrain.h"

namespace {

constexpr std::size_t kOptionBytes = 4;
constexpr std::uint64_t kMaxCells = 1024;

// Throws the text away, checking on the way that every line ends in CR LF.
class NullSink : public hw::ITextSink {
  public:
    void Write(const char* data, std::size_t size) override {
        for (std::size_t i = 0; i < size; ++i) {
            hw::fuzz::Require(data[i] != '\n' || m_last == '\r', "lines end in CR LF");
            m_last = data[i];
        }
        m_nBytes += size;
        // A running hash, so two texts can be told apart without keeping them.
        for (std::size_t i = 0; i < size; ++i)
            m_hash = (m_hash ^ static_cast<unsigned char>(data[i])) * 1099511628211ull;
    }
    char Last() const { return m_last; }
    std::uint64_t Bytes() const { return m_nBytes; }
    std::uint64_t Hash() const { return m_hash; }

  private:
    char m_last = 0;
    std::uint64_t m_nBytes = 0;
    std::uint64_t m_hash = 14695981039346656037ull;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kOptionBytes) {
        return 0;
    }
    hw::ExportOptions options;
    options.style = static_cast<hw::SplitStyle>(data[0] % 3);
    options.gridSize = 1u + data[1] % 8u;
    options.hFactor = 1u + data[2] % 60u;
    options.xSize = (data[3] & 0x10) != 0 ? 8000 : 4u + (data[3] & 0x0Fu) * 4u;
    options.ySize = (data[3] & 0x20) != 0 ? 4 : 32;
    hw::AppSettings settings = hw::DefaultSettings();
    settings.ColourMethod = (data[3] & 0x40) != 0 ? 1 : 0;
    settings.TextureByColour = (data[3] & 0x80) != 0 ? 1 : 0;
    settings.DetailRed = settings.DetailBlue = settings.TextureByColour;
    // The grid size takes the low bits of its byte; the top one seals the map.
    settings.SealInSkyBox = (data[1] & 0x80) != 0 ? 1 : 0;
    // What the style leaves of its byte switches the ground rules on.
    settings.TextureBySlope = (data[0] / 3) % 2;
    settings.TextureByHeight = (data[0] / 6) % 2;
    settings.GroupTerrain = (data[0] / 12) % 2;
    settings.SteepAngle = 1 + data[2] % 89;
    settings.HighAbove = 1 + data[1] * 60;

    const hw::LoadOutcome outcome = hw::fuzz::LoadChecked(data + kOptionBytes, size - kOptionBytes);
    if (!outcome.image) {
        return 0;
    }
    const hw::DibView view = outcome.image->dib.View();
    const std::uint32_t width = hw::ImageWidth(view);
    const std::uint32_t height = hw::ImageHeight(view);
    const bool sealed = settings.SealInSkyBox != 0;
    const hw::Figures figures = hw::ComputeFigures(width, height, options.gridSize, options.hFactor,
                                                   options.xSize, options.ySize, sealed);
    (void)hw::ExceedsMapLimit(width, height, options.gridSize, options.hFactor, options.xSize,
                              options.ySize, sealed);
    // The export refuses more than 256 colours; large maps only cost time.
    if (outcome.image->palette.size() > 256 ||
        (figures.cellsAcross + 1) * (figures.cellsDown + 1) > kMaxCells) {
        return 0;
    }
    std::vector<std::uint8_t> grid;
    const hw::TerrainInput in = hw::MakeTerrainInput(*outcome.image, options, grid);
    NullSink sink;
    hw::WriteMapText(sink, in, settings, options.style);
    hw::fuzz::Require(sink.Last() == '\n', "the text ends with a line break");
    // Read over the image's own padded rows, the text is the same.
    NullSink overRows;
    hw::WriteMapText(overRows,
                     hw::TerrainInputOverBlock(outcome.image->dib, outcome.image->palette, options),
                     settings, options.style);
    hw::fuzz::Require(overRows.Bytes() == sink.Bytes() && overRows.Hash() == sink.Hash(),
                      "the text over the image's rows is the text over a copy");
    if (settings.GroupTerrain != 0) {
        // The group is the plain map's lines moved, and its own lines: the
        // world's closing brace, the group's opening brace and its keys.
        hw::AppSettings plain = settings;
        plain.GroupTerrain = 0;
        NullSink ungrouped;
        hw::WriteMapText(ungrouped, in, plain, options.style);
        std::uint64_t added = 6;
        for (const auto& [key, value] : hw::TerrainGroupKeys())
            added += key.size() + value.size() + 7; // "key" "value" and CR LF
        hw::fuzz::Require(sink.Bytes() == ungrouped.Bytes() + added,
                          "the grouped map is the plain one and the group's lines");
    }
    return 0;
}
