#pragma once
// The layers of prisms one surface gives. A floor is today's terrain: every
// prism stands on z 0. A ceiling is the same surface with the solid above it:
// every prism hangs from a flat roof one unit over the highest top a corner
// can have, as the floor lies one unit under the lowest, so bright pixels hang
// least. A cave is both in one map, the ceiling's surface raised by the gap,
// so the passage between them is the gap high everywhere.
//
// Every source of prisms (the exact cells, the simplified triangulation) makes
// the floor's prisms and turns them into each layer here, so the text, the
// counts, the fit and the 3D view all see the same layers.

#include "terrain/TerrainBrushes.h"
#include "terrain/TerrainPrism.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace hw {

struct TerrainLayer {
    bool hanging = false;  // the solid lies above the surface
    std::int64_t lift = 0; // added to the surface's heights
    std::int64_t flat = 0; // the prisms' other end: z 0, or the roof
};

// The highest top any corner of the input can have, whatever its pixels:
// level 255 (or 16-bit 65535) times H factor, plus 1.
std::int64_t HighestPossibleTop(const TerrainInput& in);

// 1 for a floor or a ceiling, 2 for a cave.
std::size_t LayerCount(Orientation orientation);
// The brushes of the exact cells: two a cell in every layer.
std::uint64_t ExactPrismCount(const TerrainInput& in);
// Layer n (below LayerCount) of the input's orientation: a cave's floor first,
// then its ceiling.
TerrainLayer LayerOf(const TerrainInput& in, std::size_t n);

// The floor's prism over the same triangle, in layer.
TerrainPrism InLayer(TerrainPrism floor, const TerrainLayer& layer);

// The lowest and highest z any brush of the terrain reaches: 0 and the
// highest possible top for a floor, 1 and the roof for a ceiling, 0 and the
// raised roof for a cave.
std::int64_t TerrainBottom(const TerrainInput& in);
std::int64_t TerrainRoof(const TerrainInput& in);

// Why an orientation cannot be made, in the words the dialog and the command
// line show: a cave's gap outside kGapRange, or a roof at or past the world's
// bound (the world is strictly inside +-worldBound; sealed adds the sky box's
// slab over it). nullopt when it can be made; a floor always can.
std::optional<std::string> OrientationProblem(Orientation orientation, std::uint32_t gap,
                                              std::uint32_t hFactor, bool sealed,
                                              std::int64_t worldBound);

} // namespace hw
