#pragma once
// Whether a map fits the stock Quake 2 engine and the compilers built for it,
// judged from the brushes' geometry before anything is written.
//
// Three limits matter for terrain. The BSP format holds at most 8,192 brushes
// and 65,536 brush sides; the compiler stops with an error past either. The
// sides are not the faces in the map text: the compiler adds bevel planes to
// every brush (so that boxes can be pushed against it) and stores them as
// sides, which roughly doubles the count of a terrain prism and makes terrain
// overflow the sides long before the brushes; they are counted as the stock
// compiler counts them, rounding and all. And the world is the cube
// strictly inside +-4096: the compiler works out a brush's corners in floating
// point from its planes, so a corner on 4096 can come out a hair beyond it and
// the brush is dropped as out of range; a brush that touches +-4096 is
// therefore counted as outside.
//
// A fourth limit is the compiler's table of planes (PlaneTable.h). The side
// count is in BrushSides.h; this file sums the figures over a map, on threads.

#include "quake2/BrushSides.h"
#include "quake2/PlaneTable.h"
#include "quake2/SealedMap.h"
#include "quake2/Targets.h"
#include "terrain/TerrainPrisms.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hw {

inline constexpr std::uint64_t kQ2MaxBrushes = 8192;
inline constexpr std::uint64_t kQ2MaxBrushSides = 65536;
inline constexpr std::int64_t kQ2WorldBound = 4096;

// One counted table of a map (the world's reach counts as one): what the
// usage line says of it and what the dialog's gauge shows.
struct TableCount {
    LimitKind kind;
    const char* name;     // "brushes", "brush sides", "planes", "world reach"
    std::uint64_t count;  // for World: the reach, the largest distance from the origin on an axis
    std::uint64_t limit;  // for World: the bound
    bool atLeast = false; // the count stopped there: the map needs at least as many
};

// The table's part of the usage line: "brushes 2724 of 8192 (33%)", "planes
// at least 65538 of 65536 (100%)".
std::string UsageText(const TableCount& table);

// How a table stands to its limit: over it (for the world's reach, on it:
// the bound is never reached), or stopped at "at least", which is over too;
// close within a tenth of it, or past what the fit may use (allowed, the
// limit less the reserve) when one is given; within otherwise.
enum class LimitState : std::uint8_t { Within, Close, Over };
LimitState StateOf(const TableCount& table, std::optional<std::uint64_t> allowed = {});
// "within", "close", "over".
const char* LimitStateName(LimitState state);

// What a map passes of a set of bounds, with its figure ("N brushes > 8192").
struct PassedLimit {
    LimitKind kind;
    std::string text;
};

// Sums the figures of the limits over the prisms of a map, one Add per prism,
// in any order; a caller that produces the prisms row by row never needs them
// all at once. The sides of a brush take microseconds to count, so a counter
// made with threads gathers the prisms into batches whose sides are counted
// on that many threads (0: one per hardware thread); the figures are sums,
// the same whatever the threads. The planes of a batch are worked out on the
// threads too, but go into the table one after the other in the order the
// prisms were added, so the table is the same whatever the threads.
class Q2LimitsCounter {
  public:
    // Counted for the target's limits: its plane table stops there.
    explicit Q2LimitsCounter(unsigned threads = 1, TargetId target = TargetId::Quake2)
        : m_threads(threads), m_target(target), m_planes(TargetOf(target).maxPlanes) {}

    void Add(const TerrainPrism& prism);
    // An axis-aligned box brush (a sealed map's sky): six sides, every axial
    // plane already one of them, so no bevel.
    void AddBox(const MapPoint& lowest, const MapPoint& highest);

    std::uint64_t Brushes() const { return m_brushes; }
    std::uint64_t BrushSides() const {
        CountPending();
        return m_brushSides;
    }
    // The entries of the compiler's plane table; once past the target's limit
    // the count stops there (at the limit + 2).
    std::uint64_t Planes() const {
        CountPending();
        return m_planes.Entries();
    }
    // The lowest and highest corner coordinates on each axis (the floor, z 0,
    // included); both are zero while no prism was added.
    const MapPoint& Lowest() const { return m_lowest; }
    const MapPoint& Highest() const { return m_highest; }

    const LimitsTarget& Target() const { return TargetOf(m_target); }
    // Every counted table, in the order of the usage line: brushes, brush
    // sides, planes, the world's reach.
    std::vector<TableCount> Tables() const;
    bool Within() const;
    // Every limit of bounds the map passes, in the order of Line.
    std::vector<PassedLimit> Passed(const LimitBounds& bounds) const;
    // "Quake 2 limits: within", or "Quake 2 limits: over (" with every limit
    // that is passed, each with its figure, joined by "; ", then ")":
    // "N brushes > 8192", "N brush sides > 65536", "at least N planes > 65536"
    // (the table's count where it was passed: the full map may need more),
    // "x reaches -4096". The target's name and figures stand for another one.
    std::string Line() const;
    // What the map uses of each limit: "Used: brushes 2724 of 8192 (33%),
    // brush sides 48039 of 65536 (73%), planes 65432 of 65536 (99.8%), world
    // reach 2064 of 4096 (50%)", the world's reach the largest distance of a
    // corner from the origin along an axis ("planes at least" past the table).
    std::string UsageLine() const;

  private:
    // Counts the sides of the prisms gathered so far.
    void CountPending() const;

    unsigned m_threads = 1;
    TargetId m_target = TargetId::Quake2;
    std::uint64_t m_brushes = 0;
    mutable std::uint64_t m_brushSides = 0;
    mutable std::vector<TerrainPrism> m_pending;
    mutable Q2PlaneTable m_planes;
    MapPoint m_lowest;
    MapPoint m_highest;
};

// Counts the sky brushes into limits whose prisms were centred.
void AddSkyBrushes(Q2LimitsCounter& limits, const SealedMap& sealed);

// The limits of the exact export's map (the prisms of ForEachExactPrism, and
// for a sealed map the terrain centred and its sky box), counted on one thread
// per hardware thread.
Q2LimitsCounter CountExactQ2Limits(const TerrainInput& in, const AppSettings& settings,
                                   SplitStyle style, TargetId target = TargetId::Quake2);

} // namespace hw
