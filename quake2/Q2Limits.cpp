/*
 * Works out how much of an engine's tables a map of prisms and boxes takes up, and words the
 * outcome. CountPrisms drives a walk that hands prisms one at a time to Add, which updates
 * brushes, leaf brushes, structural surface and extent at once; unless the counter has one thread,
 * sides and planes wait for CountPending to do them in batches. Asking for sides or planes first
 * counts what is still gathered, so Tables may be called between adds. Passed, Line and UsageLine
 * all build on Tables. An exact sealed map gets its sky boxes after its prisms, and the first box
 * switches the vis tables on.
 */
#include "quake2/Q2Limits.h"

#include "quake2/SealedMap.h"
#include "terrain/TerrainLayers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace hw {

namespace {

// Enough prisms that a batch keeps every thread busy for some milliseconds,
// few enough that a batch's memory stays at a few megabytes.
constexpr std::size_t kBatch = std::size_t{1} << 15;
// Below this a batch is counted on the calling thread: threads cost more.
constexpr std::size_t kThreadedFrom = 2048;

// The leaf brushes are summed in parts of this many to a leaf brush.
constexpr std::uint64_t kLeafBrushPart = 1024;

// A top's steepness: its rise over its run, the height it gains for every
// unit across (0 for a flat top); a vertical one is as steep as counted.
double Steepness(const std::array<MapPoint, 3>& top) {
    // The cross product of two edges is the top's normal; its horizontal length over its vertical
    // part is the slope. Corners (0,0,0), (64,0,64), (0,64,0) give the normal (-4096, 0, 4096) and
    // so a steepness of 1.
    const double ux = static_cast<double>(top[1].x - top[0].x);
    const double uy = static_cast<double>(top[1].y - top[0].y);
    const double uz = static_cast<double>(top[1].z - top[0].z);
    const double vx = static_cast<double>(top[2].x - top[0].x);
    const double vy = static_cast<double>(top[2].y - top[0].y);
    const double vz = static_cast<double>(top[2].z - top[0].z);
    const double nx = uy * vz - uz * vy;
    const double ny = uz * vx - ux * vz;
    const double nz = ux * vy - uy * vx;
    // This also takes in three corners in one line, whose normal is all zero: 0/0 below would be
    // NaN, which the cap in LeafBrushParts lets through into a cast to an integer.
    if (nz == 0) {
        return kLeafBrushSteepnessCounted;
    }
    return std::hypot(nx, ny) / std::abs(nz);
}

// What one brush of that steepness adds to the leaf brushes, in parts,
// rounded up.
std::uint64_t LeafBrushParts(double steepness) {
    // The cap keeps the sum positive, as the line would cross zero at a steepness of 11. A flat
    // top gives 18.7 * 1024 = 19148.8, so 19149 parts; one of steepness 2 or more gives 15.3 *
    // 1024 = 15667.2, so 15668.
    const double counted = std::min(steepness, kLeafBrushSteepnessCounted);
    return static_cast<std::uint64_t>(
        std::ceil((kLeafBrushesPerBrush - kLeafBrushesPerSteepness * counted) * kLeafBrushPart));
}

} // namespace

