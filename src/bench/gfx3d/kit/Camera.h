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

    const Matrix& GetViewMatrix() const { return view_; }
    const Matrix& GetProjMatrix() const { return proj_; }
    const Vector3& GetEyePt() const { return eye_; }
    // Unit vector from the eye towards the look-at point.
    Vector3 GetWorldAhead() const { return Vec3Normalize(lookAt_ - eye_); }

protected:
    Vector3 eye_{0, 0, 0};
    Vector3 lookAt_{0, 0, 1};
    Matrix view_;
    Matrix proj_;
};

} // namespace kit
