#include "engine/core/Layers.h"

#include <array>

namespace eng {
namespace {
// The fixed table of the game's layers; indices are part of saved content.
constexpr std::array<std::string_view, 12> kNames = {
    "Default", "TransparentFX", "Ignore Raycast", "Water", "UI", "ZKT-Hero", "ZKT-Barrier",
    "ZKT-Terrain", "ZKT-Item", "ZKT-Enemy", "ZKT-Camera", "ZKT-Effect"};
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<int>(i);
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= static_cast<int>(kNames.size())) return {};
    return std::string(kNames[static_cast<size_t>(layer)]);
}

}  // namespace eng
