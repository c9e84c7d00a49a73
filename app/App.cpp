#include "app/App.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include "app/Script.h"
#include "app/StartupLoader.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/Preferences.h"
#include "game/state/GameClock.h"
#include "game/state/Modules.h"
#include "game/state/SaveLoadData.h"
#include "game/world/CreatePoolTerrains.h"
#include "game/world/PieceFormat.h"
#include "game/world/TerrainController.h"
#include "game/world/TerrainInformation.h"

namespace app {

std::string DataDirectory(const std::string& option) {
    if (!option.empty()) return option;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/quorvex";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/quorvex";
    return "./quorvex-data";
}

App::App(Options options) : options_(std::move(options)) {}

App::~App() {
    eng::World::Get().Clear();
    eng::Preferences::Get().Close();
}

bool App::Boot(std::string& error) {
    eng::Time::Reset();
    eng::Random::InitState(options_.seed ? *options_.seed : std::random_device{}());
    if (!options_.clock.empty()) {
        DateTime start;
        std::string why;
        if (!GameClock::ParseIso(options_.clock, start, &why)) {
            error = "--clock: " + why;
            return false;
        }
        GameClock::SetStart(start);
    }

    dataDir_ = DataDirectory(options_.dataDir);
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    if (ec) {
        error = "cannot create the data folder " + dataDir_ + ": " + ec.message();
        return false;
    }
    eng::Preferences::Get().Open(dataDir_ + "/prefs.db");

    eng::Content::SetRoot(options_.contentDir.empty() ? std::string(QUORVEX_CONTENT_DIR) : options_.contentDir);
    RegisterPieceFormat();
    if (!SaveLoadData::LoadSettings(eng::Content::Root())) {
        error = "the save settings (content/config/save.json) could not be read";
        return false;
    }

    eng::GameObject* boot = eng::World::Get().CreateGameObject("StartupLoader");
    eng::World::Get().DontDestroyOnLoad(boot);
    boot->AddComponent<StartupLoader>();
    return true;
}

bool App::Ready() const { return StartupLoader::instance && StartupLoader::instance->ready; }

void App::Frame() { eng::World::Get().Tick(options_.dt); }

bool App::RunUntilReady(std::string& error) {
    // Generous: the pool builds one piece per physics step.
    const long long limit = static_cast<long long>(120.0f / options_.dt);
    for (long long i = 0; i < limit; ++i) {
        if (Ready()) return true;
        if (StartupLoader::instance && !StartupLoader::instance->error.empty()) {
            error = StartupLoader::instance->error;
            return false;
        }
        Frame();
    }
    error = "the track was not ready after 120 s of start-up";
    return false;
}

eng::Json App::State() const {
    eng::Json s = eng::Json::object();
    s["frame"] = eng::Time::frameCount;
    s["time"] = eng::Time::time;
    s["realtime"] = eng::Time::realtimeSinceStartup;
    s["ready"] = Ready();
    s["Modules.statusGame"] = eng::EnumName(Modules::statusGame);
    s["Modules.speedGame"] = Modules::speedGame;
    s["Modules.speedAddMoreUse"] = Modules::speedAddMoreUse;
    s["Modules.scorePlayer"] = Modules::scorePlayer;
    eng::Json pool = eng::Json::object();
    if (auto env = Modules::poolTerrains)
        if (auto* p = env->GetComponent<CreatePoolTerrains>()) {
            pool["built"] = p->runTime;
            pool["total"] = p->totalObject;
            pool["percent"] = p->GetPercent();
        }
    s["pool"] = pool;
    eng::Json pieces = eng::Json::array();
    if (auto tc = TerrainController::instance) {
        s["scoreText"] = tc->scoreText;
        s["indexScenesNow"] = tc->indexScenesNow;
        s["runCodeTerrain"] = tc->runCodeTerrain;
        for (const auto& piece : tc->listShowTerrain)
            if (auto* info = piece.get())
                pieces.push_back({{"code", info->codeTerrain},
                                  {"z", info->gameObject()->position().z},
                                  {"id", info->gameObject()->GetInstanceID()}});
    }
    s["pieces"] = pieces;
    return s;
}

const eng::FieldInfo* App::ResolveField(const std::string& name, void*& object, std::string& error) const {
    object = nullptr;
    size_t dot = name.find('.');
    if (dot == std::string::npos) {
        error = "expected Modules.field or Type.instance.field, got \"" + name + "\"";
        return nullptr;
    }
    std::string owner = name.substr(0, dot);
    std::string rest = name.substr(dot + 1);
    if (const eng::StaticTable* t = eng::TypeRegistry::FindStatics(owner)) {
        const eng::FieldInfo* f = t->FindField(rest);
        if (!f) error = owner + " has no field \"" + rest + "\"";
        return f;
    }
    const eng::TypeInfo* type = eng::TypeRegistry::Find(owner);
    if (!type) {
        error = "unknown name \"" + owner + "\"";
        return nullptr;
    }
    if (rest.rfind("instance.", 0) != 0 || !type->instance) {
        error = owner + " has no static instance to read through";
        return nullptr;
    }
    std::string field = rest.substr(9);
    eng::Component* c = type->instance();
    if (!c) {
        error = owner + ".instance is empty";
        return nullptr;
    }
    const eng::FieldInfo* f = type->FindField(field);
    if (!f) {
        error = owner + " has no field \"" + field + "\"";
        return nullptr;
    }
    object = c;
    return f;
}

bool App::Get(const std::string& name, eng::Json& value, std::string& error) const {
    void* object = nullptr;
    const eng::FieldInfo* f = ResolveField(name, object, error);
    if (!f) return false;
    value = f->write(object);
    return true;
}

bool App::Set(const std::string& name, const eng::Json& value, std::string& error) {
    void* object = nullptr;
    const eng::FieldInfo* f = ResolveField(name, object, error);
    if (!f) return false;
    eng::LoadContext ctx;
    ctx.file = "set";
    ctx.field = name;
    try {
        f->read(object, value, ctx);
        ctx.fixups.clear();  // object references cannot be set from a script
    } catch (const eng::ContentError& e) {
        error = e.what();
        return false;
    }
    return true;
}

int App::RunScript(std::istream& in, std::ostream& out, std::ostream& err) {
    scriptMode_ = true;
    ScriptRunner runner(*this, out, err);
    return runner.Run(in);
}

int App::Run() {
    std::string error;
    if (!Boot(error)) {
        std::cerr << "quorvex: " << error << "\n";
        return 1;
    }
    if (!options_.headless) {
        // The window, renderer and input arrive with the platform work; until
        // then the game runs its simulation in real time and reports it.
        eng::Log::Warning("the game window is not built yet: running without a window (use --headless for tests)");
    }
    if (!options_.script.empty()) {
        if (options_.script == "-") return RunScript(std::cin, std::cout, std::cerr);
        std::ifstream file(options_.script);
        if (!file) {
            std::cerr << "quorvex: cannot read the script " << options_.script << "\n";
            return 1;
        }
        return RunScript(file, std::cout, std::cerr);
    }
    if (!RunUntilReady(error)) {
        std::cerr << "quorvex: " << error << "\n";
        return 1;
    }
    std::cout << State().dump() << std::endl;
    if (options_.headless) return 0;
    // Without a window: run at the frame time in real time, a state line a second.
    auto next = std::chrono::steady_clock::now();
    for (long long frame = 0;; ++frame) {
        Frame();
        if (frame % static_cast<long long>(1.0f / options_.dt) == 0) std::cout << State().dump() << std::endl;
        next += std::chrono::microseconds(static_cast<long long>(options_.dt * 1e6));
        std::this_thread::sleep_until(next);
    }
}

}  // namespace app
