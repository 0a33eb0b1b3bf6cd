#pragma once
// The games a map can be made for, each with the limits its compiler and
// engine hold a map to. Every count, verdict and fit reads its limits here.
//
// "Quake 2" is the stock 1997 engine and the compilers built for it: each
// limit is the smallest of the compilers' and the engine's, and the engine
// keeps one brush, six brush sides, twelve planes and a leaf brush of every
// table for a box model of its own. "QBSP" is the extended BSP format that
// later engines load and that both current compilers write on request: far
// larger tables and a wider world. Both count the same things the same way
// (brushes, brush sides with their bevels, the plane table's entries, the
// tables the compiler's tree fills, the world strictly inside its bound);
// only the figures differ.

#include "settings/AppSettings.h"
#include "settings/OptionLimits.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hw {

struct LimitsTarget {
    TargetId id;
    const char* option; // the command line's name for it
    const char* name;   // the figures' name for it: "<name> limits: within"
    std::uint64_t maxBrushes;
    std::uint64_t maxBrushSides;
    std::uint64_t maxPlanes;      // entries of the plane table: two per distinct plane
    std::uint64_t maxTexinfo;     // texture projections (not counted: see Q2Limits.h)
    std::uint64_t maxLeafBrushes; // the brushes listed for every leaf of the tree
    std::uint64_t maxVisData;     // bytes of the visibility table the engine loads
    // The world is the cube strictly inside +-worldBound: a brush corner on
    // the bound can come out a hair beyond it in the compiler's arithmetic.
    std::int64_t worldBound;
    // The export asks before writing a map with an extent past this.
    std::int64_t mapSizeLimit;
};

inline constexpr std::array<LimitsTarget, 2> kTargets = {{
    {TargetId::Quake2, "quake2", "Quake 2", 8191, 65530, 65524, 8192, 65535, 1048576, 4096, 8000},
    {TargetId::Qbsp, "qbsp", "QBSP", 1048576, 4194304, 1048576, 1048576, 1048576, 0x8000000, 32768,
     65536},
}};
static_assert(kTargets.size() == kTargetCount);

constexpr const LimitsTarget& TargetOf(TargetId id) {
    return kTargets[static_cast<std::size_t>(id)];
}
inline constexpr const LimitsTarget& kQuake2Target = TargetOf(TargetId::Quake2);

// By its command-line name; nullopt for none.
std::optional<TargetId> TargetNamed(std::string_view option);

// A share of a limit in percent, rounded down so that it never reads 100%
// below the limit: whole percents, and tenths from 99% up to the limit
// ("33%", "99.8%", "100%", "125%").
std::string ShareText(std::uint64_t count, std::uint64_t limit);

// What a fit may use of a limit when reserve percent of it is kept free for
// the rest of the level (rounded down).
constexpr std::uint64_t Allowance(std::uint64_t limit, unsigned reserve) {
    return limit * (100 - reserve) / 100;
}

// The figures a map is judged against: a target's own, or what a fit may use
// of them. The world's bound is never reserved: only the cell size changes it.
struct LimitBounds {
    std::uint64_t brushes;
    std::uint64_t brushSides;
    std::uint64_t planes;
    std::uint64_t leafBrushes;
    std::uint64_t visData;
    std::int64_t world;
    friend bool operator==(const LimitBounds&, const LimitBounds&) = default;
};
constexpr LimitBounds FullBounds(const LimitsTarget& target) {
    return {target.maxBrushes,     target.maxBrushSides, target.maxPlanes,
            target.maxLeafBrushes, target.maxVisData,    target.worldBound};
}
constexpr LimitBounds AllowedBounds(const LimitsTarget& target, unsigned reserve) {
    return {Allowance(target.maxBrushes, reserve), Allowance(target.maxBrushSides, reserve),
            Allowance(target.maxPlanes, reserve),  Allowance(target.maxLeafBrushes, reserve),
            Allowance(target.maxVisData, reserve), target.worldBound};
}

// The counted tables, in the order of the limits line. Clusters are the
// portal clusters of vis, whose worst case of vis data is what is judged.
enum class LimitKind : std::uint8_t {
    Brushes,
    BrushSides,
    Planes,
    LeafBrushes,
    Clusters,
    VisData,
    World
};
// "brushes", "brush sides", "planes", "leaf brushes", "clusters", "vis data", "world".
const char* LimitKindName(LimitKind kind);

// The vis data of clusters when every cluster sees every other: the table's
// header (a count and two offsets per cluster), then a row of one bit per
// cluster for what each one sees and one for what it hears, which nothing
// compresses when every bit is set.
constexpr std::uint64_t WorstVisData(std::uint64_t clusters) {
    return 4 + 8 * clusters + 2 * clusters * ((clusters + 7) / 8);
}
// The most clusters whose worst case of vis data stays within bytes (2032
// for the stock engine's 1 MiB), found by halving: the worst case grows with
// the clusters.
constexpr std::uint64_t MostClusters(std::uint64_t bytes) {
    std::uint64_t fits = 0;
    std::uint64_t over = 1;
    while (WorstVisData(over) <= bytes) {
        fits = over;
        over *= 2;
    }
    while (over - fits > 1) {
        const std::uint64_t mid = fits + (over - fits) / 2;
        (WorstVisData(mid) <= bytes ? fits : over) = mid;
    }
    return fits;
}

// The bound of one kind of limit.
constexpr std::uint64_t BoundOf(const LimitBounds& bounds, LimitKind kind) {
    switch (kind) {
    case LimitKind::Brushes:
        return bounds.brushes;
    case LimitKind::BrushSides:
        return bounds.brushSides;
    case LimitKind::Planes:
        return bounds.planes;
    case LimitKind::LeafBrushes:
        return bounds.leafBrushes;
    case LimitKind::Clusters:
        return MostClusters(bounds.visData);
    case LimitKind::VisData:
        return bounds.visData;
    case LimitKind::World:
        break;
    }
    return static_cast<std::uint64_t>(bounds.world);
}

} // namespace hw
