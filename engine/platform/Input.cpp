/*
 * Holds one process-wide input state that event sources push into and the game queries. BeginFrame
 * empties the per-frame lists but leaves held keys and the pointer's state alone, so it has to run
 * before a frame's events are pushed, or those events are lost.
 */
#include "engine/platform/Input.h"

#include <algorithm>

namespace eng {
namespace {
// Of these, pointer, down, up and actions last one frame; the rest carries over from frame to
// frame.
struct State {
    std::vector<PointerEvent> pointer;
    bool pointerDown = false;
    Vec2 pointerPos{};
    std::vector<std::string> held, down, up, actions;
    std::function<void(float, float)> haptics;
    int pulses = 0;
};
State& S() {
    static State s;
    return s;
}
bool Has(const std::vector<std::string>& v, const std::string& n) { return std::find(v.begin(), v.end(), n) != v.end(); }
}  // namespace

void Input::BeginFrame() {
    auto& s = S();
    s.pointer.clear();
    s.down.clear();
    s.up.clear();
    s.actions.clear();
}

void Input::PushPointer(const PointerEvent& e) {
    auto& s = S();
    s.pointer.push_back(e);
    s.pointerPos = {e.x, e.y};
    if (e.type == PointerEvent::Type::Down) s.pointerDown = true;
    if (e.type == PointerEvent::Type::Up) s.pointerDown = false;
}

const std::vector<PointerEvent>& Input::PointerEvents() { return S().pointer; }
bool Input::PointerDown() { return S().pointerDown; }
Vec2 Input::PointerPosition() { return S().pointerPos; }

void Input::PushKey(const std::string& name, bool isDown) {
    auto& s = S();
    if (isDown) {
        // A second press of a key already held is ignored, so GetKeyDown reports only the frame in
        // which the hold began.
        if (!Has(s.held, name)) {
            s.held.push_back(name);
            s.down.push_back(name);
        }
    } else {
        // The release is recorded even if the key was not held. A press and release within one
        // frame leave the name in both down and up, but not in held.
        s.held.erase(std::remove(s.held.begin(), s.held.end(), name), s.held.end());
        s.up.push_back(name);
    }
}

bool Input::GetKey(const std::string& name) { return Has(S().held, name); }
bool Input::GetKeyDown(const std::string& name) { return Has(S().down, name); }
bool Input::GetKeyUp(const std::string& name) { return Has(S().up, name); }

void Input::PushAction(const std::string& action) { S().actions.push_back(action); }
bool Input::GetActionDown(const std::string& action) { return Has(S().actions, action); }

void Input::Pulse(Haptic kind) {
    auto& s = S();
    // Counted before the backend test, so pulses can be observed without any rumble device.
    ++s.pulses;
    if (!s.haptics) return;
    switch (kind) {
        case Haptic::Light: s.haptics(0.25f, 0.04f); break;
        case Haptic::Medium: s.haptics(0.55f, 0.08f); break;
        case Haptic::Heavy: s.haptics(1.0f, 0.15f); break;
    }
}

void Input::SetHapticsBackend(std::function<void(float, float)> backend) { S().haptics = std::move(backend); }
int Input::pulseCount() { return S().pulses; }

void Input::Reset() {
    // Replacing the whole state would also drop the backend, so it is moved out first and put back
    // afterwards.
    auto haptics = std::move(S().haptics);
    S() = State{};
    S().haptics = std::move(haptics);
}

}  // namespace eng
