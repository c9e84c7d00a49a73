// One triangle over the whole screen, on the far plane: drawn after the
// opaque meshes, only the pixels they left open run the sky. The view ray
// is found here; it is linear across the screen, so pixels only normalise it.
uniform mat4 u_InvViewProj;   // inverse of projection * view rotation (no translation)

out vec3 v_Ray;

void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    // w comes out the same at every corner (it depends on depth only).
    vec4 far = u_InvViewProj * vec4(p, 1.0, 1.0);
    v_Ray = far.xyz / far.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
