#pragma once

#include "bench/gfx3d/kit/Math3d.h"

namespace kit
{

// The rotation and translation a user would give a model by dragging over a
// window. Nothing drags in the benchmark, so both stay identity; the window
// and radius a drag would be measured against are kept as the scenes set
// them, and nothing reads them.
class ArcBall
{
public:
    void SetWindow(int width, int height, float radius)
    {
        width_ = width;
        height_ = height;
        radius_ = radius;
    }
    void SetTranslationRadius(float radius) { translationRadius_ = radius; }

    Matrix GetRotationMatrix() const { return MatrixRotationQuaternion(rotation_); }
    const Matrix& GetTranslationMatrix() const { return translation_; }

private:
    Quaternion rotation_;
    Matrix translation_;
    int width_ = 0;
    int height_ = 0;
    float radius_ = 1.0f;
    float translationRadius_ = 1.0f;
};

} // namespace kit
