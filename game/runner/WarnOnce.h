#pragma once
// A content problem met every frame (a clip or child object a prefab lacks)
// is said once per key, not sixty times a second.
#include <string>
#include <unordered_set>

#include "engine/core/Log.h"

class WarnOnce {
public:
    template <class... A> void Warn(const std::string& key, const A&... parts) {
        if (seen_.insert(key).second) eng::Log::Warning(parts...);
    }
    bool Seen(const std::string& key) const { return seen_.count(key) > 0; }

private:
    std::unordered_set<std::string> seen_;
};
