#pragma once
// Global shader values by name, as every world material reads them (the
// world bend sends five of them). Ids are looked up once and reused.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Shader {
public:
    static int PropertyToID(const std::string& name);
    static const std::string& IdToName(int id);
    static void SetGlobalVector(int id, const Vec4& v);
    static void SetGlobalMatrix(int id, const Mat4& m);
    static void SetGlobalFloat(int id, float v);
    static Vec4 GetGlobalVector(int id);
    static Mat4 GetGlobalMatrix(int id);
    static float GetGlobalFloat(int id);
    // Bumped by every set: the renderer re-uploads only when it changed.
    static unsigned long long Version();
    // How many times each global was set (tests of "sent only on change").
    static unsigned long long SetCount(int id);
    static void ResetAll();
};

}  // namespace eng
