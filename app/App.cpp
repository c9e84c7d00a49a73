/*
 * Wires the engine and the game into one process and drives it frame by frame. Run boots the
 * settings, opens a window unless headless, then hands over to a script, to a headless start-up
 * that prints the state, or to the interactive loop. Those paths all advance the game through
 * Frame, which feeds input, ticks the world and draws when there is a window. State, Get and Set
 * look at or change the live game between frames through the engine's field reflection. Boot has
 * to succeed first, since the window and the frames rely on what it loads.
 */
#include "app/App.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <nlohmann/json.hpp>

#include "app/Script.h"
#include "app/StartupLoader.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/audio/Audio.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputMap.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Fonts.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/Autopilot.h"
#include "game/screens/PanelShowUseItem.h"
#include "game/runner/CameraController.h"
#include "game/runner/EnemyController.h"
#include "game/runner/HeroController.h"
#include "game/screens/PageMainGame.h"
#include "game/state/GameClock.h"
#include "game/state/Modules.h"
#include "game/state/SaveLoadData.h"
#include "game/world/CreatePoolTerrains.h"
#include "game/world/PieceFormat.h"
#include "game/world/TerrainController.h"
#include "game/world/TerrainInformation.h"

namespace app {

// Takes the first source that is not empty: the option, then XDG_DATA_HOME, then HOME, and last a
// folder under the working directory. With HOME=/home/u and no XDG_DATA_HOME the result is
// /home/u/.local/share/quorvex. The option is used as given, with no quorvex folder added. A
// variable that is set but empty counts as unset, or the path would start at the file system root.
std::string DataDirectory(const std::string& option) {
    if (!option.empty()) return option;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/quorvex";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/quorvex";
    return "./quorvex-data";
}

// Start-up work waits for Boot, which can report a failure through its return value. DrawList2D is
// only forward declared in the header, so the list is allocated here, where the type is complete.
App::App(Options options) : options_(std::move(options)), uiList_(std::make_unique<eng::DrawList2D>()) {}

// The world is cleared first, so its objects are gone before the renderer, the window, the sound
// and the preferences are taken down.
App::~App() {
    eng::World::Get().Clear();
    renderer_.reset();   // needs the window's GL context
    window_.reset();
    // audioOpen_ is set at the very end of OpenWindow, so a headless run, or one whose window did
    // not open, skips the shutdown of a device it never started.
    if (audioOpen_) eng::Audio::Shutdown();
    eng::Preferences::Get().Close();
}

// Stops at the first step that fails, with the reason in error. The content root is set before the
// settings read from under it, and the game objects are created last, so a failed boot has added
// none of them to the world.
bool App::Boot(std::string& error) {
    eng::Time::Reset();
    // The option is tested for presence, not for its value, so --seed 0 is a real seed. Without
    // one, each run draws a new seed from the system.
    eng::Random::InitState(options_.seed ? *options_.seed : std::random_device{}());
    // An empty option leaves the clock's start alone. A text that does not parse ends the boot
    // with the parser's reason after the option's name.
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
    // With an error_code the call reports failure instead of throwing, and a folder that already
    // exists is not an error. It runs before the preferences are opened inside that folder.
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    if (ec) {
        error = "cannot create the data folder " + dataDir_ + ": " + ec.message();
        return false;
    }
    eng::Preferences::Get().Open(dataDir_ + "/prefs.db");

    // --content wins over the folder fixed at build time. The loaders below build their paths from
    // Content::Root(), so this has to come before them.
    eng::Content::SetRoot(options_.contentDir.empty() ? std::string(QUORVEX_CONTENT_DIR) : options_.contentDir);
    RegisterPieceFormat();
    if (!eng::Physics::LoadSettings(eng::Content::Root() + "/config/physics.json", "config/physics.json", &error))
        return false;
    eng::Physics::Install(eng::World::Get());
    if (!SaveLoadData::LoadSettings(eng::Content::Root(), &error)) return false;
    // Keys and the controller mean the same with or without a window.
    if (!eng::InputMap::Current().Load(eng::Content::Root() + "/config/input.json", "config/input.json", error))
        return false;
    // The faces open on the first text; a broken configuration stops here
    // like the other settings (a font file that does not open is only logged).
    if (!eng::ui::Fonts::CheckConfigFile(eng::Content::Root() + "/config/fonts.json", "config/fonts.json", &error))
        return false;
    eng::Input::Reset();
    // Set from the options so that a headless run, which opens no window, still has a size for the
    // UI update and for the pixel boxes in State.
    eng::Screen::width = options_.screenWidth;
    eng::Screen::height = options_.screenHeight;
    eng::Screen::dpiScale = 1;

    // Ready, RunUntilReady and KeepMainPage all reach this component through
    // StartupLoader::instance; without it the game would never count as ready.
    eng::GameObject* boot = eng::World::Get().CreateGameObject("StartupLoader");
    eng::DontDestroyOnLoad(boot);
    boot->AddComponent<StartupLoader>();
    // The self-player is always there, off unless asked for, so a script can switch it.
    eng::GameObject* pilot = eng::World::Get().CreateGameObject("Autopilot");
    eng::DontDestroyOnLoad(pilot);
    // SetAutopilot later changes this same flag through Autopilot::instance.
    pilot->AddComponent<Autopilot>()->active = options_.autopilot;
    return true;
}

// A missing loader counts as not ready, so the question can be asked at any time without following
// a null pointer.
bool App::Ready() const { return StartupLoader::instance && StartupLoader::instance->ready; }

// The order is fixed: the renderer needs the window's GL context, and the window is given the
// input map that Boot loaded. A null from either creation ends the call with false, and a renderer
// failure puts a prefix before the reason already in error.
bool App::OpenWindow(std::string& error, bool paced) {
    eng::WindowOptions wo;
    wo.width = options_.screenWidth;
    wo.height = options_.screenHeight;
    wo.paced = paced;
    window_ = eng::Window::Open(wo, eng::InputMap::Current(), error);
    if (!window_) return false;
    renderer_ = eng::Renderer::CreateGL(error);
    if (!renderer_) {
        error = "the renderer could not start: " + error;
        return false;
    }
    eng::Audio::Init(false);
    audioOpen_ = true;
    return true;
}

// Held back instead of pushed at once, because Frame begins by clearing the old input and an event
// delivered between two frames would be lost with it.
void App::QueuePointer(const eng::PointerEvent& e) { pendingPointer_.push_back(e); }

// Changes queued before the same Frame are all applied in that frame, in order. A caller that
// wants down and up in separate frames has to run a Frame between them, as the script's key
// command does.
void App::QueueKey(const std::string& name, bool down) { pendingKeys_.emplace_back(name, down); }

// Runs once per frame, with pageGoneAt_ as its only memory between calls. If the page is first
// missed at 10.0 s, frames before 11.5 s only wait, and the first one at or after 11.5 s spawns a
// new page. Should a page turn up by itself meanwhile, the timer is dropped.
void App::KeepMainPage() {
    if (!Ready() || PageMainGame::instance) {
        pageGoneAt_ = -1;
        return;
    }
    // A moment on the crashed run before the menu comes back.
    constexpr double kMenuAfterGameOver = 1.5;
    const double now = eng::Time::realtimeSinceStartup;
    if (pageGoneAt_ < 0) pageGoneAt_ = now;
    if (now - pageGoneAt_ < kMenuAfterGameOver) return;
    // Restarting the timer means that a page which does not register itself straight away gets
    // another full wait, instead of a second spawn on the next frame.
    pageGoneAt_ = -1;
    if (StartupLoader::instance) StartupLoader::instance->SpawnMainPage();
}

// The order matters: old input is cleared, window and queued input are added, the UI is updated,
// the world ticks, and only then is the result drawn. Outside the interactive game each step is
// exactly --dt, so the step size of a script or headless run does not depend on the speed of the
// machine.
void App::Frame() {
    float dt = options_.dt;
    if (realTime_) {
        using namespace std::chrono;
        // The steady clock does not jump when the system time is changed. lastFrame_ is 0 until
        // the first real-time frame, which therefore keeps the fixed step. Later steps are the
        // measured gap held between 0 and 0.1 s: a gap of 0.016 s passes unchanged, a stall of 3 s
        // counts as 0.1 s.
        const double now = duration<double>(steady_clock::now().time_since_epoch()).count();
        // A stall (a dragged window, a breakpoint) is not a long frame of play.
        if (lastFrame_ > 0) dt = static_cast<float>(std::clamp(now - lastFrame_, 0.0, 0.1));
        lastFrame_ = now;
    }
    // This frame's input: what the window received since the last frame.
    eng::Input::BeginFrame();
    if (window_) window_->PollEvents();
    for (const auto& e : pendingPointer_) eng::Input::PushPointer(e);
    for (const auto& [name, down] : pendingKeys_) eng::InputMap::Current().ApplyKey(name, down, false);
    // Emptied so that each event is delivered in one frame only; clear keeps the vectors' storage
    // for the next frame.
    pendingPointer_.clear();
    pendingKeys_.clear();
    eng::ui::UiSystem::Get().Update(eng::Screen::width, eng::Screen::height);
    eng::World::Get().Tick(dt);
    // The pause key pauses a run (the page's pause button); on the menu,
    // with no screens to go back to yet, it leaves the game. Here rather
    // than in the window's loop, so a script's key does what the window does.
    if (eng::Input::GetActionDown("pause") && Modules::statusGame == StatusGame::menu) leftGame_ = true;
    // Placed after the tick, so the page is judged as this step left it.
    KeepMainPage();
    if (window_) {
        Render();
        window_->Present();
    }
}

// Draws without presenting: Frame presents afterwards, while Screenshot reads the pixels back
// instead. Callers test window_ first, because the window and the renderer are both null in a
// headless run.
void App::Render() {
    const int w = window_->drawableWidth(), h = window_->drawableHeight();
    eng::ui::UiSystem::Get().BuildDrawList(*uiList_, w, h);
    renderer_->RenderFrame(eng::World::Get(), w, h, uiList_.get());
}

// leftGame_ counts on its own because it can be set in a headless run, where there is no window to
// ask. It is not set back, so a request made in one frame still holds when a loop tests it later.
bool App::QuitRequested() const { return leftGame_ || (window_ && window_->quitRequested()); }

bool App::Screenshot(const std::string& path, std::string& error) {
    if (!window_) {
        error = "screenshot needs the window; run without --headless";
        return false;
    }
    // The frame on screen was already presented; drawing the unchanged
    // state again gives the same picture in the back buffer to read.
    Render();
    // The same size that Render has just used, so the pixels read back and the image written cover
    // the whole frame.
    const int w = window_->drawableWidth(), h = window_->drawableHeight();
    std::vector<unsigned char> rgba;
    if (!renderer_->ReadPixels(w, h, rgba)) {
        error = "screenshot: the frame could not be read back";
        return false;
    }
    // A bare file name has an empty parent and needs no folder. A folder that cannot be created is
    // not reported here; it shows up as the failure to write the image below.
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
    }
    if (!eng::WritePng(path, w, h, rgba, error)) {
        error = "screenshot: " + error;
        return false;
    }
    return true;
}

