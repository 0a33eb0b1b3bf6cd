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
//
// The compiler's tree fills more tables, which the brushes alone do not
// settle: the tree is the compiler's, and two compilers build two trees. Of
// them the leaf brushes (every leaf lists the brushes that reach into it, and
// a terrain brush reaches into a dozen or more) run out long before the
// brushes do, and the portal clusters of vis, one for about every structural
// brush, make a table of vis data that grows with their square and that the
// engine loads only up to 1 MiB. Both are estimated from the brushes, on the
// safe side of what either compiler was measured to store; the rest (faces,
// leaf faces, leafs, nodes, vertices, edges, surface edges, texinfo) stay
// well within their limits while these hold (docs/limits-counted.md).

#include "quake2/BrushSides.h"
#include "quake2/PlaneTable.h"
#include "quake2/SealedMap.h"
#include "quake2/Targets.h"
#include "quake2/VisStructure.h"
#include "terrain/TerrainPrisms.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace hw {

inline constexpr std::uint64_t kQ2MaxBrushes = kQuake2Target.maxBrushes;
inline constexpr std::uint64_t kQ2MaxBrushSides = kQuake2Target.maxBrushSides;
inline constexpr std::int64_t kQ2WorldBound = kQuake2Target.worldBound;

// The estimates of the tables the compiler's tree fills, measured with both
// compilers (docs/limits-counted.md). Every brush, structural, detail or a
// sky box's, reaches into about a dozen leaves of the tree, detail ones too:
// the compiler splits the ground under a surface only where it must, so its
// solid leaves each hold a dozen brushes or more. A flat top's plane, carried
// on through the ground beside it, splits more of its neighbours than a steep
// one, which soon leaves them: a brush counts 18.7 leaf brushes less 1.7 for
// every unit of its top's steepness (height over run), counted up to 2 (no
// steeper ground was measured). The portal clusters come from the structural
// surface: about two for every plane of a structural top
// (coplanar tops share their clusters), and as many again for every edge of
// the structural surface that a detail brush or the map's border meets, where
// the structure's own sides show; and those of the level around the terrain.
inline constexpr double kLeafBrushesPerBrush = 18.7;
inline constexpr double kLeafBrushesPerSteepness = 1.7;
inline constexpr double kLeafBrushSteepnessCounted = 2.0;
inline constexpr double kClustersPerTopPlane = 2.0;
inline constexpr double kClustersPerOpenEdge = 2.0;
inline constexpr std::uint64_t kClustersOfLevel = 16;

// One counted table of a map (the world's reach counts as one): what the
// usage line says of it and what the dialog's gauge shows.
struct TableCount {
    LimitKind kind;
    const char* name;      // "brushes", "brush sides", ..., "world reach"
    std::uint64_t count;   // for World: the reach, the largest distance from the origin on an axis
    std::uint64_t limit;   // for Clusters: the most whose worst vis data fits; World: the bound
    bool atLeast = false;  // the count stopped there: the map needs at least as many
    bool estimate = false; // worked out from the brushes: the compiler's tree is not ours
};

// The table's part of the usage line: "brushes 2724 of 8191 (33%)", "planes
// at least 65526 of 65524 (100%)", "vis data up to 22804 of 1048576 (2%)".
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
//
// A count of bounded cost: once a count is past twice its limit it stops
// there and is "at least" that many, and once the brushes or the sides are
// (Settled), a
// caller that walks the prisms may stop the walk and Cut the counter: every
// count is then a least one.
class Q2LimitsCounter {
  public:
    // Counted for the target's limits: its plane table stops there.
    explicit Q2LimitsCounter(unsigned threads = 1, TargetId target = TargetId::Quake2)
        : m_threads(threads), m_target(target), m_planes(TargetOf(target).maxPlanes),
          m_clustersStop(2 * MostClusters(TargetOf(target).maxVisData)) {}

    // structural: the brush divides the air for vis (not detail).
    void Add(const TerrainPrism& prism, bool structural = true);
    // An axis-aligned box brush (a sealed map's sky): six sides, every axial
    // plane already one of them, so no bevel. A box makes the level sealed,
    // and the vis tables count from then on.
    void AddBox(const MapPoint& lowest, const MapPoint& highest);

    // The brushes or the sides counted so far are past twice their limit:
    // the map is over whatever else it holds, and a walk of its prisms may
    // stop here.
    bool Settled() const {
        return m_brushes > 2 * Target().maxBrushes || m_brushSides > 2 * Target().maxBrushSides;
    }
    // The walk stopped before its end: every count is a least one.
    void Cut() { m_cut = true; }
    bool WasCut() const { return m_cut; }

