#pragma once
// One brush of the terrain as a prism (TerrainPrisms.h says how the terrain
// makes them): what the prisms' sources and their layers (TerrainLayers.h)
// share.

#include "terrain/MapPoint.h"
#include "terrain/Textures.h"

#include <array>
#include <cstdint>

namespace hw {

// top[0], top[1], top[2] in the order of the brush's top face line. Seen from
// above they run clockwise: (top[1] - top[0]) x (top[2] - top[0]) points down,
// which makes the top face's normal point up in the map's face convention.
// The surface triangle keeps the name top whichever way the prism hangs: its
// face carries the top texture, being the face seen from the open side.
struct TerrainPrism {
    std::array<MapPoint, 3> top;
    ColourClass colourClass = ColourClass::Grey;
    std::int64_t flat = 0;
    bool hanging = false; // the solid lies above the surface, up to flat
    friend bool operator==(const TerrainPrism&, const TerrainPrism&) = default;
};

} // namespace hw
