/*
 * Turns a JSON table into three lookup maps, for keys, controller buttons and axis directions, and
 * uses them to translate key and button events into named actions pushed to Input. Load reads the
 * file and passes it to LoadJson, which validates every entry into local maps and stores them only
 * once all have passed. Names are kept in SDL's own spelling, so lookups must use that spelling
 * too. After a failed load the three maps are empty and the error text names the offending entry.
 */
#include "engine/platform/InputMap.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/JsonFile.h"
#include "engine/platform/Input.h"

namespace eng {

// This list is what Reader::Action accepts, so a new action must be added here before a table can
// use it.
const std::vector<std::string>& InputMap::KnownActions() {
    static const std::vector<std::string> actions = {"swipe_left", "swipe_right", "swipe_up", "swipe_down",
                                                     "double_tap", "pause",       "fullscreen", "quit"};
    return actions;
}

InputMap& InputMap::Current() {
    static InputMap map;
    return map;
}

std::string InputMap::CanonicalKeyName(const std::string& name) {
    // Both calls are table look-ups: no SDL_Init needed.
    SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    if (key == SDLK_UNKNOWN) return {};
    return SDL_GetKeyName(key);
}

namespace {

// Dumping the string as JSON adds the quotes and escapes special characters, which keeps error
// messages readable.
std::string Quote(const std::string& s) { return Json(s).dump(); }

std::string KnownList() {
    std::string out;
    for (const auto& a : InputMap::KnownActions()) out += (out.empty() ? "" : ", ") + a;
    return out;
}


// Validation helpers that share one file name and one error string. Both are references, so a
// Reader must not outlive the call that made it. Each check fills in the error before returning
// false, which lets callers simply return.
struct Reader {
    const std::string& file;
    std::string& error;

