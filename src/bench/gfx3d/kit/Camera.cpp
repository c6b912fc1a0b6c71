/*
 * Builds left-handed view and projection matrices, with world +Y always as the up vector.
 */
#include "bench/gfx3d/kit/Camera.h"

namespace kit
{

void Camera::SetViewParams(const Vector3& eye, const Vector3& lookAt)
{
    eye_ = eye;
    lookAt_ = lookAt;
    view_ = MatrixLookAtLH(eye_, lookAt_, Vector3(0, 1, 0));
}

void Camera::SetProjParams(float fovY, float aspect, float zNear, float zFar)
{
    proj_ = MatrixPerspectiveFovLH(fovY, aspect, zNear, zFar);
}

void Camera::FrameMove(float)
{
    // Rebuilds the view from the stored eye and look-at points, and the elapsed time is ignored.
    view_ = MatrixLookAtLH(eye_, lookAt_, Vector3(0, 1, 0));
}

} // namespace kit
