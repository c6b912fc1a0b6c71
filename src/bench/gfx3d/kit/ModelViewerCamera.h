#pragma once

#include "bench/gfx3d/kit/ArcBall.h"
#include "bench/gfx3d/kit/Camera.h"

namespace kit
{

// A camera circling a model at the look-at point. Its world matrix turns the
// model by the model arc-ball about that point (identity without input).
class ModelViewerCamera : public Camera
{
public:
    void SetWindow(int width, int height, float radius = 0.9f);
    void FrameMove(float elapsed) override;
    const Matrix& GetWorldMatrix() const { return world_; }

private:
    ArcBall modelBall_;
    Matrix world_;
};

} // namespace kit
