/*
 * Builds copies of piece templates in small steps and files them by track scene. CallStart clears
 * the old pool and counts the codes, then each FixedUpdate handles one code, and
 * CloseFinishedScenes moves the gathered row from listTerrainNow to listUseTerrain. The cursor
 * indexI, indexJ names the next scene and position, while runTime counts the positions handled and
 * feeds GetPercent.
 */
#include "game/world/CreatePoolTerrains.h"

#include "engine/core/ReflectTable.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

void CreatePoolTerrains::Awake() {
    // The pool is built once per episode and then serves every run.
    eng::DontDestroyOnLoad(gameObject());
}

void CreatePoolTerrains::CallStart() {
    // A second start rebuilds from scratch; the old copies would only
    // shadow the new rows.
    for (auto& row : listUseTerrain)
        for (auto& piece : row.listTerrain)
            if (piece) eng::Destroy(piece->gameObject());
    // A build cut short leaves its pieces here, not yet in listUseTerrain, so this row needs its
    // own clearing.
    for (auto& piece : listTerrainNow)
        if (piece) eng::Destroy(piece->gameObject());
    listUseTerrain.clear();

    indexI = 0;
    indexJ = 0;
    totalObject = 0;
    runTime = 0;
    listTerrainNow = {};
    for (const auto& scene : listSceneTerrain) totalObject += static_cast<int>(scene.listTerrain.size());
    mesStart = true;
    // Empty scenes at the front are closed at once, even when there is nothing to build and
    // FixedUpdate returns early.
    CloseFinishedScenes();
}

float CreatePoolTerrains::GetPercent() const {
    // Also keeps the division below away from zero.
    if (totalObject <= 0) return 1.0f;
    return static_cast<float>(runTime) / static_cast<float>(totalObject);
}

void CreatePoolTerrains::FixedUpdate() {
    if (!mesStart || runTime >= totalObject) return;
    CloseFinishedScenes();
    if (indexI >= static_cast<int>(listSceneTerrain.size())) return;

    const std::string& code = listSceneTerrain[static_cast<size_t>(indexI)].listTerrain[static_cast<size_t>(indexJ)];
    if (eng::GameObject* templ = FindTemplate(code)) {
        // FindTemplate returns only templates that carry a TerrainInformation, which is why the
        // copy's component is used unchecked below.
        eng::GameObject* copy = eng::World::Get().Instantiate(*templ, gameObject());
        TerrainInformation* info = copy->GetComponent<TerrainInformation>();
        info->GetStart();
        copy->SetActive(false);
        listTerrainNow.emplace_back(info);
    } else {
        // Laying this position later is a data error; say so now, while
        // the content is being loaded.
        eng::Log::Error("CreatePoolTerrains: track scene ", indexI, " position ", indexJ, ": no piece template has code \"",
                        code, "\"");
        // The empty entry holds the position, so later pieces keep the index of their code and
        // runTime still reaches totalObject.
        listTerrainNow.emplace_back();
    }

    ++runTime;
    ++indexJ;
    CloseFinishedScenes();
}

void CreatePoolTerrains::CloseFinishedScenes() {
    const int sceneCount = static_cast<int>(listSceneTerrain.size());
    // A loop, because several empty scenes can follow each other. With scene sizes 2, 0, 1 the
    // second piece closes scene 0 and then scene 1 with an empty row, leaving indexI = 2 and
    // indexJ = 0.
    while (indexI < sceneCount &&
           indexJ >= static_cast<int>(listSceneTerrain[static_cast<size_t>(indexI)].listTerrain.size())) {
        listUseTerrain.push_back(ListUseTerrain{listTerrainNow});
        listTerrainNow = {};
        ++indexI;
        indexJ = 0;
    }
}

// When two templates share a code, the earlier one in listTypeTerrain wins.
eng::GameObject* CreatePoolTerrains::FindTemplate(const std::string& code) const {
    for (const auto& templ : listTypeTerrain) {
        if (!templ) continue;
        const TerrainInformation* info = templ->GetComponent<TerrainInformation>();
        if (info && info->codeTerrain == code) return templ.get();
    }
    return nullptr;
}

// Reports every problem instead of stopping at the first, and uses the same FindTemplate as the
// build, so both agree on what counts as missing.
void CreatePoolTerrains::Validate(std::vector<std::string>& problems) const {
    for (size_t k = 0; k < listTypeTerrain.size(); ++k) {
        const eng::GameObject* t = listTypeTerrain[k].get();
        if (!t) problems.push_back("listTypeTerrain[" + std::to_string(k) + "]: empty template");
        else if (!t->GetComponent<TerrainInformation>())
            problems.push_back("listTypeTerrain[" + std::to_string(k) + "]: " + t->name + " has no TerrainInformation");
    }
    // Laying a position without a template is a data error: catch it here.
    for (size_t i = 0; i < listSceneTerrain.size(); ++i) {
        const auto& codes = listSceneTerrain[i].listTerrain;
        for (size_t j = 0; j < codes.size(); ++j)
            if (!FindTemplate(codes[j]))
                problems.push_back("listSceneTerrain[" + std::to_string(i) + "].listTerrain[" + std::to_string(j) +
                                   "]: no piece template has the code \"" + codes[j] + "\"");
    }
}

ENG_STRUCT_FIELDS(ListCodeTerrain, ENG_FIELD(listTerrain))
ENG_STRUCT_FIELDS(ListUseTerrain, ENG_FIELD(listTerrain))
ENG_REFLECT(CreatePoolTerrains,
    ENG_FIELD(listTypeTerrain), ENG_FIELD(listSceneTerrain), ENG_STATE(listUseTerrain), ENG_STATE(totalObject),
    ENG_STATE(runTime), ENG_STATE(mesStart), ENG_STATE(indexI), ENG_STATE(indexJ), ENG_STATE(listTerrainNow),
    ENG_METHOD(CallStart))
