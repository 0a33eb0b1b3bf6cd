#pragma once
// The ranges of the options a user sets, in one place: the dialog's checks,
// the command line's checks and the texts of both, and the settings store's
// reading of stored values take them from here. A new option's range goes
// here too.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace hw {

// Both ends are allowed.
struct OptionRange {
    std::int32_t min;
    std::int32_t max;
};

// Grid size in pixels, and never more than GridSizeLimit of the image.
inline constexpr OptionRange kGridSizeRange{1, 200};
// Height multiplier.
inline constexpr OptionRange kHFactorRange{1, 60};
// Cell size along map X and along map Y, in map units.
inline constexpr OptionRange kCellSizeRange{4, 8000};
// Worker threads of the map text (command line only).
inline constexpr OptionRange kThreadsRange{1, 256};

// The ranges of the two simplify boxes; a stored value outside them is
// read as the default.
inline constexpr std::int32_t kSimplifyMaxErrorLimit = 15300; // 255 levels times H factor 60
inline constexpr std::int32_t kSimplifyMinBrushes = 2;        // the map's rectangle
inline constexpr std::int32_t kSimplifyMaxBrushesLimit = 1000000;

// Ground textures: the angle from the horizontal in whole degrees above which
// a top face is steep, and the height in map units above which it is high,
// whose range is that of a top as written: level 255 times the largest H
// factor, plus 1.
inline constexpr OptionRange kSteepAngleRange{1, 89};
inline constexpr OptionRange kHighAboveRange{1, 255 * kHFactorRange.max + 1};
// The height of a cave's passage, in map units: room for a player to stand
// (56 units) with a little to spare, and no more than a tall hall.
inline constexpr OptionRange kGapRange{64, 1024};
inline constexpr std::int32_t kDefaultGap = 128;

// The targets a map can be made for ("Quake 2", "QBSP"), and the share of
// each count a fit keeps free for the rest of the level, in percent.
inline constexpr std::int32_t kTargetCount = 2;
inline constexpr OptionRange kReserveRange{0, 90};
inline constexpr std::int32_t kDefaultReserve = 25;

// Generated ground ("New..." and --generate): its width and height in pixels,
// its seed, and its relief, the height range in 16-bit steps.
inline constexpr OptionRange kGroundSizeRange{2, 4097};
inline constexpr OptionRange kGroundSeedRange{0, INT32_MAX};
inline constexpr OptionRange kGroundReliefRange{0, 65535};

// The texture boxes' limit, and the longest name taken from the settings store.
inline constexpr std::size_t kMaxTextureNameLength = 255;

// The map file box takes a path as long as the system does.
#ifdef PATH_MAX
inline constexpr int kMaxPathLength = PATH_MAX - 1; // PATH_MAX counts the closing zero
#else
inline constexpr int kMaxPathLength = 4095;
#endif

// The largest grid size an image of width x height pixels takes, whatever
// kGridSizeRange says: a cell spans grid size + 1 pixels. Below 1 when no
// grid size fits.
constexpr std::int64_t GridSizeLimit(std::uint32_t width, std::uint32_t height) {
    return std::int64_t{std::min(width, height)} - 1;
}

} // namespace hw
