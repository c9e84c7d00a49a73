#pragma once
// Draws the world: every active MeshRenderer through each enabled camera,
// then the UI draw list. Two backends: OpenGL 3.3 core (through libepoxy,
// shaders kept GLES 3.0-compatible) and a null backend for headless runs
// that does the same culling and batching bookkeeping without GL.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawList2D.h"

namespace eng {

class World;

struct RenderStats {
    int drawCalls = 0;
    int instances = 0;       // mesh instances drawn
    int culled = 0;
    int triangles = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // Needs a current GL 3.3 core context. Compiles every shader; on a
    // compile or link failure returns nullptr with the driver's message and
    // the shader's name in `error`.
    static std::unique_ptr<Renderer> CreateGL(std::string& error);
    static std::unique_ptr<Renderer> CreateNull();

    // One frame into the current framebuffer of w x h pixels.
    virtual void RenderFrame(World& world, int width, int height, const DrawList2D* ui) = 0;
    // RGBA8 rows top to bottom of the last frame; false without a GL backend.
    virtual bool ReadPixels(int width, int height, std::vector<unsigned char>& rgba) = 0;
    virtual const RenderStats& stats() const = 0;
};

// Writes RGBA8 pixels (rows top to bottom) as a PNG file.
bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba, std::string& error);

}  // namespace eng
