/*
 * Turns the command line into an Options value and reports the first bad argument as a message.
 * ParseOptions walks the arguments once from left to right; a repeated option keeps its last
 * value, and options not given keep what the caller's struct already held. After a failure the
 * struct may be partly filled.
 */
#include "app/Options.h"

#include <cstdlib>
#include <string_view>

namespace app {

const char* Usage() {
    return "usage: quorvex [--headless] [--data DIR] [--content DIR] [--seed N] [--clock ISO-8601]\n"
           "               [--dt SECONDS] [--screen WxH] [--script FILE|-] [--autopilot]\n";
}

// strtof stops at the first character it cannot use, so the end pointer has to sit on the
// terminator: "0.5" passes, "0.5s" does not. out is written even when the result is false.
static bool ParseFloat(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && end && *end == '\0';
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Consumes the next argument whatever it looks like, so "--data --headless" makes
        // "--headless" the folder name.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--data") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--content") {
            if (!value(o.contentDir)) return false;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            char* end = nullptr;
            unsigned long n = std::strtoul(v.c_str(), &end, 10);
            // unsigned long can be wider than 32 bits, so the upper bound is tested before the
            // value is narrowed.
            if (v.empty() || *end != '\0' || n > 0xFFFFFFFFul) {
                error = "--seed expects a whole number, got \"" + v + "\"";
                return false;
            }
            o.seed = static_cast<unsigned>(n);
        } else if (a == "--clock") {
            if (!value(o.clock)) return false;
        } else if (a == "--dt") {
            if (!value(v)) return false;
            // Written as !(dt > 0) so that NaN, for which every ordering comparison is false, is
            // refused too.
            if (!ParseFloat(v, o.dt) || !(o.dt > 0) || o.dt > 1) {
                error = "--dt expects seconds between 0 and 1, got \"" + v + "\"";
                return false;
            }
        } else if (a == "--screen") {
            if (!value(v)) return false;
            int w = 0, h = 0;
            char x = 0, rest = 0;
            // The final %c catches trailing text: "540x960" fills two values and passes,
            // "540x960p" fills three and is refused.
            if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w <= 0 || h <= 0 || w > 16384 || h > 16384) {
                (void)x;
                error = "--screen expects WIDTHxHEIGHT, got \"" + v + "\"";
                return false;
            }
            o.screenWidth = w;
            o.screenHeight = h;
        } else if (a == "--script") {
            if (!value(o.script)) return false;
        } else {
            error = "unknown option " + std::string(a);
            return false;
        }
    }
    return true;
}

}  // namespace app