// Steps frames until the loader is ready, reports an error, or the window goes. The limit counts
// frames, not seconds on a clock: about 7200 at the default step of 1/60 s, but 240 at --dt 0.5.
// Ready is tested before the first Frame, so a call on a game that is already running returns at
// once without advancing it.
bool App::RunUntilReady(std::string& error) {
    // Generous: the pool builds one piece per physics step.
    const long long limit = static_cast<long long>(120.0f / options_.dt);
    for (long long i = 0; i < limit; ++i) {
        if (Ready()) return true;
        // Tested before each step, so a failed start-up ends with the loader's own reason instead
        // of using up the whole limit.
        if (StartupLoader::instance && !StartupLoader::instance->error.empty()) {
            error = StartupLoader::instance->error;
            return false;
        }
        Frame();
        if (QuitRequested()) {
            error = "the window was closed during start-up";
            return false;
        }
    }
    error = "the track was not ready after 120 s of start-up";
    return false;
}

// Builds one JSON snapshot out of the reflected fields and a set of derived entries. Where the
// object behind an entry is missing, the entry stays null, or empty for pool, pieces and powerUps,
// so a reader finds the same derived keys at any point of a run.
eng::Json App::State() const {
    // Every field marked state in the tables, under its get/set name; the
    // entries below are what no single field holds.
    eng::Json s = eng::StateFields();
    s["frame"] = eng::Time::frameCount;
    s["time"] = eng::Time::time;
    s["realtime"] = eng::Time::realtimeSinceStartup;
    s["ready"] = Ready();
    eng::Json pool = eng::Json::object();
    if (auto env = Modules::poolTerrains)
        if (auto* p = env->GetComponent<CreatePoolTerrains>()) {
            pool["built"] = p->runTime;
            pool["total"] = p->totalObject;
            pool["percent"] = p->GetPercent();
        }
    s["pool"] = pool;
    // A null entry in listShowTerrain is left out, so this array can be shorter than the list. The
    // instance id tells apart two pieces that share a code.
    eng::Json pieces = eng::Json::array();
    if (auto tc = TerrainController::instance)
        for (const auto& piece : tc->listShowTerrain)
            if (auto* info = piece.get())
                pieces.push_back({{"code", info->codeTerrain},
                                  {"z", info->gameObject()->position().z},
                                  {"id", info->gameObject()->GetInstanceID()}});
    s["pieces"] = pieces;
    // The power-ups on, with their timer panels: kind, stacking slot and
    // physics steps left (a panel already closing counts as still there).
    eng::Json powerUps = eng::Json::array();
    // Children without the panel component are passed over. stepsLeft is held at zero: a total of
    // 300 with 120 run gives 180, and a panel that has run past its total gives 0, not a negative
    // number.
    if (auto container = Modules::containMesItems)
        for (int i = 0; i < container->childCount(); ++i)
            if (auto* panel = container->GetChild(i)->GetComponent<PanelShowUseItem>())
                powerUps.push_back({{"kind", eng::EnumName(panel->codeItemNow)},
                                    {"slot", panel->numberSlot},
                                    {"stepsLeft", std::max(0, panel->totalTime - panel->runTimeCool)}});
    s["powerUps"] = powerUps;

    auto vec = [](const eng::Vec3& v) { return eng::Json::array({v.x, v.y, v.z}); };
    // Null stands for a missing object or a missing Text, which a reader can tell from a label
    // that exists but is empty.
    auto labelText = [](const eng::GameObject* o) -> eng::Json {
        auto* t = o ? o->GetComponent<eng::ui::Text>() : nullptr;
        return t ? eng::Json(t->text) : eng::Json(nullptr);
    };
    auto shown = [](const eng::Ref<eng::GameObject>& o) { return o && o->activeInHierarchy(); };

    // Screen boxes [x0, y0, x1, y1] in pixels, origin top left, so a test
    // can tell whether a panel covers the hero.
    const int sw = eng::Screen::width, sh = eng::Screen::height;
    auto box = [](float x0, float y0, float x1, float y1) { return eng::Json::array({x0, y0, x1, y1}); };
    // Projects the eight corners of each visible mesh's bounds to the screen and keeps the
    // smallest and largest coordinates, which gives one box around all the parts. The box is not
    // clipped, so it can reach past the screen edges. Without a main camera, or when no corner
    // counts, the result is null.
    auto heroOnScreen = [&](eng::GameObject* o) -> eng::Json {
        eng::Camera* cam = eng::Camera::main.get();
        if (!cam) return nullptr;
        std::vector<eng::MeshRenderer*> parts;
        o->GetComponentsInChildren(parts);
        // The box starts inside out, so the first accepted corner sets all four edges. If none is
        // accepted, x1 stays below x0, which is the test for an empty result after the loops.
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (eng::MeshRenderer* part : parts) {
            if (!part->enabled() || !part->gameObject()->activeInHierarchy()) continue;
            const eng::Mesh* mesh = part->sharedMesh();
            if (!mesh) continue;
            const eng::Mat4 toWorld = part->gameObject()->localToWorldMatrix();
            const eng::Vec3 c = mesh->bounds.center, h = mesh->bounds.size * 0.5f;
            // Bits 0, 1 and 2 of k choose the sign along x, y and z. For example k = 5 is binary
            // 101 and gives the corner at +x, -y, +z.
            for (int k = 0; k < 8; ++k) {
                eng::Vec3 corner{c.x + (k & 1 ? h.x : -h.x), c.y + (k & 2 ? h.y : -h.y), c.z + (k & 4 ? h.z : -h.z)};
                eng::Vec3 p = cam->WorldToScreenPoint(toWorld.MultiplyPoint(corner), sw, sh);
                // A corner without positive depth is not in front of the camera, and its projected
                // x and y would stretch the box to places the hero does not cover.
                if (p.z <= 0) continue;
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            }
        }
        if (x1 < x0) return nullptr;
        return box(x0, y0, x1, y1);
    };
    // Missing, hidden and non-UI objects return null before the layout pass, so that pass runs
    // only when there is a rectangle to measure.
    auto uiOnScreen = [&](const eng::Ref<eng::GameObject>& o) -> eng::Json {
        auto* rt = o ? o->GetComponent<eng::ui::RectTransform>() : nullptr;
        if (!rt || !o->activeInHierarchy()) return nullptr;
        eng::ui::UiSystem::Get().Layout(sw, sh);   // a panel shown this frame has not been laid out yet
        const eng::ui::Rect r = rt->screenRect();
        return box(r.x, r.y, r.xMax(), r.yMax());
    };

    eng::Json hero = nullptr;
    if (eng::GameObject* o = Modules::mainCharacter.get())
        hero = {{"position", vec(o->position())}, {"shown", o->activeInHierarchy()}, {"screen", heroOnScreen(o)}};
    s["hero"] = hero;
    eng::Json chaser = nullptr;
    if (auto e = EnemyController::instance) chaser = {{"position", vec(e->gameObject()->position())}};
    s["chaser"] = chaser;
    eng::Json camera = nullptr;
    if (auto c = CameraController::instance)
        camera = {{"position", vec(c->gameObject()->position())},
                  {"angles", vec(c->gameObject()->rotation().EulerAngles())}};
    s["camera"] = camera;
    // Stays null while there is no main page, for instance in the pause after a game over before
    // KeepMainPage spawns the next one.
    eng::Json hud = nullptr;
    if (auto page = PageMainGame::instance)
        hud = {{"coin", labelText(page->textCoinPlay.get())},
               {"score", labelText(page->textScorePlay.get())},
               {"multiplier", labelText(page->textXPointPlay.get())},
               {"menu", shown(page->containUIMenu)},
               {"play", shown(page->containUIPlay)},
               {"pause", shown(page->buttonPause)},
               {"guide", shown(page->panelGameGuide)},
               {"guideText", labelText(Modules::GetChildObject(page->panelGameGuide.get(), "TextGuide"))},
               {"hint", uiOnScreen(page->PanelHoverBoardTutorial)}};
    s["hud"] = hud;
    // The balloon flight and the bonus road, which no single field names.
    const char* phase = "none";
    // The balloon is tested first, so it wins when useBonus is set while statusGame is flyScene.
    if (Modules::statusGame == StatusGame::flyScene) phase = "balloon";
    else if (Modules::statusGame == StatusGame::bonusEffect || Modules::useBonus) phase = "bonusRoad";
    s["phase"] = phase;
    return s;
}