// Runs when a batch is full, before a box's planes go in, and from the const BrushSides and
// Planes, which is why what it changes is mutable. Those two therefore count as writes: two
// threads must not call them on one counter at the same time.
void Q2LimitsCounter::CountPending() const {
    const std::size_t n = m_pending.size();
    if (n == 0) {
        return;
    }
    // Both must be done before prisms are dropped, because the same pass yields sides and planes.
    // The flag makes Tables report the sides as "at least".
    if (SidesDone() && m_planes.Over()) {
        // Both counts are done with: nothing more to work out.
        m_sidesStopped = true;
        m_pending.clear();
        return;
    }
    const TerrainPrism* const prisms = m_pending.data();
    // hardware_concurrency may return 0, which the clamp below turns into 1. The upper bound gives
    // every thread at least 1024 prisms: 3000 prisms get at most 2 threads. From 2048 prisms on
    // that bound is 2 or more, so the clamp's range is never upside down.
    const std::size_t wanted = m_threads != 0 ? m_threads : std::thread::hardware_concurrency();
    const std::size_t threads =
        n < kThreadedFrom ? 1 : std::clamp<std::size_t>(wanted, 1, n / (kThreadedFrom / 2));
    // The planes are only wanted until the table is past its limit.
    const bool planes = !m_planes.Over();
    // One list per slice lets the threads store planes without a lock, and reading the lists in
    // slice order gives back the order of the prisms.
    std::vector<std::vector<Q2Plane>> found(threads);
    // Called on the calling thread, after all slices are counted: the slices are handed m_planes
    // while they run, so nothing may be added to it before then.
    const auto addFound = [&] {
        for (const std::vector<Q2Plane>& slice : found) {
            for (const Q2Plane& plane : slice) {
                if (m_planes.Over()) {
                    return;
                }
                m_planes.Add(plane);
            }
        }
    };
    if (threads <= 1) {
        m_brushSides += CountPrismSidesInSinglePrecision(prisms, prisms + n, m_planes,
                                                         planes ? &found[0] : nullptr);
        addFound();
        m_pending.clear();
        return;
    }
    std::vector<std::uint64_t> sums(threads, 0);
    std::vector<std::exception_ptr> failures(threads);
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    // The end of one slice is computed exactly as the start of the next, so no prism is missed or
    // counted twice: 5000 prisms on 3 threads split at 0, 1666, 3333 and 5000.
    const auto slice = [&](std::size_t t) {
        try {
            sums[t] = CountPrismSidesInSinglePrecision(prisms + n * t / threads,
                                                       prisms + n * (t + 1) / threads, m_planes,
                                                       planes ? &found[t] : nullptr);
        } catch (...) {
            // An exception that left a thread's function would end the program, so it is kept here
            // and thrown again after the joins.
            failures[t] = std::current_exception();
        }
    };
    try {
        for (std::size_t t = 1; t < threads; ++t) {
            workers.emplace_back(slice, t);
        }
    } catch (...) {
        // No thread to be had: what is not started is counted here.
        for (std::size_t t = workers.size() + 1; t < threads; ++t) {
            // The first worker runs slice 1, so with w workers started, w + 1 is the first slice
            // nobody has taken.
            slice(t);
        }
    }
    slice(0);
    // Joined before any failure is thrown on: the workers use this function's locals, and
    // destroying a thread that is still joinable ends the program.
    for (std::thread& worker : workers) {
        worker.join();
    }
    // The first failure in slice order wins. Nothing has been summed or cleared yet, so the totals
    // stay as they were and the prisms stay gathered.
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    for (const std::uint64_t sum : sums) {
        m_brushSides += sum;
    }
    addFound();
    m_pending.clear();
}

void Q2LimitsCounter::Add(const TerrainPrism& prism, bool structural) {
    // Read before the increment, because the extent at the end must start from a real corner and
    // not from the members' initial values.
    const bool first = m_brushes == 0;
    ++m_brushes;
    m_leafBrushParts += LeafBrushParts(Steepness(prism.top));
    // Once past the stop, no further top is looked at, so both sets keep their size and this test
    // holds for all later structural tops too.
    if (structural && Clusters() > m_clustersStop) {
        m_clustersStopped = true;
    } else if (structural) {
        AddStructuralTop(prism.top);
    }
    if (SidesDone() && m_planes.Over()) {
        m_sidesStopped = true;
    } else if (m_threads == 1 && m_planes.Over()) {
        m_brushSides += CountBrushSidesInSinglePrecision(prism).Total();
    } else if (m_threads == 1) {
        m_brushSides += CountBrushSidesInSinglePrecision(prism, m_planes).Total();
    } else {
        // Gathered prisms are not in m_brushSides yet, and Settled reads that member directly. A
        // walk can thus run on for up to a batch after the sides have in truth passed twice their
        // limit.
        m_pending.push_back(prism);
        if (m_pending.size() == kBatch) {
            CountPending();
        }
    }
    if (first) {
        m_lowest = prism.top[0];
        m_highest = prism.top[0];
    }
    for (const MapPoint& p : prism.top) {
        m_lowest = {std::min(m_lowest.x, p.x), std::min(m_lowest.y, p.y),
                    std::min(m_lowest.z, p.z)};
        m_highest = {std::max(m_highest.x, p.x), std::max(m_highest.y, p.y),
                     std::max(m_highest.z, p.z)};
    }
    // The other corners stand on the floor, or hang from the roof.
    m_lowest.z = std::min<std::int64_t>(m_lowest.z, prism.flat);
    m_highest.z = std::max<std::int64_t>(m_highest.z, prism.flat);
}

