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
// A fourth limit is the compiler's table of planes: 65,536 entries shared by
// every brush of the map, each distinct plane taking two (itself and its
// opposite). Planes equal within the compiler's tolerances are stored once,
// so a map of cells shares most of them, but a simplified map, whose prisms
// all lean their own ways, can fill the table before it has too many sides.

#include "quake2/SealedMap.h"
#include "terrain/TerrainPrisms.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hw {

inline constexpr std::uint64_t kQ2MaxBrushes = 8192;
inline constexpr std::uint64_t kQ2MaxBrushSides = 65536;
inline constexpr std::int64_t kQ2WorldBound = 4096;
inline constexpr std::uint64_t kQ2MaxPlanes = 65536;

// A plane as the stock compiler works it, in single precision: the points p
// with normal . p == dist. No default values: brushes hold arrays of them
// that are filled, never cleared.
struct Q2Plane {
    std::array<float, 3> normal;
    float dist;
};

// The plane as the compiler stores it: a normal within 0.00001 of an axis on
// some component becomes that axis, and a distance within 0.01 of a whole
// number becomes that number.
Q2Plane SnappedQ2Plane(Q2Plane p);
// The compiler's equality: every normal component within 0.00001 and the
// distance within 0.01 (not transitive, so the order planes come in matters).
bool SameQ2Plane(const Q2Plane& a, const Q2Plane& b);

// The compiler's table of planes, filled in the order its brushes' sides are
// looked up. Add snaps the plane, looks for an equal entry and, when there is
// none, adds the plane and its opposite, two entries. Once the table is past
// kQ2MaxPlanes (where the compiler stops with an error) nothing more is
// stored or counted: memory stays at the limit's worth whatever the map.
class Q2PlaneTable {
  public:
    // Whether the plane was new (and added).
    bool Add(const Q2Plane& plane);
    // Whether a plane equal to this one (snapped) is in the table already.
    bool Holds(const Q2Plane& plane) const;
    // The entries: twice the distinct planes added.
    std::uint64_t Entries() const { return m_entries.size(); }
    bool Over() const { return Entries() > kQ2MaxPlanes; }

  private:
    bool HoldsSnapped(const Q2Plane& snapped) const;
    void Link(std::uint32_t entry);

    std::vector<Q2Plane> m_entries;     // each plane, then its opposite
    std::vector<std::uint32_t> m_next;  // the next entry in the same bucket
    std::vector<std::uint32_t> m_heads; // by bucket of distance, made on the first Add
};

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
// The planes the stock compiler looks up in its table for the brush, in its
// order: the plane of every face of the map text that has a normal (kept or
// dropped as a copy), then the axial and edge bevels as they are added; the
// figures of CountBrushSidesInSinglePrecision, snapped as its sides are.
std::vector<Q2Plane> BrushPlanesInSinglePrecision(const TerrainPrism& prism);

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
    explicit Q2LimitsCounter(unsigned threads = 1) : m_threads(threads) {}

    void Add(const TerrainPrism& prism);
    // An axis-aligned box brush (a sealed map's sky): six sides, every axial
    // plane already one of them, so no bevel.
    void AddBox(const MapPoint& lowest, const MapPoint& highest);

    std::uint64_t Brushes() const { return m_brushes; }
    std::uint64_t BrushSides() const {
        CountPending();
        return m_brushSides;
    }
    // The entries of the compiler's plane table; once past kQ2MaxPlanes the
    // count stops there (at kQ2MaxPlanes + 2).
    std::uint64_t Planes() const {
        CountPending();
        return m_planes.Entries();
    }
    // The lowest and highest corner coordinates on each axis (the floor, z 0,
    // included); both are zero while no prism was added.
    const MapPoint& Lowest() const { return m_lowest; }
    const MapPoint& Highest() const { return m_highest; }

    bool Within() const;
    // "Quake 2 limits: within", or "Quake 2 limits: over (" with every limit
    // that is passed, each with its figure, joined by "; ", then ")":
    // "N brushes > 8192", "N brush sides > 65536", "at least N planes > 65536"
    // (the table's count where it was passed: the full map may need more),
    // "x reaches -4096".
    std::string Line() const;

  private:
    // Counts the sides of the prisms gathered so far.
    void CountPending() const;

    unsigned m_threads = 1;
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
                                   SplitStyle style);

} // namespace hw
