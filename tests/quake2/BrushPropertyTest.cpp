// Properties every map has, over random images and options: faces point out
// of their brushes, every brush is a prism of six corners, the two brushes of
// a cell cover it, and the text says exactly what the geometry holds.

#include "quake2/MapText.h"
#include "tests/quake2/MapTextTestUtil.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <random>

namespace hw {
namespace {

// Draws 300 random terrains and checks each brush that CellBrushes returns, cell by cell, with
// exact integer vector arithmetic. While it walks the cells it also writes every brush with its
// own formatter and gathers the result, which must at the end equal the whole map text. The walk
// therefore has to visit the cells in the order of the text, row by row. The first failed
// assertion ends the test, and the trace names the case.
MapPoint Minus(const MapPoint& a, const MapPoint& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
MapPoint Cross(const MapPoint& a, const MapPoint& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
std::int64_t Dot(const MapPoint& a, const MapPoint& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The text of one brush as a plain printf would write it.
std::string ReferenceBrushText(const Brush& brush) {
    std::string text = " {\r\n";
    for (const Face& f : brush.faces) {
        char line[512];
        // Nine 64-bit numbers of at most 20 characters each fit easily along with the brackets.
        // The texture name has no such bound here, so it is appended outside the buffer.
        std::snprintf(line, sizeof line,
                      "  ( %" PRId64 " %" PRId64 " %" PRId64 " ) ( %" PRId64 " %" PRId64 " %" PRId64
                      " ) ( %" PRId64 " %" PRId64 " %" PRId64 " ) ",
                      f.p1.x, f.p1.y, f.p1.z, f.p2.x, f.p2.y, f.p2.z, f.p3.x, f.p3.y, f.p3.z);
        text += line;
        text += *f.texture;
        text += ' ';
        text += brush.suffix;
        text += "\r\n";
    }
    return text + " }\r\n";
}

struct RandomCase {
    test::Terrain terrain;
    AppSettings settings;
    SplitStyle style;
};

RandomCase MakeCase(std::mt19937& rng) {
    auto pick = [&](std::uint32_t lo, std::uint32_t hi) {
        // Both ends are included, so the picture sizes, cell sizes, grid and height factor drawn
        // below are never 0.
        return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng);
    };
    const std::uint32_t colours = pick(1, 256);
    Palette palette(colours);
    for (auto& e : palette)
        e = {static_cast<std::uint8_t>(pick(0, 255)), static_cast<std::uint8_t>(pick(0, 255)),
             static_cast<std::uint8_t>(pick(0, 255)), 0};
    // Some pixels name indices past the palette: those stand for black.
    RandomCase c{
        test::MakeTerrain(
            pick(1, 14), pick(1, 14),
            [&](std::uint32_t, std::uint32_t) { return static_cast<std::uint8_t>(pick(0, 255)); },
            palette),
        DefaultSettings(), static_cast<SplitStyle>(pick(0, 2))};
    c.terrain.input.gridSize = pick(1, 4);
    c.terrain.input.hFactor = pick(1, 60);
    c.terrain.input.xSize = pick(4, 8000);
    c.terrain.input.ySize = pick(4, 8000);
    c.settings.ColourMethod = static_cast<std::int32_t>(pick(0, 2));
    c.settings.TextureByColour = static_cast<std::int32_t>(pick(0, 1));
    c.settings.DetailFace = static_cast<std::int32_t>(pick(0, 1));
    c.settings.DetailRed = static_cast<std::int32_t>(pick(0, 1));
    c.settings.DetailGreen = static_cast<std::int32_t>(pick(0, 1));
    c.settings.DetailBlue = static_cast<std::int32_t>(pick(0, 1));
    if (pick(0, 3) == 0)
        c.settings.TextureSide = "";
    return c;
}

TEST(BrushProperties, HoldForRandomMaps) {
    // A fixed seed makes a failing case number come back on the next run with the same standard
    // library.
    std::mt19937 rng(77031);
    for (int n = 0; n < 300; ++n) {
        const RandomCase c = MakeCase(rng);
        const TerrainInput in = c.terrain.In();
        SCOPED_TRACE(testing::Message()
                     << "case " << n << ": " << in.width << "x" << in.height << " grid "
                     << in.gridSize << " style " << static_cast<int>(c.style) << " sizes "
                     << in.xSize << "," << in.ySize << " hf " << in.hFactor);

        std::string expected = test::MapTextOf(in, c.settings, c.style);
        // Only the text before the first brush is taken from the output under test; the rest is
        // rebuilt below. With no brush at all, the closing brace and its line end, three
        // characters, are cut off instead.
        expected.erase(expected.find(" {\r\n") == std::string::npos ? expected.size() - 3
                                                                    : expected.find(" {\r\n"));
        // Twice the cell's area, as a cross product gives twice a triangle's area. A cell of 4 by
        // 8 gives 64, from two triangles of 32 each. Widening first keeps the product from being
        // computed in 32 bits.
        const std::int64_t cellArea2 = 2 * std::int64_t{in.xSize} * in.ySize;

        for (std::uint64_t j = 0; j < CellsDown(in); ++j) {
            for (std::uint64_t i = 0; i < CellsAcross(in); ++i) {
                const auto brushes = CellBrushes(in, c.settings, i, j, KindOfCell(c.style, i, j));
                std::int64_t coveredArea2 = 0;
                for (const Brush& brush : brushes) {
                    std::vector<MapPoint> corners;
                    // Points merge only when their coordinates match exactly, so two faces that
                    // fail to meet at a corner show up as a seventh point.
                    for (const Face& f : brush.faces)
                        for (const MapPoint& p : {f.p1, f.p2, f.p3})
                            if (std::find(corners.begin(), corners.end(), p) == corners.end())
                                corners.push_back(p);
                    ASSERT_EQ(corners.size(), 6u) << "cell " << i << "," << j;

                    // Six times the centroid keeps the arithmetic in integers.
                    MapPoint sum6;
                    for (const MapPoint& p : corners)
                        sum6 = {sum6.x + p.x, sum6.y + p.y, sum6.z + p.z};
                    for (std::size_t k = 0; k < kFacesPerBrush; ++k) {
                        const Face& f = brush.faces[k];
                        // Both edges start at p2, and their product in this order must point away
                        // from the centroid. A face with its three points in line has a zero
                        // normal and fails too.
                        const MapPoint normal = Cross(Minus(f.p1, f.p2), Minus(f.p3, f.p2));
                        const MapPoint out = Minus({6 * f.p2.x, 6 * f.p2.y, 6 * f.p2.z}, sum6);
                        ASSERT_GT(Dot(normal, out), 0) << "cell " << i << "," << j << " face " << k;
                    }
                    // The top face's projection onto the floor is the brush's triangle.
                    const Face& top = brush.faces[FaceIndex(BrushFace::Top)];
                    // The z component uses x and y alone, so the slope of the top does not change
                    // the area.
                    coveredArea2 += std::abs(Cross(Minus(top.p1, top.p2), Minus(top.p3, top.p2)).z);
                    for (const MapPoint& p : {top.p1, top.p2, top.p3}) {
                        ASSERT_GE(p.z, 1);
                        ASSERT_LE(p.z, 255 * std::int64_t{in.hFactor} + 1);
                    }
                    expected += ReferenceBrushText(brush);
                }
                ASSERT_EQ(coveredArea2, cellArea2) << "cell " << i << "," << j;
            }
        }
        expected += "}\r\n";
        ASSERT_EQ(test::MapTextOf(in, c.settings, c.style), expected);
    }
}

} // namespace
} // namespace hw
