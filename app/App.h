#pragma once
// The executable's wiring: options, data folder and preferences, content,
// the start-up loader, the frame loop and the automation script.
#include <iosfwd>
#include <string>

#include "app/Options.h"
#include "engine/core/Reflect.h"

namespace app {

class App {
public:
    explicit App(Options options);
    ~App();

    // Everything before the first frame. False (with a message) when the
    // game cannot start: bad options, unreadable content.
    bool Boot(std::string& error);
    // One frame of the fixed headless frame time.
    void Frame();
    // Frames until the start-up loader has laid the track.
    bool RunUntilReady(std::string& error);
    bool Ready() const;

    // Runs a script; returns the process exit status.
    int RunScript(std::istream& in, std::ostream& out, std::ostream& err);
    // The whole program.
    int Run();

    // {"frame":..., "Modules.statusGame":..., "pieces":[...], ...}
    eng::Json State() const;
    // A `Modules` field or a field of a one-per-process component through
    // its static instance ("TerrainController.instance.runCodeTerrain").
    bool Get(const std::string& name, eng::Json& value, std::string& error) const;
    bool Set(const std::string& name, const eng::Json& value, std::string& error);

    const Options& options() const { return options_; }

private:
    const eng::FieldInfo* ResolveField(const std::string& name, void*& object, std::string& error) const;

    Options options_;
    std::string dataDir_;
    bool scriptMode_ = false;
};

// Where preferences, logs and analytics go: --data, else
// $XDG_DATA_HOME/quorvex, else ~/.local/share/quorvex.
std::string DataDirectory(const std::string& option);

}  // namespace app
