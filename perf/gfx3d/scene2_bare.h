#pragma once

#include "bench/gfx3d/RenderUnit2.h"
#include "bench/gfx3d/kit/EffectDescription.h"
#include "bench/gfx3d/kit/Mesh.h"
#include "bench/gfx3d/kit/RenderTarget.h"
#include "bench/gfx3d/kit/Texture.h"

#include <QString>

#include <array>
#include <memory>

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QWindow;

// 3D test 2's frame drawn with plain GL calls: the same meshes, shaders,
// matrices, passes and present as the scene, without the kit's effect,
// parameter and loop machinery in between. The kit's overhead is measured
// against it.
class BareShadowLoop
{
public:
    explicit BareShadowLoop(const QString& mediaRoot);
    ~BareShadowLoop();

    // The window must be shown. False with the reason in Error().
    bool Create(QWindow& window, int width, int height);
    void RenderFrame(float elapsed);
    const QString& Error() const { return error_; }

private:
    struct Program {
        unsigned id = 0;
        int worldView = -1, proj = -1, viewToLightProj = -1, material = -1, lightPos = -1, lightDir = -1,
            lightDiffuse = -1, cosTheta = -1, txScene = -1, txShadow = -1;
    };
    bool Fail(const QString& message);
    bool MakeProgram(const kit::EffectDescription& effect, const char* technique, Program& out);
    void DrawPass(bool shadow, const kit::Matrix& view, const kit::Matrix& proj);
    void DrawMesh(const Program& program, const kit::Mesh& mesh, unsigned fallbackTexture);
    void Release();

    QString mediaRoot_;
    QString error_;
    QWindow* window_ = nullptr;
    std::unique_ptr<QOpenGLContext> context_;
    QOpenGLFunctions_3_3_Core* gl_ = nullptr;
    RenderUnit2 scene_; // object places, cameras and their motion
    std::array<std::unique_ptr<kit::Mesh>, RenderUnit2::kObjectCount> meshes_;
    kit::Mesh lightModel_;
    kit::Texture white_;
    kit::RenderTarget backBuffer_;
    kit::RenderTarget shadowMap_;
    Program shadow_, lit_, light_;
    kit::Matrix viewProj_;
    kit::Matrix shadowProj_;
    bool remapDepth_ = false;
};
