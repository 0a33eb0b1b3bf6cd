#include "quake2/MapText.h"

#include "base/Assert.h"
#include "quake2/BlockWriter.h"
#include "quake2/SealedMap.h"
#include "terrain/TerrainLayers.h"
#include "terrain/Textures.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

namespace hw {

namespace {

constexpr std::string_view kEol = "\r\n";

// A decimal integer, the way the face lines and the size line write it:
// no padding, no plus sign, a minus sign before negative values.
struct NumberText {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so FormatNumber cannot
    // run out of room and does not check for it.
    char text[24];
    std::uint8_t length = 0;
};

NumberText FormatNumber(std::int64_t value) {
    NumberText n;
    const auto result = std::to_chars(n.text, n.text + sizeof n.text, value);
    n.length = static_cast<std::uint8_t>(result.ptr - n.text);
    return n;
}

char* Put(char* at, const char* text, std::size_t length) {
    std::memcpy(at, text, length);
    return at + length;
}
char* Put(char* at, std::string_view text) {
    return Put(at, text.data(), text.size());
}
char* Put(char* at, const NumberText& n) {
    return Put(at, n.text, n.length);
}

PointText ComposePoint(const NumberText& x, const NumberText& y, const NumberText& z) {
    PointText p;
    char* at = p.text;
    at = Put(at, "( ", 2);
    at = Put(at, x);
    *at++ = ' ';
    at = Put(at, y);
    *at++ = ' ';
    at = Put(at, z);
    at = Put(at, " )", 2);
    // The length is taken before the separating space is stored, so the space lies just past it:
    // for 0, -64 and 255 the text has 13 characters and the space is at index 13. Three numbers of
    // 20 characters give 66 and the space, within the 72 bytes of PointText.
    p.length = static_cast<std::uint8_t>(at - p.text);
    *at = ' ';
    return p;
}

const NumberText kZero = FormatNumber(0);

// x and y must be the text of corner.top's own x and y: the face lines print the text, while the
// ground rules read the numbers kept in point. Taking them ready-made lets a row of cells share
// its X.
CornerText ComposeCorner(const NumberText& x, const NumberText& y, const CellCorner& corner) {
    CornerText c;
    c.top = ComposePoint(x, y, FormatNumber(corner.top.z));
    c.bottom = ComposePoint(x, y, kZero);
    c.point = corner.top;
    c.colour = corner.colour;
    return c;
}

// The same corner in a layer other than the floor: its surface lifted, its
// other end at the layer's flat z.
CornerText ComposeCorner(const NumberText& x, const NumberText& y, const CellCorner& corner,
                         const TerrainLayer& layer, const NumberText& flat) {
    if (!layer.hanging && layer.lift == 0 && layer.flat == 0) {
        return ComposeCorner(x, y, corner);
    }
    CornerText c;
    c.point = corner.top;
    c.point.z += layer.lift;
    c.top = ComposePoint(x, y, FormatNumber(c.point.z));
    c.bottom = ComposePoint(x, y, flat);
    c.colour = corner.colour;
    return c;
}

} // namespace

// --- Lines -------------------------------------------------------------------

PointText FormatPoint(const MapPoint& p) {
    return ComposePoint(FormatNumber(p.x), FormatNumber(p.y), FormatNumber(p.z));
}

CornerText FormatCorner(const CellCorner& corner) {
    return ComposeCorner(FormatNumber(corner.top.x), FormatNumber(corner.top.y), corner);
}

FaceLineEnds::FaceLineEnds(const AppSettings& settings, bool madeDetail)
    : m_rules(settings), m_anyMadeDetail(madeDetail) {
    for (std::size_t d = 0; d < m_ends.size(); ++d) {
        for (std::size_t c = 0; c < m_ends[d].size(); ++c) {
            const auto cls = static_cast<ColourClass>(c);
            const std::string_view suffix = d == 0 ? FaceSuffix(settings, cls) : kSuffixDetail;
            const auto end = [&](BrushFace face, Ground ground) {
                std::string text = FaceTexture(settings, face, cls, ground);
                text += ' ';
                text += suffix;
                text += kEol;
                return text;
            };
            for (const BrushFace face : {BrushFace::Top, BrushFace::Bottom, BrushFace::Side}) {
                m_ends[d][c][FaceIndex(face)] = end(face, Ground::Plain);
            }
            for (const Ground ground : {Ground::Plain, Ground::Steep, Ground::High}) {
                m_tops[d][c][static_cast<std::size_t>(ground)] = end(BrushFace::Top, ground);
            }
        }
    }
}

std::size_t FaceLineEnds::MaxLength() const {
    // Only the ends a map can use count: the made-detail ones are as long or
    // longer, so a map of the choice Structural sizes its blocks as before.
    std::size_t longest = 0;
    const std::size_t kinds = m_anyMadeDetail ? m_ends.size() : 1;
    for (std::size_t d = 0; d < kinds; ++d) {
        for (const auto& ends : m_ends[d]) {
            for (const std::string& end : ends) {
                longest = std::max(longest, end.size());
            }
        }
        // A rule that is off gives its top the face texture, so its ends add
        // nothing here.
        for (const auto& tops : m_tops[d]) {
            for (const std::string& end : tops) {
                longest = std::max(longest, end.size());
            }
        }
    }
    return longest;
}

std::string_view FaceLineEnds::Get(ColourClass cls, BrushFace face, Ground ground,
                                   bool detail) const {
    const auto c = static_cast<std::size_t>(cls);
    const std::size_t d = detail ? 1 : 0;
    HW_ASSERT(c < m_ends[d].size());
    if (face == BrushFace::Top) {
        const auto g = static_cast<std::size_t>(ground);
        HW_ASSERT(g < kGroundKinds);
        return m_tops[d][c][g];
    }
    return m_ends[d][c][FaceIndex(face)];
}

void WriteFaceLine(TextWriter& out, const MapPoint& p1, const MapPoint& p2, const MapPoint& p3,
                   std::string_view texture, std::string_view suffix) {
    std::string end(texture);
    end += ' ';
    end += suffix;
    end += kEol;
    WriteFaceLine(out, FormatPoint(p1), FormatPoint(p2), FormatPoint(p3), end);
}

void WriteFaceLine(TextWriter& out, const PointText& p1, const PointText& p2, const PointText& p3,
                   std::string_view lineEnd) {
    constexpr std::size_t kPoint = sizeof(PointText::text);
    // Room is counted for three whole 72-byte points, because the copy of the third writes all 72
    // bytes however short its text. With a 20-byte line end that is 2 + 216 + 20 = 238.
    const std::size_t room = 2 + 3 * kPoint + lineEnd.size();
    if (room > out.Capacity()) {
        // Only a texture name of a megabyte gets here; correctness over speed.
        out.Append("  ");
        for (const PointText* p : {&p1, &p2, &p3}) {
            out.Append({p->text, std::size_t{p->length} + 1u});
        }
        out.Append(lineEnd);
        return;
    }
    // Each point is copied whole, a fixed size the compiler turns into a few
    // moves, and the next piece overwrites what lies past its text and space.
    char* const start = out.Reserve(room);
    char* at = start;
    at = Put(at, "  ", 2);
    std::memcpy(at, p1.text, kPoint);
    at += p1.length + 1;
    std::memcpy(at, p2.text, kPoint);
    at += p2.length + 1;
    std::memcpy(at, p3.text, kPoint);
    at += p3.length + 1;
    at = Put(at, lineEnd);
    // Only the bytes in use are committed: three points of 13 characters, each with its space, and
    // a 20-byte end make 2 + 3 * 14 + 20 = 64 of the 238 reserved.
    out.Commit(static_cast<std::size_t>(at - start));
}

void WriteCellBrushes(TextWriter& out, const std::array<const CornerText*, 4>& corners,
                      CellKind kind, const FaceLineEnds& ends, const VisStructure& vis,
                      bool hanging, std::int64_t flat) {
    const auto corner = [&](Corner c) -> const CornerText& {
        return *corners[static_cast<std::size_t>(c)];
    };
    const auto point = [&](CornerPoint cp) -> const PointText& {
        return cp.top ? corner(cp.corner).top : corner(cp.corner).bottom;
    };
    for (const BrushRecipe& brush : CellRecipe(kind)) {
        const ColourClass cls =
            DominantChannel(corner(brush.triangle[0]).colour, corner(brush.triangle[1]).colour,
                            corner(brush.triangle[2]).colour);
        Ground ground = Ground::Plain;
        // The top face as its line writes it.
        const auto& top = brush.faces[FaceIndex(BrushFace::Top)];
        const auto topPoints = [&] {
            return std::array<MapPoint, 3>{corner(top[0].corner).point, corner(top[1].corner).point,
                                           corner(top[2].corner).point};
        };
        if (ends.Rules().Any()) {
            ground = ends.Rules().Of(cls, topPoints());
        }
        const bool detail =
            vis.Choice() != VisTerrain::Structural && vis.MadeDetail(topPoints(), flat, hanging);
        out.Append(" {\r\n");
        for (std::size_t f = 0; f < kFacesPerBrush; ++f) {
            const auto& pts = brush.faces[f];
            // A hanging brush is a standing one mirrored in z: each face runs
            // the other way round to keep facing out.
            WriteFaceLine(out, point(pts[hanging ? 2 : 0]), point(pts[1]),
                          point(pts[hanging ? 0 : 2]), ends.Get(cls, FaceAt(f), ground, detail));
        }
        out.Append(" }\r\n");
    }
}

std::size_t MaxBrushTextBytes(const TerrainInput& in, const FaceLineEnds& ends) {
    // The highest top, or a ceiling's roof, or a cave's, which stand higher.
    const std::int64_t top = TerrainRoof(in);
    // A moved terrain (a sealed map's) counts its longer end, and a minus
    // sign on both.
    const auto longest = [](std::int64_t a, std::int64_t b) {
        return -std::max(a < 0 ? -a : a, b < 0 ? -b : b);
    };
    const MapPoint far{
        longest(in.offsetX, in.offsetX - static_cast<std::int64_t>(CellsDown(in)) * in.xSize),
        longest(in.offsetY, in.offsetY + static_cast<std::int64_t>(CellsAcross(in)) * in.ySize),
        top};
    const std::size_t point = FormatPoint(far).length + std::size_t{1};
    return 8 + 5 * (2 + 3 * point + ends.MaxLength());
}

std::array<std::int64_t, 2> MapSizeLine(const TerrainInput& in, SplitStyle style) {
    std::int64_t across = in.width;
    std::int64_t down = in.height;
    if (style == SplitStyle::Cross) {
        // A grid size of 0 counts as 1, which avoids a division by zero. The divisions drop the
        // remainder: a width of 100 at grid size 16 gives 6 cells.
        const std::int64_t g = in.gridSize == 0 ? 1 : in.gridSize;
        across /= g;
        down /= g;
    }
    return {std::int64_t{in.xSize} * across, std::int64_t{in.ySize} * down};
}

namespace {

// The cells [first, end) of row j of cells, keeping the left corners of each
// cell from the right corners of the one before: every point is formatted once
// per row of cells, and the row's X and each column's Y once.
void WriteRowOfCells(TextWriter& out, const TerrainInput& in, ColourMethod method, SplitStyle style,
                     const FaceLineEnds& ends, const VisStructure& vis, const TerrainLayer& layer,
                     std::uint64_t j, std::uint64_t first, std::uint64_t end) {
    if (first >= end) {
        return;
    }
    const NumberText flat = FormatNumber(layer.flat);
    const NumberText x0 = FormatNumber(in.offsetX - static_cast<std::int64_t>(j) * in.xSize);
    const NumberText x1 = FormatNumber(in.offsetX - static_cast<std::int64_t>(j + 1) * in.xSize);
    NumberText y = FormatNumber(in.offsetY + static_cast<std::int64_t>(first) * in.ySize);
    CornerText left0 = ComposeCorner(x0, y, CornerOfCell(in, method, first, j, 0, 0), layer, flat);
    CornerText left1 = ComposeCorner(x1, y, CornerOfCell(in, method, first, j, 0, 1), layer, flat);
    CornerText right0;
    CornerText right1;
    for (std::uint64_t i = first; i < end; ++i) {
        y = FormatNumber(in.offsetY + static_cast<std::int64_t>(i + 1) * in.ySize);
        right0 = ComposeCorner(x0, y, CornerOfCell(in, method, i, j, 1, 0), layer, flat);
        right1 = ComposeCorner(x1, y, CornerOfCell(in, method, i, j, 1, 1), layer, flat);
        WriteCellBrushes(out, {&left0, &right0, &left1, &right1}, KindOfCell(style, i, j), ends,
                         vis, layer.hanging, layer.flat);
        left0 = right0;
        left1 = right1;
    }
}

// The brushes of the map, cut into blocks of whole rows of cells, or into
// pieces of one row when a row alone is more than a block. Each row of cells
// is written in every layer in turn (a cave's floor row, then its ceiling
// row); a row's pieces run through one layer, then the next. Progress counts
// rows of cells.
class CellTextJob final : public IBlockTextJob {
  public:
    CellTextJob(const TerrainInput& in, const AppSettings& settings, SplitStyle style,
                const VisStructure& vis)
        : m_in(in), m_method(ColourMethodOf(settings.ColourMethod)), m_style(style),
          m_ends(settings, vis.Choice() != VisTerrain::Structural), m_vis(vis),
          m_layerCount(LayerCount(in.orientation)) {
        for (std::size_t n = 0; n < m_layerCount; ++n) {
            m_layers[n] = LayerOf(in, n);
        }
        m_columns = CellsAcross(in);
        // No column means no cell at all: a row would read a corner of an
        // empty grid.
        m_rows = m_columns == 0 ? 0 : CellsDown(in);
        if (m_rows == 0) {
            return;
        }

        const std::size_t cell = 2 * m_layerCount * MaxBrushTextBytes(in, m_ends);
        const std::uint64_t cellsPerBlock = std::max<std::size_t>(1, kTargetBlockBytes / cell);

        if (cellsPerBlock >= m_columns) {
            m_rowsPerBlock = cellsPerBlock / m_columns;
            m_blocks = (m_rows + m_rowsPerBlock - 1) / m_rowsPerBlock;
            m_maxBlockBytes = static_cast<std::size_t>(m_rowsPerBlock * m_columns) * cell;
        } else {
            // A piece is of one layer: its cells take a layer's share of cell.
            const std::uint64_t perPiece =
                std::max<std::size_t>(1, kTargetBlockBytes * m_layerCount / cell);
            m_piecesPerRow = m_layerCount * ((m_columns + perPiece - 1) / perPiece);
            m_pieceLength =
                (m_columns + m_piecesPerRow / m_layerCount - 1) / (m_piecesPerRow / m_layerCount);
            m_blocks = m_rows * m_piecesPerRow;
            m_maxBlockBytes = static_cast<std::size_t>(m_pieceLength) * (cell / m_layerCount);
        }
    }

