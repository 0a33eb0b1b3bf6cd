/*
 * Finds a target by its option word in kTargets, and words limit kinds and shares of a limit as
 * text; the functions share no state.
 */
#include "quake2/Targets.h"

namespace hw {

std::optional<TargetId> TargetNamed(std::string_view option) {
    for (const LimitsTarget& target : kTargets) {
        // Compares the whole word, case included.
        if (option == target.option) {
            return target.id;
        }
    }
    return std::nullopt;
}

const char* LimitKindName(LimitKind kind) {
    switch (kind) {
    case LimitKind::Brushes:
        return "brushes";
    case LimitKind::BrushSides:
        return "brush sides";
    case LimitKind::Planes:
        return "planes";
    case LimitKind::LeafBrushes:
        return "leaf brushes";
    case LimitKind::Clusters:
        return "clusters";
    case LimitKind::VisData:
        return "vis data";
    // Shares the return after the switch with any value outside the enumerators.
    case LimitKind::World:
        break;
    }
    return "world";
}

std::string ShareText(std::uint64_t count, std::uint64_t limit) {
    if (limit == 0) {
        return "-";
    }
    // Truncated tenths of a percent: 8190 of 8191 gives 999, shown as "99.9%", where rounding
    // would read 100%.
    const std::uint64_t tenths = count * 1000 / limit;
    if (tenths >= 990 && tenths < 1000) {
        return "99." + std::to_string(tenths % 10) + "%";
    }
    return std::to_string(count * 100 / limit) + "%";
}

} // namespace hw
