/*
 * Holds an orbiting camera as a target point, two angles in degrees and a distance, and works out
 * the eye and the matrices from them on request, with z pointing up. SetBounds gives the box and
 * the radius from which the limits on target and distance follow, so it comes before Home for a
 * new terrain. The methods that move the camera end in Clamp, which brings the state back within
 * those limits.
 */
#include "ui/CViewCamera.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {

constexpr float kPi = 3.14159265358979f;
float Radians(float degrees) {
    return degrees * kPi / 180.0f;
}
bool Finite(float v) {
    return std::isfinite(v);
}

} // namespace

// The two corners may come in either order on each axis, as the values are sorted first.
void CViewCamera::SetBounds(const QVector3D& min, const QVector3D& max) {
    QVector3D lo(std::min(min.x(), max.x()), std::min(min.y(), max.y()),
                 std::min(min.z(), max.z()));
    QVector3D hi(std::max(min.x(), max.x()), std::max(min.y(), max.y()),
                 std::max(min.z(), max.z()));
    if (!Finite(lo.x()) || !Finite(lo.y()) || !Finite(lo.z()) || !Finite(hi.x()) ||
        !Finite(hi.y()) || !Finite(hi.z())) {
        lo = QVector3D(-0.5f, -0.5f, -0.5f);
        hi = QVector3D(0.5f, 0.5f, 0.5f);
    }
    m_min = lo;
    m_max = hi;
    // Half the box's diagonal: a box of 60 by 80 by 0 gives 50. The floor of 0.5 keeps the
    // distance limits above zero and lets Refit divide by the radius.
    m_fRadius = std::max(0.5f * (hi - lo).length(), 0.5f);
    Clamp();
}

void CViewCamera::Refit(const QVector3D& min, const QVector3D& max) {
    // The target's place is noted as a share of the old box before SetBounds replaces the box and
    // clamps the target. A target at x 25 in a box from 0 to 100 has the share 0.25 and lands at
    // 100 in a box from 0 to 400. An axis without extent uses the middle, or the bottom for z.
    const QVector3D oldMin = m_min, oldSize = m_max - m_min;
    const QVector3D share(oldSize.x() > 0 ? (m_target.x() - oldMin.x()) / oldSize.x() : 0.5f,
                          oldSize.y() > 0 ? (m_target.y() - oldMin.y()) / oldSize.y() : 0.5f,
                          oldSize.z() > 0 ? (m_target.z() - oldMin.z()) / oldSize.z() : 0.0f);
    const float oldRadius = m_fRadius;
    SetBounds(min, max);
    m_target = m_min + share * (m_max - m_min);
    m_fDistance *= m_fRadius / oldRadius;
    Clamp();
}

void CViewCamera::Home() {
    m_target = 0.5f * (m_min + m_max);
    m_fYaw = 225.0f;
    m_fPitch = 35.0f;
    // The bounding sphere fits the narrower field of view, with a margin.
    m_fDistance = 1.15f * m_fRadius / std::sin(Radians(kFieldOfView / 2.0f));
    Clamp();
}

float CViewCamera::MinDistance() const {
    // Stays below MaxDistance, as the std::clamp in Clamp requires: at the smallest radius of 0.5
    // the two limits are 1 and about 7.8.
    return std::max(m_fRadius * 0.02f, 1.0f);
}

float CViewCamera::MaxDistance() const {
    // Far enough to see the whole terrain small, no farther.
    return 6.0f * m_fRadius / std::sin(Radians(kFieldOfView / 2.0f));
}

void CViewCamera::Orbit(float dxPixels, float dyPixels) {
    if (!Finite(dxPixels) || !Finite(dyPixels))
        return;
    // fmod keeps the sign, hence the correction below: yaw 10 and a drag of 100 pixels give -30,
    // which becomes 330.
    m_fYaw = std::fmod(m_fYaw - 0.4f * std::clamp(dxPixels, -1e6f, 1e6f), 360.0f);
    if (m_fYaw < 0)
        m_fYaw += 360.0f;
    m_fPitch += 0.3f * std::clamp(dyPixels, -1e6f, 1e6f);
    Clamp();
}