void Q2LimitsCounter::AddBox(const MapPoint& lowest, const MapPoint& highest) {
    if (m_brushes == 0) {
        m_lowest = lowest;
        m_highest = highest;
    }
    ++m_brushes;
    ++m_boxes;
    // A box counts as a flat top, the highest estimate a brush can get.
    m_leafBrushParts += LeafBrushParts(0.0);
    m_brushSides += 6;
    // The box's planes go in after the prisms gathered so far, which are
    // counted first to keep the map's order.
    CountPending();
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const std::array<std::int64_t, 3> low = {lowest.x, lowest.y, lowest.z};
        const std::array<std::int64_t, 3> high = {highest.x, highest.y, highest.z};
        Q2Plane plane{{0, 0, 0}, 0};
        // Each axis gives two planes facing outwards. For a box from -2064 to 2064 on x they are
        // normal -1 with distance 2064, and normal 1 with distance 2064.
        plane.normal[axis] = -1;
        plane.dist = -static_cast<float>(low[axis]);
        m_planes.Add(plane);
        plane.normal[axis] = 1;
        plane.dist = static_cast<float>(high[axis]);
        m_planes.Add(plane);
    }
    m_lowest = {std::min(m_lowest.x, lowest.x), std::min(m_lowest.y, lowest.y),
                std::min(m_lowest.z, lowest.z)};
    m_highest = {std::max(m_highest.x, highest.x), std::max(m_highest.y, highest.y),
                 std::max(m_highest.z, highest.z)};
}

std::uint64_t Q2LimitsCounter::LeafBrushes() const {
    // Rounded up once for the whole map: a single flat brush has 19149 parts, which makes 19 leaf
    // brushes.
    return (m_leafBrushParts + kLeafBrushPart - 1) / kLeafBrushPart;
}

std::uint64_t Q2LimitsCounter::Clusters() const {
    // One lone structural triangle has 1 plane and 3 open edges: 2 + 6 + 16 = 24 clusters. A
    // coplanar neighbour sharing an edge leaves 1 plane and 4 open edges, so 26.
    const double surface = kClustersPerTopPlane * static_cast<double>(m_topPlanes.size()) +
                           kClustersPerOpenEdge * static_cast<double>(m_openEdges.size());
    return kClustersOfLevel + static_cast<std::uint64_t>(std::ceil(surface));
}

