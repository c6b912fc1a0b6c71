#include "bench/gfx3d/kit/ModelViewerCamera.h"

namespace kit
{

void ModelViewerCamera::SetWindow(int width, int height, float radius)
{
    modelBall_.SetWindow(width, height, radius);
}

void ModelViewerCamera::FrameMove(float elapsed)
{
    Camera::FrameMove(elapsed);
    // Turn about the model's centre (the look-at point), then put it back.
    world_ = MatrixTranslation(-lookAt_.x, -lookAt_.y, -lookAt_.z) * modelBall_.GetRotationMatrix() *
              MatrixTranslation(lookAt_.x, lookAt_.y, lookAt_.z);
}

} // namespace kit
