in vec2 v_Corner;
in vec4 v_Color;
in float v_Fog;

uniform vec3 u_FogColor;

layout(location = 0) out vec4 o_Color;

void main() {
    float edge = 1.0 - smoothstep(0.55, 1.0, length(v_Corner));
    if (edge <= 0.0) discard;
    o_Color = vec4(mix(u_FogColor, v_Color.rgb, v_Fog), v_Color.a * edge);
}
