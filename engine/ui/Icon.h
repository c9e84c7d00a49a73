#pragma once
// Vector icons: content/icons/<name>.json, a list of filled shapes painted
// in order on a design box, rasterised with anti-aliasing when first drawn
// at a size (so headless runs never spend time on them).
//
//   { "viewBox": [64, 64],
//     "shapes": [
//       {"type": "circle",    "center": [32, 32], "radius": 28, "color": "#FFC83D"},
//       {"type": "circle",    "center": [32, 32], "radius": 24, "stroke": 3, "color": "#C88A12"},
//       {"type": "rect",      "min": [20, 16], "max": [28, 48], "color": "white"},
//       {"type": "roundrect", "min": [8, 8], "max": [56, 56], "radius": 10, "color": "#00000080"},
//       {"type": "polygon",   "points": [[24, 16], [48, 32], [24, 48]], "color": "white"},
//       {"type": "line",      "points": [[16, 16], [48, 48]], "width": 6, "color": "red"} ] }
//
// Coordinates are design units, x right and y down. Colours are names,
// "#RRGGBB", "#RRGGBBAA" or [r, g, b, a] in 0..1. "stroke" (circle, rect,
// roundrect) draws an outline of that width instead of filling; lines have
// round ends. The loader names the file and the field of any mistake.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/render/DrawList2D.h"

namespace eng::ui {

struct IconShape {
    enum class Kind { circle, rect, roundrect, polygon, line };
    Kind kind = Kind::circle;
    Vec4 color{1, 1, 1, 1};
    Vec2 center{};
    float radius = 0;           // circle radius, roundrect corner radius
    Vec2 min{}, max{};          // rect, roundrect
    std::vector<Vec2> points;   // polygon, line
    float width = 0;            // line width
    float stroke = 0;           // outline width; 0 fills
};

class Icon : public Asset {
public:
    Vec2 viewBox{64, 64};
    std::vector<IconShape> shapes;

    // Paints the icon over the whole of a width x height image (RGBA,
    // straight alpha; transparent pixels carry the nearest colour so that
    // filtering leaves no dark fringe).
    void Rasterize(int width, int height, Texture2D& out) const;
    // The icon rasterised with about `pixels` on its longer side, rounded
    // up to a power of two from 32 to 512; made on first use and kept.
    const Texture2D* Texture(int pixels);
    size_t textureCount() const { return textures_.size(); }

private:
    std::map<int, std::unique_ptr<Texture2D>> textures_;
};

// The content loader's reader for files under icons/.
std::unique_ptr<Asset> ReadIcon(const Json& j, LoadContext& ctx);
// Parses an icon from JSON; `ctx` names the file in messages.
void ParseIcon(const Json& j, LoadContext& ctx, Icon& out);

}  // namespace eng::ui
