// The world bend, applied to every vertex of a material with `bend` set.
// The world is simulated flat; only drawing curves it. The same function as
// TorvaneSettingTeam_Controller::TransformPoint (game/world/WorldBend.cpp):
// change both together.
//
// Globals, sent by the bend controller and the eagle eye on the camera:
//   _V_CW_PivotPoint_Position  the point the bend is measured from (xyz)
//   _V_CW_Bend                 bend strengths (xyz); negative x: road falls away
//   _V_CW_Bias                 flat distance before the bend starts (xyz, >= 0)
//   _V_CW_Camera2World, _V_CW_World2Camera   camera matrices (Perspective2D)
//   _V_CW_BendMode             0 ClassicRunner, 1 LittlePlanet, 2 Universal,
//                              3 Perspective2D, anything else: no bend

uniform vec4 _V_CW_PivotPoint_Position;
uniform vec4 _V_CW_Bend;
uniform vec4 _V_CW_Bias;
uniform mat4 _V_CW_Camera2World;
uniform mat4 _V_CW_World2Camera;
uniform float _V_CW_BendMode;

vec3 CW_BendWorld(vec3 worldPos) {
    const float k = 0.001;
    vec3 q = _V_CW_PivotPoint_Position.xyz;
    vec3 B = _V_CW_Bend.xyz;
    vec3 b = _V_CW_Bias.xyz;
    float dx = worldPos.x - q.x;
    float dz = worldPos.z - q.z;
    // The mode arrives as a float: take the nearest whole value.
    int mode = int(floor(_V_CW_BendMode + 0.5));

    if (mode == 0) {
        // ClassicRunner: signed distance, nothing behind the pivot moves.
        float h = max(dz - b.x, 0.0);
        float s = max(dz - b.y, 0.0);
        return vec3(worldPos.x - k * B.y * s * s, worldPos.y + k * B.x * h * h, worldPos.z);
    }
    if (mode == 1) {
        // LittlePlanet: falls away in every direction, vertical only.
        float a = max(abs(dz) - b.x, 0.0);
        float c = max(abs(dx) - b.z, 0.0);
        return vec3(worldPos.x, worldPos.y + k * (B.x * a * a + B.z * c * c), worldPos.z);
    }
    if (mode == 2) {
        // Universal: LittlePlanet plus the sideways swing, both ways along z.
        float a = max(abs(dz) - b.x, 0.0);
        float s = max(abs(dz) - b.y, 0.0);
        float c = max(abs(dx) - b.z, 0.0);
        return vec3(worldPos.x - k * B.y * s * s, worldPos.y + k * (B.x * a * a + B.z * c * c), worldPos.z);
    }
    if (mode == 3) {
        // Perspective2D: depth pushed by the height in camera space; the
        // pivot is added back so the result stays a world position.
        vec4 v = _V_CW_World2Camera * vec4(dx, worldPos.y - q.y, dz, 1.0);
        float e = max(abs(v.y) - b.x, 0.0);
        v.z = v.z - k * (B.x + B.y) * e * e;
        return (_V_CW_Camera2World * v).xyz + q;
    }
    return worldPos;
}
