#include "app/Script.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <variant>
#include <cstdlib>
#include <iostream>

#include "app/App.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputMap.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Window.h"
#include "engine/ui/Controls.h"

namespace app {

bool ScriptRunner::Split(const std::string& line, std::vector<Word>& words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) { ++i; continue; }
        Word w;
        if (line[i] == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') { closed = true; ++i; break; }
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                w.text += line[i++];
            }
            if (!closed) return false;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w.text += line[i++];
        }
        words.push_back(std::move(w));
    }
    return true;
}

int ScriptRunner::Fail(int line, const std::string& message, int status) {
    err_ << "script:" << line << ": " << message << std::endl;
    return status;
}

namespace {
bool ParseNumber(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0' && std::isfinite(out);
}
bool ParseInt(const std::string& s, long long& out) {
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    return !s.empty() && end && *end == '\0';
}
// A script value: quoted = text; else a number, true/false, or a bare word.
eng::Json ValueOf(const ScriptRunner::Word& w) {
    if (w.quoted) return w.text;
    if (w.text == "true") return true;
    if (w.text == "false") return false;
    long long i;
    if (ParseInt(w.text, i)) return i;
    double d;
    if (ParseNumber(w.text, d)) return d;
    return w.text;
}
}  // namespace

void ScriptRunner::Pointer(eng::PointerEvent::Type type, double x, double y) {
    // Script pixels are --screen pixels; the window may draw at a higher density.
    const double sx = static_cast<double>(eng::Screen::width) / app_.options().screenWidth;
    const double sy = static_cast<double>(eng::Screen::height) / app_.options().screenHeight;
    eng::PointerEvent e;
    e.type = type;
    e.x = static_cast<float>(x * sx);
    e.y = static_cast<float>(y * sy);
    app_.QueuePointer(e);
    lastX_ = x;
    lastY_ = y;
    app_.Frame();
}