    std::uint64_t Brushes() const { return m_brushes; }
    std::uint64_t BrushSides() const {
        CountPending();
        return m_brushSides;
    }
    // The estimates (TableCount::estimate), on the safe side of both compilers.
    std::uint64_t LeafBrushes() const;
    std::uint64_t Clusters() const;
    std::uint64_t VisData() const { return WorstVisData(Clusters()); }
    // Whether the vis tables count: the level is sealed (a box was added).
    bool VisCounted() const { return m_boxes > 0; }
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
    // Every counted table, in the order of the line: brushes, brush sides,
    // planes, leaf brushes, then for a sealed level clusters and vis data,
    // then the world's reach.
    std::vector<TableCount> Tables() const;
    bool Within() const;
    // Every limit of bounds the map passes, in the order of Line.
    std::vector<PassedLimit> Passed(const LimitBounds& bounds) const;
    // "Quake 2 limits: within", or "Quake 2 limits: over (" with every limit
    // that is passed, each with its figure, joined by "; ", then ")":
    // "N brushes > 8191", "N brush sides > 65530", "at least N planes > 65524"
    // (the table's count where it was passed: the full map may need more),
    // "N leaf brushes > 65535", "N clusters: up to B bytes of vis data >
    // 1048576", "x reaches -4096"; a count that stopped says "at least". The
    // target's name and figures stand for another one.
    std::string Line() const;
    // What the map uses of each limit: "Used: brushes 2724 of 8191 (33%),
    // brush sides 48039 of 65530 (73%), planes 65432 of 65524 (99.8%), leaf
    // brushes 40000 of 65535 (61%), clusters 300 of 2032 (14%), vis data up
    // to 22804 of 1048576 (2%), world reach 2064 of 4096 (50%)", the world's
    // reach the largest distance of a corner from the origin along an axis
    // ("planes at least" past the table, and any count that stopped).
    std::string UsageLine() const;

  private:
    // Counts the sides of the prisms gathered so far.
    void CountPending() const;

    // Past twice its limit, a count stops: no more sides are worked out once
    // both they and the plane table are done.
    bool SidesDone() const { return m_brushSides > 2 * Target().maxBrushSides; }

    unsigned m_threads = 1;
    TargetId m_target = TargetId::Quake2;
    bool m_cut = false;
    mutable bool m_sidesStopped = false; // some brush's sides were not worked out
    bool m_clustersStopped = false;      // some structural top was not looked at
    std::uint64_t m_brushes = 0;
    std::uint64_t m_boxes = 0;
    // The leaf brushes' estimate so far, in 1/1024ths of a leaf brush (a
    // sum of whole numbers is the same in any order).
    std::uint64_t m_leafBrushParts = 0;
    // The structural surface, for the clusters: the distinct planes of its
    // tops, and the edges of its triangles (seen from above) that no second
    // structural triangle has met yet; an edge met twice is inside it. Both
    // stop growing once the clusters are past twice what vis data can hold.
    struct TopPlane {
        std::int64_t a, b, c, d;
        friend bool operator==(const TopPlane&, const TopPlane&) = default;
    };
    struct OpenEdge {
        std::int64_t x0, y0, x1, y1;
        friend bool operator==(const OpenEdge&, const OpenEdge&) = default;
    };
    struct Hash {
        std::size_t operator()(const TopPlane& p) const;
        std::size_t operator()(const OpenEdge& e) const;
    };
    void AddStructuralTop(const std::array<MapPoint, 3>& top);
    std::unordered_set<TopPlane, Hash> m_topPlanes;
    std::unordered_set<OpenEdge, Hash> m_openEdges;
    mutable std::uint64_t m_brushSides = 0;
    mutable std::vector<TerrainPrism> m_pending;
    mutable Q2PlaneTable m_planes;
    MapPoint m_lowest;
    MapPoint m_highest;
    std::uint64_t m_clustersStop;
};

// Counts the sky brushes into limits whose prisms were centred.
void AddSkyBrushes(Q2LimitsCounter& limits, const SealedMap& sealed);

// Whether a terrain brush is structural for vis.
using StructuralTest = std::function<bool(const TerrainPrism&)>;
// Structural unless its colour's "Detail" option makes it detail.
StructuralTest StructuralByColour(const AppSettings& settings);
// What vis says of each brush.
StructuralTest StructuralFor(const VisStructure& vis);
// The vis structure of the exact cells of in as the map writes them, for a
// count against target. A map of more than twice the brushes the target
// allows is counted only until they pass it, and every figure is then a
// least one: it gets one that takes no look at all the cells (every terrain
// brush detail, which has the fewest clusters).
VisStructure CountedVisStructure(const AppSettings& settings, const TerrainInput& in,
                                 SplitStyle style, TargetId target);

// Runs walk, which calls its visitor once for every prism, adding each to
// counter (moved by move first, when given), until the counter is settled:
// the rest of the walk is skipped and the counter cut. What walk throws
// otherwise passes through.
void CountPrisms(Q2LimitsCounter& counter, const std::function<void(const PrismVisitor&)>& walk,
                 const StructuralTest& structural,
                 const std::function<TerrainPrism(const TerrainPrism&)>& move = {});

// The limits of the exact export's map (the prisms of ForEachExactPrism, and
// for a sealed map the terrain centred and its sky box), counted on one thread
// per hardware thread.
Q2LimitsCounter CountExactQ2Limits(const TerrainInput& in, const AppSettings& settings,
                                   SplitStyle style, TargetId target = TargetId::Quake2);

} // namespace hw
