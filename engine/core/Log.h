#pragma once
// The debug log: plain lines on stderr at three levels. Tests can capture
// the lines through a sink. No formatting library: callers build the text.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>

namespace eng {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Write(LogLevel level, std::string_view line);
    // Replaces the output (nullptr restores stderr). Returns the previous sink.
    static Sink SetSink(Sink sink);
    // Only lines at or above this level are written (default Info).
    static void SetMinimumLevel(LogLevel level);

    template <class... A> static void Info(const A&... a) { Write(LogLevel::Info, Join(a...)); }
    template <class... A> static void Warning(const A&... a) { Write(LogLevel::Warning, Join(a...)); }
    template <class... A> static void Error(const A&... a) { Write(LogLevel::Error, Join(a...)); }

    template <class... A> static std::string Join(const A&... a) {
        std::ostringstream out;
        (out << ... << a);
        return out.str();
    }
};

// A problem met every frame (a clip or child object a prefab lacks) is said
// once per key, not sixty times a second.
class WarnOnce {
public:
    template <class... A> void Warn(const std::string& key, const A&... parts) {
        if (seen_.insert(key).second) Log::Warning(parts...);
    }
    bool Seen(const std::string& key) const { return seen_.count(key) > 0; }

private:
    std::unordered_set<std::string> seen_;
};

}  // namespace eng
