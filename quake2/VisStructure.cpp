#include "quake2/VisStructure.h"

#include <cmath>
#include <map>

namespace hw {

VisTerrain EffectiveVisTerrain(const AppSettings& settings) {
    const VisTerrain vis = VisTerrainFromStored(settings.VisTerrain);
    if (vis != VisTerrain::Auto) {
        return vis;
    }
    return IsOn(settings.SealInSkyBox) ? VisTerrain::Skeleton : VisTerrain::Structural;
}

namespace {
constexpr std::pair<VisTerrain, std::string_view> kNames[] = {
    {VisTerrain::Auto, "auto"},
    {VisTerrain::Structural, "structural"},
    {VisTerrain::Skeleton, "skeleton"},
    {VisTerrain::Detail, "detail"},
};
} // namespace

std::string_view VisTerrainName(VisTerrain vis) {
    for (const auto& [v, name] : kNames) {
        if (v == vis) {
            return name;
        }
    }
    return kNames[0].second;
}

std::optional<VisTerrain> VisTerrainNamed(std::string_view name) {
    for (const auto& [v, n] : kNames) {
        if (n == name) {
            return v;
        }
    }
    return std::nullopt;
}

VisStructure::VisStructure(const AppSettings& settings, const PrismSource& prisms)
    : m_choice(EffectiveVisTerrain(settings)) {
    for (std::size_t c = 0; c < m_classDetail.size(); ++c) {
        m_classDetail[c] = FaceSuffix(settings, static_cast<ColourClass>(c)) == kSuffixDetail;
    }
    switch (m_choice) {
    case VisTerrain::Auto:
    case VisTerrain::Structural:
        m_choice = VisTerrain::Structural;
        m_lowestStructural = std::numeric_limits<std::int64_t>::min();
        return;
    case VisTerrain::Detail:
        m_lowestStructural = std::numeric_limits<std::int64_t>::max();
        return;
    case VisTerrain::Skeleton:
        break;
    }
    // How many brushes reach each height with their highest corner. Heights
    // are few (at most 65,536 times the H factor), so the count stays small
    // however many brushes there are.
    std::map<std::int64_t, std::uint64_t> reaching;
    std::uint64_t total = 0;
    prisms([&](const TerrainPrism& prism) {
        ++reaching[Reach(prism.top, prism.flat, prism.hanging)];
        ++total;
    });
    // From the top down, whole heights at a time, as long as the share holds:
    // brushes that reach the same height are all kept or all made detail.
    const auto allowed = static_cast<std::uint64_t>(std::floor(kSkeletonShare * double(total)));
    m_lowestStructural = std::numeric_limits<std::int64_t>::max();
    std::uint64_t kept = 0;
    for (auto it = reaching.rbegin(); it != reaching.rend(); ++it) {
        if (kept + it->second > allowed) {
            break;
        }
        kept += it->second;
        m_lowestStructural = it->first;
    }
}

VisStructure VisStructure::ForExactTerrain(const AppSettings& settings, const TerrainInput& in,
                                           SplitStyle style) {
    return VisStructure(settings, [&](const PrismVisitor& visit) {
        ForEachExactPrism(in, settings, style, visit);
    });
}

VisStructure VisStructure::ForPrisms(const AppSettings& settings,
                                     const std::vector<TerrainPrism>& prisms) {
    return VisStructure(settings, [&](const PrismVisitor& visit) {
        for (const TerrainPrism& prism : prisms) {
            visit(prism);
        }
    });
}

} // namespace hw
