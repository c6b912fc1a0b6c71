#include "bench/gfx3d/kit/ModelViewerCamera.h"

namespace kit
{

void ModelViewerCamera::SetWindow(int width, int height, float radius)
{
    m_modelBall.SetWindow(width, height, radius);
}

void ModelViewerCamera::FrameMove(float elapsed)
{
    Camera::FrameMove(elapsed);
    // Turn about the model's centre (the look-at point), then put it back.
    m_world = MatrixTranslation(-m_lookAt.x, -m_lookAt.y, -m_lookAt.z) * m_modelBall.GetRotationMatrix() *
              MatrixTranslation(m_lookAt.x, m_lookAt.y, m_lookAt.z);
}

} // namespace kit
