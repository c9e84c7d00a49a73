#pragma once
// Stepped routines as C++20 coroutines. A component starts one with
// StartRoutine(SomeRoutine()); inside, `co_await eng::WaitSeconds{3}` waits
// game time (stands still while the time scale is 0), WaitRealtime waits
// real time, NextFrame waits for the next frame's routine pass (after
// Update), EndOfFrame for the end of this frame (after LateUpdate), and
// WaitUntil for a condition tested once a frame. A routine runs up to its
// first wait inside StartRoutine, and is stopped when its component is
// destroyed or its object deactivated.
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace eng {

struct WaitSeconds { float seconds; };
struct WaitRealtime { float seconds; };
struct NextFrame {};
struct EndOfFrame {};
struct WaitUntil { std::function<bool()> condition; };

class Routine {
public:
    struct promise_type {
        enum class Wait { None, GameTime, RealTime, NextFrame, EndOfFrame, Until };
        Wait wait = Wait::None;
        double until = 0;
        long long sinceFrame = 0;
        std::function<bool()> condition;
        // A routine may stop itself (or deactivate or destroy its object)
        // while it runs; its frame is then destroyed once it next suspends.
        bool running = false;
        bool stopped = false;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(WaitRealtime w);
        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(EndOfFrame);
        std::suspend_always await_transform(WaitUntil w);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { if (h_) h_.destroy(); h_ = std::exchange(o.h_, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { if (h_) h_.destroy(); }

    Handle Release() { return std::exchange(h_, {}); }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_{};
};

// Identifies a started routine; 0 is "none".
using RoutineHandle = long long;

}  // namespace eng
