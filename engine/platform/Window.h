#pragma once
// The game window: SDL2 video with an OpenGL 3.3 core context made current,
// the event pump (mouse, touch, keys, game controllers, focus, quit,
// fullscreen) and frame pacing.
//
// Pixels: the game's screen is the window's drawable (its framebuffer), in
// pixels, origin top left. The renderer draws into it, the UI lays out in
// it, and pointer positions are given in it: mouse positions (window
// units) and touch positions (0..1 of the window) are scaled to drawable
// pixels, so on a high-DPI display a tap lands on the pixel that was drawn
// there. Without high DPI the window and the drawable are the same size;
// the window opens at --screen and may then be resized.
//
// Does not: call SDL_Init(SDL_INIT_VIDEO) until Open (headless runs never
// open a window), or pick SDL's invisible "offscreen"/"dummy" drivers by
// itself: without a display Open fails, unless SDL_VIDEODRIVER names one.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

union SDL_Event;

namespace eng {

class InputMap;

// The game's screen in pixels: the drawable of the window, or --screen when
// headless. Updated by the window when it is resized.
struct Screen {
    static inline int width = 540;
    static inline int height = 960;
    static inline float dpiScale = 1.0f;   // drawable pixels per window unit
};

// Turns SDL events into eng::Input and eng::AppEvents. Needs no window, so
// tests can feed it events.
class EventPump {
public:
    explicit EventPump(const InputMap& map) : map_(map) {}

    // What the window has to do after an event.
    struct Requests {
        bool quit = false;
        bool toggleFullscreen = false;
        bool resized = false;
        int controllerAdded = -1;     // joystick device index to open
        int controllerRemoved = -1;   // instance id to close
    };

    // Window size in window units and drawable size in pixels.
    void SetSizes(int windowW, int windowH, int drawableW, int drawableH);
    void Handle(const SDL_Event& e, Requests& r);

    // Touch fingers currently down and the pointer ids they were given.
    size_t fingersDown() const { return fingers_.size(); }

private:
    float ScaleX(float windowX) const;
    float ScaleY(float windowY) const;
    int FingerSlot(long long finger, bool create);
    void Action(const std::string* action, Requests& r);

    const InputMap& map_;
    int windowW_ = 1, windowH_ = 1, drawableW_ = 1, drawableH_ = 1;
    bool mouseDown_ = false;
    std::vector<std::pair<long long, int>> fingers_;   // SDL finger id -> pointer id
    std::map<std::pair<int, int>, int> axisState_;     // (controller, axis) -> -1, 0, +1
};

struct WindowOptions {
    std::string title = "Quorvex";
    int width = 540;      // window units
    int height = 960;
    // true: vsync where available, else sleep to about 60 frames a second.
    // false: present as fast as possible (scripted runs).
    bool paced = true;
};

class Window {
public:
    enum class Failure { None, NoDisplay, NoContext, NoWindow };

    // Opens the window with a current GL 3.3 core context (what
    // Renderer::CreateGL needs). On failure returns nullptr with a one-line
    // reason in `error`; `failure` says which step failed.
    static std::unique_ptr<Window> Open(const WindowOptions& options, const InputMap& map, std::string& error,
                                        Failure* failure = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Pumps every waiting event into eng::Input / eng::AppEvents, toggles
    // fullscreen, opens and closes controllers. False once a quit was asked
    // for (window closed, SDL_QUIT, the "quit" action).
    bool PollEvents();
    bool quitRequested() const { return quit_; }
    void RequestQuit();

    // Shows the frame, then paces: vsync where it works, else a sleep to
    // about 60 frames a second.
    void Present();

    int drawableWidth() const { return drawableW_; }
    int drawableHeight() const { return drawableH_; }
    int windowWidth() const { return windowW_; }
    int windowHeight() const { return windowH_; }

    bool fullscreen() const { return fullscreen_; }
    void SetFullscreen(bool on);
    // Whether the swap waits for the display (known after a few frames).
    bool vsync() const { return vsync_; }
    int controllersOpen() const { return static_cast<int>(controllers_.size()); }

private:
    explicit Window(const InputMap& map);
    void UpdateSizes();
    void OpenController(int deviceIndex);
    void CloseController(int instanceId);
    void Rumble(float strength, float seconds);

    struct SdlHandles;
    std::unique_ptr<SdlHandles> sdl_;
    EventPump pump_;
    std::vector<std::pair<int, void*>> controllers_;   // instance id, SDL_GameController*
    int windowW_ = 0, windowH_ = 0, drawableW_ = 0, drawableH_ = 0;
    bool quit_ = false;
    bool fullscreen_ = false;
    bool paced_ = true;
    bool vsync_ = false;         // swap interval 1 accepted and seen to wait
    bool vsyncTrusted_ = false;  // decided after the first frames
    int probeFrames_ = 0;
    double probeStart_ = 0;
    double nextFrame_ = 0;       // for the sleep pacing, seconds
};

}  // namespace eng
