#pragma once
// The sides the compiler stores for one brush: the faces of the map text it
// keeps, and the bevel planes it adds so that boxes can be pushed against the
// brush (its rule is set out in BevelRule.cpp). Worked exactly in double
// precision (BevelRule.cpp), and as the stock compiler works it in single
// precision, rounding and all (SinglePrecisionSides.cpp).

#include "quake2/PlaneTable.h"
#include "terrain/TerrainPrisms.h"

#include <cstdint>
#include <vector>

namespace hw {

// The sides a vanilla Quake 2 compiler stores for one brush: the faces it keeps
// from the map text, the axial bevels it adds so that every one of the six axis
// directions has a plane, and the bevels it adds along slanted edges.
struct BrushSideCount {
    unsigned faces = 0;
    unsigned axialBevels = 0;
    unsigned edgeBevels = 0;
    unsigned Total() const { return faces + axialBevels + edgeBevels; }
    friend bool operator==(const BrushSideCount&, const BrushSideCount&) = default;
};

// The compiler's rule worked exactly (in double precision): the sides a
// compiler that computes in double writes for the brush.
BrushSideCount CountBrushSides(const TerrainPrism& prism);
// The same rule as the stock compiler works it, in single precision: its
// rounding lets near-copies of planes the brush already has through as further
// bevels, so this is at least CountBrushSides and often a few sides more. It
// is what the stock compiler's limit is checked against, and what the limits
// below count.
BrushSideCount CountBrushSidesInSinglePrecision(const TerrainPrism& prism);
// The same, adding every plane the stock compiler looks up for the brush to
// table, in its order (the planes of BrushPlanesInSinglePrecision).
BrushSideCount CountBrushSidesInSinglePrecision(const TerrainPrism& prism, Q2PlaneTable& table);
// The planes the stock compiler looks up in its table for the brush, in its
// order: the plane of every face of the map text that has a normal (kept or
// dropped as a copy), then the axial and edge bevels as they are added; the
// figures of CountBrushSidesInSinglePrecision, snapped as its sides are.
std::vector<Q2Plane> BrushPlanesInSinglePrecision(const TerrainPrism& prism);

// The single-precision sides of the prisms from to to (not included), summed; with planes given,
// also appends their planes in order, leaving out those the table already holds (the table only
// grows, so they would be found there when their turn comes) and those the
// same to the bit as one met before in these prisms (by its turn the first is
// in the table, or was found equal to an entry, which the copy equals too).
// The table is only read here: the threads of a batch share it.
std::uint64_t CountPrismSidesInSinglePrecision(const TerrainPrism* from, const TerrainPrism* to,
                                               const Q2PlaneTable& table,
                                               std::vector<Q2Plane>* planes);

} // namespace hw
