#include "ui/view3d/TerrainMesh.h"

#include "quake2/VisStructure.h"
#include "terrain/GroundTextures.h"
#include "terrain/TerrainLayers.h"
#include "terrain/Textures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hw {

namespace {

ViewVertex MakeVertex(const MapPoint& p, std::uint8_t tint, std::uint8_t flags,
                      std::uint8_t shade) {
    ViewVertex v;
    v.shade = shade;
    v.x = static_cast<float>(p.x);
    v.y = static_cast<float>(p.y);
    v.z = static_cast<float>(p.z);
    v.tint = tint;
    v.flags = flags;
    return v;
}

void AppendQuad(std::vector<ViewVertex>& out, const std::array<const MapPoint*, 4>& q,
                std::uint8_t tint, std::uint8_t flags, std::uint8_t shade) {
    const auto second = static_cast<std::uint8_t>(flags | kVertexSecondHalf);
    for (std::size_t k : {0, 1, 2})
        out.push_back(MakeVertex(*q[k], tint, flags, shade));
    for (std::size_t k : {0, 2, 3})
        out.push_back(MakeVertex(*q[k], tint, second, shade));
}

// The top of a prism faces up: its corners run clockwise seen from above.
std::uint8_t TopShade(const std::array<MapPoint, 3>& t) {
    const double ax = static_cast<double>(t[1].x - t[0].x),
                 ay = static_cast<double>(t[1].y - t[0].y),
                 az = static_cast<double>(t[1].z - t[0].z);
    const double bx = static_cast<double>(t[2].x - t[0].x),
                 by = static_cast<double>(t[2].y - t[0].y),
                 bz = static_cast<double>(t[2].z - t[0].z);
    // (t2 - t0) x (t1 - t0)
    return SunShade(by * az - bz * ay, bz * ax - bx * az, bx * ay - by * ax);
}

// The rectangle the terrain stands on. Every source of prisms tiles the same
// cells, so it follows from the cell counts alone: rows of cells run along
// negative X from 0, columns along positive Y from 0.
struct Extent {
    std::int64_t minX, maxX, minY, maxY;
};

Extent TerrainExtent(const TerrainInput& in) {
    const auto across = static_cast<std::int64_t>(CellsAcross(in));
    const auto down = static_cast<std::int64_t>(CellsDown(in));
    return {-down * static_cast<std::int64_t>(in.xSize), 0, 0,
            across * static_cast<std::int64_t>(in.ySize)};
}

bool OnBorder(const Extent& e, const MapPoint& a, const MapPoint& b) {
    return (a.x == b.x && (a.x == e.minX || a.x == e.maxX)) ||
           (a.y == b.y && (a.y == e.minY || a.y == e.maxY));
}

// Which tops stay structural for vis, asked of the one answer for the prisms
// drawn: the tops hold their corners to the unit, and come in the map's order.
// hanging tells the prisms that hang from the roof, all from the same one.
void MarkStructural(TerrainMesh& mesh, const AppSettings& settings,
                    const std::vector<bool>& hanging, std::int64_t roof) {
    const auto prismOf = [&](std::size_t t) {
        TerrainPrism prism;
        for (std::size_t k = 0; k < 3; ++k) {
            const ViewVertex& v = mesh.vertices[3 * t + k];
            prism.top[k] = {static_cast<std::int64_t>(v.x), static_cast<std::int64_t>(v.y),
                            static_cast<std::int64_t>(v.z)};
        }
        prism.hanging = hanging[t];
        prism.flat = prism.hanging ? roof : 0;
        return prism;
    };
    const std::size_t tops = mesh.topVertexCount / 3;
    const VisStructure vis(settings, [&](const PrismVisitor& visit) {
        for (std::size_t t = 0; t < tops; ++t)
            visit(prismOf(t));
    });
    mesh.vis = vis.Choice();
    mesh.structuralCount = 0;
    for (std::size_t t = 0; t < tops; ++t) {
        ViewVertex* v = &mesh.vertices[3 * t];
        if ((v->flags & kVertexDetail) != 0 || vis.MadeDetail(prismOf(t)))
            continue;
        ++mesh.structuralCount;
        for (std::size_t k = 0; k < 3; ++k)
            v[k].flags = static_cast<std::uint8_t>(v[k].flags | kVertexStructural);
    }
}

} // namespace

std::uint8_t SunShade(double nx, double ny, double nz) {
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    const double sun = std::sqrt(kSunX * kSunX + kSunY * kSunY + kSunZ * kSunZ);
    if (!(length > 0))
        return 0;
    const double lit = (nx * kSunX + ny * kSunY + nz * kSunZ) / (length * sun);
    return static_cast<std::uint8_t>(std::lround(std::clamp(lit, 0.0, 1.0) * 255.0));
}

