#pragma once
// The executable's wiring: options, data folder and preferences, content,
// the start-up loader, the window, renderer and sound, the frame loop and
// the automation script.
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"
#include "engine/platform/Input.h"
#include "engine/core/Reflect.h"

namespace eng {
struct DrawList2D;
class Renderer;
class Window;
}  // namespace eng

namespace app {

class App {
public:
    explicit App(Options options);
    ~App();

    // Everything before the first frame. False (with a message) when the
    // game cannot start: bad options, unreadable content.
    bool Boot(std::string& error);
    // Opens the window, the GL renderer and the sound device. Boot first.
    // `paced`: vsync or a sleep to about 60 frames a second; scripts and
    // benchmarks run unpaced. On failure returns false with the one-line
    // reason.
    bool OpenWindow(std::string& error, bool paced = true);
    bool windowed() const { return window_ != nullptr; }
    eng::Window* window() const { return window_.get(); }
    eng::Renderer* renderer() const { return renderer_.get(); }

    // One frame: window events, the world step (the fixed --dt, or the
    // real time since the last frame when playing in the window), then
    // drawing and presenting when there is a window.
    void Frame();
    // Closed window, quit key, or the player left the game from the menu:
    // the loops stop.
    bool QuitRequested() const;
    // The player left the game (the pause key on the menu), headless too.
    bool LeftGame() const { return leftGame_; }
    // Writes a PNG of the current frame (drawn again from the current
    // state, nothing advances). Needs the window.
    bool Screenshot(const std::string& path, std::string& error);
    // Frames until the start-up loader has laid the track.
    bool RunUntilReady(std::string& error);
    bool Ready() const;

    // Input for the coming frames, as the window would deliver it: pushed
    // at the start of the next frame, after the previous frame's input is
    // cleared (the automation's tap, press, move, release and key).
    void QueuePointer(const eng::PointerEvent& e);
    void QueueKey(const std::string& name, bool down);
    // Runs a script; returns the process exit status.
    int RunScript(std::istream& in, std::ostream& out, std::ostream& err);
    // The whole program.
    int Run();

    // {"frame":..., "Modules.statusGame":..., "pieces":[...], "hero":...,
    // "chaser":..., "camera":..., "hud":..., ...}
    eng::Json State() const;
    // A `Modules` field or a field of a one-per-process component through
    // its static instance ("TerrainController.instance.runCodeTerrain").
    bool Get(const std::string& name, eng::Json& value, std::string& error) const;
    bool Set(const std::string& name, const eng::Json& value, std::string& error);
    // Switches the self-player on or off (--autopilot, the script's `autopilot`).
    void SetAutopilot(bool on);

    const Options& options() const { return options_; }

private:
    void Render();
    // Seam: until the screen manager exists, a game over leaves no page;
    // the app makes the next main screen's page a moment later.
    void KeepMainPage();
    int RunGame();

    Options options_;
    std::string dataDir_;
    bool scriptMode_ = false;
    bool realTime_ = false;
    bool leftGame_ = false;        // frames advance by the clock (the interactive window)
    double lastFrame_ = 0;
    std::unique_ptr<eng::Window> window_;
    std::unique_ptr<eng::Renderer> renderer_;
    std::unique_ptr<eng::DrawList2D> uiList_;   // rebuilt each frame, storage kept
    std::vector<eng::PointerEvent> pendingPointer_;
    std::vector<std::pair<std::string, bool>> pendingKeys_;
    double pageGoneAt_ = -1;   // real time the page went away; -1 while it is there
    bool audioOpen_ = false;
};

// Where preferences, logs and analytics go: --data, else
// $XDG_DATA_HOME/quorvex, else ~/.local/share/quorvex.
std::string DataDirectory(const std::string& option);

}  // namespace app
