// Vertex blending with 3 world matrices (weights for the first 2, the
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
    vec4 p = vec4(inPosition, 1.0);
    vec4 n = vec4(inNormal, 0.0);
    vec4 pos = vec4(0.0);
    vec3 normal = vec3(0.0);
    float last = 1.0;
    for (int i = 0; i < 2; ++i) {
        pos += inBlendWeights[i] * (p * g_mWorld[i]);
        normal += inBlendWeights[i] * (n * g_mWorld[i]).xyz;
        last -= inBlendWeights[i];
    }
    pos += last * (p * g_mWorld[2]);
    normal += last * (n * g_mWorld[2]).xyz;
    gl_Position = pos * g_mViewProj;
    float light = max(dot(normalize(normal), -normalize(g_vLightDir.xyz)), 0.0);
    vColour = vec4(g_vMaterialDiffuse.rgb * (g_vAmbient.rgb + light * g_vLightDiffuse.rgb), g_vMaterialDiffuse.a);
    vTexCoord = inTexCoord;
}
