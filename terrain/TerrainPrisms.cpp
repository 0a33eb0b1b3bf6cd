/*
 * Turns the split cells of the terrain into triangular prisms, and a single prism into the points
 * of its five faces. The walk collects a cell's four corners, lets the cell's split recipe pick
 * three of them for each brush, and passes the prism, once fitted to its layer, to the visitor.
 * PrismFaces needs nothing but the prism it is given, so a visitor may call it on what it
 * receives.
 */
#include "terrain/TerrainPrisms.h"

#include "terrain/TerrainLayers.h"

#include <utility>

namespace hw {

std::array<std::array<MapPoint, 3>, kFacesPerBrush> PrismFaces(const TerrainPrism& prism) {
    const auto& t = prism.top;
    const auto bottom = [&](std::size_t n) {
        MapPoint p = t[n];
        p.z = prism.flat;
        return p;
    };
    std::array<std::array<MapPoint, 3>, kFacesPerBrush> faces{{
        {t[0], t[1], t[2]},
        {bottom(1), bottom(0), bottom(2)},
        {t[0], bottom(0), bottom(1)},
        {t[2], bottom(2), bottom(0)},
        {bottom(2), t[2], t[1]},
    }};
    // Swapping the end points keeps the middle one and turns the cross product round. Without it
    // the normals of a hanging prism, whose flat end lies above the surface, would point inwards.
    if (prism.hanging) {
        for (auto& face : faces) {
            std::swap(face[0], face[2]);
        }
    }
    return faces;
}

void ForEachExactPrism(const TerrainInput& in, const AppSettings& settings, SplitStyle style,
                       const PrismVisitor& visit) {
    const std::uint64_t across = CellsAcross(in);
    const std::uint64_t down = CellsDown(in);
    const ColourMethod method = ColourMethodOf(settings.ColourMethod);
    const std::size_t layers = LayerCount(in.orientation);
    // Row by row of cells, each row's layers one after the other: a cave's
    // floor row, then its ceiling row, as the map text writes them.
    for (std::uint64_t j = 0; j < down; ++j) {
        for (std::size_t n = 0; n < layers; ++n) {
            const TerrainLayer layer = LayerOf(in, n);
            for (std::uint64_t i = 0; i < across; ++i) {
                std::array<CellCorner, 4> corners;
                for (unsigned b = 0; b < 2; ++b) {
                    for (unsigned a = 0; a < 2; ++a) {
                        // The recipes' corner numbers index this order: column step a counts 1 and
                        // row step b counts 2, so (0, 1) is corner 2.
                        corners[a + 2 * b] = CornerOfCell(in, method, i, j, a, b);
                    }
                }
                for (const BrushRecipe& r : CellRecipe(KindOfCell(style, i, j))) {
                    const auto& c0 = corners[static_cast<std::size_t>(r.triangle[0])];
                    const auto& c1 = corners[static_cast<std::size_t>(r.triangle[1])];
                    const auto& c2 = corners[static_cast<std::size_t>(r.triangle[2])];
                    TerrainPrism prism;
                    prism.top = {c0.top, c1.top, c2.top};
                    prism.colourClass = DominantChannel(c0.colour, c1.colour, c2.colour);
                    visit(InLayer(prism, layer));
                }
            }
        }
    }
}

} // namespace hw
