in vec2 v_Corner;
in float v_Alpha;

layout(location = 0) out vec4 o_Color;

void main() {
    float r = length(v_Corner);
    float a = v_Alpha * (1.0 - smoothstep(0.35, 1.0, r));
    if (a <= 0.0) discard;
    o_Color = vec4(0.0, 0.0, 0.0, a);
}
