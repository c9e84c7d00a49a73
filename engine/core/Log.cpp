/*
 * Sends each line that passes a shared minimum level to the installed sink, or to stderr when
 * there is none. The level test comes first, so a sink never receives a filtered line.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace eng {
namespace {
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
LogLevel& MinimumLevel() {
    static LogLevel level = LogLevel::Info;
    return level;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
    if (static_cast<int>(level) < static_cast<int>(MinimumLevel())) return;
    if (auto& sink = CurrentSink()) {
        sink(level, line);
        return;
    }
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    // A string_view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

Log::Sink Log::SetSink(Sink sink) {
    Sink old = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return old;
}

void Log::SetMinimumLevel(LogLevel level) { MinimumLevel() = level; }

}  // namespace eng
