#pragma once
// A point of the map, in map units: what the brushes' geometry and the
// rules on their faces (GroundTextures.h) share.

#include <cstdint>

namespace hw {

// Map coordinates are 64-bit so that no image that loads can overflow them.
struct MapPoint {
    std::int64_t x = 0, y = 0, z = 0;
    friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

} // namespace hw
