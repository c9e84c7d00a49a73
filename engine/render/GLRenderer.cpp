// The OpenGL backend: GL 3.3 core through libepoxy, shaders (content/shaders)
// kept to what GLSL ES 3.00 allows. It draws what RenderQueue works out for
// each camera: one instanced draw per opaque batch, the sky in the pixels
// left open, blob shadows, transparent batches, particles; and the UI draw
// list after the camera that carries it. Global shader values reach every
// uniform of the same name.
#include <epoxy/gl.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "engine/core/Content.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/gl/ShaderSource.h"

namespace eng {

namespace {

using render::Batch;
using render::CameraPass;
using render::InstanceData;
using render::QuadInstance;
using render::SceneLook;
using render::UiRun;

// The sign says whether a view keeps or mirrors handedness.
float Determinant3(const Mat4& m) {
    return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
           m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
           m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

// A uniform named like a global shader value ("_V_CW_Bend"): uploaded
// generically from eng::Shader whenever the globals change.
struct GlobalUniform {
    GLint location;
    GLenum type;
    int id;
};

struct Program {
    GLuint id = 0;
    std::vector<GlobalUniform> globals;
    unsigned long long globalsVersion = ~0ull;
    // Our own uniforms (named u_*), looked up once.
    GLint view = -1, proj = -1, bend = -1, fog = -1, fogColor = -1;
    GLint lightDir = -1, lightColor = -1, ambient = -1;
    GLint invViewProj = -1, skyTop = -1, skyHorizon = -1, bands = -1;
    GLint screen = -1, texture = -1;
};

struct MeshGpu {
    Ref<Mesh> mesh;           // empty once the mesh is gone (its address may come back)
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
};

struct TextureGpu {
    GLuint id = 0;
    uint64_t version = 0;
    int width = 0, height = 0;
    bool linear = true;
    long long lastUsed = 0;
};

void SetMatrix(GLint loc, const Mat4& m) {
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, m.m);
}
void SetVec3(GLint loc, const Vec3& v) {
    if (loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
}

class GLRenderer final : public render::QueuedRenderer {
public:
    GLRenderer() : QueuedRenderer(true) {}
    ~GLRenderer() override;
    bool Init(std::string& error);
    bool ReadPixels(int width, int height, std::vector<unsigned char>& rgba) override;

protected:
    void BeginFrame(int width, int height) override;
    void DrawPass(const CameraPass& pass, const SceneLook& look, int width, int height) override;
    void DrawUi(const DrawList2D& ui, const std::vector<UiRun>& runs, int width, int height) override;
    void ClearScreen() override;

private:
    bool Build(Program& p, const char* vertex, const char* fragment, std::string& error);
    bool Compile(GLenum stage, const std::string& dir, const char* name, GLuint& shader, std::string& error);
    void Use(Program& p);
    void SetLook(const Program& p, const SceneLook& look);
    void DrawSky(const CameraPass& pass, const SceneLook& look);
    MeshGpu& MeshFor(const Mesh* mesh);
    GLuint TextureFor(const Texture2D* texture);
    void UploadStream(GLuint buffer, size_t& capacity, const void* data, size_t bytes);
    void PointInstances(size_t first);
    void DrawQuads(Program& p, GLuint vao, GLuint vbo, size_t& capacity, const std::vector<QuadInstance>& quads,
                   const CameraPass& pass, const SceneLook& look);

    Program world_, sky_, particles_, shadow_, ui_;
    GLuint emptyVao_ = 0;
    GLuint instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    GLuint particleVao_ = 0, particleVbo_ = 0, shadowVao_ = 0, shadowVbo_ = 0;
    size_t particleCapacity_ = 0, shadowCapacity_ = 0;
    GLuint uiVao_ = 0, uiVbo_ = 0, uiEbo_ = 0;
    size_t uiVboCapacity_ = 0, uiEboCapacity_ = 0;
    GLuint white_ = 0;
    std::unordered_map<const Mesh*, MeshGpu> meshes_;
    std::unordered_map<const Texture2D*, TextureGpu> textures_;
    long long frame_ = 0;
};

GLRenderer::~GLRenderer() {
    if (!SDL_GL_GetCurrentContext()) return;   // the context went first: it took our objects with it
    for (auto& [m, g] : meshes_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ebo);
    }
    for (auto& [t, g] : textures_) glDeleteTextures(1, &g.id);
    GLuint vaos[] = {emptyVao_, particleVao_, shadowVao_, uiVao_};
    glDeleteVertexArrays(4, vaos);
    GLuint buffers[] = {instanceVbo_, particleVbo_, shadowVbo_, uiVbo_, uiEbo_};
    glDeleteBuffers(5, buffers);
    glDeleteTextures(1, &white_);
    for (Program* p : {&world_, &sky_, &particles_, &shadow_, &ui_})
        if (p->id) glDeleteProgram(p->id);
}

bool GLRenderer::Compile(GLenum stage, const std::string& dir, const char* name, GLuint& shader, std::string& error) {
    gl::ShaderSource src;
    if (!gl::LoadShaderSource(dir, name, src, error)) {
        error = "shader " + error;
        return false;
    }
    const char* parts[] = {gl::ShaderPrelude(), src.text.c_str()};
    shader = glCreateShader(stage);
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    error = std::string("shader ") + name + " (" + dir + "/" + name + ") does not compile:\n" +
            gl::DescribeShaderLog(log, src.files);
    glDeleteShader(shader);
    shader = 0;
    return false;
}

bool GLRenderer::Build(Program& p, const char* vertex, const char* fragment, std::string& error) {
    const std::string dir = Content::Root() + "/shaders";
    GLuint vs = 0, fs = 0;
    if (!Compile(GL_VERTEX_SHADER, dir, vertex, vs, error)) return false;
    if (!Compile(GL_FRAGMENT_SHADER, dir, fragment, fs, error)) {
        glDeleteShader(vs);
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(p.id, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(p.id, length, nullptr, log.data());
        log.resize(std::strlen(log.c_str()));
        error = std::string("shaders ") + vertex + " + " + fragment + " (" + dir + ") do not link:\n" + log;
        glDeleteProgram(p.id);
        p.id = 0;
        return false;
    }
    auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    p.view = loc("u_View");
    p.proj = loc("u_Proj");
    p.bend = loc("u_Bend");
    p.fog = loc("u_Fog");
    p.fogColor = loc("u_FogColor");
    p.lightDir = loc("u_LightDir");
    p.lightColor = loc("u_LightColor");
    p.ambient = loc("u_Ambient");
    p.invViewProj = loc("u_InvViewProj");
    p.skyTop = loc("u_SkyTop");
    p.skyHorizon = loc("u_SkyHorizon");
    p.bands = loc("u_Bands");
    p.screen = loc("u_Screen");
    p.texture = loc("u_Texture");

    // Every other active uniform is a global shader value, matched by name.
    GLint count = 0;
    glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p.id, static_cast<GLuint>(i), sizeof name, &len, &size, &type, name);
        std::string n(name, static_cast<size_t>(len));
        if (size != 1 || n.rfind("u_", 0) == 0 || n.rfind("gl_", 0) == 0) continue;
        if (type != GL_FLOAT && type != GL_FLOAT_VEC2 && type != GL_FLOAT_VEC3 && type != GL_FLOAT_VEC4 &&
            type != GL_FLOAT_MAT4 && type != GL_INT)
            continue;
        p.globals.push_back({glGetUniformLocation(p.id, n.c_str()), type, Shader::PropertyToID(n)});
    }
    return true;
}

void GLRenderer::Use(Program& p) {
    glUseProgram(p.id);
    if (p.globalsVersion == Shader::Version()) return;
    p.globalsVersion = Shader::Version();
    for (const GlobalUniform& g : p.globals) {
        switch (g.type) {
            case GL_FLOAT: glUniform1f(g.location, Shader::GetGlobalFloat(g.id)); break;
            case GL_INT: glUniform1i(g.location, static_cast<GLint>(Shader::GetGlobalFloat(g.id))); break;
            case GL_FLOAT_MAT4: glUniformMatrix4fv(g.location, 1, GL_FALSE, Shader::GetGlobalMatrix(g.id).m); break;
            default: {
                Vec4 v = Shader::GetGlobalVector(g.id);
                if (g.type == GL_FLOAT_VEC2) glUniform2f(g.location, v.x, v.y);
                else if (g.type == GL_FLOAT_VEC3) glUniform3f(g.location, v.x, v.y, v.z);
                else glUniform4f(g.location, v.x, v.y, v.z, v.w);
            }
        }
    }
}

bool GLRenderer::Init(std::string& error) {
    if (!SDL_GL_GetCurrentContext()) {
        error = "renderer: no current GL context";
        return false;
    }
    int version = epoxy_gl_version();
    if (epoxy_is_desktop_gl() ? version < 33 : version < 30) {
        error = "renderer: needs OpenGL 3.3 core or OpenGL ES 3.0, the context has " +
                std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        return false;
    }
    if (!Build(world_, "world.vert", "world.frag", error) || !Build(sky_, "sky.vert", "sky.frag", error) ||
        !Build(particles_, "particles.vert", "particles.frag", error) ||
        !Build(shadow_, "blob_shadow.vert", "blob_shadow.frag", error) || !Build(ui_, "ui.vert", "ui.frag", error))
        return false;

    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceVbo_);