namespace {

// Folds one number into a running hash. Each result depends on the ones before it, so the same
// numbers in another order generally hash differently.
std::uint64_t Mix(std::uint64_t h, std::int64_t v) {
    h ^= static_cast<std::uint64_t>(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xBF58476D1CE4E5B9ull;
}

} // namespace

// Has to use no field that the comparison leaves out, or equal planes could land in different
// buckets and be counted twice.
std::size_t Q2LimitsCounter::Hash::operator()(const TopPlane& p) const {
    return static_cast<std::size_t>(Mix(Mix(Mix(Mix(0, p.a), p.b), p.c), p.d));
}

std::size_t Q2LimitsCounter::Hash::operator()(const OpenEdge& e) const {
    return static_cast<std::size_t>(Mix(Mix(Mix(Mix(1, e.x0), e.y0), e.x1), e.y1));
}

void Q2LimitsCounter::AddStructuralTop(const std::array<MapPoint, 3>& top) {
    // The plane through the three corners in whole numbers, divided by their
    // common factor: coplanar tops give the same four numbers.
    const MapPoint& p = top[0];
    const std::int64_t ux = top[1].x - p.x, uy = top[1].y - p.y, uz = top[1].z - p.z;
    const std::int64_t vx = top[2].x - p.x, vy = top[2].y - p.y, vz = top[2].z - p.z;
    TopPlane plane{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx, 0};
    // Corners (0,0,8), (64,0,8), (0,64,8) give the normal (0,0,4096), divided to (0,0,1), with d =
    // 8. The factor is never negative, so the normal keeps its direction, and the same plane wound
    // the other way is a separate entry. It is 0 only for corners in one line, which must not be
    // divided by.
    const std::int64_t common = std::gcd(std::gcd(plane.a, plane.b), plane.c);
    if (common != 0) {
        plane.a /= common;
        plane.b /= common;
        plane.c /= common;
    }
    plane.d = plane.a * p.x + plane.b * p.y + plane.c * p.z;
    m_topPlanes.insert(plane);
    for (std::size_t i = 0; i < 3; ++i) {
        const MapPoint& a = top[i];
        const MapPoint& b = top[(i + 1) % 3];
        // Neighbours may run along their shared edge in opposite directions, so its ends are
        // sorted by x, then y: (64,0) to (0,0) and (0,0) to (64,0) both become {0,0,64,0}. Height
        // is left out, so edges that coincide from above match.
        const bool ordered = a.x < b.x || (a.x == b.x && a.y < b.y);
        const OpenEdge edge = ordered ? OpenEdge{a.x, a.y, b.x, b.y} : OpenEdge{b.x, b.y, a.x, a.y};
        // Two triangles of the surface share an edge; a third never does.
        if (m_openEdges.erase(edge) == 0) {
            m_openEdges.insert(edge);
        }
    }
}

std::vector<TableCount> Q2LimitsCounter::Tables() const {
    const LimitsTarget& target = Target();
    // Sides and planes must be fetched before the table is built: fetching them counts the
    // gathered prisms, which can still set m_sidesStopped and fill the plane table, and both flags
    // are read below.
    const std::uint64_t sides = BrushSides();
    const std::uint64_t planes = Planes();
    std::vector<TableCount> tables = {
        {LimitKind::Brushes, LimitKindName(LimitKind::Brushes), m_brushes, target.maxBrushes,
         m_cut},
        {LimitKind::BrushSides, LimitKindName(LimitKind::BrushSides), sides, target.maxBrushSides,
         m_cut || m_sidesStopped},
        {LimitKind::Planes, LimitKindName(LimitKind::Planes), planes, target.maxPlanes,
         m_cut || m_planes.Over()},
        {LimitKind::LeafBrushes, LimitKindName(LimitKind::LeafBrushes), LeafBrushes(),
         target.maxLeafBrushes, m_cut, true},
    };
    if (VisCounted()) {
        // Vis data is computed from the clusters, so the two are stopped together.
        const bool stopped = m_cut || m_clustersStopped;
        tables.push_back({LimitKind::Clusters, LimitKindName(LimitKind::Clusters), Clusters(),
                          MostClusters(target.maxVisData), stopped, true});
        tables.push_back({LimitKind::VisData, LimitKindName(LimitKind::VisData), VisData(),
                          target.maxVisData, stopped, true});
    }
    // The larger of minus the lowest and the highest coordinate: x from -2064 to 1000 reaches
    // 2064.
    const std::int64_t reach = std::max({-m_lowest.x, -m_lowest.y, -m_lowest.z, m_highest.x,
                                         m_highest.y, m_highest.z, std::int64_t{0}});
    tables.push_back({LimitKind::World, "world reach", static_cast<std::uint64_t>(reach),
                      static_cast<std::uint64_t>(target.worldBound), m_cut});
    return tables;
}

std::vector<PassedLimit> Q2LimitsCounter::Passed(const LimitBounds& bounds) const {
    std::vector<PassedLimit> passed;
    const auto atLeast = [](bool yes) { return std::string(yes ? "at least " : ""); };
    for (const TableCount& t : Tables()) {
        switch (t.kind) {
        case LimitKind::Brushes:
        case LimitKind::BrushSides:
        case LimitKind::Planes:
        case LimitKind::LeafBrushes: {
            const std::uint64_t bound = BoundOf(bounds, t.kind);
            // A count equal to its bound still fits. Being "at least" is no reason by itself to be
            // listed here, whereas StateOf calls such a table over.
            if (t.count > bound) {
                passed.push_back({t.kind, atLeast(t.atLeast) + std::to_string(t.count) + " " +
                                              t.name + " > " + std::to_string(bound)});
            }
            break;
        }
        case LimitKind::Clusters:
            break; // judged by their vis data
        case LimitKind::VisData:
            if (t.count > bounds.visData) {
                passed.push_back({t.kind, atLeast(t.atLeast) + std::to_string(Clusters()) +
                                              " clusters: up to " + std::to_string(t.count) +
                                              " bytes of vis data > " +
                                              std::to_string(bounds.visData)});
            }
            break;
        case LimitKind::World:
            // Handled below axis by axis, so that the text can name the side that goes too far.
            break;
        }
    }
    const std::array<std::int64_t, 3> lowest = {m_lowest.x, m_lowest.y, m_lowest.z};
    const std::array<std::int64_t, 3> highest = {m_highest.x, m_highest.y, m_highest.z};
    const char* const names[] = {"x", "y", "z"};
    for (std::size_t a = 0; a < 3; ++a) {
        // Here the bound itself is already too far: with 4096, a corner on -4096 is listed and one
        // on -4095 is not. One axis can add two entries, one for each end.
        if (lowest[a] <= -bounds.world) {
            passed.push_back({LimitKind::World,
                              std::string(names[a]) + " reaches " + std::to_string(lowest[a])});
        }
        if (highest[a] >= bounds.world) {
            passed.push_back({LimitKind::World,
                              std::string(names[a]) + " reaches " + std::to_string(highest[a])});
        }
    }
    return passed;
}

bool Q2LimitsCounter::Within() const {
    return Passed(FullBounds(Target())).empty();
}

std::string Q2LimitsCounter::Line() const {
    const std::vector<PassedLimit> passed = Passed(FullBounds(Target()));
    const std::string name = std::string(Target().name) + " limits: ";
    if (passed.empty()) {
        return name + "within";
    }
    std::string line = name + "over (";
    for (std::size_t i = 0; i < passed.size(); ++i) {
        if (i > 0) {
            line += "; ";
        }
        line += passed[i].text;
    }
    return line + ")";
}

std::string UsageText(const TableCount& table) {
    // A stopped count says "at least" even for vis data, since the worst case of a partial count
    // is no upper bound for the full map.
    const char* const how = table.atLeast                      ? " at least "
                            : table.kind == LimitKind::VisData ? " up to "
                                                               : " ";
    return std::string(table.name) + how + std::to_string(table.count) + " of " +
           std::to_string(table.limit) + " (" + ShareText(table.count, table.limit) + ")";
}

LimitState StateOf(const TableCount& table, std::optional<std::uint64_t> allowed) {
    const bool over =
        table.kind == LimitKind::World ? table.count >= table.limit : table.count > table.limit;
    // A count that stopped did so because the map is past twice a limit: the map is over,
    // and what this table would have come to is not known.
    if (over || table.atLeast) {
        return LimitState::Over;
    }
    // Within a tenth of the limit, in whole numbers: count >= 90% of it.
    const bool close = table.count * 10 >= table.limit * 9 || (allowed && table.count > *allowed);
    // With a limit of 8191, 7372 is close (73720 against 73719) and 7371 is not. An allowance of
    // 7000 makes 7001 close as well.
    return close ? LimitState::Close : LimitState::Within;
}

const char* LimitStateName(LimitState state) {
    switch (state) {
    case LimitState::Within:
        return "within";
    case LimitState::Close:
        return "close";
    case LimitState::Over:
        break;
    }
    // Reached by Over and by any value outside the enum, so every path returns a string.
    return "over";
}

std::string Q2LimitsCounter::UsageLine() const {
    std::string line = "Used: ";
    const std::vector<TableCount> tables = Tables();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (i > 0) {
            line += ", ";
        }
        line += UsageText(tables[i]);
    }
    return line;
}

