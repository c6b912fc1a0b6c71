#pragma once

#include "bench/gfx3d/kit/Math3d.h"

namespace kit
{

// A camera's place and lens. The benchmark's cameras receive no keyboard or
// mouse input, so they keep the place they are given; FrameMove brings the
// matrices up to date with it.
class Camera
{
public:
    virtual ~Camera() = default;

    void SetViewParams(const Vector3& eye, const Vector3& lookAt);
    // Vertical field of view in radians.
    void SetProjParams(float fovY, float aspect, float zNear, float zFar);
    virtual void FrameMove(float elapsed);

    const Matrix& GetViewMatrix() const { return m_view; }
    const Matrix& GetProjMatrix() const { return m_proj; }
    const Vector3& GetEyePt() const { return m_eye; }
    // Unit vector from the eye towards the look-at point.
    Vector3 GetWorldAhead() const { return Vec3Normalize(m_lookAt - m_eye); }

protected:
    Vector3 m_eye{0, 0, 0};
    Vector3 m_lookAt{0, 0, 1};
    Matrix m_view;
    Matrix m_proj;
};

} // namespace kit
