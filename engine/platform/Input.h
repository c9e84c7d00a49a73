#pragma once
// Input as the game sees it: one pointer stream (mouse and touch alike, in
// screen pixels, origin top left), keys by name, and named actions that
// keys and the game controller are mapped to by a table in content
// (content/config/input.json). The window and the automation script both
// push into it; the game reads it during the frame.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

struct PointerEvent {
    enum class Type { Down, Move, Up };
    Type type = Type::Down;
    int id = 0;          // 0 the mouse / first finger
    float x = 0, y = 0;  // screen pixels
};

class Input {
public:
    // Called by the frame loop before events of the new frame are pushed.
    static void BeginFrame();

    static void PushPointer(const PointerEvent& e);
    static const std::vector<PointerEvent>& PointerEvents();   // this frame's, in order
    static bool PointerDown();              // a pointer is held
    static Vec2 PointerPosition();

    // Key names as SDL names them ("Left", "A", "Space", "Escape", "F11").
    static void PushKey(const std::string& name, bool down);
    static bool GetKey(const std::string& name);
    static bool GetKeyDown(const std::string& name);
    static bool GetKeyUp(const std::string& name);

    // Actions ("swipe_left", "swipe_right", "swipe_up", "swipe_down",
    // "double_tap", "pause", "fullscreen", ...) this frame.
    static void PushAction(const std::string& action);
    static bool GetActionDown(const std::string& action);

    // Haptics: strength 0..1 for `seconds`; the window sets the backend
    // (controller rumble). Without one the pulse is only counted.
    enum class Haptic { Light, Medium, Heavy };
    static void Pulse(Haptic kind);
    static void SetHapticsBackend(std::function<void(float strength, float seconds)> backend);
    static int pulseCount();

    static void Reset();
};

}  // namespace eng
