/*
 * Emulates the fixed transform-and-light pipeline with one effect built from embedded effect text.
 * Create builds the effect and sets defaults, and must succeed before the setters are used. Each
 * setter writes its uniform into the effect at once, except the world matrices: these are cached
 * here and uploaded in Draw only after a change. Draw runs pass 0 of the single technique.
 */
#include "bench/gfx3d/kit/FixedFunction.h"

#include "bench/gfx3d/kit/GpuMesh.h"
#include "bench/gfx3d/kit/RenderDevice.h"

namespace kit
{

namespace
{

// The world matrix at index g_iNumBlend takes the weight left over after the first g_iNumBlend
// weights.
const char* const kSource = R"(// The transform-and-light pipeline.
sampler g_txStage0 linear nomipmaps wrap

shader vertex Transform
uniform mat4 g_mWorld[4];
uniform mat4 g_mView;
uniform mat4 g_mProj;
uniform int g_iNumBlend;
uniform int g_iLighting;
uniform int g_iLightOn;
uniform vec4 g_vLightDir;
uniform vec4 g_vLightDiffuse;
uniform vec4 g_vAmbient;
uniform vec4 g_vMatDiffuse;
uniform vec4 g_vMatAmbient;
uniform vec4 g_vMatEmissive;
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
in vec4 inBlendWeights;
out vec4 vColour;
out vec2 vTexCoord;
void main()
{
    vec4 p = vec4(inPosition, 1.0);
    vec4 n = vec4(inNormal, 0.0);
    vec4 worldPos = vec4(0.0);
    vec3 worldNormal = vec3(0.0);
    float rest = 1.0;
    for (int i = 0; i < g_iNumBlend; ++i) {
        float w = inBlendWeights[i];
        worldPos += w * (p * g_mWorld[i]);
        worldNormal += w * (n * g_mWorld[i]).xyz;
        rest -= w;
    }
    worldPos += rest * (p * g_mWorld[g_iNumBlend]);
    worldNormal += rest * (n * g_mWorld[g_iNumBlend]).xyz;
    gl_Position = worldPos * g_mView * g_mProj;
    vTexCoord = inTexCoord;
    if (g_iLighting == 0) {
        vColour = g_vMatDiffuse;
        return;
    }
    vec3 normal = normalize(worldNormal);
    vec3 colour = g_vMatEmissive.rgb + g_vAmbient.rgb * g_vMatAmbient.rgb;
    if (g_iLightOn != 0)
        colour += g_vMatDiffuse.rgb * g_vLightDiffuse.rgb * max(dot(normal, -normalize(g_vLightDir.xyz)), 0.0);
    vColour = vec4(clamp(colour, 0.0, 1.0), g_vMatDiffuse.a);
}
end

shader fragment Shade
uniform sampler2D g_txStage0;
uniform int g_iTexture;
in vec4 vColour;
in vec2 vTexCoord;
out vec4 outColour;
void main()
{
    outColour = g_iTexture != 0 ? vColour * texture(g_txStage0, vTexCoord) : vColour;
}
end

technique FixedFunction
pass P0
vertex Transform
fragment Shade
)";

// Unpacks 0xAARRGGBB into r, g, b, a in 0..1, e.g. 0x80FF0000 gives (1, 0, 0, 128/255 ≈ 0.502).
Vector4 Colour(std::uint32_t argb)
{
    return Vector4(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                   ((argb >> 24) & 0xFF) / 255.0f);
}

} // namespace

const char* FixedFunction::EffectText() { return kSource; }

bool FixedFunction::Create(RenderDevice& device)
{
    if (!effect_.CreateFromText(device, QStringLiteral("FixedFunction"), QString::fromLatin1(kSource)))
        return false;
    for (Matrix& w : world_)
        w = Matrix::Identity();
    // The flag makes the first Draw upload the identity matrices.
    worldChanged_ = true;
    SetView(Matrix::Identity());
    SetProjection(Matrix::Identity());
    SetVertexBlend(0);
    SetMaterial(MaterialData{});
    // Defaults: a white light travelling along +z but switched off, ambient 0 (black with alpha
    // 0), lighting on and no texture.
    SetDirectionalLight(Vector3(0, 0, 1), Vector4(1, 1, 1, 1));
    EnableLight(false);
    SetAmbient(0);
    SetLighting(true);
    SetTexture(0);
    return true;
}

void FixedFunction::Release()
{
    effect_.Release();
}

void FixedFunction::SetWorld(int index, const Matrix& world)
{
    // An index outside 0..kMaxBlendMatrices-1 is ignored without any report.
    if (index < 0 || index >= kMaxBlendMatrices)
        return;
    world_[index] = world;
    worldChanged_ = true;
}

void FixedFunction::SetView(const Matrix& view)
{
    effect_.SetMatrix("g_mView", view);
}
void FixedFunction::SetProjection(const Matrix& projection)
{
    effect_.SetMatrix("g_mProj", projection);
}

void FixedFunction::SetVertexBlend(int count)
{
    // Clamped to 0..kMaxBlendMatrices-1 because the shader reads g_mWorld[count] for the remaining
    // weight. For example, SetVertexBlend(7) gives 3: weights w0..w2 plus matrix 3 with weight 1 -
    // (w0 + w1 + w2).
    effect_.SetInt("g_iNumBlend", count < 0 ? 0 : (count >= kMaxBlendMatrices ? kMaxBlendMatrices - 1 : count));
}

void FixedFunction::SetMaterial(const MaterialData& material)
{
    effect_.SetVector("g_vMatDiffuse", material.diffuse);
    effect_.SetVector("g_vMatAmbient", material.ambient);
    effect_.SetVector("g_vMatEmissive", material.emissive);
}

void FixedFunction::SetDirectionalLight(const Vector3& direction, const Vector4& diffuse)
{
    // w = 0 makes it a direction: the shader uses only xyz.
    effect_.SetVector("g_vLightDir", Vector4(direction, 0.0f));
    effect_.SetVector("g_vLightDiffuse", diffuse);
}

void FixedFunction::EnableLight(bool on)
{
    effect_.SetInt("g_iLightOn", on ? 1 : 0);
}
void FixedFunction::SetAmbient(std::uint32_t argb)
{
    effect_.SetVector("g_vAmbient", Colour(argb));
}
void FixedFunction::SetLighting(bool on)
{
    effect_.SetInt("g_iLighting", on ? 1 : 0);
}

void FixedFunction::SetTexture(unsigned texture)
{
    effect_.SetTexture("g_txStage0", texture);
    // Tells the shader whether to sample; with 0 the output is the vertex colour alone.
    effect_.SetInt("g_iTexture", texture != 0 ? 1 : 0);
}

void FixedFunction::Draw(const GpuMesh& mesh, std::uint32_t faceStart, std::uint32_t faceCount)
{
    if (!effect_.IsValid())
        return;
    // All four matrices are sent at once, and only after SetWorld or Create changed them.
    if (worldChanged_) {
        effect_.SetMatrixArray("g_mWorld", world_, kMaxBlendMatrices);
        worldChanged_ = false;
    }
    effect_.Begin();
    effect_.BeginPass(0);
    mesh.Draw(faceStart, faceCount);
    effect_.EndPass();
    effect_.End();
}

} // namespace kit
