#pragma once

#include "bench/gfx3d/kit/XFileData.h"

#include <QString>

namespace kit
{

// Reads a text ".x" mesh file so that the data arrive as the file writes them:
// left-handed positions, clockwise faces, v = 0 at the top of a texture,
// matrices for row vectors. Rotation keys ("w, x, y, z" in the file) are
// written conjugated: they are read as the rotation their frame's matrix holds.
// Matrix keys (types 3 and 4) are kept whole, in the order of FrameTransformMatrix.
// Faces are fanned into triangles. The file's vertices are kept; a vertex is
// copied only where its faces give it different normals, and the copies keep
// its texture coordinate and bone weights. One top-level frame alone is the
// root; otherwise a nameless root holds the top-level frames and meshes.
class XFileLoader
{
public:
    // False with a message "NAME: reason" for a missing or unreadable file, a
    // file that is not a text .x file, and anything malformed in one.
    static bool Load(const QString& path, XFileData& out, QString& error);
};

} // namespace kit
