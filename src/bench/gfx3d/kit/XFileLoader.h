#pragma once

#include "bench/gfx3d/kit/XFileData.h"

#include <QString>

namespace kit
{

// Reads a text ".x" mesh file through assimp so that the data arrive as the
// file writes them: left-handed positions, clockwise faces, v = 0 at the top
// of a texture, matrices for row vectors, rotation keys as written (assimp
// hands them back with w negated; corrected here). Faces are triangulated.
// Meshes that assimp splits by material are joined again, one material list
// per mesh, as in the file.
class XFileLoader
{
public:
    // False with a message for a missing or unreadable file, and for one that
    // is not a text .x file.
    static bool Load(const QString& path, XFileData& out, QString& error);
};

} // namespace kit
