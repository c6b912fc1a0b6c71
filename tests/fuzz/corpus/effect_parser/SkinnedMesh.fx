// Skinning with a palette of bone matrices: each vertex names up to four
// bones by index and blends them by weight. Compiled with the device and kept.
shader common
uniform mat4 g_mViewProj;
uniform mat4 g_mBones[26];
uniform int g_iNumBones;
uniform vec4 g_vLightDir;
uniform vec4 g_vLightDiffuse;
uniform vec4 g_vLightAmbient;
uniform vec4 g_vMaterialDiffuse;
end

shader vertex SkinPalette
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
in vec4 inBlendWeights;
in vec4 inBlendIndices;
out vec4 vColour;
out vec2 vTexCoord;
void main()
{
    vec4 p = vec4(inPosition, 1.0);
    vec4 n = vec4(inNormal, 0.0);
    vec4 pos = vec4(0.0);
    vec3 normal = vec3(0.0);
    float last = 1.0;
    for (int i = 0; i < g_iNumBones - 1; ++i) {
        mat4 bone = g_mBones[int(inBlendIndices[i])];
        pos += inBlendWeights[i] * (p * bone);
        normal += inBlendWeights[i] * (n * bone).xyz;
        last -= inBlendWeights[i];
    }
    mat4 bone = g_mBones[int(inBlendIndices[g_iNumBones - 1])];
    pos += last * (p * bone);
    normal += last * (n * bone).xyz;
    gl_Position = vec4(pos.xyz, 1.0) * g_mViewProj;
    float light = max(dot(normalize(normal), -normalize(g_vLightDir.xyz)), 0.0);
    vColour = vec4(g_vMaterialDiffuse.rgb * (g_vLightAmbient.rgb + light * g_vLightDiffuse.rgb), g_vMaterialDiffuse.a);
    vTexCoord = inTexCoord;
}
end

shader fragment Textured
uniform sampler2D g_txScene;
in vec4 vColour;
in vec2 vTexCoord;
out vec4 outColour;
void main()
{
    outColour = vColour * texture(g_txScene, vTexCoord);
}
end

sampler g_txScene linear mipmaps wrap

technique Skinning
pass P0
vertex SkinPalette
fragment Textured
