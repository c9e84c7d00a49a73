in vec2 v_Uv;
in vec4 v_Color;

uniform sampler2D u_Texture;   // white when the command has no texture

layout(location = 0) out vec4 o_Color;

void main() {
    o_Color = texture(u_Texture, v_Uv) * v_Color;
}
