#pragma once
// The vertex data of the 3D view: the brushes that "Done" writes, as the
// triangles a graphics card draws. It reads the prisms from the core and knows
// nothing of OpenGL or Qt, so it is tested against the exported map text.

#include "settings/AppSettings.h"
#include "terrain/Simplify.h"
#include "terrain/TerrainPrisms.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hw {

// One corner of a drawn triangle, 16 bytes. Positions are map units as the map
// text writes them; a float holds every integer below 2^24 exactly, so any map
// within the game's limits keeps its points to the unit.
struct ViewVertex {
    float x = 0, y = 0, z = 0;
    // The tint of the texture the face carries (see TerrainMesh::tints).
    std::uint8_t tint = static_cast<std::uint8_t>(ColourClass::Grey);
    std::uint8_t flags = 0;
    // How much of the sun the face takes, 0 to 255 (SunShade of its normal).
    std::uint8_t shade = 0;
    std::uint8_t pad = 0;
};
static_assert(sizeof(ViewVertex) == 16);

inline constexpr std::uint8_t kVertexDetail = 1; // the brush carries the detail contents
inline constexpr std::uint8_t kVertexSide = 2;   // a side face on the outer border
inline constexpr std::uint8_t kVertexBottom = 4; // the floor under the terrain
// The second triangle of a side or floor quad. A quad (a, b, c, d) is drawn as
// (a, b, c) and (a, c, d): the edge a-c, which is no brush edge, is the one
// across from corner 1 in the first triangle and corner 2 in the second.
inline constexpr std::uint8_t kVertexSecondHalf = 8;
// A top face of a brush that stays structural for vis: neither its colour's
// "Detail" option nor the vis choice makes it detail.
inline constexpr std::uint8_t kVertexStructural = 16;

// The sun stands fixed in the map's sky, high in the north-west of the
// terrain's default view, so that slopes facing it are bright and slopes away
// from it dark whatever the camera does. SunShade is the lit share of a face
// whose outward normal is (nx, ny, nz), which need not be of unit length.
inline constexpr double kSunX = -0.45, kSunY = 0.35, kSunZ = 0.82;
std::uint8_t SunShade(double nx, double ny, double nz);

struct MapBounds {
    std::int64_t minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
};

// The tints of the top faces: one for each colour class's texture (the tint is
// the class's value), then one for the steep and one for the high texture.
inline constexpr std::uint8_t kTintSteep = 4;
inline constexpr std::uint8_t kTintHigh = 5;
inline constexpr std::size_t kTintCount = 6;

// Each top texture is drawn in the tint of the first of them (Grey, the face
// texture, first; then Red, Green, Blue, steep and high) with the same name,
// so one texture always has one tint.
struct TintTable {
    std::array<ColourClass, 4> tintOfClass{ColourClass::Red, ColourClass::Green, ColourClass::Blue,
                                           ColourClass::Grey};
    // The tints of the tops that the ground rules take.
    std::uint8_t steepTint = kTintSteep;
    std::uint8_t highTint = kTintHigh;
    std::array<std::string, kTintCount> textureOfTint; // by tint
    std::array<bool, kTintCount> used{};               // some top face carries this tint
};
TintTable MakeTintTable(const AppSettings& settings);

struct TerrainMesh {
    // Every triangle runs clockwise seen from outside the terrain (the floor's
    // from below). Three vertices per triangle, never shared, so the shader can tell a
    // triangle's corners apart by their number (the wireframe needs it). The
    // top faces come first, one triangle per brush in the map's order, then the
    // side faces along the outer border (two triangles each), then the floor.
    std::vector<ViewVertex> vertices;
    std::size_t topVertexCount = 0;
    std::uint64_t prismCount = 0;
    std::uint32_t gridSize = 1; // the grid size the prisms were built at
    MapBounds bounds;           // of all the vertices; all zero without any
    TintTable tints;
    TerrainPrismsSummary summary;            // simplified or exact, refused, the error reached
    VisTerrain vis = VisTerrain::Structural; // the vis choice in effect
    std::uint64_t structuralCount = 0;       // brushes that stay structural
    bool Empty() const { return prismCount == 0; }
};

// The one place the view asks the core for brushes: the prisms of the map that
// "Done" writes with these options, exact or simplified.
TerrainPrismsSummary ForEachViewPrism(const TerrainInput& in, const AppSettings& settings,
                                      SplitStyle style, const SimplifyOptions& simplify,
                                      const PrismVisitor& visit);

TerrainMesh BuildTerrainMesh(const TerrainInput& in, const AppSettings& settings, SplitStyle style,
                             const SimplifyOptions& simplify = {});

// The smallest multiple of the input's grid size at which the terrain has at
// most maxPrisms brushes: the grid of the coarser mesh drawn while the camera
// moves. Answers the input's own grid size when it is already small enough.
std::uint32_t CoarseGridSize(const TerrainInput& in, std::uint64_t maxPrisms);

} // namespace hw
