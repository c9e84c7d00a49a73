/*
 * Runs automation scripts: text commands, one per line, that drive an App and print their results.
 * Run waits for the track, splits each line into words, finds the command in a table, checks the
 * word count and calls the handler. A handler returns nothing to go on or an exit status to stop,
 * so the first error ends the script. Commands that imitate a pointer or a key queue the input on
 * the app and step the frames that deliver it. pressed_, lastX_ and lastY_ carry the pointer from
 * one command to the next.
 */
#include "app/Script.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <variant>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <nlohmann/json.hpp>

#include "app/App.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputMap.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Window.h"
#include "engine/ui/Controls.h"

namespace app {

// White space separates words, and a quoted word may hold spaces. The line set a "x \"y\"" gives
// three words, the last one being x "y". A quote inside a bare word is an ordinary character. The
// result is false only when a closing quote is missing, while an empty line succeeds with no
// words.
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
                // Skips the backslash so that the next character is added as it stands. That makes
                // \" a quote that does not close the word, and \n the letter n, not a line break.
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

// Hands the status back, so a handler can report an error and end the script in a single return.
int ScriptRunner::Fail(int line, const std::string& message, int status) {
    err_ << "script:" << line << ": " << message << std::endl;
    return status;
}

namespace {
// The whole word has to be a number. isfinite refuses inf and nan, which strtod would accept.
bool ParseNumber(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0' && std::isfinite(out);
}
// Base 10 and the whole word only: "12" passes, "12.5" and "0x10" do not.
bool ParseInt(const std::string& s, long long& out) {
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    return !s.empty() && end && *end == '\0';
}
// A script value: quoted = text; else a number, true/false, or a bare word.
eng::Json ValueOf(const ScriptRunner::Word& w) {
    // Quotes keep text that would otherwise be read as something else: a quoted 12 or true stays a
    // string.
    if (w.quoted) return w.text;
    if (w.text == "true") return true;
    if (w.text == "false") return false;
    // The integer test comes first, so 3 stays an integer while 3.0 becomes a floating-point
    // value.
    long long i;
    if (ParseInt(w.text, i)) return i;
    double d;
    if (ParseNumber(w.text, d)) return d;
    return w.text;
}
}  // namespace

// Queues one event and runs the frame that delivers it, so each call costs a frame. lastX_ and
// lastY_ keep the unscaled script position, because release passes them through here again and
// scaled values would be scaled twice.
void ScriptRunner::Pointer(eng::PointerEvent::Type type, double x, double y) {
    // Script pixels are --screen pixels; the window may draw at a higher density.
    const double sx = static_cast<double>(eng::Screen::width) / app_.options().screenWidth;
    // With --screen 540x960 and an actual Screen of 1080x1920 both factors are 2, so the script
    // point 100 200 is delivered at 200 400.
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

// One script line as a handler sees it: its number and its words, the
// command first.
struct ScriptRunner::Line {
    int no;
    // Refers to the vector that Run refills for each line, so a Line must not be kept beyond its
    // handler call.
    const std::vector<Word>& words;
    // The index is not checked here. Run compares the word count with the command's row before
    // calling the handler, so a handler may use the words its row asks for.
    const std::string& arg(size_t i) const { return words[i].text; }
};

// The handlers are static functions, so the table can hold plain function pointers, and as members
// of a nested struct they may use the runner's private members.
struct ScriptRunner::Commands {
    // A handler's outcome: empty to go on with the next line, else the
    // script ends with that exit status.
    using Outcome = std::optional<int>;
    using Handler = Outcome (*)(ScriptRunner&, const Line&);
    struct Row {
        const char* name;
        size_t args;         // exactly this many words after the name
        const char* usage;   // shown when the count is wrong
        Handler handler;
        bool orMore = false; // at least `args` words
    };
    static const Row kTable[];

    // Converts seconds of game time to frames of the fixed step: 0.5 s at 1/60 s is 30 frames, and
    // less than half a step rounds to none. A quit ends the wait early, and Run then stops before
    // the next line.
    static Outcome Wait(ScriptRunner& r, const Line& l) {
        double seconds;
        if (!ParseNumber(l.arg(1), seconds) || seconds < 0)
            return r.Fail(l.no, "wait: expected seconds, got \"" + l.arg(1) + "\"");
        const long long frames = std::llround(seconds / r.app_.options().dt);
        for (long long i = 0; i < frames && !r.app_.QuitRequested(); ++i) r.app_.Frame();
        return {};
    }
    static Outcome Frames(ScriptRunner& r, const Line& l) {
        long long n;
        if (!ParseInt(l.arg(1), n) || n < 0)
            return r.Fail(l.no, "frames: expected a whole number, got \"" + l.arg(1) + "\"");
        for (long long i = 0; i < n && !r.app_.QuitRequested(); ++i) r.app_.Frame();
        return {};
    }
    static Outcome State(ScriptRunner& r, const Line&) {
        // endl flushes, so a process reading the output through a pipe gets the answer before the
        // next command runs.
        r.out_ << r.app_.State().dump() << std::endl;
        return {};
    }
    static Outcome Get(ScriptRunner& r, const Line& l) {
        eng::Json v;
        std::string error;
        if (!r.app_.Get(l.arg(1), v, error)) return r.Fail(l.no, error);
        // Prints an object with the requested name as its only key, so each answer says which
        // field it belongs to.
        r.out_ << eng::Json{{l.arg(1), v}}.dump() << std::endl;
        return {};
    }
    static Outcome Set(ScriptRunner& r, const Line& l) {
        std::string error;
        if (!r.app_.Set(l.arg(1), ValueOf(l.words[2]), error)) return r.Fail(l.no, error);
        return {};
    }
    // A key that is not stored prints null. The stored value is a variant, and visit copies
    // whichever type it holds into the JSON.
    static Outcome Pref(ScriptRunner& r, const Line& l) {
        auto raw = eng::Preferences::Get().GetRaw(l.arg(1));
        eng::Json v = nullptr;
        if (raw) std::visit([&](const auto& x) { v = x; }, *raw);
        r.out_ << eng::Json{{l.arg(1), v}}.dump() << std::endl;
        return {};
    }
    // The type is spelled out because the store has one setter per type, and the text 1 alone
    // could be an int, a float or a string.
    static Outcome SetPref(ScriptRunner& r, const Line& l) {
        auto& prefs = eng::Preferences::Get();
        const std::string& key = l.arg(1);
        const std::string& type = l.arg(2);
        const std::string& value = l.arg(3);
        if (type == "int") {
            long long n;
            // Checked before the narrowing cast: 3000000000 fits a long long but not an int, so it
            // is refused.
            if (!ParseInt(value, n) || n < INT32_MIN || n > INT32_MAX)
                return r.Fail(l.no, "setpref: \"" + value + "\" is not an int");
            prefs.SetInt(key, static_cast<int>(n));
        } else if (type == "float") {
            double d;
            if (!ParseNumber(value, d)) return r.Fail(l.no, "setpref: \"" + value + "\" is not a float");
            prefs.SetFloat(key, static_cast<float>(d));
        } else if (type == "string") {
            prefs.SetString(key, value);
        } else {
            return r.Fail(l.no, "setpref: type must be int, float or string, got \"" + type + "\"");
        }
        // Saved at once, so a write that fails is reported on the line that caused it.
        if (!prefs.Save()) return r.Fail(l.no, "setpref: the preferences could not be written", 1);
        return {};
    }
    static Outcome Screenshot(ScriptRunner& r, const Line& l) {
        std::string error;
        // Status 1 means there was a window but the picture could not be made; 2 means the script
        // asked for a screenshot in a run without a window.
        if (!r.app_.Screenshot(l.arg(1), error)) return r.Fail(l.no, error, r.app_.windowed() ? 1 : 2);
        return {};
    }
    // Zero is still a filled Outcome, so it ends the script with success; an empty one would go on
    // to the next line.
    static Outcome Quit(ScriptRunner&, const Line&) { return 0; }

    static Outcome AutopilotOnOff(ScriptRunner& r, const Line& l) {
        const std::string& v = l.arg(1);
        if (v != "on" && v != "off") return r.Fail(l.no, "autopilot: expected on or off, got \"" + v + "\"");
        r.app_.SetAutopilot(v == "on");
        return {};
    }
    // A word as the argument kind wants it: a text or an enum value is the
    // word itself, even when it looks like a number; the others are read as
    // `set` reads a value, so a word of the wrong kind is named in the error.
    static eng::Json ArgumentValue(const Word& w, const eng::MethodArgument* kind) {
        using K = eng::MethodArgument::Kind;
        if (kind && (kind->kind == K::text || kind->kind == K::enumeration)) return w.text;
        return ValueOf(w);
    }
    // Finds the method and the component it belongs to by name, turns the remaining words into
    // JSON arguments and invokes it.
    static Outcome Call(ScriptRunner& r, const Line& l) {
        eng::Component* object = nullptr;
        std::string error;
        const eng::MethodInfo* m = eng::FindMethodByName(l.arg(1), object, error);
        if (!m) return r.Fail(l.no, "call: " + error);
        std::vector<eng::Json> args;
        for (size_t i = 2; i < l.words.size(); ++i) {
            const size_t k = i - 2;
            // Words 0 and 1 are the command and the method name, so word 2 is argument 0. Words
            // beyond the declared arguments have no kind; they are read as plain values and still
            // passed to invoke, whose error is printed with the signature.
            args.push_back(ArgumentValue(l.words[i], k < m->arguments.size() ? &m->arguments[k] : nullptr));
        }
        if (!m->invoke(object, args, error)) return r.Fail(l.no, "call: " + l.arg(1) + m->Signature() + ": " + error);
        return {};
    }

    // press, move and tap share their two coordinates.
    static bool Coordinates(ScriptRunner& r, const Line& l, double& x, double& y, Outcome& failed) {
        if (ParseNumber(l.arg(1), x) && ParseNumber(l.arg(2), y)) return true;
        // Filled only when the result is false; the callers return it as their own outcome.
        failed = r.Fail(l.no, l.arg(0) + ": expected two numbers, got \"" + l.arg(1) + " " + l.arg(2) + "\"");
        return false;
    }
    // Tap runs this too, so the messages take the command's name from the line. Refusing a second
    // press keeps downs and ups alternating.
    static Outcome Press(ScriptRunner& r, const Line& l) {
        double x, y;
        Outcome failed;
        if (!Coordinates(r, l, x, y, failed)) return failed;
        if (r.pressed_) return r.Fail(l.no, l.arg(0) + ": the pointer is already pressed (release first)");
        r.Pointer(eng::PointerEvent::Type::Down, x, y);
        r.pressed_ = true;
        return {};
    }
    // A press frame followed by a release frame at the same point, two frames in all. A filled
    // outcome from Press means it was refused, and it is returned before any release is sent.
    static Outcome Tap(ScriptRunner& r, const Line& l) {
        Outcome pressed = Press(r, l);
        if (pressed) return pressed;
        r.Pointer(eng::PointerEvent::Type::Up, r.lastX_, r.lastY_);
        r.pressed_ = false;
        return {};
    }
    static Outcome Move(ScriptRunner& r, const Line& l) {
        double x, y;
        Outcome failed;
        if (!Coordinates(r, l, x, y, failed)) return failed;
        if (!r.pressed_) return r.Fail(l.no, "move: nothing is pressed (press first)");
        r.Pointer(eng::PointerEvent::Type::Move, x, y);
        return {};
    }
    // Takes no coordinates: the pointer lifts where the last press or move left it.
    static Outcome Release(ScriptRunner& r, const Line& l) {
        if (!r.pressed_) return r.Fail(l.no, "release: nothing is pressed");
        r.Pointer(eng::PointerEvent::Type::Up, r.lastX_, r.lastY_);
        r.pressed_ = false;
        return {};
    }
    // Starts at the centre of the --screen area and covers 200 pixels in three equal moves, five
    // frames with the down and the up. On 540x960 a left swipe starts at x = 270 and passes about
    // 203 and 137 to end at 70. Screen y grows downwards, so up is -1. pressed_ stays false, since
    // the down and the up are both sent here.
    static Outcome Swipe(ScriptRunner& r, const Line& l) {
        const std::string& dir = l.arg(1);
        double dx = 0, dy = 0;
        if (dir == "left") dx = -1;
        else if (dir == "right") dx = 1;
        else if (dir == "up") dy = -1;
        else if (dir == "down") dy = 1;
        else return r.Fail(l.no, "swipe: expected left, right, up or down, got \"" + dir + "\"");
        if (r.pressed_) return r.Fail(l.no, "swipe: the pointer is already pressed (release first)");
        const double cx = r.app_.options().screenWidth / 2.0, cy = r.app_.options().screenHeight / 2.0;
        constexpr double kLength = 200;
        r.Pointer(eng::PointerEvent::Type::Down, cx, cy);
        for (int i = 1; i <= 3; ++i)
            r.Pointer(eng::PointerEvent::Type::Move, cx + dx * kLength * i / 3, cy + dy * kLength * i / 3);
        r.Pointer(eng::PointerEvent::Type::Up, r.lastX_, r.lastY_);
        return {};
    }
    // An unknown name is refused before anything is queued. Down and up go into separate frames,
    // so the key is held for one whole frame.
    static Outcome Key(ScriptRunner& r, const Line& l) {
        const std::string& name = l.arg(1);
        if (!eng::InputMap::Current().ActionForKey(name))
            return r.Fail(l.no, "key: \"" + name + "\" is not a key the game uses (content/config/input.json)");
        r.app_.QueueKey(name, true);
        r.app_.Frame();
        r.app_.QueueKey(name, false);
        r.app_.Frame();
        return {};
    }
    // Calls the button directly, not through the pointer, so the script needs no coordinates.
    // CanClick is tested first, so a hidden or disabled button fails the line. The frame
    // afterwards lets the game act on the click before the next command.
    static Outcome Click(ScriptRunner& r, const Line& l) {
        const std::string& path = l.arg(1);
        eng::GameObject* o = eng::World::Get().Find(path);
        if (!o) return r.Fail(l.no, "click: no object \"" + path + "\"");
        auto* button = o->GetComponent<eng::ui::Button>();
        if (!button) return r.Fail(l.no, "click: \"" + path + "\" has no Button");
        if (!button->CanClick()) return r.Fail(l.no, "click: \"" + path + "\" is hidden or not interactable");
        button->Click();
        r.app_.Frame();
        return {};
    }
};

// The counts leave out the command word itself. Only call accepts more words than its count,
// because methods differ in how many arguments they take. A new command needs a handler above and
// a row here; Run needs no change.
const ScriptRunner::Commands::Row ScriptRunner::Commands::kTable[] = {
    {"wait", 1, "wait SECONDS", &Wait},
    {"frames", 1, "frames N", &Frames},
    {"state", 0, "state", &State},
    {"get", 1, "get NAME", &Get},
    {"set", 2, "set NAME VALUE", &Set},
    {"pref", 1, "pref KEY", &Pref},
    {"setpref", 3, "setpref KEY int|float|string VALUE", &SetPref},
    {"screenshot", 1, "screenshot PATH", &Screenshot},
    {"quit", 0, "quit", &Quit},
    {"press", 2, "press X Y", &Press},
    {"move", 2, "move X Y", &Move},
    {"tap", 2, "tap X Y", &Tap},
    {"release", 0, "release", &Release},
    {"swipe", 1, "swipe left|right|up|down", &Swipe},
    {"key", 1, "key NAME", &Key},
    {"click", 1, "click OBJECT-PATH", &Click},
    {"autopilot", 1, "autopilot on|off", &AutopilotOnOff},
    {"call", 1, "call NAME ARGS...", &Call, true},
};

// Blank lines and lines starting with # are skipped but still counted, so the numbers in messages
// match the script. The result is 0 at the end of the script or when the player left from the
// menu, 1 when start-up fails or the window is closed, and otherwise the status of the handler or
// error that stopped it.
int ScriptRunner::Run(std::istream& in) {
    std::string error;
    if (!app_.RunUntilReady(error)) {
        err_ << "quorvex: " << error << std::endl;
        return 1;
    }
    std::string text;
    int lineNo = 0;
    std::vector<Word> w;
    while (std::getline(in, text)) {
        if (app_.QuitRequested()) break;   // lineNo stays the line that ended it
        ++lineNo;
        if (!Split(text, w)) return Fail(lineNo, "unterminated quote");
        if (w.empty() || w[0].text[0] == '#') continue;
        const std::string& cmd = w[0].text;
        const Commands::Row* row = nullptr;
        for (const Commands::Row& r : Commands::kTable)
            if (cmd == r.name) row = &r;
        if (!row) return Fail(lineNo, "unknown command \"" + cmd + "\"");
        // The subtraction cannot wrap, because lines without words were skipped above. For "tap
        // 10" it gives 1 where the row wants 2, so the usage is shown.
        if (row->orMore ? w.size() - 1 < row->args : w.size() - 1 != row->args)
            return Fail(lineNo, std::string("usage: ") + row->usage);
        if (const Commands::Outcome end = row->handler(*this, Line{lineNo, w})) return *end;
    }
    // Tested before QuitRequested, which is true in this case as well; in the other order, leaving
    // from the menu would be reported as a closed window with status 1.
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
