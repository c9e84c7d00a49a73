/*
 * Turns SDL events into engine input and runs the game window, from creating its OpenGL 3.3
 * context to swapping frames. PollEvents() hands each event to the pump, which pushes pointers,
 * keys and actions into Input and focus changes into AppEvents; what needs the window itself comes
 * back in a Requests value and is carried out before the next event. The pump keeps the finger,
 * mouse and stick state that tells a change from a repeat. Present() swaps and then holds the
 * pace, by vsync if that proves to wait, otherwise by sleeping.
 */
#include <epoxy/gl.h>

#include "engine/platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/AppEvents.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputMap.h"

namespace eng {

// ---- events --------------------------------------------------------------------

void EventPump::SetSizes(int windowW, int windowH, int drawableW, int drawableH) {
    // At least 1, because ScaleX() and ScaleY() divide by the window size and a size of 0 would
    // break them.
    windowW_ = std::max(windowW, 1);
    windowH_ = std::max(windowH, 1);
    drawableW_ = std::max(drawableW, 1);
    drawableH_ = std::max(drawableH, 1);
}

// Mouse positions come in window units, while the game draws in pixels: with an 800 wide window on
// a 1600 wide drawable, x 100 becomes 200.
float EventPump::ScaleX(float windowX) const { return windowX * static_cast<float>(drawableW_) / static_cast<float>(windowW_); }
float EventPump::ScaleY(float windowY) const { return windowY * static_cast<float>(drawableH_) / static_cast<float>(windowH_); }

int EventPump::FingerSlot(long long finger, bool create) {
    for (const auto& f : fingers_)
        if (f.first == finger) return f.second;
    if (!create) return -1;
    // The lowest free pointer id, so the first finger down is 0.
    int id = 0;
    // Ids are reused, not counted up: with 0 and 2 held, 0 is taken, 1 is free and the next finger
    // gets 1. The break leaves before ++id, so id still names the free one.
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (const auto& f : fingers_) taken = taken || f.second == id;
        if (!taken) break;
    }
    fingers_.push_back({finger, id});
    return id;
}

void EventPump::Action(const std::string* action, Requests& r) {
    if (!action) return;
    if (*action == "fullscreen") r.toggleFullscreen = true;
    if (*action == "quit") r.quit = true;
}

