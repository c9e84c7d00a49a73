// One headless frame of the streaming track with its pieces being
// populated, and the heap allocations a steady frame makes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "app/App.h"
#include "engine/platform/Preferences.h"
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

static void BM_HeadlessTrackFrame(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "quorvex-bench";
    std::filesystem::remove_all(dir);
    app::Options o;
    o.headless = true;
    o.seed = 7;
    o.dataDir = dir.string();
    app::App game(o);
    std::string error;
    if (!game.Boot(error) || !game.RunUntilReady(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    eng::Preferences::Get().SetInt("GameTutorial", 1);
    Modules::statusGame = StatusGame::play;
    for (int i = 0; i < 1200; ++i) game.Frame();  // past the first recycles

    long long frames = 0;
    long long before = allocations.load();
    for (auto _ : state) {
        game.Frame();
        ++frames;
    }
    long long made = allocations.load() - before;
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(made) / static_cast<double>(frames));
    state.counters["score"] = Modules::scorePlayer;
}
BENCHMARK(BM_HeadlessTrackFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

BENCHMARK_MAIN();