int ScriptRunner::Run(std::istream& in) {
    using PType = eng::PointerEvent::Type;
    constexpr PType kDown = PType::Down, kMove = PType::Move, kUp = PType::Up;
    std::string error;
    if (!app_.RunUntilReady(error)) {
        err_ << "quorvex: " << error << std::endl;
        return 1;
    }
    const float dt = app_.options().dt;
    std::string text;
    int lineNo = 0;
    std::vector<Word> w;
    while (std::getline(in, text)) {
        if (app_.QuitRequested()) break;   // lineNo stays the line that ended it
        ++lineNo;
        if (!Split(text, w)) return Fail(lineNo, "unterminated quote");
        if (w.empty() || w[0].text[0] == '#') continue;
        const std::string& cmd = w[0].text;
        const size_t args = w.size() - 1;
        auto expect = [&](size_t n, const char* form) -> bool {
            if (args == n) return true;
            Fail(lineNo, std::string("usage: ") + form);
            return false;
        };
        if (cmd == "wait") {
            double seconds;
            if (!expect(1, "wait SECONDS")) return 2;
            if (!ParseNumber(w[1].text, seconds) || seconds < 0) return Fail(lineNo, "wait: expected seconds, got \"" + w[1].text + "\"");
            long long frames = std::llround(seconds / dt);
            for (long long i = 0; i < frames && !app_.QuitRequested(); ++i) app_.Frame();
        } else if (cmd == "frames") {
            long long n;
            if (!expect(1, "frames N")) return 2;
            if (!ParseInt(w[1].text, n) || n < 0) return Fail(lineNo, "frames: expected a whole number, got \"" + w[1].text + "\"");
            for (long long i = 0; i < n && !app_.QuitRequested(); ++i) app_.Frame();
        } else if (cmd == "state") {
            if (!expect(0, "state")) return 2;
            out_ << app_.State().dump() << std::endl;
        } else if (cmd == "get") {
            if (!expect(1, "get NAME")) return 2;
            eng::Json v;
            if (!app_.Get(w[1].text, v, error)) return Fail(lineNo, error);
            out_ << eng::Json{{w[1].text, v}}.dump() << std::endl;
        } else if (cmd == "set") {
            if (!expect(2, "set NAME VALUE")) return 2;
            if (!app_.Set(w[1].text, ValueOf(w[2]), error)) return Fail(lineNo, error);
        } else if (cmd == "pref") {
            if (!expect(1, "pref KEY")) return 2;
            auto raw = eng::Preferences::Get().GetRaw(w[1].text);
            eng::Json v = nullptr;
            if (raw) std::visit([&](const auto& x) { v = x; }, *raw);
            out_ << eng::Json{{w[1].text, v}}.dump() << std::endl;
        } else if (cmd == "setpref") {
            if (!expect(3, "setpref KEY int|float|string VALUE")) return 2;
            auto& prefs = eng::Preferences::Get();
            const std::string& type = w[2].text;
            const std::string& value = w[3].text;
            if (type == "int") {
                long long n;
                if (!ParseInt(value, n) || n < INT32_MIN || n > INT32_MAX) return Fail(lineNo, "setpref: \"" + value + "\" is not an int");
                prefs.SetInt(w[1].text, static_cast<int>(n));
            } else if (type == "float") {
                double d;
                if (!ParseNumber(value, d)) return Fail(lineNo, "setpref: \"" + value + "\" is not a float");
                prefs.SetFloat(w[1].text, static_cast<float>(d));
            } else if (type == "string") {
                prefs.SetString(w[1].text, value);
            } else {
                return Fail(lineNo, "setpref: type must be int, float or string, got \"" + type + "\"");
            }
            if (!prefs.Save()) return Fail(lineNo, "setpref: the preferences could not be written", 1);
        } else if (cmd == "screenshot") {
            if (!expect(1, "screenshot PATH")) return 2;
            if (!app_.Screenshot(w[1].text, error)) return Fail(lineNo, error, app_.windowed() ? 1 : 2);
        } else if (cmd == "quit") {
            if (!expect(0, "quit")) return 2;
            return 0;
        } else if (cmd == "press" || cmd == "move" || cmd == "tap") {
            double x, y;
            const std::string form = cmd + " X Y";
            if (!expect(2, form.c_str())) return 2;
            if (!ParseNumber(w[1].text, x) || !ParseNumber(w[2].text, y))
                return Fail(lineNo, cmd + ": expected two numbers, got \"" + w[1].text + " " + w[2].text + "\"");
            if (cmd == "move") {
                if (!pressed_) return Fail(lineNo, "move: nothing is pressed (press first)");
                Pointer(kMove, x, y);
            } else {
                if (pressed_) return Fail(lineNo, cmd + ": the pointer is already pressed (release first)");
                Pointer(kDown, x, y);
                pressed_ = true;
                if (cmd == "tap") {
                    Pointer(kUp, x, y);
                    pressed_ = false;
                }
            }
        } else if (cmd == "release") {
            if (!expect(0, "release")) return 2;
            if (!pressed_) return Fail(lineNo, "release: nothing is pressed");
            Pointer(kUp, lastX_, lastY_);
            pressed_ = false;
        } else if (cmd == "swipe") {
            if (!expect(1, "swipe left|right|up|down")) return 2;
            const std::string& dir = w[1].text;
            double dx = 0, dy = 0;
            if (dir == "left") dx = -1;
            else if (dir == "right") dx = 1;
            else if (dir == "up") dy = -1;
            else if (dir == "down") dy = 1;
            else return Fail(lineNo, "swipe: expected left, right, up or down, got \"" + dir + "\"");
            if (pressed_) return Fail(lineNo, "swipe: the pointer is already pressed (release first)");
            const double cx = app_.options().screenWidth / 2.0, cy = app_.options().screenHeight / 2.0;
            constexpr double kLength = 200;
            Pointer(kDown, cx, cy);
            for (int i = 1; i <= 3; ++i) Pointer(kMove, cx + dx * kLength * i / 3, cy + dy * kLength * i / 3);
            Pointer(kUp, lastX_, lastY_);
        } else if (cmd == "key") {
            if (!expect(1, "key NAME")) return 2;
            if (!eng::InputMap::Current().ActionForKey(w[1].text))
                return Fail(lineNo, "key: \"" + w[1].text + "\" is not a key the game uses (content/config/input.json)");
            app_.QueueKey(w[1].text, true);
            app_.Frame();
            app_.QueueKey(w[1].text, false);
            app_.Frame();
        } else if (cmd == "click") {
            if (!expect(1, "click OBJECT-PATH")) return 2;
            eng::GameObject* o = eng::World::Get().Find(w[1].text);
            if (!o) return Fail(lineNo, "click: no object \"" + w[1].text + "\"");
            auto* button = o->GetComponent<eng::ui::Button>();
            if (!button) return Fail(lineNo, "click: \"" + w[1].text + "\" has no Button");
            if (!button->CanClick()) return Fail(lineNo, "click: \"" + w[1].text + "\" is hidden or not interactable");
            button->Click();
            app_.Frame();
        } else {
            return Fail(lineNo, "unknown command \"" + cmd + "\"");
        }
    }
    if (app_.LeftGame()) {
        // As the player would: the rest of the script has no game to drive.
        err_ << "quorvex: the game was left from the menu (line " << lineNo << "); the script ends there" << std::endl;
        return 0;
    }
    if (app_.QuitRequested()) {
        err_ << "quorvex: the window was closed before the script ended" << std::endl;
        return 1;
    }
    return 0;
}

}  // namespace app
