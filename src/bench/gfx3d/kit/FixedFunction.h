#pragma once

#include "bench/gfx3d/kit/Effect.h"
#include "bench/gfx3d/kit/Math3d.h"
#include "bench/gfx3d/kit/MeshData.h"

#include <cstdint>

namespace kit
{

class GpuMesh;
class RenderDevice;

// The classic transform-and-light pipeline as one shader: up to four world
// matrices blended per vertex, view and projection, one material, one
// directional light, an ambient colour and one texture stage (texture ×
// lit colour). What the blending shader can blend in one draw is
// kMaxBlendMatrices: DeviceCaps::maxVertexBlendMatrices reports it.
//
// Vertex blending with n = SetVertexBlend(n): the vertex carries weights
// w0 … w(n-1) (attribute 3), world matrix i is used with weight wi, and
// world matrix n with 1 − (w0 + … + w(n-1)). n = 0 uses world matrix 0 alone.
class FixedFunction
{
public:
    static constexpr int kMaxBlendMatrices = 4;

    bool Create(RenderDevice& device);
    // The effect text the pipeline is built from (technique "FixedFunction").
    static const char* EffectText();
    void Release();

    void SetWorld(int index, const Matrix& world);
    void SetView(const Matrix& view);
    void SetProjection(const Matrix& projection);
    void SetVertexBlend(int count);
    void SetMaterial(const MaterialData& material);
    // Direction the light travels, colour r, g, b, a.
    void SetDirectionalLight(const Vector3& direction, const Vector4& diffuse);
    void EnableLight(bool on);
    void SetAmbient(std::uint32_t argb);
    void SetLighting(bool on);
    // GL texture on stage 0; 0 for none.
    void SetTexture(unsigned texture);

    // Draws faces of the mesh with the current state.
    void Draw(const GpuMesh& mesh, std::uint32_t faceStart, std::uint32_t faceCount);

private:
    Effect effect_;
    Matrix world_[kMaxBlendMatrices];
    bool worldChanged_ = true;
};

} // namespace kit
