#pragma once
// The map source text: three comment lines, the world entity and its brushes,
// with CR LF line ends on every platform, no byte-order mark and nothing after
// the last line break. Streamed through a sink in large buffers, never held
// whole. The brushes are formatted in blocks that the block writer
// (BlockWriter.h) writes in order, on several threads where asked.

#include "quake2/SealedMap.h"
#include "quake2/TextWriter.h"
#include "quake2/VisStructure.h"
#include "settings/AppSettings.h"
#include "terrain/ExportProgress.h"
#include "terrain/GroundTextures.h"
#include "terrain/Simplify.h"
#include "terrain/TerrainBrushes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hw {

// A map point as the face lines write it, "( x y z )", formatted once and
// copied into every face line that passes through it. The byte after the text
// is always a space, so that a line copies point and separator in one go.
struct PointText {
    char text[72]{};
    std::uint8_t length = 0;
    std::string_view View() const { return {text, length}; }
};
PointText FormatPoint(const MapPoint& p);

// The end of a face line: the texture name, a space, the suffix and the line
// break, for every colour class and face of a brush (top, bottom, sides), and
// for a top every ground. Made once per map from the settings, since they
// cannot change within one; the ground rules come with them.
class FaceLineEnds {
  public:
    // madeDetail: the map's vis choice may make brushes detail, whose ends
    // then count in MaxLength.
    explicit FaceLineEnds(const AppSettings& settings, bool madeDetail = false);
    // cls one of the four classes, face one of the kinds; ground counts for
    // a top only. detail: the vis choice made the brush detail, so its
    // suffix carries the detail contents whatever its class's option says.
    std::string_view Get(ColourClass cls, BrushFace face, Ground ground = Ground::Plain,
                         bool detail = false) const;
    // The length of the longest of them.
    std::size_t MaxLength() const;
    // What decides the ground of a top face.
    const GroundRules& Rules() const { return m_rules; }
    // The ground of a top face through top of class cls: Plain unless a rule
    // is on and takes it.
    Ground TopGround(ColourClass cls, const std::array<MapPoint, 3>& top) const {
        return m_rules.Any() ? m_rules.Of(cls, top) : Ground::Plain;
    }

  private:
    // By made detail (0 no, 1 yes), class and kind.
    std::array<std::array<std::array<std::string, kBrushFaceKinds>, 4>, 2> m_ends;
    std::array<std::array<std::array<std::string, kGroundKinds>, 4>, 2> m_tops;
    GroundRules m_rules;
    bool m_anyMadeDetail = false;
};

// One face line: "  ( x y z ) ( x y z ) ( x y z ) TEXTURE SUFFIX" and CR LF.
void WriteFaceLine(TextWriter& out, const MapPoint& p1, const MapPoint& p2, const MapPoint& p3,
                   std::string_view texture, std::string_view suffix);
// The same from formatted points and a line end "TEXTURE SUFFIX\r\n".
void WriteFaceLine(TextWriter& out, const PointText& p1, const PointText& p2, const PointText& p3,
                   std::string_view lineEnd);

// A cell corner ready to write: its two points formatted, its top point as
// numbers (the ground rules read it), and its colour.
struct CornerText {
    PointText top;
    PointText bottom;
    MapPoint point;
    PaletteEntry colour;
};
CornerText FormatCorner(const CellCorner& corner);

// The two brushes of one cell, each " {", five face lines and " }". corners
// are indexed by Corner (c00, c10, c01, c11); their bottom points are the
// brushes' flat ends, at z flat; vis says which brushes are made detail. A
// hanging cell's faces run each the other way round.
void WriteCellBrushes(TextWriter& out, const std::array<const CornerText*, 4>& corners,
                      CellKind kind, const FaceLineEnds& ends, const VisStructure& vis = {},
                      bool hanging = false, std::int64_t flat = 0);

// The most bytes one brush of the map can take, " {", five face lines and
// " }": no point of it is longer than the map's farthest corner at its
// highest top.
std::size_t MaxBrushTextBytes(const TerrainInput& in, const FaceLineEnds& ends);

// The two numbers of the "// Map size(w x h)" line: with Cross the cell counts
// W div G and H div G times X size and Y size, with the other styles the pixel
// counts themselves.
std::array<std::int64_t, 2> MapSizeLine(const TerrainInput& in, SplitStyle style);

// The three comment lines every map starts with: the program, the split style
// and the "Map size" line of in.
void WriteMapHeader(TextWriter& out, const TerrainInput& in, SplitStyle style);

// The six sky brushes, each " {", six face lines with the sky texture and
// flag, " }".
void WriteSkyBrushes(TextWriter& out, const SealedMap& sealed, const AppSettings& settings);
// "key" "value" lines, and whole entities after the world.
void WriteKeys(TextWriter& out, const std::vector<std::pair<std::string, std::string>>& keys);
void WriteEntities(TextWriter& out, const SealedMap& sealed);

// "As one group" (GroupTerrain): the terrain brushes stand in an entity of
// their own that the level editor reads as one group, to hide, lock and select
// as one thing. It is a func_group, which the compilers merge into the world,
// with the keys the editor itself writes for a group: its type, its name and
// an id unique among the map's groups and layers (there are no others).
inline constexpr std::string_view kTerrainGroupName = "Terrain";
inline constexpr std::string_view kTerrainGroupId = "1";
std::vector<std::pair<std::string, std::string>> TerrainGroupKeys();

// What comes between the world's keys and the terrain's brushes: nothing, or
// for a grouped terrain a sealed map's sky brushes (the box stays in the
// world), the world's closing brace, and the group's opening brace and keys.
void WriteTerrainStart(TextWriter& out, const SealedMap* sealed, const AppSettings& settings);

// What every map ends with once its terrain brushes are written: a sealed map's
// sky brushes and the world's closing brace (or for a grouped terrain the
// group's), then a sealed map's entities; then the writer is flushed. sealed is
// null for a map without its sky box.
void WriteMapEnd(TextWriter& out, const SealedMap* sealed, const AppSettings& settings);

// Writes the whole map text for one style, then flushes the writer's buffer
// into the sink. Throws FileError from the sink and ExportCancelled. threads
// is the number of threads at work (see WriteBlocks): 1 formats and writes on
// the calling thread alone, 0 takes one per hardware thread; the text is the
// same whatever the count. The sink and progress are called on the calling
// thread only.
void WriteMapText(ITextSink& sink, const TerrainInput& in, const AppSettings& settings,
                  SplitStyle style, const ExportProgress& progress = {}, unsigned threads = 1);

// The comment line a simplified map adds after the three header lines, without
// its line break.
std::string SimplifiedHeaderLine(std::int64_t errorReached, std::uint64_t brushes);

// The whole map text of a simplified terrain: the exact map's three header
// lines, the simplified line, the world entity with one brush per prism
// (the faces of PrismFaces, textures and suffixes as the cell brushes take
// them), the closing line. progress sees prisms written out of all. threads
// as for WriteMapText: the text is the same whatever the count.
void WritePrismMapText(ITextSink& sink, const TerrainInput& in, const AppSettings& settings,
                       SplitStyle style, const SimplifiedTerrain& terrain,
                       const ExportProgress& progress = {}, unsigned threads = 1);

} // namespace hw
