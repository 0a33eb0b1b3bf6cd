/*
 * Places one floor surface as a floor, a ceiling or both, and gives the z limits that follow.
 * Every height derives from the H factor alone, not from the pixels, so the roof is the same for
 * any picture. Each layer is a lift for the surface plus a flat far end, and the roof limit is
 * read from the last layer so that both agree.
 */
#include "terrain/TerrainLayers.h"

#include "base/Assert.h"

namespace hw {

namespace {

// The sky box's slab over a sealed ceiling's or cave's roof (SealedMap.h has
// the same figure; the terrain knows nothing of sky boxes beyond it).
constexpr std::int64_t kSealedSlab = 16;

// One unit above the highest possible top, so even the brightest corner leaves a hanging prism one
// unit thick: H factor 1 gives tops up to 256 and a roof at 257.
std::int64_t Roof(std::uint32_t hFactor) {
    return 255 * std::int64_t{hFactor} + 2;
}

} // namespace

std::int64_t HighestPossibleTop(const TerrainInput& in) {
    // Top16 of 65535 is the same figure.
    return 255 * std::int64_t{in.hFactor} + 1;
}

std::size_t LayerCount(Orientation orientation) {
    return orientation == Orientation::Cave ? 2 : 1;
}

std::uint64_t ExactPrismCount(const TerrainInput& in) {
    // Two halves a cell in every layer: 3 by 2 cells make 12 prisms as a floor and 24 as a cave.
    return 2 * CellsAcross(in) * CellsDown(in) * LayerCount(in.orientation);
}

TerrainLayer LayerOf(const TerrainInput& in, std::size_t n) {
    HW_ASSERT(n < LayerCount(in.orientation));
    const std::int64_t roof = Roof(in.hFactor);
    switch (in.orientation) {
    case Orientation::Floor:
        break;
    case Orientation::Ceiling:
        return {true, 0, roof};
    case Orientation::Cave:
        if (n == 1) {
            const std::int64_t gap = in.gap;
            // Surface and roof rise together, so the ceiling keeps its thickness. With H factor 1
            // and gap 100, a corner at 10 hangs from 357 down to 110, 100 above the floor.
            return {true, gap, roof + gap};
        }
        break;
    }
    return {};
}

TerrainPrism InLayer(TerrainPrism floor, const TerrainLayer& layer) {
    for (MapPoint& p : floor.top) {
        // The lift adds to the heights already there, so this must be given the floor's prism, not
        // one already layered.
        p.z += layer.lift;
    }
    floor.flat = layer.flat;
    floor.hanging = layer.hanging;
    return floor;
}

std::int64_t TerrainBottom(const TerrainInput& in) {
    // A ceiling's lowest point is a level 0 corner, whose top is 0 * H factor + 1.
    return in.orientation == Orientation::Ceiling ? 1 : 0;
}

std::int64_t TerrainRoof(const TerrainInput& in) {
    const TerrainLayer last = LayerOf(in, LayerCount(in.orientation) - 1);
    // Relies on LayerOf putting a cave's ceiling last. A floor's flat end is its bottom, hence the
    // other figure.
    return last.hanging ? last.flat : HighestPossibleTop(in);
}

std::optional<std::string> OrientationProblem(Orientation orientation, std::uint32_t gap,
                                              std::uint32_t hFactor, bool sealed,
                                              std::int64_t worldBound) {
    if (orientation == Orientation::Floor) {
        return std::nullopt;
    }
    const std::string range =
        std::to_string(kGapRange.min) + " to " + std::to_string(kGapRange.max);
    if (orientation == Orientation::Cave && gap < static_cast<std::uint32_t>(kGapRange.min)) {
        return "A gap of " + std::to_string(gap) + " units is too low to stand in: a cave's gap " +
               "is " + range + " units.";
    }
    if (orientation == Orientation::Cave && gap > static_cast<std::uint32_t>(kGapRange.max)) {
        return "A gap of " + std::to_string(gap) + " units is more than a cave's " +
               std::to_string(kGapRange.max) + ": its gap is " + range + " units.";
    }
    // Only a cave adds the gap; a ceiling's is ignored here as in the range checks above.
    const std::int64_t roof = Roof(hFactor) + (orientation == Orientation::Cave ? gap : 0);
    const std::int64_t highest = roof + (sealed ? kSealedSlab : 0);
    // Reaching the bound already fails. With H factor 16 the roof is 4082, which fits a bound of
    // 4096, but sealed it reaches 4098 and is refused.
    if (highest >= worldBound) {
        std::string text = "The roof at " + std::to_string(roof);
        if (sealed) {
            text += " (its sky at " + std::to_string(highest) + ")";
        }
        return text + " is past the world's reach of " + std::to_string(worldBound) +
               ": lower the H factor" + (orientation == Orientation::Cave ? " or the gap." : ".");
    }
    return std::nullopt;
}

} // namespace hw
