#pragma once
// Physics layers by name. Layer 0 is "Default"; content names a layer and
// the loader turns it into its index.
#include <string>
#include <string_view>

namespace eng {

class Layers {
public:
    static constexpr int kCount = 32;
    // Index of a layer name, or -1.
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
};

}  // namespace eng
