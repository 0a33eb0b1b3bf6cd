#pragma once
// A map that compiles and plays as it is: the terrain centred on the origin in
// x and y, six sky brushes boxing it in, a player start above the surface near
// its middle, and light from the sky and from a few lamps. Everything here is
// decided from the terrain input and the options, so the text, the figures
// and the limits agree on it. Its text is written with the rest of the map's
// (MapText.h), its brushes counted with the limits (Q2Limits.h).
//
// The lighting keys are those of the Quake 2 tools' radiosity pass
// (q2tools' "-rad", qrad3's successor): "_sun" names the target that switches
// the sun on, and a light entity aimed at an info_null of that name gives its
// direction; "_sun_light" and "_sun_ambient" are its strength and the sky's
// ambient share. Sunlight enters through faces with the sky surface flag,
// which is why the box is sky. The plain "light" entities light the terrain
// for tools that know no sun.

#include "settings/AppSettings.h"
#include "terrain/TerrainBrushes.h"
#include "terrain/TerrainPrisms.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hw {

// The sky surface flag of Quake 2 (SURF_SKY) on otherwise plain faces.
inline constexpr std::string_view kSuffixSky = " 0 0 0 1 1 0 4 0";
inline constexpr std::int64_t kSkyThickness = 16;
// Room above the highest possible top for the player, the lamps and the sun's
// aim, all of which stay clear of the terrain whatever its heights.
inline constexpr std::int64_t kSkyHeadroom = 256;
// The box is never narrower than this inside, so that a terrain without cells
// still leaves room to stand.
inline constexpr std::int64_t kSkyMinInside = 128;

struct MapBox {
    MapPoint lowest;
    MapPoint highest;
    friend bool operator==(const MapBox&, const MapBox&) = default;
};

struct MapEntity {
    std::vector<std::pair<std::string, std::string>> keys; // in the order written
};

struct SealedMap {
    std::int64_t offsetX = 0; // added to every terrain point
    std::int64_t offsetY = 0;
    MapBox inside;             // the empty room the six sky brushes enclose
    std::array<MapBox, 6> sky; // floor, ceiling, then the walls at low x, high x, low y, high y
    std::vector<std::pair<std::string, std::string>> worldKeys; // after "wad"
    std::vector<MapEntity> entities; // player start, lamps, the sun's pointer and its aim
    MapPoint playerStart;            // the first entity's origin
};

// The sealed map for a terrain (its offsets still 0), in the input's
// orientation. The player start's height comes from the terrain's corners near
// it: over a floor's, on the box's floor under a ceiling's, and in a cave on
// the floor at a place near the middle where the passage leaves room to stand.
// surfaceError is how far the surface may stand off the corners (a simplified
// map's error reached): the player starts that much higher over a floor, and
// a cave's passage has to leave room for it on both sides.
SealedMap MakeSealedMap(const TerrainInput& in, ColourMethod method, std::int64_t surfaceError = 0);

// The terrain moved as the sealed map moves it.
TerrainInput CentredInput(const TerrainInput& in, const SealedMap& sealed);
TerrainPrism Centred(TerrainPrism prism, const SealedMap& sealed);

// The six faces of an axis-aligned box, three points each, in the face
// convention of the map text: (p1 - p2) x (p3 - p2) points out of the brush.
std::array<std::array<MapPoint, 3>, 6> BoxFaces(const MapBox& box);

} // namespace hw