// The lookup yields both the field's description and the object that holds it. The description's
// write turns the field into JSON, and its read, used by Set, goes the other way. For an unknown
// name, value is left untouched.
bool App::Get(const std::string& name, eng::Json& value, std::string& error) const {
    void* object = nullptr;
    const eng::FieldInfo* f = eng::FindFieldByName(name, object, error);
    if (!f) return false;
    value = f->write(object);
    return true;
}

// The context stands in for a content file, with "set" as the file and the given name as the
// field. A ContentError from the reader becomes the message in error, so a bad value fails this
// one call and does not unwind into the caller.
bool App::Set(const std::string& name, const eng::Json& value, std::string& error) {
    void* object = nullptr;
    const eng::FieldInfo* f = eng::FindFieldByName(name, object, error);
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

// Only flips the flag on the component that Boot created, and does nothing when there is no such
// component.
void App::SetAutopilot(bool on) {
    if (auto pilot = Autopilot::instance) pilot->active = on;
}

// The runner waits for the track itself, so a successful Boot is enough before this call, with or
// without a window.
int App::RunScript(std::istream& in, std::ostream& out, std::ostream& err) {
    scriptMode_ = true;
    ScriptRunner runner(*this, out, err);
    return runner.Run(in);
}

// Errors go to stderr with exit status 1. A script takes precedence over the plain headless path,
// so --headless together with --script runs the script without a window and prints no state at the
// end unless the script asks for it.
int App::Run() {
    std::string error;
    if (!Boot(error)) {
        std::cerr << "quorvex: " << error << "\n";
        return 1;
    }
    // A script runs its frames as fast as they come, as a headless run does.
    if (!options_.headless && !OpenWindow(error, options_.script.empty())) {
        std::cerr << "quorvex: " << error << "\n";
        return 1;
    }
    if (!options_.script.empty()) {
        // A single dash reads commands from standard input, so another process can drive the game
        // line by line through a pipe.
        if (options_.script == "-") return RunScript(std::cin, std::cout, std::cerr);
        std::ifstream file(options_.script);
        if (!file) {
            std::cerr << "quorvex: cannot read the script " << options_.script << "\n";
            return 1;
        }
        return RunScript(file, std::cout, std::cerr);
    }
    // Without a script, a headless run only lays the track, prints one state as JSON and exits.
    if (options_.headless) {
        if (!RunUntilReady(error)) {
            std::cerr << "quorvex: " << error << "\n";
            return 1;
        }
        std::cout << State().dump() << std::endl;
        return 0;
    }
    return RunGame();
}

// The game in the window at the pace of the clock.
int App::RunGame() {
    std::string error;
    // Set before the first Frame, so the start-up frames are stepped by the clock too.
    realTime_ = true;
    if (!RunUntilReady(error)) {
        // RunUntilReady also returns false when the window is closed during start-up. That is a
        // normal exit, so it is told apart from a real failure here.
        if (QuitRequested()) return 0;
        std::cerr << "quorvex: " << error << "\n";
        return 1;
    }
    // Timing starts after start-up, so the average logged at the end covers play only.
    const auto start = std::chrono::steady_clock::now();
    long long frames = 0;
    while (!QuitRequested()) {
        Frame();
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The test on seconds keeps a loop that ended at once from dividing by zero.
    eng::Log::Info("window: ", frames, " frames in ", seconds, " s (", seconds > 0 ? frames / seconds : 0.0, " per second)");
    return 0;
}

}  // namespace app