    // The result is always false, so a caller can report and leave in one statement. A message
    // reads like "input.json: keys.Foo: unknown key name".
    bool Fail(const std::string& where, const std::string& what) {
        error = file + ": " + where + ": " + what;
        return false;
    }
    bool Action(const Json& value, const std::string& where, std::string& out) {
        if (!value.is_string()) return Fail(where, "expected an action name, got " + value.dump());
        // Written before the name is checked, so out is meaningful only when the result is true.
        out = value.get<std::string>();
        const auto& known = InputMap::KnownActions();
        if (std::find(known.begin(), known.end(), out) == known.end())
            return Fail(where, "unknown action " + Quote(out) + " (known: " + KnownList() + ")");
        return true;
    }
    bool Object(const Json& value, const std::string& where) {
        if (!value.is_object()) return Fail(where, "expected an object, got " + value.dump());
        return true;
    }
    bool OnlyKeys(const Json& value, const std::string& where, std::initializer_list<std::string_view> allowed) {
        const std::string* key = FirstUnknownKey(value, allowed);
        if (!key) return true;
        std::string list;
        for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
        // At the top level `where` is empty, and the key is then named alone to avoid a leading
        // dot: "keyz", but "controller.axis" one level down.
        return Fail(where.empty() ? *key : where + "." + *key, "unknown entry (expected " + list + ")");
    }
};

}  // namespace

bool InputMap::Load(const std::string& path, const std::string& displayName, std::string& error) {
    // Cleared before reading, because LoadJson is not reached when the file can't be read and the
    // old bindings would otherwise stay in force.
    keys_.clear();
    buttons_.clear();
    axes_.clear();
    std::optional<Json> table = ReadJsonFile(path, displayName, error);
    if (!table) return false;
    return LoadJson(*table, displayName, error);
}

namespace {
// The content check reads the table into a map of its own: the game's stays as it is.
const bool checkRegistered = [] {
    // Runs during static initialisation; the bool exists only to give this call an initialiser to
    // run in.
    Content::RegisterConfigCheck("input", [](const Json& j, const std::string& displayName, std::string* error) {
        InputMap scratch;
        std::string why;
        const bool ok = scratch.LoadJson(j, displayName, why);
        // The caller may pass null for the error, while LoadJson needs a real string, hence the
        // local one.
        if (error) *error = why;
        return ok;
    });
    return true;
}();
}  // namespace

bool InputMap::LoadJson(const Json& table, const std::string& file, std::string& error) {
    keys_.clear();
    buttons_.clear();
    axes_.clear();
    deadZone_ = 0.5f;
    // Entries collect in these locals, so a failure half way through the table can't leave some of
    // its bindings active.
    std::map<std::string, std::string> keys, buttons, axes;
    float deadZone = 0.5f;
    Reader r{file, error};

    if (!table.is_object()) return r.Fail("(top)", "expected an object with \"keys\" and \"controller\"");
    if (!r.OnlyKeys(table, "", {"keys", "controller"})) return false;

    if (auto it = table.find("keys"); it != table.end()) {
        if (!r.Object(*it, "keys")) return false;
        for (auto k = it->begin(); k != it->end(); ++k) {
            const std::string where = "keys." + k.key();
            std::string name = CanonicalKeyName(k.key());
            if (name.empty()) return r.Fail(where, "unknown key name " + Quote(k.key()));
            // Duplicates are tested on the canonical name, since JSON sees "a" and "A" as
            // different keys while both mean "A" here.
            if (keys.count(name)) return r.Fail(where, "the key " + Quote(name) + " is mapped twice");
            std::string action;
            if (!r.Action(k.value(), where, action)) return false;
            keys[name] = action;
        }
    }

    if (auto it = table.find("controller"); it != table.end()) {
        const Json& c = *it;
        if (!r.Object(c, "controller")) return false;
        if (!r.OnlyKeys(c, "controller", {"deadZone", "buttons", "axes"})) return false;
        if (auto dz = c.find("deadZone"); dz != c.end()) {
            // The type is tested first because get<double> throws on a non-number. Both bounds are
            // exclusive, so 0 and 1 are themselves rejected.
            if (!dz->is_number() || !(dz->get<double>() > 0) || !(dz->get<double>() < 1))
                return r.Fail("controller.deadZone", "expected a number between 0 and 1 (exclusive), got " + dz->dump());
            deadZone = dz->get<float>();
        }
        if (auto b = c.find("buttons"); b != c.end()) {
            if (!r.Object(*b, "controller.buttons")) return false;
            for (auto k = b->begin(); k != b->end(); ++k) {
                const std::string where = "controller.buttons." + k.key();
                SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(k.key().c_str());
                if (button == SDL_CONTROLLER_BUTTON_INVALID)
                    return r.Fail(where, "unknown controller button " + Quote(k.key()) +
                                             " (a, b, x, y, back, start, dpup, dpdown, dpleft, dpright, ...)");
                // Stored under the name SDL gives the button, which is also the form
                // ActionForButton expects.
                std::string name = SDL_GameControllerGetStringForButton(button);
                if (buttons.count(name)) return r.Fail(where, "the button " + Quote(name) + " is mapped twice");
                std::string action;
                if (!r.Action(k.value(), where, action)) return false;
                buttons[name] = action;
            }
        }
        if (auto a = c.find("axes"); a != c.end()) {
            if (!r.Object(*a, "controller.axes")) return false;
            for (auto k = a->begin(); k != a->end(); ++k) {
                const std::string where = "controller.axes." + k.key();
                const std::string& entry = k.key();
                // The last character is the direction: "leftx-" splits into the axis "leftx" and
                // the sign '-'. An empty entry gets sign 0 and is rejected here, before size() - 1
                // below could wrap around.
                char sign = entry.empty() ? 0 : entry.back();
                if (sign != '-' && sign != '+')
                    return r.Fail(where, "an axis entry ends in - or + (\"leftx-\"), got " + Quote(entry));
                std::string axisName = entry.substr(0, entry.size() - 1);
                SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(axisName.c_str());
                if (axis == SDL_CONTROLLER_AXIS_INVALID)
                    return r.Fail(where, "unknown controller axis " + Quote(axisName) +
                                             " (leftx, lefty, rightx, righty, lefttrigger, righttrigger)");
                std::string name = std::string(SDL_GameControllerGetStringForAxis(axis)) + sign;
                if (axes.count(name)) return r.Fail(where, "the axis direction " + Quote(name) + " is mapped twice");
                std::string action;
                if (!r.Action(k.value(), where, action)) return false;
                axes[name] = action;
            }
        }
    }

    // Reached only when every entry was valid, so the new bindings and the dead zone take effect
    // together.
    keys_ = std::move(keys);
    buttons_ = std::move(buttons);
    axes_ = std::move(axes);
    deadZone_ = deadZone;
    return true;
}

// Returns null for an unmapped name. Otherwise the pointer leads into the map itself and is good
// only until the next load clears it.
static const std::string* Lookup(const std::map<std::string, std::string>& m, const std::string& k) {
    auto it = m.find(k);
    return it == m.end() ? nullptr : &it->second;
}

const std::string* InputMap::ActionForKey(const std::string& key) const { return Lookup(keys_, key); }
const std::string* InputMap::ActionForButton(const std::string& button) const { return Lookup(buttons_, button); }
const std::string* InputMap::ActionForAxis(const std::string& axis, int direction) const {
    // Rebuilds the stored form, so "leftx" with -1 looks up "leftx-". A direction of 0 counts as
    // "+".
    return Lookup(axes_, axis + (direction < 0 ? "-" : "+"));
}

void InputMap::ApplyKey(const std::string& key, bool down, bool repeat) const {
    if (repeat) return;
    // The key reaches Input whether or not it is mapped, and releases go through as well so that
    // it stops being held. Only a fresh press goes on to trigger an action.
    Input::PushKey(key, down);
    if (!down) return;
    if (const std::string* action = ActionForKey(key)) Input::PushAction(*action);
}

void InputMap::ApplyButton(const std::string& button, bool down) const {
    // Buttons have no held state in Input, so a release has nothing to update.
    if (!down) return;
    if (const std::string* action = ActionForButton(button)) Input::PushAction(*action);
}

}  // namespace eng