void EventPump::Handle(const SDL_Event& e, Requests& r) {
    using Type = PointerEvent::Type;
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            r.quit = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            AppEvents::SetFocus(false);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            AppEvents::SetFocus(true);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: AppEvents::SetFocus(true); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: AppEvents::SetFocus(false); break;
                case SDL_WINDOWEVENT_CLOSE: r.quit = true; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: r.resized = true; break;
                default: break;
            }
            break;

        // Mouse and touch are one pointer stream. SDL also turns touches
        // into mouse events (which == SDL_TOUCH_MOUSEID): those are dropped,
        // the finger events carry them.
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // An event that repeats the known state is dropped, so a release whose press was not
            // seen pushes nothing and downs and ups stay paired.
            if (down == mouseDown_) break;
            mouseDown_ = down;
            Input::PushPointer({down ? Type::Down : Type::Up, 0, ScaleX(static_cast<float>(e.button.x)),
                                ScaleY(static_cast<float>(e.button.y))});
            break;
        }
        case SDL_MOUSEMOTION:
            // Only a drag moves the pointer, as a finger would.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            Input::PushPointer({Type::Move, 0, ScaleX(static_cast<float>(e.motion.x)), ScaleY(static_cast<float>(e.motion.y))});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are 0..1 of the window.
            const float x = e.tfinger.x * static_cast<float>(drawableW_);
            const float y = e.tfinger.y * static_cast<float>(drawableH_);
            const long long finger = static_cast<long long>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (FingerSlot(finger, false) >= 0) break;   // already down
                Input::PushPointer({Type::Down, FingerSlot(finger, true), x, y});
            } else {
                int id = FingerSlot(finger, false);
                if (id < 0) break;   // went down before we were watching
                Input::PushPointer({e.type == SDL_FINGERUP ? Type::Up : Type::Move, id, x, y});
                if (e.type == SDL_FINGERUP)
                    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                                  [&](const auto& f) { return f.first == finger; }),
                                   fingers_.end());
            }
            break;
        }

        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const char* name = SDL_GetKeyName(e.key.keysym.sym);
            if (!name || !*name) break;
            const bool down = e.type == SDL_KEYDOWN;
            map_.ApplyKey(name, down, e.key.repeat != 0);
            // Repeats are left out: holding the fullscreen key would otherwise switch back and
            // forth.
            if (down && !e.key.repeat) Action(map_.ActionForKey(name), r);
            break;
        }

        // SDL puts a device index in "which" here, but an instance id in the removed event below;
        // OpenController() and CloseController() each expect their own kind.
        case SDL_CONTROLLERDEVICEADDED: r.controllerAdded = e.cdevice.which; break;
        case SDL_CONTROLLERDEVICEREMOVED:
            r.controllerRemoved = e.cdevice.which;
            // Forget the pad's sticks, whose map keys start with its instance id. erase() returns
            // the next iterator, since the erased one is no longer valid.
            for (auto it = axisState_.begin(); it != axisState_.end();)
                it = it->first.first == e.cdevice.which ? axisState_.erase(it) : std::next(it);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
            if (!name) break;
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            map_.ApplyButton(name, down);
            if (down) Action(map_.ActionForButton(name), r);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis));
            if (!name) break;
            // The axis runs from -32768 to 32767, so the lowest reading divides to just under -1
            // and the clamp brings it back.
            const float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
            int& state = axisState_[{e.caxis.which, e.caxis.axis}];
            const float dead = map_.deadZone();
            // One action per push past the dead zone; the stick re-arms once
            // it is back well inside it, so resting on the edge does not chatter.
            if (std::abs(v) >= dead) {
                // With a dead zone of 0.5 the re-arm limit is 0.375. Readings of 0.6, 0.45, 0.55,
                // 0.3, 0.6 fire at the first and the last: 0.45 changes nothing, 0.55 finds the
                // same direction, 0.3 clears the state. A jump from 0.6 to -0.6 fires at once, as
                // the direction differs.
                const int dir = v < 0 ? -1 : 1;
                if (state != dir) {
                    state = dir;
                    const std::string* action = map_.ActionForAxis(name, dir);
                    if (action) Input::PushAction(*action);
                    Action(action, r);
                }
            } else if (std::abs(v) < dead * 0.75f) {
                state = 0;
            }
            break;
        }
        default: break;
    }
}

// ---- the window ----------------------------------------------------------------

struct Window::SdlHandles {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // The context goes before its window and the window before the video subsystem. Open() creates
    // this object before it starts SDL, so its early returns release whatever exists by then.
    ~SdlHandles() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_VIDEO);
    }
};

