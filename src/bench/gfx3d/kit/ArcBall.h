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
        m_width = width;
        m_height = height;
        m_radius = radius;
    }
    void SetTranslationRadius(float radius) { m_translationRadius = radius; }

    Matrix GetRotationMatrix() const { return MatrixRotationQuaternion(m_rotation); }
    const Matrix& GetTranslationMatrix() const { return m_translation; }

private:
    Quaternion m_rotation;
    Matrix m_translation;
    int m_width = 0;
    int m_height = 0;
    float m_radius = 1.0f;
    float m_translationRadius = 1.0f;
};

} // namespace kit
