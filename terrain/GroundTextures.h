#pragma once
// Top faces whose texture follows the ground: a face that slopes more than an
// angle from the horizontal takes the steep texture, and a face with a corner
// above a height takes the high texture. Both are judged on the face as the
// map writes it, after the H factor and the cell sizes, so a slope keeps its
// texture whatever the picture's scale. The height is that of the terrain
// itself, before a sealed level moves anything.
//
// Which rule wins: a top whose paint gives it a texture (PaintedTop) keeps
// it; otherwise steep comes before high, and high before the face texture.
// Bottoms and sides never follow the ground, and the detail flags go by the
// colour class alone.

#include "settings/AppSettings.h"
#include "terrain/MapPoint.h"
#include "terrain/Textures.h"

#include <array>
#include <cstdint>

namespace hw {

// Whether the plane through a, b and c slopes more than degrees (1 to 89)
// from the horizontal. Exact wherever the tangent of the angle is rational
// (30, 45 and 60 degrees), so a face that rises exactly as far as it runs is
// not steeper than 45 degrees. Three points on one line slope nowhere.
bool SlopesMoreThan(const MapPoint& a, const MapPoint& b, const MapPoint& c, int degrees);

// The same for one angle, its tangent worked out once.
class SlopeLimit {
  public:
    explicit SlopeLimit(int degrees); // 1 to 89
    // Whether the plane through a, b and c slopes more than the angle.
    bool Exceeded(const MapPoint& a, const MapPoint& b, const MapPoint& c) const;

  private:
    int m_degrees;
    long double m_tangentSquared = 0;
};

// The two rules as the settings set them, made once per map.
class GroundRules {
  public:
    explicit GroundRules(const AppSettings& settings);

    // Either rule is on; when not, every top is Plain and the map is what it
    // is without them.
    bool Any() const { return m_steep || m_high; }

    // The ground of the top face through top (its three corners as the map
    // writes them) of a brush of class cls: Plain when its paint keeps its
    // texture or no rule that is on takes it; Steep when it slopes more than
    // the angle; else High when its highest corner is above the height.
    Ground Of(ColourClass cls, const std::array<MapPoint, 3>& top) const;

  private:
    std::array<bool, 4> m_painted{}; // by colour class: PaintedTop
    bool m_steep = false;
    bool m_high = false;
    SlopeLimit m_slope;
    std::int64_t m_above = kDefaultHighAbove;
};

} // namespace hw