namespace {

double Now() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, which would upset the pacing in
    // Present().
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// SDL falls back to an invisible EGL driver when no display is there; a
// game nobody can see is not what a player asked for. Unless
// SDL_VIDEODRIVER names a driver, only drivers with a screen are tried.
bool InitVideo(std::string& error) {
    const char* forced = std::getenv("SDL_VIDEODRIVER");
    if (forced && *forced) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        error = SDL_GetError();
        return false;
    }
    std::string reasons;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || !std::strcmp(name, "offscreen") || !std::strcmp(name, "dummy") || !std::strcmp(name, "evdev"))
            continue;
        // Override: an empty SDL_VIDEODRIVER in the environment would
        // otherwise win and let SDL try every driver.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name, SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        reasons += (reasons.empty() ? "" : "; ") + std::string(SDL_GetError());
    }
    // Takes the override off again, so the last driver tried does not stay forced after a failure.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, nullptr, SDL_HINT_OVERRIDE);
    error = reasons.empty() ? "no video driver" : reasons;
    return false;
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, const InputMap& map, std::string& error,
                                     Failure* failure) {
    // Every failed step returns through here, so a null window always comes with a message, and
    // with a reason when the caller passed a place for it.
    auto fail = [&](Failure f, std::string message) -> std::unique_ptr<Window> {
        if (failure) *failure = f;
        error = std::move(message);
        return nullptr;
    };
    if (failure) *failure = Failure::None;

    std::unique_ptr<Window> w(new Window(map));
    w->sdl_ = std::make_unique<SdlHandles>();
    std::string why;
    if (!InitVideo(why)) return fail(Failure::NoDisplay, "no display available (" + why +
                                                     "); run with --headless, or play without a screen in a virtual "
                                                     "display (xvfb-run) or SDL_VIDEODRIVER=offscreen (scripts and "
                                                     "screenshots)");
    // Controllers are optional: a failure only means none will be seen.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning("window: game controllers are not available (", SDL_GetError(), ")");

    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    w->sdl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       options.width, options.height,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->sdl_->window) {
        std::string sdlError = SDL_GetError();
        // Creating a GL window fails when the driver cannot give GL at all.
        return fail(Failure::NoWindow, "cannot open the game window (" + sdlError + ")");
    }
    w->sdl_->context = SDL_GL_CreateContext(w->sdl_->window);
    if (!w->sdl_->context)
        return fail(Failure::NoContext, "cannot create an OpenGL 3.3 core context (" + std::string(SDL_GetError()) + ")");
    if (SDL_GL_MakeCurrent(w->sdl_->window, w->sdl_->context) != 0)
        return fail(Failure::NoContext, "cannot make the OpenGL context current (" + std::string(SDL_GetError()) + ")");

    w->paced_ = options.paced;
    // Vsync can be refused (some X servers, Xvfb): not an error, the frame
    // loop then sleeps instead.
    w->vsync_ = options.paced && SDL_GL_SetSwapInterval(1) == 0;
    if (!options.paced) SDL_GL_SetSwapInterval(0);
    w->UpdateSizes();
    Log::Info("window: ", SDL_GetCurrentVideoDriver(), ", ", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              " on ", reinterpret_cast<const char*>(glGetString(GL_RENDERER)), ", ", w->drawableW_, "x", w->drawableH_,
              " pixels");

    // The callback holds a bare pointer to this window, so the destructor has to take it out
    // again.
    Input::SetHapticsBackend([win = w.get()](float strength, float seconds) { win->Rumble(strength, seconds); });
    return w;
}

Window::Window(const InputMap& map) : pump_(map) {}

Window::~Window() {
    // Rumble is unhooked before the pads it drives are closed. The pads are closed in this body
    // because it runs before the members are destroyed, and sdl_ shuts down the controller
    // subsystem they need.
    Input::SetHapticsBackend(nullptr);
    for (auto& c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c.second));
    controllers_.clear();
}

void Window::UpdateSizes() {
    SDL_GetWindowSize(sdl_->window, &windowW_, &windowH_);
    SDL_GL_GetDrawableSize(sdl_->window, &drawableW_, &drawableH_);
    pump_.SetSizes(windowW_, windowH_, drawableW_, drawableH_);
    Screen::width = drawableW_;
    Screen::height = drawableH_;
    Screen::dpiScale = windowW_ > 0 ? static_cast<float>(drawableW_) / static_cast<float>(windowW_) : 1.0f;
}

void Window::RequestQuit() {
    quit_ = true;
    AppEvents::Quit();
}

bool Window::PollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A new value for each event, so no request carries over. Sizes are updated before the
        // next event is read, so positions that follow a resize in the same queue scale by the new
        // size.
        EventPump::Requests r;
        pump_.Handle(e, r);
        if (r.resized) UpdateSizes();
        if (r.toggleFullscreen) SetFullscreen(!fullscreen_);
        if (r.controllerAdded >= 0) OpenController(r.controllerAdded);
        if (r.controllerRemoved >= 0) CloseController(r.controllerRemoved);
        if (r.quit) RequestQuit();
    }
    return !quit_;
}

