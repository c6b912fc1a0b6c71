// Vertex blending with 1 world matrices (weights for the first 0, the
// rest to the last), lit by one directional light.
uniform mat4 g_mWorld[4];
uniform mat4 g_mViewProj;
uniform vec4 g_vLightDir;
uniform vec4 g_vLightDiffuse;
uniform vec4 g_vAmbient;
uniform vec4 g_vMaterialDiffuse;
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
in vec4 inBlendWeights;
out vec4 vColour;
out vec2 vTexCoord;
void main()
{
    vec4 pos = vec4(inPosition, 1.0) * g_mWorld[0];
    vec3 normal = (vec4(inNormal, 0.0) * g_mWorld[0]).xyz;
    gl_Position = pos * g_mViewProj;
    float light = max(dot(normalize(normal), -normalize(g_vLightDir.xyz)), 0.0);
    vColour = vec4(g_vMaterialDiffuse.rgb * (g_vAmbient.rgb + light * g_vLightDiffuse.rgb), g_vMaterialDiffuse.a);
    vTexCoord = inTexCoord;
}
