// The windowed game: frames per second and draw calls of the streaming
// track at 540x960 through the GL renderer (SDL's offscreen driver on
// Mesa llvmpipe unless SDL_VIDEODRIVER says otherwise), and the CPU cost
// of one frame's drawing work without GL (the null renderer's culling and
// batching, and the UI's draw list).
#include <epoxy/gl.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "game/flow/Autopilot.h"
#include "app/App.h"
#include "engine/core/World.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Window.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "game/state/Modules.h"

namespace {

// The same environment as the render smoke test: no X server needed, and
// GL held to 3.3 so nothing newer slips in.
void OffscreenEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3FC", 0);
    setenv("MESA_GLSL_VERSION_OVERRIDE", "330", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

app::Options BenchOptions(const char* tag, bool headless) {
    auto dir = std::filesystem::temp_directory_path() / tag;
    std::filesystem::remove_all(dir);
    app::Options o;
    o.headless = headless;
    o.seed = 7;
    o.dataDir = dir.string();
    return o;
}

// Start-up, then a run past the first recycles, the game's autopilot
// playing inside each frame, as it does for a player who switched it on.
bool StartRun(app::App& game, std::string& error) {
    eng::Preferences::Get().SetInt("GameTutorial", 1);   // read when the saved game loads
    if (!game.RunUntilReady(error)) return false;
    game.SetAutopilot(true);
    for (int i = 0; i < 600; ++i) game.Frame();
    return true;
}

}  // namespace

// Each iteration is one whole frame: events, world step, UI, GL drawing and
// the swap, unpaced, then a glFinish: an offscreen swap does not wait for
// llvmpipe's threads, so without it frames would only be queued, not drawn.
// The time per iteration is the frame time.
static void BM_WindowedTrackFrame(benchmark::State& state) {
    OffscreenEnvironment();
    app::App game(BenchOptions("quorvex-bench-window", false));
    std::string error;
    if (!game.Boot(error) || !game.OpenWindow(error, /*paced=*/false) || !StartRun(game, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    long long frames = 0, drawCalls = 0, instances = 0, triangles = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        game.Frame();
        glFinish();
        const auto& s = game.renderer()->stats();
        drawCalls += s.drawCalls;
        instances += s.instances;
        triangles += s.triangles;
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double n = static_cast<double>(frames);
    state.counters["fps"] = benchmark::Counter(seconds > 0 ? n / seconds : 0);
    state.counters["draw_calls"] = benchmark::Counter(static_cast<double>(drawCalls) / n);
    state.counters["instances"] = benchmark::Counter(static_cast<double>(instances) / n);
    state.counters["triangles"] = benchmark::Counter(static_cast<double>(triangles) / n);
    state.counters["width"] = game.window()->drawableWidth();
    state.counters["height"] = game.window()->drawableHeight();
}
BENCHMARK(BM_WindowedTrackFrame)->Unit(benchmark::kMillisecond)->Iterations(600)->UseRealTime();

// The CPU side of drawing one frame of the same run: the null renderer does
// the culling and batching bookkeeping of the GL one, without GL.
static void BM_FrameDrawListCpu(benchmark::State& state) {
    app::App game(BenchOptions("quorvex-bench-drawlist", true));
    std::string error;
    if (!game.Boot(error) || !StartRun(game, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto renderer = eng::Renderer::CreateNull();
    eng::DrawList2D ui;
    long long drawCalls = 0, frames = 0, uiVertices = 0;
    for (auto _ : state) {
        game.Frame();   // the world moves on between measured draws (not timed)
        const auto t0 = std::chrono::steady_clock::now();
        eng::ui::UiSystem::Get().BuildDrawList(ui, 540, 960);
        renderer->RenderFrame(eng::World::Get(), 540, 960, &ui);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        drawCalls += renderer->stats().drawCalls;
        uiVertices += static_cast<long long>(ui.vertices.size());
        ++frames;
    }
    const double n = static_cast<double>(frames);
    state.counters["draw_calls"] = benchmark::Counter(static_cast<double>(drawCalls) / n);
    state.counters["ui_vertices"] = benchmark::Counter(static_cast<double>(uiVertices) / n);
}
BENCHMARK(BM_FrameDrawListCpu)->Unit(benchmark::kMicrosecond)->Iterations(3000)->UseManualTime();
