#include "terrain/GroundTextures.h"

#include "base/Assert.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hw {

namespace {

__extension__ typedef __int128 Wide;

Wide Magnitude(Wide v) {
    return v < 0 ? -v : v;
}

} // namespace

SlopeLimit::SlopeLimit(int degrees) : m_degrees(degrees) {
    HW_ASSERT(degrees >= 1 && degrees <= 89);
    const long double tangent =
        std::tan(static_cast<long double>(degrees) * std::numbers::pi_v<long double> / 180);
    m_tangentSquared = tangent * tangent;
}

bool SlopeLimit::Exceeded(const MapPoint& a, const MapPoint& b, const MapPoint& c) const {
    // The plane's normal, exact: each component is a difference of products
    // of 64-bit coordinate differences.
    const Wide ux = Wide{b.x} - a.x, uy = Wide{b.y} - a.y, uz = Wide{b.z} - a.z;
    const Wide vx = Wide{c.x} - a.x, vy = Wide{c.y} - a.y, vz = Wide{c.z} - a.z;
    Wide nx = uy * vz - uz * vy;
    Wide ny = uz * vx - ux * vz;
    Wide nz = ux * vy - uy * vx;
    // The squares below must fit: only a map far beyond any game's reach
    // gets here, and it loses a few low bits of its slope, not its sign.
    constexpr Wide kRoom = Wide{1} << 60;
    while (Magnitude(nx) >= kRoom || Magnitude(ny) >= kRoom || Magnitude(nz) >= kRoom) {
        nx /= 2;
        ny /= 2;
        nz /= 2;
    }
    const Wide across = nx * nx + ny * ny; // the normal's horizontal part, squared
    const Wide up = nz * nz;               // and its vertical part
    if (across == 0) {
        return false; // level, or three points on one line
    }
    // The slope is more than the angle when across / up > tan^2(angle).
    switch (m_degrees) {
    case 30:
        return 3 * across > up;
    case 45:
        return across > up;
    case 60:
        return across > 3 * up;
    default:
        break;
    }
    // Elsewhere tan^2 is irrational, so no face lies on the angle exactly.
    return static_cast<long double>(across) > static_cast<long double>(up) * m_tangentSquared;
}

bool SlopesMoreThan(const MapPoint& a, const MapPoint& b, const MapPoint& c, int degrees) {
    return SlopeLimit(degrees).Exceeded(a, b, c);
}

GroundRules::GroundRules(const AppSettings& settings)
    : m_steep(IsOn(settings.TextureBySlope)), m_high(IsOn(settings.TextureByHeight)),
      m_slope(m_steep ? settings.SteepAngle : kDefaultSteepAngle), m_above(settings.HighAbove) {
    for (std::size_t c = 0; c < m_painted.size(); ++c) {
        m_painted[c] = PaintedTop(settings, static_cast<ColourClass>(c));
    }
}

Ground GroundRules::Of(ColourClass cls, const std::array<MapPoint, 3>& top) const {
    const auto c = std::min<std::size_t>(static_cast<std::size_t>(cls), m_painted.size() - 1);
    if (m_painted[c]) {
        return Ground::Plain;
    }
    if (m_steep && m_slope.Exceeded(top[0], top[1], top[2])) {
        return Ground::Steep;
    }
    if (m_high && std::max({top[0].z, top[1].z, top[2].z}) > m_above) {
        return Ground::High;
    }
    return Ground::Plain;
}

} // namespace hw
