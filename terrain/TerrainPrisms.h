#pragma once
// Every brush of the terrain as a prism: a triangle of the surface and the
// colour class that picks its texture and flags. The other end is the same
// triangle flat at z `flat` (0 under a floor's prism, the roof over a hanging
// one of a ceiling) and the sides stand on the triangle's edges. This is the one description of the
// brushes as geometry: the figures and limits, the 3D view and the writer of
// triangulated terrain all read prisms, and the exact export's cells give the
// same prisms as the text they write.

#include "settings/AppSettings.h"
#include "terrain/TerrainBrushes.h"
#include "terrain/TerrainPrism.h"
#include "terrain/Textures.h"

#include <array>
#include <functional>

namespace hw {

// The five faces of a prism, three points each, in the order and winding of the
// cell brushes: top (the surface), bottom (the flat end), then the sides on the
// edges 0-1, 2-0 and 1-2. For every face (p1 - p2) x (p3 - p2) points out of
// the brush. A hanging prism is a standing one mirrored in z, so each of its
// faces runs through the same points the other way round.
std::array<std::array<MapPoint, 3>, kFacesPerBrush> PrismFaces(const TerrainPrism& prism);

using PrismVisitor = std::function<void(const TerrainPrism&)>;

// Visits the prisms of the exact export, two per cell, in the order the map
// text writes them (rows of cells from the bottom of the picture, cells from
// the left, then the cell's two brushes).
void ForEachExactPrism(const TerrainInput& in, const AppSettings& settings, SplitStyle style,
                       const PrismVisitor& visit);

} // namespace hw
