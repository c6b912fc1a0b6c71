#pragma once

#include "bench/gfx3d/kit/Camera.h"

namespace kit
{

// A camera that is looked through: its world matrix places the camera
// itself in the scene (the inverse of its view), e.g. to draw a light model
// where a light camera stands.
class FirstPersonCamera : public Camera
{
public:
    Matrix GetWorldMatrix() const { return MatrixInverse(view_); }
};

} // namespace kit