    std::uint64_t BlockCount() const override { return m_blocks; }
    std::uint64_t UnitCount() const override { return m_rows; }
    std::size_t MaxBlockBytes() const override { return m_maxBlockBytes; }

    std::uint64_t UnitsDoneAfter(std::uint64_t k) const override {
        if (m_piecesPerRow == 1) {
            return std::min(m_rows, (k + 1) * m_rowsPerBlock);
        }
        // A row counts as done only with its last piece: with 3 pieces per row, block 1 gives 2 /
        // 3 = 0 rows and block 2 gives 1.
        return (k + 1) / m_piecesPerRow;
    }

    void FormatBlock(std::uint64_t k, TextWriter& out) const override {
        if (m_piecesPerRow == 1) {
            const std::uint64_t end = std::min(m_rows, (k + 1) * m_rowsPerBlock);
            for (std::uint64_t j = k * m_rowsPerBlock; j < end; ++j) {
                for (std::size_t n = 0; n < m_layerCount; ++n) {
                    WriteRowOfCells(out, m_in, m_method, m_style, m_ends, m_vis, m_layers[n], j, 0,
                                    m_columns);
                }
            }
            return;
        }
        const std::uint64_t j = k / m_piecesPerRow;
        const std::uint64_t perLayer = m_piecesPerRow / m_layerCount;
        const std::uint64_t layer = (k % m_piecesPerRow) / perLayer;
        const std::uint64_t piece = (k % m_piecesPerRow) % perLayer;
        const std::uint64_t first = std::min(m_columns, piece * m_pieceLength);
        const std::uint64_t end = std::min(m_columns, first + m_pieceLength);
        WriteRowOfCells(out, m_in, m_method, m_style, m_ends, m_vis, m_layers[layer], j, first,
                        end);
    }

