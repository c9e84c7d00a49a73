// Meshes, one instance per MeshRenderer: the instance attributes carry the
// model matrix, the colour and the emission of its material.
#include "bend.glsl"
#include "fog.glsl"

layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 i_Model0;
layout(location = 3) in vec4 i_Model1;
layout(location = 4) in vec4 i_Model2;
layout(location = 5) in vec4 i_Model3;
layout(location = 6) in vec4 i_Color;
layout(location = 7) in vec4 i_Emission;   // rgb: given-off light; a: 1 for lit materials

uniform mat4 u_View;
uniform mat4 u_Proj;
uniform float u_Bend;   // 1: these materials take the world bend

out vec3 v_Normal;
out vec4 v_Color;
out vec4 v_Emission;
out float v_Fog;

void main() {
    mat4 model = mat4(i_Model0, i_Model1, i_Model2, i_Model3);
    vec3 world = (model * vec4(a_Position, 1.0)).xyz;
    if (u_Bend > 0.5) world = CW_BendWorld(world);
    // Normal through the inverse transpose of rotation * scale, which for
    // R * S is R * S^-1 = (R * S) * S^-2: no matrix inverse per vertex.
    mat3 m = mat3(model);
    vec3 scale2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    v_Normal = m * (a_Normal / max(scale2, vec3(1e-8)));
    v_Color = i_Color;
    v_Emission = i_Emission;
    vec4 view = u_View * vec4(world, 1.0);
    v_Fog = FogKeep(-view.z);
    gl_Position = u_Proj * view;
}