    // Particles and shadows: four corners from gl_VertexID, one instance each.
    auto quadVao = [](GLuint& vao, GLuint& vbo) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        const GLsizei stride = sizeof(QuadInstance);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadInstance, center)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadInstance, color)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadInstance, bend)));
        for (GLuint a = 0; a < 3; ++a) glVertexAttribDivisor(a, 1);
    };
    quadVao(particleVao_, particleVbo_);
    quadVao(shadowVao_, shadowVbo_);

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiEbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiEbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, rgba)));
    glBindVertexArray(0);

    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    GLenum e = glGetError();
    if (e != GL_NO_ERROR) {
        error = "renderer: GL error " + std::to_string(e) + " while setting up";
        return false;
    }
    return true;
}

void GLRenderer::UploadStream(GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
    // Orphan the old store so the driver need not wait for draws still using it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

MeshGpu& GLRenderer::MeshFor(const Mesh* mesh) {
    MeshGpu& g = meshes_[mesh];
    const bool same = g.mesh.get() == mesh && g.version == mesh->version;
    if (same) return g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        for (GLuint a = 2; a <= 7; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    } else {
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(MeshVertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    g.mesh = const_cast<Mesh*>(mesh);
    g.version = mesh->version;
    g.indexCount = static_cast<GLsizei>(mesh->indices.size());
    return g;
}

// Points the bound VAO's instance attributes at instance `first` (GLES 3.0
// has no base-instance draws).
void GLRenderer::PointInstances(size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = sizeof(InstanceData);
    const size_t base = first * sizeof(InstanceData);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(InstanceData, model) + c * 4 * sizeof(float)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(InstanceData, emission)));
}

GLuint GLRenderer::TextureFor(const Texture2D* t) {
    if (!t || t->width <= 0 || t->height <= 0 ||
        t->rgba.size() < static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4)
        return white_;
    TextureGpu& g = textures_[t];
    g.lastUsed = frame_;
    if (g.id && g.version == t->version && g.width == t->width && g.height == t->height && g.linear == t->linear)
        return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba.data());
    const GLint filter = t->linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.version = t->version;
    g.width = t->width;
    g.height = t->height;
    g.linear = t->linear;
    return g.id;
}

