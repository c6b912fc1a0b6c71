// Shadow volumes: a scene lit by coloured point lights, one at a time, with
// stencil shadow volumes that are stretched away from the light on the GPU.
// Positions and lights are in view space in every lighting computation.

sampler g_txScene linear mipmaps wrap

shader common
uniform mat4 g_mWorldView;
uniform mat4 g_mWorldViewProjection;
uniform mat4 g_mProj;
uniform vec4 g_vMatColor;
uniform vec4 g_vAmbient;
uniform vec4 g_vLightView;
uniform vec4 g_vLightColor;
uniform vec4 g_vShadowColor;
uniform float g_fFarClip;
end

shader vertex SceneVS
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
out vec3 vViewPos;
out vec3 vViewNormal;
out vec2 vTexCoord;
invariant gl_Position;
void main()
{
    vec4 position = vec4(inPosition, 1.0);
    gl_Position = position * g_mWorldViewProjection;
    vViewPos = (position * g_mWorldView).xyz;
    vViewNormal = inNormal * mat3(g_mWorldView);
    vTexCoord = inTexCoord;
}
end

shader fragment AmbientPS
uniform sampler2D g_txScene;
in vec3 vViewPos;
in vec3 vViewNormal;
in vec2 vTexCoord;
out vec4 outColour;
void main()
{
    vec4 albedo = texture(g_txScene, vTexCoord) * g_vMatColor;
    outColour = vec4(albedo.rgb * g_vAmbient.rgb, 1.0);
}
end

shader fragment LitPS
uniform sampler2D g_txScene;
in vec3 vViewPos;
in vec3 vViewNormal;
in vec2 vTexCoord;
out vec4 outColour;
void main()
{
    vec3 toLight = g_vLightView.xyz - vViewPos;
    float distanceSquared = max(dot(toLight, toLight), 1e-6);
    vec3 normal = normalize(vViewNormal);
    float facing = max(dot(normal, toLight * inversesqrt(distanceSquared)), 0.0);
    // Soft falloff: the room is a few units across and the lights are bright.
    float falloff = 1.0 / (1.0 + 0.3 * distanceSquared);
    vec4 albedo = texture(g_txScene, vTexCoord) * g_vMatColor;
    outColour = vec4(albedo.rgb * g_vLightColor.rgb * (facing * falloff), 1.0);
}
end

// A vertex whose face looks away from the light is pushed away from it, to
// the far clip plane where the light ray reaches it, otherwise a far-clip
// distance along the ray (towards the viewer: only the near plane cuts it,
// which the depth-fail count does not mind). Faces towards the light stay as
// they are and close the volume.
shader vertex ShadowVS
in vec3 inPosition;
in vec3 inNormal;
invariant gl_Position;
void main()
{
    vec4 position = vec4(inPosition, 1.0);
    vec3 viewPos = (position * g_mWorldView).xyz;
    vec3 viewNormal = inNormal * mat3(g_mWorldView);
    vec3 fromLight = viewPos - g_vLightView.xyz;
    if (dot(viewNormal, fromLight) > 0.0) {
        vec3 direction = normalize(fromLight);
        float reach = g_fFarClip;
        if (direction.z > 1e-4)
            reach = min((g_fFarClip - viewPos.z) / direction.z, 100.0 * g_fFarClip);
        viewPos += direction * reach;
        gl_Position = vec4(viewPos, 1.0) * g_mProj;
    } else {
        gl_Position = position * g_mWorldViewProjection;
    }
}
end

shader fragment ShadowPS
out vec4 outColour;
void main()
{
    outColour = g_vShadowColor;
}
end

technique RenderSceneAmbient
pass P0
vertex SceneVS
fragment AmbientPS

// Adds one light where no shadow volume marked the stencil buffer.
technique RenderScene
pass P0
vertex SceneVS
fragment LitPS
depth_write off
depth_func lequal
blend one one
stencil on
stencil_ref 0
stencil_func equal
stencil_fail keep
stencil_zfail keep
stencil_pass keep

// Depth-fail counting: faces behind the scene count +1 from behind, −1 from
// the front, so points inside a volume end up non-zero. The volume's own
// faces towards the light lie on the model: "less" keeps them from counting
// against the surface they came from.
technique ShowShadowVolume2Sided
pass P0
vertex ShadowVS
fragment ShadowPS
cull none
depth_write off
depth_func less
blend src_alpha inv_src_alpha
stencil on
stencil_two_sided on
stencil_func always
stencil_zfail decr
stencil_ccw_func always
stencil_ccw_zfail incr

technique ShowShadowVolume
pass Back
vertex ShadowVS
fragment ShadowPS
cull cw
depth_write off
depth_func less
blend src_alpha inv_src_alpha
stencil on
stencil_func always
stencil_zfail incr
pass Front
vertex ShadowVS
fragment ShadowPS
cull ccw
depth_write off
depth_func less
blend src_alpha inv_src_alpha
stencil on
stencil_func always
stencil_zfail decr

technique RenderShadowVolume2Sided
pass P0
vertex ShadowVS
fragment ShadowPS
cull none
depth_write off
depth_func less
color_write none
stencil on
stencil_two_sided on
stencil_func always
stencil_zfail decr
stencil_ccw_func always
stencil_ccw_zfail incr

technique RenderShadowVolume
pass Back
vertex ShadowVS
fragment ShadowPS
cull cw
depth_write off
depth_func less
color_write none
stencil on
stencil_func always
stencil_zfail incr
pass Front
vertex ShadowVS
fragment ShadowPS
cull ccw
depth_write off
depth_func less
color_write none
stencil on
stencil_func always
stencil_zfail decr
