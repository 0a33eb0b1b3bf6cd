#pragma once
// The camera of the 3D view: it orbits a point on the terrain, looks down at it
// from above and keeps its distance within reach of the terrain, so no input,
// however wild, leaves the user looking at nothing.

#include <QMatrix4x4>
#include <QVector3D>

namespace hw {

class CViewCamera {
  public:
    static constexpr float kFieldOfView = 45.0f; // vertical, degrees
    static constexpr float kMinPitch = 5.0f;     // never level with the floor
    static constexpr float kMaxPitch = 89.0f;    // nor straight down (up would turn)

    // The box the camera keeps to, in map units; a box of no size is taken as
    // one unit around its centre.
    void SetBounds(const QVector3D& min, const QVector3D& max);
    // A new box for the same terrain (other options): the camera keeps its
    // angles, its target's place in the box and its distance in proportion.
    void Refit(const QVector3D& min, const QVector3D& max);
    // The view of the whole terrain from its lower-left corner.
    void Home();

    // Mouse drags in pixels, wheel steps (120ths of a notch / 120), and the
    // viewport height the pan is measured against. Values that are not finite
    // are ignored.
    void Orbit(float dxPixels, float dyPixels);
    void Pan(float dxPixels, float dyPixels, float viewportHeight);
    void Zoom(float steps);

    QMatrix4x4 ViewMatrix() const;
    QMatrix4x4 ProjectionMatrix(float aspect) const;
    QVector3D Eye() const;

    QVector3D Target() const { return m_target; }
    float Yaw() const { return m_fYaw; }
    float Pitch() const { return m_fPitch; }
    float Distance() const { return m_fDistance; }
    float MinDistance() const;
    float MaxDistance() const;
    float Radius() const { return m_fRadius; }

  private:
    void Clamp();

    QVector3D m_min{-0.5f, -0.5f, -0.5f};
    QVector3D m_max{0.5f, 0.5f, 0.5f};
    QVector3D m_target{0, 0, 0};
    float m_fRadius = 1.0f;
    float m_fYaw = 225.0f;
    float m_fPitch = 35.0f;
    float m_fDistance = 3.0f;
};

} // namespace hw
