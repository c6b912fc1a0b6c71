/*
 * Keeps the world matrix even when the mesh fails to load.
 */
#include "bench/gfx3d/CObj.h"

bool CObj::Create(QOpenGLFunctions_3_3_Core& gl, const QString& path, const kit::Matrix& world)
{
    world_ = world;
    return mesh_.Create(gl, path);
}
