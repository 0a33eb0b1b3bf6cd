#pragma once
// The map source text: three comment lines, the world entity and its brushes,
// with CR LF line ends on every platform, no byte-order mark and nothing after
// the last line break. Streamed through a sink in large buffers, never held
// whole.

#include "base/Assert.h"
#include "export/TerrainBrushes.h"
#include "settings/AppSettings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace hw {

// Where the text goes. Write throws FileError when the bytes cannot be written.
class IMapSink {
  public:
    virtual ~IMapSink() = default;
    virtual void Write(const char* data, std::size_t size) = 0;
};

// Called after every row of cells with the rows done and the rows in all;
// answering false cancels the run (WriteMapText then throws ExportCancelled).
using ExportProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

struct ExportCancelled {};

// Collects text in one large buffer and hands it to the sink a buffer at a
// time. Flush writes what is pending; the destructor does not, so text of a
// failed or cancelled run never reaches the sink after the fact.
class MapTextWriter {
  public:
    static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

    // bufferSize is at least 1.
    explicit MapTextWriter(IMapSink& sink, std::size_t bufferSize = kBufferSize);
    ~MapTextWriter();
    MapTextWriter(const MapTextWriter&) = delete;
    MapTextWriter& operator=(const MapTextWriter&) = delete;

    void Append(std::string_view text);
    void Append(std::int64_t number);
    // Room for n bytes (n <= Capacity()) at the returned address; Commit(n)
    // keeps the first n of them (n no more than the room reserved).
    char* Reserve(std::size_t n);
    void Commit(std::size_t n) {
        HW_ASSERT(n <= m_capacity - m_used);
        m_used += n;
    }
    void Flush();
    // Flushes, then hands text to the sink as it stands, without a copy.
    void WriteThrough(const char* data, std::size_t size);

    std::size_t Capacity() const { return m_capacity; }
    std::size_t Pending() const { return m_used; }
    // The bytes not flushed yet, and forgetting them unwritten.
    std::string_view Buffered() const { return {m_buffer.get(), m_used}; }
    void Discard() { m_used = 0; }

  private:
    IMapSink& m_sink;
    std::size_t m_capacity;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
};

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
// break, for every colour class and face of a brush (top, bottom, sides).
// Made once per map from the settings, since they cannot change within one.
class FaceLineEnds {
  public:
    explicit FaceLineEnds(const AppSettings& settings);
    // cls one of the four classes, face one of the kinds.
    std::string_view Get(ColourClass cls, BrushFace face) const;
    // The length of the longest of them.
    std::size_t MaxLength() const;

  private:
    std::array<std::array<std::string, kBrushFaceKinds>, 4> m_ends;
};

// One face line: "  ( x y z ) ( x y z ) ( x y z ) TEXTURE SUFFIX" and CR LF.
void WriteFaceLine(MapTextWriter& out, const MapPoint& p1, const MapPoint& p2, const MapPoint& p3,
                   std::string_view texture, std::string_view suffix);
// The same from formatted points and a line end "TEXTURE SUFFIX\r\n".
void WriteFaceLine(MapTextWriter& out, const PointText& p1, const PointText& p2,
                   const PointText& p3, std::string_view lineEnd);

// A cell corner ready to write: its two points formatted, and its colour.
struct CornerText {
    PointText top;
    PointText bottom;
    PaletteEntry colour;
};
CornerText FormatCorner(const CellCorner& corner);

// The two brushes of one cell, each " {", five face lines and " }". corners
// are indexed by Corner (c00, c10, c01, c11).
void WriteCellBrushes(MapTextWriter& out, const std::array<const CornerText*, 4>& corners,
                      CellKind kind, const FaceLineEnds& ends);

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
void WriteMapHeader(MapTextWriter& out, const TerrainInput& in, SplitStyle style);

// Writes the whole map text for one style, then flushes the writer's buffer
// into the sink. Throws FileError from the sink and ExportCancelled. threads
// is the number of threads at work (see WriteBlocks): 1 formats and writes on
// the calling thread alone, 0 takes one per hardware thread; the text is the
// same whatever the count. The sink and progress are called on the calling
// thread only.
void WriteMapText(IMapSink& sink, const TerrainInput& in, const AppSettings& settings,
                  SplitStyle style, const ExportProgress& progress = {}, unsigned threads = 1);

} // namespace hw
