#pragma once
// What the operating system tells the game about the app as a whole: the
// window gained or lost focus (a phone app going to the background and
// back), and the app is about to quit. The game pauses on focus loss and
// shows its app-open ad on return; the window (or a test) raises them.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace eng {

// Listeners in the order they were added. Add returns a handle for Remove;
// a listener may add or remove listeners while being called (the change
// takes effect from the next call).
template <class... Args> class ListenerList {
public:
    using Handle = int;

    Handle Add(std::function<void(Args...)> f) {
        entries_.push_back({next_, std::move(f)});
        return next_++;
    }
    void Remove(Handle h) {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == h) {
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    void Invoke(Args... args) const {
        auto copy = entries_;
        for (auto& e : copy) e.second(args...);
    }
    size_t size() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

private:
    std::vector<std::pair<Handle, std::function<void(Args...)>>> entries_;
    Handle next_ = 1;
};

class AppEvents {
public:
    static inline ListenerList<bool> onFocusChanged;   // true: focus gained
    static inline ListenerList<> onQuit;

    static bool focused() { return focused_; }
    // Tells the listeners only when the focus really changed.
    static void SetFocus(bool hasFocus) {
        if (hasFocus == focused_) return;
        focused_ = hasFocus;
        onFocusChanged.Invoke(hasFocus);
    }
    // Tells the listeners once per run, however many ways the quit arrives
    // (window close, SDL_QUIT, a quit key).
    static void Quit() {
        if (quitting_) return;
        quitting_ = true;
        onQuit.Invoke();
    }
    static bool quitting() { return quitting_; }

    // Back to a fresh start (tests).
    static void Reset() {
        onFocusChanged.Clear();
        onQuit.Clear();
        focused_ = true;
        quitting_ = false;
    }

private:
    static inline bool focused_ = true;
    static inline bool quitting_ = false;
};

}  // namespace eng
