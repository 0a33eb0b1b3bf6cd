#pragma once
// One export from a loaded image and a set of options, as "Done" and the
// command line run it. Used by both so their files are byte-identical.

#include "export/MapText.h"
#include "image/LoadChecks.h"

#include <filesystem>
#include <string>

namespace hw {

struct ExportOptions {
    std::uint32_t gridSize = 1;
    std::uint32_t hFactor = 1;
    std::uint32_t xSize = 32;
    std::uint32_t ySize = 32;
    SplitStyle style = SplitStyle::Cross;
};

inline constexpr const char* kMsgColourCount = "Number of Bitmap colors must be >0 and <=256";
inline constexpr const char* kMsgMapLimit = "Map size exceede Quake2 limits. Continue?";

// Builds the terrain input (pixel grid, colour table) from a loaded image.
// The returned input's pixels point into grid, which the caller keeps alive.
TerrainInput MakeTerrainInput(const LoadedImage& image, const ExportOptions& options,
                              std::vector<std::uint8_t>& grid);

} // namespace hw
