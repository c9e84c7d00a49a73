/*
 * Takes the game from launch to a playable track in one coroutine spread over many frames. Start
 * launches Load, which makes the world objects in a fixed order through Spawn, polls the piece
 * pool until it is full and then opens the page or lays the track itself. A prefab that fails to
 * load leaves its message in `error` and ends the coroutine, so `ready` stays false. SpawnMainPage
 * can also be called on its own once the game scene exists.
 */
#include "app/StartupLoader.h"

#include "engine/core/ReflectTable.h"

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Preferences.h"
#include "game/screens/PageMainGame.h"
#include "game/state/Modules.h"
#include "game/world/CreatePoolTerrains.h"
#include "game/world/TerrainController.h"

namespace app {

void StartupLoader::Awake() { instance = this; }

void StartupLoader::Start() { StartRoutine(Load()); }

eng::GameObject* StartupLoader::Spawn(const std::string& prefab) {
    try {
        eng::GameObject* tmpl = eng::Content::LoadPrefab(prefab);
        eng::GameObject* made = eng::World::Get().Instantiate(*tmpl);
        // Lookups such as "GameScene/CameraRig" go by object name, so the instance carries the
        // template's.
        made->name = tmpl->name;
        eng::DontDestroyOnLoad(made);
        return made;
    } catch (const eng::ContentError& e) {
        error = e.what();
        eng::Log::Error(error);
        return nullptr;
    }
}

bool StartupLoader::SpawnMainPage() {
    // The page wakes when it is made and resets the run at its first step;
    // the camera rig, which is scene content, is handed to it in between.
    eng::GameObject* page = Spawn(pagePrefab);
    if (!page) return false;
    auto* controller = page->GetComponent<PageMainGame>();
    if (!controller) {
        error = pagePrefab + ": the page has no PageMainGame";
        eng::Log::Error(error);
        // The page already exists at this point; removing it keeps a failed attempt from leaving a
        // half-working one behind.
        eng::Destroy(page);
        return false;
    }
    if (eng::GameObject* rig = eng::World::Get().Find("GameScene/CameraRig")) {
        controller->parentCam = rig;
        controller->Camanimator = Modules::GetChildObject(rig, "Main Camera");
    }
    return true;
}

eng::Routine StartupLoader::Load() {
    Modules::CountLaunch();
    Modules::LoadDataSave();

    // An empty prefab name skips the object, and one already in the world is kept rather than
    // doubled.
    if (!worldBendPrefab.empty() && !eng::World::Get().Find("WorldBend"))
        if (!Spawn(worldBendPrefab)) co_return;

    if (!gameScenePrefab.empty() && !eng::World::Get().Find("GameScene"))
        if (!Spawn(gameScenePrefab)) co_return;

    // The old pool goes at once, before its successor is spawned, so the two never coexist.
    if (auto old = Modules::poolOthers) eng::World::Get().DestroyImmediate(old.get());
    eng::GameObject* others = Spawn(poolOthersPrefab);
    if (!others) co_return;
    Modules::poolOthers = others;

    if (!TerrainController::instance) {
        if (!Spawn(terrainManagerPrefab)) co_return;
    } else {
        TerrainController::instance->listShowTerrain.clear();
    }

    if (auto old = Modules::poolTerrains) eng::World::Get().DestroyImmediate(old.get());
    eng::GameObject* environment = Spawn(environmentPrefab);
    if (!environment) co_return;
    Modules::poolTerrains = environment;

    co_await eng::WaitRealtime{1.0f};
    auto* pool = environment->GetComponent<CreatePoolTerrains>();
    if (!pool) {
        error = environmentPrefab + ": the environment has no CreatePoolTerrains";
        eng::Log::Error(error);
        co_return;
    }
    pool->CallStart();
    // Progress is stored before the test, so a pool that is already full costs no wait.
    for (;;) {
        progress = pool->GetPercent();
        if (progress >= 1) break;
        co_await eng::WaitRealtime{0.02f};
    }
    // Checked again because the prefab may lack the component, or the controller may have gone
    // during the waits.
    if (!TerrainController::instance) {
        error = terrainManagerPrefab + ": no TerrainController after loading";
        eng::Log::Error(error);
        co_return;
    }
    TerrainController::instance->SetUpTerrains();
    // With no page to reset the run, the track is laid here.
    if (pagePrefab.empty()) {
        TerrainController::instance->ResetTerrain();
    } else {
        if (!SpawnMainPage()) co_return;
        co_await eng::NextFrame{};   // the page's first step resets the run and lays the track
    }
    ready = true;
    eng::Log::Info("startup: track laid after ", eng::Time::frameCount, " frames");
}

ENG_REFLECT(StartupLoader, ENG_FIELD(poolOthersPrefab), ENG_FIELD(terrainManagerPrefab), ENG_FIELD(environmentPrefab),
            ENG_FIELD(worldBendPrefab), ENG_FIELD(gameScenePrefab), ENG_FIELD(pagePrefab), ENG_STATE(ready),
            ENG_STATE(progress))
}  // namespace app
