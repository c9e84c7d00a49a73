// One headless frame of a run on the streaming track with its pieces being
// populated, and the heap allocations a steady frame makes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "app/App.h"
#include "engine/platform/Preferences.h"
#include "game/flow/Autopilot.h"
#include "game/state/Modules.h"

namespace {
std::atomic<long long> allocations{0};
}

// The replacements below pair malloc with free on purpose; g++ cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }


// One headless frame of a run on the water park: the hero (steered by the
// game's autopilot, whose look ahead runs outside the timed part), the
// chaser and the camera on the streaming, populated track. Only frames of
// play are timed and counted; a crash, the game over and the next start
// are stepped untimed.
static void BM_HeadlessRunFrame(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "quorvex-bench";
    std::filesystem::remove_all(dir);
    app::Options o;
    o.headless = true;
    o.seed = 7;
    o.dataDir = dir.string();
    app::App game(o);
    std::string error;
    if (!game.Boot(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    eng::Preferences::Get().SetInt("GameTutorial", 1);   // read when the saved game loads
    if (!game.RunUntilReady(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Autopilot* pilot = Autopilot::instance.get();   // made at boot, off: stepped here by hand
    if (!pilot) {
        state.SkipWithError("no autopilot");
        return;
    }
    for (int i = 0; i < 1200; ++i) {   // into the run, past the first recycles
        pilot->Step();
        game.Frame();
    }

    long long frames = 0, allocs = 0, untimed = 0, allocating = 0;
    for (auto _ : state) {
        state.PauseTiming();
        while (Modules::statusGame != StatusGame::play) {
            pilot->Step();
            game.Frame();
            ++untimed;
        }
        pilot->Step();
        const long long before = allocations.load();
        state.ResumeTiming();
        game.Frame();
        state.PauseTiming();
        allocs += allocations.load() - before;
        if (allocations.load() != before) ++allocating;
        ++frames;
        state.ResumeTiming();
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(frames));
    // Pickups taken, panels opened and coins pulled by a magnet allocate in their
    // frame; this is the share of frames that allocate at all.
    state.counters["allocating_frames"] =
        benchmark::Counter(static_cast<double>(allocating) / static_cast<double>(frames));
    state.counters["runs"] = pilot->runs;
    state.counters["untimed_frames"] = static_cast<double>(untimed);
    state.counters["speed"] = Modules::speedGame;
}
BENCHMARK(BM_HeadlessRunFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

BENCHMARK_MAIN();
