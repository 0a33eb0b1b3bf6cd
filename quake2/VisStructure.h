#pragma once
// Which terrain brushes stay structural for the compiler's vis. A structural
// brush divides the air into portal clusters and hides what lies behind it; a
// detail brush (contents 0x08000000) does neither, and costs vis nothing.
// Terrain that is structural everywhere makes a cluster of nearly every brush,
// which full vis cannot finish and whose table the engine refuses; terrain
// that is detail everywhere hides nothing. The skeleton keeps structural the
// brushes that reach highest, where they stand in the way of a view across
// the level, and makes the rest detail.
//
// The one answer for the map text, the figures and the 3D view: each asks
// this for every prism it writes, counts or draws.

#include "settings/AppSettings.h"
#include "terrain/TerrainBrushes.h"
#include "terrain/TerrainPrisms.h"
#include "terrain/Textures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace hw {

// The choice in effect: Auto is Structural without the sky box and Skeleton
// in a sealed level.
VisTerrain EffectiveVisTerrain(const AppSettings& settings);

// The names of the choices as the command line takes them ("auto",
// "structural", "skeleton", "detail"), and back.
std::string_view VisTerrainName(VisTerrain vis);
std::optional<VisTerrain> VisTerrainNamed(std::string_view name);

// Calls its argument once for every prism of the terrain, as the map writes
// them (the exact cells or a simplified terrain's prisms).
using PrismSource = std::function<void(const PrismVisitor&)>;

// The share of the terrain's brushes that the skeleton keeps structural: those
// whose highest top corner is among the highest of the terrain.
inline constexpr double kSkeletonShare = 0.04;

class VisStructure {
  public:
    // Every brush as its colour's "Detail" option has it (the choice Structural).
    VisStructure() = default;
    // The structure of the effective choice of settings for the prisms that
    // prisms visits; it visits them only for a choice that needs them all
    // (Skeleton), and may be empty for the others.
    VisStructure(const AppSettings& settings, const PrismSource& prisms);
    // The same for the exact cells of in (which may be moved, as a sealed
    // map moves them), in style.
    static VisStructure ForExactTerrain(const AppSettings& settings, const TerrainInput& in,
                                        SplitStyle style);

    // The same for the prisms of a simplified terrain.
    static VisStructure ForPrisms(const AppSettings& settings,
                                  const std::vector<TerrainPrism>& prisms);

    VisTerrain Choice() const { return m_choice; }

    // Whether the choice turns a brush with this top detail: its face lines
    // then carry the detail contents whatever its colour's option says. A
    // brush that hangs from flat (a ceiling's) is measured down from it, so
    // the ceiling's brushes that hang lowest stand in the way as a floor's
    // that reach highest do.
    bool MadeDetail(const std::array<MapPoint, 3>& top, std::int64_t flat = 0,
                    bool hanging = false) const {
        return m_choice != VisTerrain::Structural && Reach(top, flat, hanging) < m_lowestStructural;
    }
    bool MadeDetail(const TerrainPrism& prism) const {
        return MadeDetail(prism.top, prism.flat, prism.hanging);
    }

    // Whether the brush of prism is structural in the map: neither its
    // colour's "Detail" option nor the choice makes it detail.
    bool Structural(const TerrainPrism& prism) const {
        return !ClassDetail(prism.colourClass) && !MadeDetail(prism);
    }
    bool ClassDetail(ColourClass cls) const {
        const auto c = static_cast<std::size_t>(cls);
        return m_classDetail[c < m_classDetail.size() ? c : m_classDetail.size() - 1];
    }

    // The least reach (highest top corner, for a floor's brush) of a brush
    // the skeleton keeps structural (the lowest value for Structural, the
    // highest for Detail).
    std::int64_t LowestStructuralTop() const { return m_lowestStructural; }

  private:
    static std::int64_t HighestOf(const std::array<MapPoint, 3>& top) {
        return std::max({top[0].z, top[1].z, top[2].z});
    }
    // How far the brush reaches from its flat end into the room: a standing
    // brush's highest corner, a hanging one's depth under flat at its lowest.
    static std::int64_t Reach(const std::array<MapPoint, 3>& top, std::int64_t flat, bool hanging) {
        return hanging ? flat - std::min({top[0].z, top[1].z, top[2].z}) : HighestOf(top);
    }

    VisTerrain m_choice = VisTerrain::Structural;
    std::int64_t m_lowestStructural = std::numeric_limits<std::int64_t>::min();
    std::array<bool, 4> m_classDetail{};
};

} // namespace hw
