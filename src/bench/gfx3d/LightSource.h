#pragma once

#include "bench/gfx3d/kit/Math3d.h"

// A point light of the shadow-volume scene: where it is, its colour (values
// above 1 are bright lights) and the matrix that places its small marker
// sphere (scaled to a tenth, moved to the position).
struct LightSource {
    kit::Vector3 position{0.0f};
    kit::Vector4 colour{1.0f};
    kit::Matrix world;
};