// At distance 100 in a view 1000 pixels high, a pixel is worth 2 * 100 * tan(22.5 degrees) / 1000,
// about 0.083 units.
void CViewCamera::Pan(float dxPixels, float dyPixels, float viewportHeight) {
    if (!Finite(dxPixels) || !Finite(dyPixels) || !Finite(viewportHeight))
        return;
    // One pixel moves the target by the size of a pixel at its distance.
    const float unit = 2.0f * m_fDistance * std::tan(Radians(kFieldOfView / 2.0f)) /
                       std::max(viewportHeight, 1.0f);
    const float yaw = Radians(m_fYaw);
    // Right and forward along the floor, as seen from the camera.
    const QVector3D forward(-std::cos(yaw), -std::sin(yaw), 0.0f);
    const QVector3D right(-std::sin(yaw), std::cos(yaw), 0.0f);
    const float dx = std::clamp(dxPixels, -1e6f, 1e6f) * unit;
    const float dy = std::clamp(dyPixels, -1e6f, 1e6f) * unit;
    // The target moves against a sideways drag, so the terrain follows the pointer.
    m_target += -dx * right + dy * forward;
    Clamp();
}

void CViewCamera::Zoom(float steps) {
    if (!Finite(steps))
        return;
    // Two steps take a distance of 100 to 72.25. At -1000 steps the power overflows to infinity,
    // which Clamp turns into MaxDistance; at 1000 it becomes 0 and ends at MinDistance.
    m_fDistance *= std::pow(0.85f, std::clamp(steps, -1000.0f, 1000.0f));
    Clamp();
}

void CViewCamera::Clamp() {
    // The target stays on the terrain's box, so orbiting always turns about
    // a point of the terrain and keeps it in front.
    m_target = QVector3D(std::clamp(m_target.x(), m_min.x(), m_max.x()),
                         std::clamp(m_target.y(), m_min.y(), m_max.y()),
                         std::clamp(m_target.z(), m_min.z(), m_max.z()));
    if (!Finite(m_fYaw))
        m_fYaw = 225.0f;
    if (!Finite(m_fPitch))
        m_fPitch = 35.0f;
    m_fPitch = std::clamp(m_fPitch, kMinPitch, kMaxPitch);
    // This must come before the clamp, since std::clamp lets a NaN through.
    if (!Finite(m_fDistance))
        m_fDistance = MaxDistance();
    m_fDistance = std::clamp(m_fDistance, MinDistance(), MaxDistance());
}

QVector3D CViewCamera::Eye() const {
    const float yaw = Radians(m_fYaw);
    const float pitch = Radians(m_fPitch);
    const QVector3D direction(std::cos(pitch) * std::cos(yaw), std::cos(pitch) * std::sin(yaw),
                              std::sin(pitch));
    return m_target + m_fDistance * direction;
}

QMatrix4x4 CViewCamera::ViewMatrix() const {
    QMatrix4x4 view;
    view.lookAt(Eye(), m_target, QVector3D(0, 0, 1));
    return view;
}

QMatrix4x4 CViewCamera::ProjectionMatrix(float aspect) const {
    if (!Finite(aspect) || aspect <= 0)
        aspect = 1.0f;
    // The whole box lies between near and far from anywhere the camera may be.
    const float farPlane = m_fDistance + 3.0f * m_fRadius;
    // With radius 50 and distance 150 the far plane is at 300 and the near one at 1.5. Three radii
    // beyond the target are enough, because no point of the box is more than two radii from a
    // target inside it.
    const float nearPlane = std::max(farPlane / 20000.0f, m_fDistance * 0.01f);
    QMatrix4x4 projection;
    projection.perspective(kFieldOfView, aspect, nearPlane, farPlane);
    return projection;
}

} // namespace hw
