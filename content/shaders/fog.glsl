// Linear distance fog of the scene (RenderSettings).
uniform vec3 u_Fog;   // start, end, 1 when fog is on

// How much of a surface at view depth d shows through the fog: 1 near, 0 far.
float FogKeep(float d) {
    if (u_Fog.z < 0.5) return 1.0;
    return clamp((u_Fog.y - d) / max(u_Fog.y - u_Fog.x, 1e-4), 0.0, 1.0);
}
