// Spot light with a shadow map.
//
// RenderShadow writes each pixel's distance along the light's axis into a
// one-channel float target; RenderScene lights the objects in view space and
// looks their light-space position up in that map; RenderLight draws the
// light's own model unlit.
//
// The depth kept in the map is the light-view z (the w of the light's
// perspective projection), not z/w: it is linear, so one bias in scene units
// serves near and far receivers alike.

sampler g_txScene linear mipmaps wrap

shader common
uniform mat4 g_mWorldView;
uniform mat4 g_mProj;
end

shader vertex ShadowVS
in vec3 inPosition;
out float vLightDepth;
void main()
{
    vec4 clip = vec4(inPosition, 1.0) * g_mWorldView * g_mProj;
    vLightDepth = clip.w;
    gl_Position = clip;
}
end

shader fragment ShadowPS
in float vLightDepth;
out vec4 outColour;
void main()
{
    outColour = vec4(vLightDepth, 0.0, 0.0, 1.0);
}
end

shader vertex SceneVS
uniform mat4 g_mViewToLightProj;
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
out vec3 vViewPos;
out vec3 vViewNormal;
out vec2 vTexCoord;
out vec4 vLightClip;
void main()
{
    vec4 viewPos = vec4(inPosition, 1.0) * g_mWorldView;
    vViewPos = viewPos.xyz;
    vViewNormal = (vec4(inNormal, 0.0) * g_mWorldView).xyz;
    vTexCoord = inTexCoord;
    vLightClip = viewPos * g_mViewToLightProj;
    gl_Position = viewPos * g_mProj;
}
end

shader fragment ScenePS
uniform sampler2D g_txScene;
uniform sampler2D g_txShadow;
uniform vec4 g_vMaterial;
uniform vec4 g_vLightPos;
uniform vec4 g_vLightDir;
uniform vec4 g_vLightDiffuse;
uniform float g_fCosTheta;
in vec3 vViewPos;
in vec3 vViewNormal;
in vec2 vTexCoord;
in vec4 vLightClip;
out vec4 outColour;

const float kAmbient = 0.3;
// Width of the soft rim at the edge of the light cone, in cosine.
const float kConeRim = 0.06;

// 1 where the light reaches the pixel, 0 where something nearer to the light
// covers it; bilinear between the four nearest texels of the map.
float LightVisible()
{
    // The map was rendered with row 0 at the bottom (y = -1 in clip space), so
    // its texture t grows with clip y: no flip as a top-down target would need.
    vec2 uv = 0.5 * vLightClip.xy / vLightClip.w + 0.5;
    ivec2 size = textureSize(g_txShadow, 0);
    vec2 texel = uv * vec2(size) - 0.5;
    ivec2 base = ivec2(floor(texel));
    vec2 weight = fract(texel);
    float depth = vLightClip.w;
    // Bias grows with distance: the map's texels cover more of the scene further out.
    float biased = depth - (0.05 + 0.01 * depth);
    ivec2 last = size - 1;
    float s00 = texelFetch(g_txShadow, clamp(base, ivec2(0), last), 0).r < biased ? 0.0 : 1.0;
    float s10 = texelFetch(g_txShadow, clamp(base + ivec2(1, 0), ivec2(0), last), 0).r < biased ? 0.0 : 1.0;
    float s01 = texelFetch(g_txShadow, clamp(base + ivec2(0, 1), ivec2(0), last), 0).r < biased ? 0.0 : 1.0;
    float s11 = texelFetch(g_txShadow, clamp(base + ivec2(1, 1), ivec2(0), last), 0).r < biased ? 0.0 : 1.0;
    return mix(mix(s00, s10, weight.x), mix(s01, s11, weight.x), weight.y);
}

void main()
{
    vec4 diffuse = texture(g_txScene, vTexCoord) * g_vMaterial;
    vec3 normal = normalize(vViewNormal);
    vec3 toPixel = normalize(vViewPos - g_vLightPos.xyz);
    float cosAngle = dot(toPixel, g_vLightDir.xyz);
    float light = 0.0;
    if (cosAngle > g_fCosTheta && vLightClip.w > 0.0) {
        float rim = smoothstep(g_fCosTheta, g_fCosTheta + kConeRim, cosAngle);
        float facing = max(dot(normal, -toPixel), 0.0);
        light = rim * facing * LightVisible();
    }
    outColour = vec4(diffuse.rgb * (g_vLightDiffuse.rgb * light + kAmbient), diffuse.a);
}
end

shader vertex LightVS
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
out vec3 vViewNormal;
out vec2 vTexCoord;
void main()
{
    vec4 viewPos = vec4(inPosition, 1.0) * g_mWorldView;
    vViewNormal = (vec4(inNormal, 0.0) * g_mWorldView).xyz;
    vTexCoord = inTexCoord;
    gl_Position = viewPos * g_mProj;
}
end

shader fragment LightPS
uniform sampler2D g_txScene;
uniform vec4 g_vMaterial;
in vec3 vViewNormal;
in vec2 vTexCoord;
out vec4 outColour;
void main()
{
    // Lit from the viewer, so the model keeps its shape without the spot light.
    float facing = 0.5 + 0.5 * abs(normalize(vViewNormal).z);
    vec4 colour = texture(g_txScene, vTexCoord) * g_vMaterial;
    outColour = vec4(colour.rgb * facing, colour.a);
}
end

technique RenderShadow
pass P0
vertex ShadowVS
fragment ShadowPS

technique RenderScene
pass P0
vertex SceneVS
fragment ScenePS

technique RenderLight
pass P0
vertex LightVS
fragment LightPS