  private:
    const TerrainInput& m_in;
    ColourMethod m_method;
    SplitStyle m_style;
    FaceLineEnds m_ends;
    const VisStructure& m_vis;
    std::size_t m_layerCount = 1;
    std::array<TerrainLayer, 2> m_layers{};
    std::uint64_t m_columns = 0;
    std::uint64_t m_rows = 0;
    std::uint64_t m_rowsPerBlock = 1;
    std::uint64_t m_piecesPerRow = 1;
    std::uint64_t m_pieceLength = 0;
    std::uint64_t m_blocks = 0;
    std::size_t m_maxBlockBytes = 0;
};

} // namespace

void WriteMapHeader(TextWriter& out, const TerrainInput& in, SplitStyle style) {
    const auto size = MapSizeLine(in, style);
    out.Append("// This map generated by Hillwright\r\n");
    switch (style) {
    case SplitStyle::Cross:
        out.Append("// X-style template selected\r\n");
        break;
    case SplitStyle::Backslash:
        out.Append("// \\-style template selected\r\n");
        break;
    case SplitStyle::Slash:
        out.Append("// //-style template selected\r\n");
        break;
    }
    out.Append("// Map size(w x h): ");
    out.Append(size[0]);
    out.Append(" X ");
    out.Append(size[1]);
    out.Append(kEol);
    // A floor's map is what it has always been; the others say what they are.
    switch (in.orientation) {
    case Orientation::Floor:
        break;
    case Orientation::Ceiling:
        out.Append("// Ceiling: roof at ");
        out.Append(TerrainRoof(in));
        out.Append(kEol);
        break;
    case Orientation::Cave:
        out.Append("// Cave: gap ");
        out.Append(std::int64_t{in.gap});
        out.Append(", roof at ");
        out.Append(TerrainRoof(in));
        out.Append(kEol);
        break;
    }
}

void WriteMapText(ITextSink& sink, const TerrainInput& terrain, const AppSettings& settings,
                  SplitStyle style, const ExportProgress& progress, unsigned threads) {
    TextWriter out(sink);
    // A sealed map moves the terrain into the middle of its sky box.
    std::optional<SealedMap> sealed;
    if (IsOn(settings.SealInSkyBox)) {
        sealed = MakeSealedMap(terrain, ColourMethodOf(settings.ColourMethod));
    }
    const TerrainInput in = sealed ? CentredInput(terrain, *sealed) : terrain;

    WriteMapHeader(out, in, style);
    out.Append("{\r\n");
    out.Append("\"classname\" \"worldspawn\"\r\n");
    out.Append("\"wad\" \"d:\\quake2\\baseq2\\quake2.wad\"\r\n");
    if (sealed) {
        WriteKeys(out, sealed->worldKeys);
    }
    WriteTerrainStart(out, sealed ? &*sealed : nullptr, settings);

    const VisStructure vis = VisStructure::ForExactTerrain(settings, in, style);
    const CellTextJob job(in, settings, style, vis);
    WriteBlocks(out, job, threads, progress);

    WriteMapEnd(out, sealed ? &*sealed : nullptr, settings);
}

} // namespace hw