TintTable MakeTintTable(const AppSettings& settings) {
    TintTable table;
    // The top textures in the order they claim a tint: each class's own, and
    // the steep and the high one where their rules are on.
    struct Top {
        std::uint8_t tint;
        const std::string* texture;
    };
    std::vector<Top> tops;
    for (const ColourClass cls :
         {ColourClass::Grey, ColourClass::Red, ColourClass::Green, ColourClass::Blue})
        tops.push_back(
            {static_cast<std::uint8_t>(cls), &FaceTexture(settings, BrushFace::Top, cls)});
    if (IsOn(settings.TextureBySlope))
        tops.push_back({kTintSteep, &settings.TextureSteep});
    if (IsOn(settings.TextureByHeight))
        tops.push_back({kTintHigh, &settings.TextureHigh});

    std::array<std::uint8_t, kTintCount> tintOf{0, 1, 2, 3, kTintSteep, kTintHigh};
    for (std::size_t n = 0; n < tops.size(); ++n) {
        std::uint8_t tint = tops[n].tint;
        for (std::size_t m = 0; m < n; ++m) {
            if (*tops[m].texture == *tops[n].texture) {
                tint = tintOf[tops[m].tint];
                break;
            }
        }
        tintOf[tops[n].tint] = tint;
        table.textureOfTint[tint] = *tops[n].texture;
    }
    for (std::size_t c = 0; c < 4; ++c)
        table.tintOfClass[c] = static_cast<ColourClass>(tintOf[c]);
    table.steepTint = tintOf[kTintSteep];
    table.highTint = tintOf[kTintHigh];
    return table;
}

TerrainPrismsSummary ForEachViewPrism(const TerrainInput& in, const AppSettings& settings,
                                      SplitStyle style, const SimplifyOptions& simplify,
                                      const PrismVisitor& visit) {
    return ForEachTerrainPrism(in, settings, style, simplify, visit);
}