void Window::SetFullscreen(bool on) {
    if (on == fullscreen_) return;
    // Desktop fullscreen keeps the display's mode: no mode switch, and the
    // game simply draws at the screen's size.
    if (SDL_SetWindowFullscreen(sdl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning("window: fullscreen could not be ", on ? "entered" : "left", " (", SDL_GetError(), ")");
        return;
    }
    // Set only once SDL agreed, so after a refusal the next toggle starts from the real state. The
    // sizes are read at once instead of waiting for a resize event.
    fullscreen_ = on;
    UpdateSizes();
}

void Window::OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Log::Warning("window: controller ", deviceIndex, " could not be opened (", SDL_GetError(), ")");
        return;
    }
    // Device indices shift as pads come and go; the instance id stays and is what the removal
    // event carries, so the list is keyed by it.
    int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    for (const auto& open : controllers_)
        if (open.first == id) {
            // Opening an open pad again returns the same object with one more reference; this
            // close gives just that one back.
            SDL_GameControllerClose(c);   // the same pad announced twice
            return;
        }
    controllers_.push_back({id, c});
    Log::Info("window: controller \"", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?", "\" connected");
}

void Window::CloseController(int instanceId) {
    for (auto it = controllers_.begin(); it != controllers_.end(); ++it)
        if (it->first == instanceId) {
            SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
            controllers_.erase(it);
            return;
        }
}

void Window::Rumble(float strength, float seconds) {
    // The clamp keeps the cast in range: 0.5 gives 32767, used for both motors, and 0.25 seconds
    // gives 250 ms. A negative duration becomes 0.
    const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
    const auto ms = static_cast<Uint32>(std::max(seconds, 0.0f) * 1000.0f);
    // Pads without a motor answer -1: nothing to feel, nothing to report.
    for (auto& c : controllers_) SDL_GameControllerRumble(static_cast<SDL_GameController*>(c.second), level, level, ms);
}

void Window::Present() {
    SDL_GL_SwapWindow(sdl_->window);
    if (!paced_) return;
    constexpr double kFrame = 1.0 / 60.0;
    const double now = Now();
    if (vsync_ && !vsyncTrusted_) {
        // Some drivers accept swap interval 1 and still do not wait (EGL
        // offscreen, some compositors): watch the first frames.
        if (probeFrames_ == 0) probeStart_ = now;
        // The first call only sets the start, so the 31st closes 30 intervals. An average of 1 ms
        // means the swap does not wait; at 60 Hz it is about 16.7 ms and at 144 Hz 6.9 ms, both
        // above the limit of 6 ms. vsyncTrusted_ marks the probe as finished whatever it found; if
        // the swap did not wait, vsync_ is cleared and later frames sleep.
        if (++probeFrames_ == 31) {
            const double perFrame = (now - probeStart_) / 30.0;
            vsyncTrusted_ = true;
            vsync_ = perFrame > 0.006;
            if (!vsync_) Log::Info("window: the swap does not wait for the display; pacing by sleep");
        }
        return;
    }
    if (vsync_) return;
    // Without the restart, a 2 second stall would be followed by about 120 frames with no sleep at
    // all while the deadlines catch up.
    if (nextFrame_ == 0 || now - nextFrame_ > 0.25) nextFrame_ = now;   // start, or after a long stall
    // Steps from the last deadline, not from now, so late wake-ups do not add up. After a deadline
    // of 10.000 s the next is 10.0167 s; a swap done at 10.005 s sleeps about 11.7 ms, and one
    // already past the deadline does not sleep.
    nextFrame_ += kFrame;
    const double wait = nextFrame_ - Now();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

}  // namespace eng
