#pragma once

#include "bench/gfx3d/kit/Math3d.h"
#include "bench/gfx3d/kit/Mesh.h"

#include <QString>

class QOpenGLFunctions_3_3_Core;

// One object of the shadow-map room: a mesh file and where it stands.
class CObj
{
public:
    CObj() = default;
    CObj(const CObj&) = delete;
    CObj& operator=(const CObj&) = delete;

    // Loads the mesh and puts the object at its starting place. False (the
    // reason in Mesh().LastError()) when the file is missing or unreadable.
    bool Create(QOpenGLFunctions_3_3_Core& gl, const QString& path, const kit::Matrix& world);
    void Destroy() { mesh_.Destroy(); }

    const kit::Mesh& Mesh() const { return mesh_; }
    const kit::Matrix& World() const { return world_; }
    void SetWorld(const kit::Matrix& world) { world_ = world; }

private:
    kit::Mesh mesh_;
    kit::Matrix world_;
};
