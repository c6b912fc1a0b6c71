#include "bench/gfx3d/kit/Camera.h"

namespace kit
{

void Camera::SetViewParams(const Vector3& eye, const Vector3& lookAt)
{
    m_eye = eye;
    m_lookAt = lookAt;
    m_view = MatrixLookAtLH(m_eye, m_lookAt, Vector3(0, 1, 0));
}

void Camera::SetProjParams(float fovY, float aspect, float zNear, float zFar)
{
    m_proj = MatrixPerspectiveFovLH(fovY, aspect, zNear, zFar);
}

void Camera::FrameMove(float)
{
    m_view = MatrixLookAtLH(m_eye, m_lookAt, Vector3(0, 1, 0));
}

} // namespace kit
