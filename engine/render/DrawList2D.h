#pragma once
// What the UI hands the renderer each frame: textured, coloured triangles
// in screen pixels (origin top left), in drawing order, with scissor rects.
#include <cstdint>
#include <vector>

namespace eng {

// A CPU image the renderer uploads (and re-uploads when `version` changes).
struct Texture2D {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;   // width * height * 4
    uint64_t version = 1;
    bool linear = true;          // filtering
};

struct Vertex2D {
    float x, y;     // pixels
    float u, v;
    uint32_t rgba;  // 0xAABBGGRR
};

struct DrawCmd2D {
    const Texture2D* texture = nullptr;   // nullptr: plain colour
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0;   // clipW == 0: no clip
};

struct DrawList2D {
    std::vector<Vertex2D> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCmd2D> commands;
    void Clear() { vertices.clear(); indices.clear(); commands.clear(); }
};

}  // namespace eng
