// A gradient from the horizon colour to the top colour by the height of the
// view ray, with faint bands of cloud that turn with the sky's "_Rotation".
in vec3 v_Ray;

uniform vec3 u_SkyTop;
uniform vec3 u_SkyHorizon;
uniform vec2 u_Bands;         // x: 1 to draw the bands; y: rotation in degrees

layout(location = 0) out vec4 o_Color;

void main() {
    vec3 dir = normalize(v_Ray);
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 c = mix(u_SkyHorizon, u_SkyTop, sqrt(up));
    if (u_Bands.x > 0.5) {
        float around = atan(dir.x, dir.z) + radians(u_Bands.y);
        float band = 0.5 + 0.5 * sin(around * 4.0 + 1.7 * sin(around * 3.0));
        float low = smoothstep(0.03, 0.15, up) * (1.0 - smoothstep(0.18, 0.4, up));
        c = mix(c, vec3(1.0), 0.12 * band * low);
    }
    o_Color = vec4(c, 1.0);
}
