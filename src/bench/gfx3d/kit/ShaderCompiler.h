#pragma once

#include "bench/gfx3d/kit/EffectDescription.h"

#include <QString>

#include <vector>

class QOpenGLFunctions_3_3_Core;

namespace kit
{

// Compiles and links GLSL 3.30 with the lines of the file it came from, so a
// compiler message can name that file and line.
class ShaderCompiler
{
public:
    enum class Stage { Vertex, Fragment };

    // Compiles the pieces in order behind "#version 330 core". A vertex
    // shader for a context without clip control gets its depth moved from
    // 0…1 to GL's −1…1 after its own main. Returns the shader, or 0 with
    // "FILE:LINE: message" in error.
    static unsigned Compile(QOpenGLFunctions_3_3_Core& gl, Stage stage, const std::vector<const ShaderSource*>& pieces,
                            const QString& fileName, bool remapDepth, QString& error);
    // Links; 0 with "FILE:LINE: message" (the line given) on failure. The
    // shaders are left to the caller.
    static unsigned Link(QOpenGLFunctions_3_3_Core& gl, unsigned vertex, unsigned fragment, const QString& fileName,
                         int line, QString& error);
    // A whole file as one vertex shader (the .vsh files).
    static unsigned CompileVertexFile(QOpenGLFunctions_3_3_Core& gl, const QString& path, bool remapDepth,
                                      QString& error);

    // The first line number of a compiler log ("0:12(3): ..." or "0(12) : ..."), or 0.
    static int LogLine(const QString& log);
};

} // namespace kit