void AddSkyBrushes(Q2LimitsCounter& limits, const SealedMap& sealed) {
    // Each box first has the gathered prisms counted, so its planes follow those of the prisms
    // already added.
    for (const MapBox& box : sealed.sky) {
        limits.AddBox(box.lowest, box.highest);
    }
}

StructuralTest StructuralByColour(const AppSettings& settings) {
    // Worked out once and captured by value: the returned test does not look at the settings again
    // and may outlive them.
    std::array<bool, 4> structural{};
    for (std::size_t c = 0; c < structural.size(); ++c) {
        structural[c] = FaceSuffix(settings, static_cast<ColourClass>(c)) != kSuffixDetail;
    }
    return [structural](const TerrainPrism& prism) {
        // Colour classes above 3 share the last entry, which keeps the index inside the array.
        const auto c = std::min<std::size_t>(static_cast<std::size_t>(prism.colourClass), 3);
        return structural[c];
    };
}

StructuralTest StructuralFor(const VisStructure& vis) {
    // Captures a copy, so the test stays usable when it was made from a temporary, as
    // CountExactQ2Limits does.
    return [vis](const TerrainPrism& prism) { return vis.Structural(prism); };
}

VisStructure CountedVisStructure(const AppSettings& settings, const TerrainInput& in,
                                 SplitStyle style, TargetId target) {
    // The same threshold as the brushes in Settled, so a map that takes this branch is sure to
    // have its walk cut: with a limit of 8191 that is any map of more than 16382 prisms.
    if (ExactPrismCount(in) > 2 * TargetOf(target).maxBrushes) {
        AppSettings detail = settings;
        detail.VisTerrain = StoredVisTerrain(VisTerrain::Detail);
        return VisStructure(detail, {});
    }
    return VisStructure::ForExactTerrain(settings, in, style);
}

