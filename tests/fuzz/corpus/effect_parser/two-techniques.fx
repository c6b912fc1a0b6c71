// two techniques
shader common
uniform mat4 g_mWorld;
end
shader vertex VS
in vec3 inPosition;
void main() { gl_Position = vec4(inPosition, 1.0) * g_mWorld; }
end
shader fragment FS
out vec4 c;
void main() { c = vec4(1.0); }
end
sampler g_tx point clamp nomipmaps
technique Solid
pass P0
vertex VS
fragment FS
technique Volume
pass P0
vertex VS
fragment FS
cull none
depth_write off
blend one one
color_write rg
stencil on
stencil_two_sided on
stencil_ref 0x01
stencil_zfail incr
stencil_ccw_zfail decr
stencil_ccw_func always
