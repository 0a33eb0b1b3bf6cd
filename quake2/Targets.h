#pragma once
// The games a map can be made for, each with the limits its compiler and
// engine hold a map to. Every count, verdict and fit reads its limits here.
//
// "Quake 2" is the stock 1997 engine and the compilers built for it. "QBSP"
// is the extended BSP format that later engines load and that both current
// compilers write on request: far larger tables and a wider world. Both
// count the same things the same way (brushes, brush sides with their
// bevels, the plane table's entries, the world strictly inside its bound);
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
    std::uint64_t maxPlanes; // entries of the plane table: two per distinct plane
    // The world is the cube strictly inside +-worldBound: a brush corner on
    // the bound can come out a hair beyond it in the compiler's arithmetic.
    std::int64_t worldBound;
    // The export asks before writing a map with an extent past this.
    std::int64_t mapSizeLimit;
};

inline constexpr std::array<LimitsTarget, 2> kTargets = {{
    {TargetId::Quake2, "quake2", "Quake 2", 8192, 65536, 65536, 4096, 8000},
    {TargetId::Qbsp, "qbsp", "QBSP", 1048576, 4194304, 1048576, 32768, 65536},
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
    std::int64_t world;
    friend bool operator==(const LimitBounds&, const LimitBounds&) = default;
};
constexpr LimitBounds FullBounds(const LimitsTarget& target) {
    return {target.maxBrushes, target.maxBrushSides, target.maxPlanes, target.worldBound};
}
constexpr LimitBounds AllowedBounds(const LimitsTarget& target, unsigned reserve) {
    return {Allowance(target.maxBrushes, reserve), Allowance(target.maxBrushSides, reserve),
            Allowance(target.maxPlanes, reserve), target.worldBound};
}

enum class LimitKind : std::uint8_t { Brushes, BrushSides, Planes, World };
// "brushes", "brush sides", "planes", "world".
const char* LimitKindName(LimitKind kind);

// The bound of one kind of limit.
constexpr std::uint64_t BoundOf(const LimitBounds& bounds, LimitKind kind) {
    switch (kind) {
    case LimitKind::Brushes:
        return bounds.brushes;
    case LimitKind::BrushSides:
        return bounds.brushSides;
    case LimitKind::Planes:
        return bounds.planes;
    case LimitKind::World:
        break;
    }
    return static_cast<std::uint64_t>(bounds.world);
}

} // namespace hw