namespace {
// Thrown from inside a walk of the prisms once the counter is settled.
struct WalkSettled {};
} // namespace

void CountPrisms(Q2LimitsCounter& counter, const std::function<void(const PrismVisitor&)>& walk,
                 const StructuralTest& structural,
                 const std::function<TerrainPrism(const TerrainPrism&)>& move) {
    // Throwing from the visitor is what ends the walk early, so walk must let its visitor's
    // exceptions through.
    try {
        walk([&](const TerrainPrism& prism) {
            // Tested before adding, so a map whose last prism settles the counter is not cut: its
            // walk did reach the end.
            if (counter.Settled()) {
                throw WalkSettled{};
            }
            if (move) {
                const TerrainPrism moved = move(prism);
                // The test is asked about the moved prism, so it must have been made for moved
                // coordinates. An empty test makes every brush structural.
                counter.Add(moved, !structural || structural(moved));
            } else {
                counter.Add(prism, !structural || structural(prism));
            }
        });
    } catch (const WalkSettled&) {
        counter.Cut();
    }
}

Q2LimitsCounter CountExactQ2Limits(const TerrainInput& in, const AppSettings& settings,
                                   SplitStyle style, TargetId target) {
    Q2LimitsCounter counter(0, target);
    // Without a box the vis tables stay out of Tables, so for an unsealed map this choice changes
    // none of the reported figures.
    const StructuralTest structural = StructuralByColour(settings);
    if (!IsOn(settings.SealInSkyBox)) {
        CountPrisms(
            counter,
            [&](const PrismVisitor& visit) { ForEachExactPrism(in, settings, style, visit); },
            structural);
        return counter;
    }
    // The terrain is centred before it is walked, so prisms and vis structure come from the same
    // coordinates and CountPrisms needs no move.
    const SealedMap sealed = MakeSealedMap(in, ColourMethodOf(settings.ColourMethod));
    const TerrainInput centred = CentredInput(in, sealed);
    CountPrisms(
        counter,
        [&](const PrismVisitor& visit) { ForEachExactPrism(centred, settings, style, visit); },
        StructuralFor(CountedVisStructure(settings, centred, style, target)));
    AddSkyBrushes(counter, sealed);
    return counter;
}

} // namespace hw