void GLRenderer::BeginFrame(int width, int height) {
    ++frame_;
    // Textures the UI stopped using (a closed screen) are let go after a while.
    if (frame_ % 120 == 0) {
        // Meshes the library has let go (MeshLibrary::Clear) free their buffers.
        for (auto it = meshes_.begin(); it != meshes_.end();) {
            if (!it->second.mesh) {
                glDeleteVertexArrays(1, &it->second.vao);
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ebo);
                it = meshes_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (frame_ - it->second.lastUsed > 120) {
                glDeleteTextures(1, &it->second.id);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
}

void GLRenderer::ClearScreen() {
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLRenderer::SetLook(const Program& p, const SceneLook& look) {
    if (p.fog >= 0) glUniform3f(p.fog, look.fogStart, look.fogEnd, look.fog ? 1.0f : 0.0f);
    SetVec3(p.fogColor, look.fogColor);
    SetVec3(p.lightDir, look.lightDirection.Length() > 0 ? look.lightDirection / look.lightDirection.Length() : Vec3{0, 0, 1});
    SetVec3(p.lightColor, look.lightColor);
    SetVec3(p.ambient, look.ambient);
}

void GLRenderer::DrawQuads(Program& p, GLuint vao, GLuint vbo, size_t& capacity, const std::vector<QuadInstance>& quads,
                           const CameraPass& pass, const SceneLook& look) {
    if (quads.empty()) return;
    Use(p);
    SetMatrix(p.view, pass.view);
    SetMatrix(p.proj, pass.projection);
    SetLook(p, look);
    UploadStream(vbo, capacity, quads.data(), quads.size() * sizeof(QuadInstance));
    glBindVertexArray(vao);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(quads.size()));
}

void GLRenderer::DrawSky(const CameraPass& pass, const SceneLook& look) {
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    Use(sky_);
    Mat4 rotation = pass.view;
    rotation.at(0, 3) = rotation.at(1, 3) = rotation.at(2, 3) = 0;
    SetMatrix(sky_.invViewProj, (pass.projection * rotation).Inverse());
    SetVec3(sky_.skyTop, look.skyTop);
    SetVec3(sky_.skyHorizon, look.skyHorizon);
    if (sky_.bands >= 0) glUniform2f(sky_.bands, look.skyBands ? 1.0f : 0.0f, look.skyRotation);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_CULL_FACE);
}

void GLRenderer::DrawPass(const CameraPass& pass, const SceneLook& look, int width, int height) {
    GLbitfield clear = 0;
    if (pass.clearColor) {
        glClearColor(pass.background.x, pass.background.y, pass.background.z, 1.0f);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    if (pass.clearDepth) {
        glDepthMask(GL_TRUE);
        clear |= GL_DEPTH_BUFFER_BIT;
    }
    if (clear) glClear(clear);

    // The sky sits on the far plane. With a fresh depth buffer it goes after
    // the opaque meshes, so that only the pixels they leave open shade it;
    // over an old depth buffer it has to go first, untested.
    const bool skyLast = pass.drawSky && pass.clearDepth;
    if (pass.drawSky && !skyLast) {
        glDisable(GL_DEPTH_TEST);
        DrawSky(pass, look);
    }

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Mesh outsides wind counter-clockwise through a view that keeps the
    // world's handedness. The camera's view turns the left-handed world into
    // GL's right-handed view space, which mirrors the winding on screen.
    glFrontFace(Determinant3(pass.view) < 0 ? GL_CW : GL_CCW);

    if (!pass.batches.empty()) {
        UploadStream(instanceVbo_, instanceCapacity_, pass.instances.data(), pass.instances.size() * sizeof(InstanceData));
        Use(world_);
        SetMatrix(world_.view, pass.view);
        SetMatrix(world_.proj, pass.projection);
        SetLook(world_, look);
    }
    float bendNow = -1;
    auto drawBatches = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const Batch& b = pass.batches[i];
            MeshGpu& g = MeshFor(b.mesh);
            float bend = b.bend ? 1.0f : 0.0f;
            if (bend != bendNow && world_.bend >= 0) {
                glUniform1f(world_.bend, bend);
                bendNow = bend;
            }
            glBindVertexArray(g.vao);
            PointInstances(b.first);
            glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.count));
        }
    };
    drawBatches(0, pass.firstTransparent);
    if (skyLast) {
        glDepthMask(GL_FALSE);
        DrawSky(pass, look);   // depth-tested (LEQUAL) against the cleared far plane
    }

    // See-through things: blended, tested against the depth but not writing it.
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    if (!pass.shadows.empty()) {
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -1.0f);
        DrawQuads(shadow_, shadowVao_, shadowVbo_, shadowCapacity_, pass.shadows, pass, look);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
    }
    if (pass.firstTransparent < pass.batches.size()) {
        Use(world_);
        drawBatches(pass.firstTransparent, pass.batches.size());
    }
    if (!pass.particles.empty()) {
        glDisable(GL_CULL_FACE);
        DrawQuads(particles_, particleVao_, particleVbo_, particleCapacity_, pass.particles, pass, look);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void GLRenderer::DrawUi(const DrawList2D& ui, const std::vector<UiRun>& runs, int width, int height) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    Use(ui_);
    if (ui_.screen >= 0) glUniform2f(ui_.screen, static_cast<float>(width), static_cast<float>(height));
    if (ui_.texture >= 0) glUniform1i(ui_.texture, 0);
    glActiveTexture(GL_TEXTURE0);

    glBindVertexArray(uiVao_);
    UploadStream(uiVbo_, uiVboCapacity_, ui.vertices.data(), ui.vertices.size() * sizeof(Vertex2D));
    const size_t indexBytes = ui.indices.size() * sizeof(uint32_t);
    if (indexBytes > uiEboCapacity_) uiEboCapacity_ = std::max(indexBytes, uiEboCapacity_ * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiEboCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), ui.indices.data());

    for (const UiRun& r : runs) {
        if (r.clipped) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(r.clipX, height - r.clipY - r.clipH, r.clipW, r.clipH);   // GL counts rows from the bottom
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, TextureFor(r.texture));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(r.firstIndex) * sizeof(uint32_t)));
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

bool GLRenderer::ReadPixels(int width, int height, std::vector<unsigned char>& rgba) {
    if (width <= 0 || height <= 0) return false;
    const size_t stride = static_cast<size_t>(width) * 4;
    rgba.resize(stride * static_cast<size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL's rows run bottom to top; a picture file's top to bottom.
    std::vector<unsigned char> row(stride);
    for (int y = 0; y < height / 2; ++y) {
        unsigned char* a = rgba.data() + static_cast<size_t>(y) * stride;
        unsigned char* b = rgba.data() + static_cast<size_t>(height - 1 - y) * stride;
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;   // the frame is opaque
    return true;
}

}  // namespace

std::unique_ptr<Renderer> Renderer::CreateGL(std::string& error) {
    auto r = std::make_unique<GLRenderer>();
    if (!r->Init(error)) return nullptr;
    return r;
}

}  // namespace eng
