// Blob shadows: a square on the ground around each centre, bent with the
// world so that it stays on the road.
#include "bend.glsl"
#include "fog.glsl"

layout(location = 0) in vec4 i_CenterRadius;
layout(location = 1) in vec4 i_Color;   // black; a: opacity at the centre
layout(location = 2) in float i_Bend;

uniform mat4 u_View;
uniform mat4 u_Proj;

out vec2 v_Corner;
out float v_Alpha;

void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
    vec3 world = i_CenterRadius.xyz + vec3(corner.x, 0.0, corner.y) * i_CenterRadius.w;
    world.y += 0.01;   // just above the ground it lies on
    if (i_Bend > 0.5) world = CW_BendWorld(world);
    vec4 view = u_View * vec4(world, 1.0);
    v_Corner = corner;
    v_Alpha = i_Color.a * FogKeep(-view.z);
    gl_Position = u_Proj * view;
}
