#pragma once
// What keys and game-controller inputs mean to the game: a small table in
// content/config/input.json, for example
//
//   {
//     "keys": {"Left": "swipe_left", "A": "swipe_left", "Space": "double_tap", "Escape": "pause"},
//     "controller": {
//       "deadZone": 0.5,
//       "buttons": {"dpleft": "swipe_left", "start": "pause"},
//       "axes": {"leftx-": "swipe_left", "leftx+": "swipe_right"}
//     }
//   }
//
// Keys are named as SDL names them (case does not matter: "space" is
// "Space"), buttons and axes as SDL's game-controller database does; an
// axis entry ends in "-" or "+" for the direction past the dead zone.
// Every problem is an error naming the file and the entry.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"

namespace eng {

class InputMap {
public:
    // The actions the game understands.
    static const std::vector<std::string>& KnownActions();

    // Replaces the table. On an error the table is left empty and `error`
    // reads "config/input.json: keys.Foo: unknown key name \"Foo\"".
    bool Load(const std::string& path, const std::string& displayName, std::string& error);
    bool LoadJson(const Json& table, const std::string& displayName, std::string& error);

    // The action of a key (SDL key name as events give it), a controller
    // button ("dpleft") or an axis direction ("leftx", -1 or +1); nullptr
    // when unmapped.
    const std::string* ActionForKey(const std::string& key) const;
    const std::string* ActionForButton(const std::string& button) const;
    const std::string* ActionForAxis(const std::string& axis, int direction) const;
    float deadZone() const { return deadZone_; }

    // Pushes a key change into eng::Input, and the key's action when it
    // goes down (key repeat does not repeat the action).
    void ApplyKey(const std::string& key, bool down, bool repeat = false) const;
    void ApplyButton(const std::string& button, bool down) const;

    // SDL's own spelling of a key name ("space" -> "Space"), empty when SDL
    // has no such key.
    static std::string CanonicalKeyName(const std::string& name);

    // The table the window and the script use.
    static InputMap& Current();

private:
    std::map<std::string, std::string> keys_, buttons_, axes_;
    float deadZone_ = 0.5f;
};

}  // namespace eng
