// CPU particles as quads facing the camera: each instance is a centre, an
// edge length and a colour; the four corners come from gl_VertexID.
#include "bend.glsl"
#include "fog.glsl"

layout(location = 0) in vec4 i_CenterSize;
layout(location = 1) in vec4 i_Color;
layout(location = 2) in float i_Bend;

uniform mat4 u_View;
uniform mat4 u_Proj;

out vec2 v_Corner;
out vec4 v_Color;
out float v_Fog;

void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
    vec3 center = i_CenterSize.xyz;
    if (i_Bend > 0.5) center = CW_BendWorld(center);
    vec4 view = u_View * vec4(center, 1.0);
    view.xy += corner * (0.5 * i_CenterSize.w);
    v_Corner = corner;
    v_Color = i_Color;
    v_Fog = FogKeep(-view.z);
    gl_Position = u_Proj * view;
}