TerrainMesh BuildTerrainMesh(const TerrainInput& in, const AppSettings& settings, SplitStyle style,
                             const SimplifyOptions& simplify) {
    TerrainMesh mesh;
    mesh.gridSize = in.gridSize == 0 ? 1 : in.gridSize;
    mesh.tints = MakeTintTable(settings);
    const Extent extent = TerrainExtent(in);

    std::uint8_t tintOf[4];
    std::uint8_t detailOf[4];
    for (std::size_t c = 0; c < 4; ++c) {
        const auto cls = static_cast<ColourClass>(c);
        tintOf[c] = static_cast<std::uint8_t>(mesh.tints.tintOfClass[c]);
        detailOf[c] = FaceSuffix(settings, cls) == kSuffixDetail ? kVertexDetail : 0;
    }

    // The exact map has two brushes a cell in every layer, and a side for
    // every cell edge along the border; a simplified one far fewer. Room for
    // all of it at once, so the largest block is never copied to grow.
    if (!simplify.Enabled())
        mesh.vertices.reserve(static_cast<std::size_t>(
            ExactPrismCount(in) * 3 +
            LayerCount(in.orientation) * ((CellsAcross(in) + CellsDown(in)) * 2 * 6 + 6)));
    const GroundRules ground(settings);
    std::vector<ViewVertex> sides;
    std::int64_t maxZ = 0;
    std::int64_t minZ = std::numeric_limits<std::int64_t>::max();
    bool standing = false; // some prism stands on the floor at z 0
    std::int64_t roof = 0; // where the hanging ones hang from
    bool hangingAny = false;
    std::vector<bool> hanging; // of each prism, in the order of their tops
    mesh.summary = ForEachViewPrism(in, settings, style, simplify, [&](const TerrainPrism& prism) {
        const auto c = std::min<std::size_t>(static_cast<std::size_t>(prism.colourClass), 3);
        std::uint8_t tint = tintOf[c];
        if (ground.Any()) {
            switch (ground.Of(prism.colourClass, prism.top)) {
            case Ground::Steep:
                tint = mesh.tints.steepTint;
                break;
            case Ground::High:
                tint = mesh.tints.highTint;
                break;
            case Ground::Plain:
                break;
            }
        }
        const std::uint8_t detail = detailOf[c];
        mesh.tints.used[tint] = true;
        hanging.push_back(prism.hanging);
        if (prism.hanging) {
            hangingAny = true;
            roof = std::max(roof, prism.flat);
        } else {
            standing = true;
        }
        // A hanging prism's surface faces down: its corners run the other way
        // round, and it is lit as if mirrored, so that a ceiling seen from
        // below shows its slopes as a floor seen from above does.
        std::array<MapPoint, 3> mirrored = prism.top;
        for (MapPoint& p : mirrored)
            p.z = -p.z;
        const std::uint8_t shade = TopShade(prism.hanging ? mirrored : prism.top);
        for (const std::size_t k : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
            const MapPoint& p = prism.top[prism.hanging ? 2 - k : k];
            mesh.vertices.push_back(MakeVertex(p, tint, detail, shade));
            maxZ = std::max(maxZ, p.z);
            minZ = std::min(minZ, p.z);
        }
        ++mesh.prismCount;
        // Sides on the edges 0-1, 1-2 and 2-0; only those on the outer border
        // can be seen, the rest stand between two brushes.
        for (std::size_t e = 0; e < 3; ++e) {
            const MapPoint& a = prism.top[e];
            const MapPoint& b = prism.top[(e + 1) % 3];
            if (!OnBorder(extent, a, b))
                continue;
            MapPoint a0 = a, b0 = b;
            a0.z = b0.z = prism.flat;
            const std::uint8_t flags = static_cast<std::uint8_t>(detail | kVertexSide);
            // The side faces out of the terrain, across its edge. Its corners
            // go clockwise seen from outside, as the tops do seen from above,
            // so the card can skip faces turned away from the camera.
            double nx = static_cast<double>(b.y - a.y), ny = static_cast<double>(a.x - b.x);
            const double outX =
                static_cast<double>(a.x + b.x) - static_cast<double>(extent.minX + extent.maxX);
            const double outY =
                static_cast<double>(a.y + b.y) - static_cast<double>(extent.minY + extent.maxY);
            const std::uint8_t shade = SunShade(nx * outX + ny * outY < 0 ? -nx : nx,
                                                nx * outX + ny * outY < 0 ? -ny : ny, 0);
            // Over its flat end rather than under it, a hanging side's
            // corners run the other way round.
            if ((nx * outX + ny * outY < 0) != prism.hanging)
                AppendQuad(sides, {&b, &a, &a0, &b0}, tint, flags, shade);
            else
                AppendQuad(sides, {&a, &b, &b0, &a0}, tint, flags, shade);
        }
    });
    mesh.topVertexCount = mesh.vertices.size();
    MarkStructural(mesh, settings, hanging, roof);
    if (mesh.prismCount == 0) {
        mesh.vertices.clear();
        mesh.topVertexCount = 0;
        return mesh;
    }
    mesh.vertices.insert(mesh.vertices.end(), sides.begin(), sides.end());

    // The floor: the bottoms of all standing brushes together are the
    // terrain's rectangle, as the roof is of the hanging ones.
    const std::uint8_t grey = static_cast<std::uint8_t>(ColourClass::Grey);
    if (standing) {
        const MapPoint f00{extent.minX, extent.minY, 0}, f10{extent.maxX, extent.minY, 0},
            f01{extent.minX, extent.maxY, 0}, f11{extent.maxX, extent.maxY, 0};
        AppendQuad(mesh.vertices, {&f00, &f10, &f11, &f01}, grey, kVertexBottom,
                   SunShade(0, 0, -1));
    }
    if (hangingAny) {
        const MapPoint r00{extent.minX, extent.minY, roof}, r10{extent.maxX, extent.minY, roof},
            r01{extent.minX, extent.maxY, roof}, r11{extent.maxX, extent.maxY, roof};
        AppendQuad(mesh.vertices, {&r00, &r01, &r11, &r10}, grey, kVertexBottom, SunShade(0, 0, 1));
        maxZ = std::max(maxZ, roof);
    }

    mesh.bounds = {extent.minX, extent.maxX, extent.minY, extent.maxY, standing ? 0 : minZ, maxZ};
    return mesh;
}

std::uint32_t CoarseGridSize(const TerrainInput& in, std::uint64_t maxPrisms) {
    TerrainInput probe = in;
    const std::uint32_t base = in.gridSize == 0 ? 1 : in.gridSize;
    const std::uint32_t limit = std::max(in.width, in.height);
    for (std::uint64_t k = 1;; ++k) {
        const std::uint64_t grid = base * k;
        if (grid > std::numeric_limits<std::uint32_t>::max() || grid >= limit)
            return static_cast<std::uint32_t>(std::min<std::uint64_t>(grid, limit));
        probe.gridSize = static_cast<std::uint32_t>(grid);
        if (2 * CellsAcross(probe) * CellsDown(probe) <= maxPrisms)
            return probe.gridSize;
    }
}

} // namespace hw
