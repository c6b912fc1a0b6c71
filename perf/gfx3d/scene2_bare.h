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
    const QString& Error() const { return m_error; }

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

    QString m_mediaRoot;
    QString m_error;
    QWindow* m_window = nullptr;
    std::unique_ptr<QOpenGLContext> m_context;
    QOpenGLFunctions_3_3_Core* m_gl = nullptr;
    RenderUnit2 m_scene; // object places, cameras and their motion
    std::array<std::unique_ptr<kit::Mesh>, RenderUnit2::kObjectCount> m_meshes;
    kit::Mesh m_lightModel;
    kit::Texture m_white;
    kit::RenderTarget m_backBuffer;
    kit::RenderTarget m_shadowMap;
    Program m_shadow, m_lit, m_light;
    kit::Matrix m_viewProj;
    kit::Matrix m_shadowProj;
    bool m_remapDepth = false;
};
