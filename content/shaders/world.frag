// Flat (unlit) or lit by the one directional light, plus emission, in fog.
in vec3 v_Normal;
in vec4 v_Color;
in vec4 v_Emission;
in float v_Fog;

uniform vec3 u_LightDir;     // the way the light travels, unit length
uniform vec3 u_LightColor;   // colour x intensity; black without a light
uniform vec3 u_Ambient;
uniform vec3 u_FogColor;

layout(location = 0) out vec4 o_Color;

void main() {
    vec3 c = v_Color.rgb;
    if (v_Emission.a > 0.5) {
        float diffuse = max(dot(normalize(v_Normal), -u_LightDir), 0.0);
        c *= u_Ambient + u_LightColor * diffuse;
    }
    c += v_Emission.rgb;
    o_Color = vec4(mix(u_FogColor, c, v_Fog), v_Color.a);
}
