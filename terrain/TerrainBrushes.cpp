/*
 * Turns the height map's cells into brushes, two to a cell. The cell count keeps every corner on a
 * pixel inside the picture, CornerOfCell makes a map point and a colour from that pixel, and a
 * constant recipe chosen by the cell's diagonal says which corner points each face takes.
 * CellBrushes joins these and then picks the class, suffix and textures from the settings. No
 * state is kept here between cells.
 */
#include "terrain/TerrainBrushes.h"

#include "terrain/GroundTextures.h"
#include "terrain/HeightLevels.h"

namespace hw {

namespace {

constexpr Corner c00 = Corner::C00, c10 = Corner::C10, c01 = Corner::C01, c11 = Corner::C11;
constexpr CornerPoint T(Corner c) {
    return {c, true};
}
constexpr CornerPoint B(Corner c) {
    return {c, false};
}

// The top face repeats the triangle's order and the bottom swaps its first two corners, which
// turns its normal down. In both brushes the fourth face stands on the shared diagonal c10 to c01.
constexpr std::array<BrushRecipe, 2> kBackslashCell{{
    {{c10, c00, c01},
     {{{T(c10), T(c00), T(c01)},
       {B(c00), B(c10), B(c01)},
       {T(c10), B(c10), B(c00)},
       {T(c01), B(c01), B(c10)},
       {B(c01), T(c01), T(c00)}}}},
    {{c01, c11, c10},
     {{{T(c01), T(c11), T(c10)},
       {B(c11), B(c01), B(c10)},
       {T(c01), B(c01), B(c11)},
       {T(c10), B(c10), B(c01)},
       {B(c10), T(c10), T(c11)}}}},
}};

// Here the shared diagonal c00 to c11 is under the fifth face of both brushes, as each triangle
// starts at its right angle.
constexpr std::array<BrushRecipe, 2> kSlashCell{{
    {{c01, c11, c00},
     {{{T(c01), T(c11), T(c00)},
       {B(c11), B(c01), B(c00)},
       {T(c01), B(c01), B(c11)},
       {T(c00), B(c00), B(c01)},
       {B(c00), T(c00), T(c11)}}}},
    {{c10, c00, c11},
     {{{T(c10), T(c00), T(c11)},
       {B(c00), B(c10), B(c11)},
       {T(c10), B(c10), B(c00)},
       {T(c11), B(c11), B(c10)},
       {B(c11), T(c11), T(c00)}}}},
}};

std::uint64_t CellCount(std::uint32_t pixels, std::uint32_t grid) {
    const std::uint64_t g = grid == 0 ? 1 : grid;
    // A size of 0 must leave here, or the subtraction below would wrap to a huge count.
    if (pixels <= g) {
        return 0;
    }
    // With 10 pixels and a grid of 3 this is 12 / 3 - 1 = 3 cells, whose corners fall on pixels 0,
    // 3, 6 and 9.
    return (pixels + g - 1) / g - 1;
}

} // namespace

const std::array<BrushRecipe, 2>& CellRecipe(CellKind kind) {
    return kind == CellKind::Backslash ? kBackslashCell : kSlashCell;
}

std::uint64_t CellsAcross(const TerrainInput& in) {
    return CellCount(in.width, in.gridSize);
}
std::uint64_t CellsDown(const TerrainInput& in) {
    return CellCount(in.height, in.gridSize);
}

CellKind KindOfCell(SplitStyle style, std::uint64_t i, std::uint64_t j) {
    switch (style) {
    case SplitStyle::Backslash:
        return CellKind::Backslash;
    case SplitStyle::Slash:
        return CellKind::Slash;
    case SplitStyle::Cross:
        break;
    }
    // Stepping to a cell across an edge changes the sum by one, so neighbours differ: (1, 0) is
    // Slash, (1, 1) Backslash again.
    return (i + j) % 2 == 0 ? CellKind::Backslash : CellKind::Slash;
}

CellCorner CornerOfCell(const TerrainInput& in, ColourMethod method, std::uint64_t i,
                        std::uint64_t j, unsigned a, unsigned b) {
    HW_ASSERT(a <= 1 && b <= 1 && i < CellsAcross(in) && j < CellsDown(in));
    const std::uint64_t g = in.gridSize == 0 ? 1 : in.gridSize;
    const std::uint64_t column = (i + a) * g;
    const std::uint64_t row = (j + b) * g;
    const std::uint64_t at = column + row * in.width;
    PaletteEntry colour;
    if (in.rgb.empty()) {
        // Only pixels may be padded, so it needs its own index: with width 5 and stride 8, column
        // 3 of row 2 is pixels[19], but entry 13 of the other planes.
        const std::uint64_t stride = in.rowStride == 0 ? in.width : in.rowStride;
        colour = in.colours[in.pixels[column + row * stride]];
    } else {
        colour.red = in.rgb[3 * at];
        colour.green = in.rgb[3 * at + 1];
        colour.blue = in.rgb[3 * at + 2];
    }
    CellCorner corner;
    corner.colour = colour;
    // Rows run towards negative x and columns towards positive y. The cast comes before the
    // product so that the negative value is computed in signed arithmetic.
    corner.top.x = in.offsetX - static_cast<std::int64_t>(j + b) * std::int64_t{in.xSize};
    corner.top.y = in.offsetY + static_cast<std::int64_t>(i + a) * std::int64_t{in.ySize};
    if (in.heights16.empty()) {
        const int level = ColourLevel(colour.red, colour.green, colour.blue, method);
        // The added 1 keeps a corner of level 0 above the bottom at z 0; level 10 with factor 4
        // gives 41.
        corner.top.z = std::int64_t{level} * std::int64_t{in.hFactor} + 1;
    } else {
        corner.top.z = Top16(in.heights16[at], in.hFactor);
    }
    return corner;
}

std::array<Brush, 2> CellBrushes(const TerrainInput& in, const AppSettings& settings,
                                 std::uint64_t i, std::uint64_t j, CellKind kind) {
    const ColourMethod method = ColourMethodOf(settings.ColourMethod);
    std::array<CellCorner, 4> corners;
    for (unsigned b = 0; b < 2; ++b) {
        for (unsigned a = 0; a < 2; ++a) {
            // The index must match the values of Corner: a = 0, b = 1 gives 2, which is C01.
            corners[a + 2 * b] = CornerOfCell(in, method, i, j, a, b);
        }
    }

    const auto point = [&](CornerPoint cp) {
        MapPoint p = corners[static_cast<std::size_t>(cp.corner)].top;
        if (!cp.top) {
            p.z = 0;
        }
        return p;
    };
    const auto colour = [&](Corner c) { return corners[static_cast<std::size_t>(c)].colour; };

    const GroundRules rules(settings);
    std::array<Brush, 2> brushes;
    const auto& recipe = CellRecipe(kind);
    for (std::size_t n = 0; n < 2; ++n) {
        const BrushRecipe& r = recipe[n];
        Brush& brush = brushes[n];
        brush.colourClass =
            DominantChannel(colour(r.triangle[0]), colour(r.triangle[1]), colour(r.triangle[2]));
        brush.suffix = FaceSuffix(settings, brush.colourClass);
        for (std::size_t f = 0; f < kFacesPerBrush; ++f) {
            Face& face = brush.faces[f];
            face.p1 = point(r.faces[f][0]);
            face.p2 = point(r.faces[f][1]);
            face.p3 = point(r.faces[f][2]);
        }
        // The ground is judged from the finished top points, so textures wait until the faces are
        // filled; all five faces share the result.
        const Face& top = brush.faces[FaceIndex(BrushFace::Top)];
        const Ground ground = rules.Of(brush.colourClass, {top.p1, top.p2, top.p3});
        for (std::size_t f = 0; f < kFacesPerBrush; ++f) {
            // Only the address is kept, so settings must outlive the returned brushes.
            brush.faces[f].texture = &FaceTexture(settings, FaceAt(f), brush.colourClass, ground);
        }
    }
    return brushes;
}

} // namespace hw
