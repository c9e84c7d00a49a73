/*
 * Keeps a row of pooled pieces in listShowTerrain, with runFront giving the direction in which the
 * row grows and scrolls. SetUpTerrains has to come first; ResetTerrain, SetNewScene or
 * SetBonusScene then fills the row through AddNewTerrain. While the game is moving, LateUpdate
 * shifts the row and Recycle trades its oldest piece for the next one. SetBonusScene turns the
 * direction round, and AddNewTerrain turns it back once code 0 has been laid. GetPointRunTerrain
 * reduces the row's present state to a starting point.
 */
#include "game/world/TerrainController.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Graphics.h"
#include "game/state/GameConstants.h"
#include "game/state/Modules.h"
#include "game/world/WorldLinks.h"

namespace {

// The position is the middle of a piece, so its edges lie half a lengthTerrain to either side. The
// reference must not be null here; callers check first.
float PieceZ(const eng::Ref<TerrainInformation>& piece) { return piece->gameObject()->position().z; }

void MovePiece(const eng::Ref<TerrainInformation>& piece, float dz) {
    if (piece) piece->gameObject()->Translate({0, 0, dz});
}

}  // namespace

// ---- creation ---------------------------------------------------------------

void TerrainController::Awake() {
    if (instance && instance.get() != this) {
        // One track for the whole process: a copy brought in by a scene goes.
        eng::Destroy(gameObject());
        // Leaves before the lines below, so instance keeps pointing at the first controller.
        return;
    }
    instance = this;
    eng::DontDestroyOnLoad(gameObject());
}

// Must run before ResetTerrain and SetNewScene, which restore both counts from the originals taken
// here. Running it while the bonus road's raised counts are in force would make those the
// originals.
void TerrainController::SetUpTerrains() {
    poolTerrains = nullptr;
    if (Modules::poolTerrains) poolTerrains = Modules::poolTerrains->GetComponent<CreatePoolTerrains>();
    if (!poolTerrains) eng::Log::Error("TerrainController: Modules.poolTerrains holds no terrain pool");
    originMaxShowFront = maxShowTerrainFront;
    originMaxShowBack = maxShowTerrainBack;
}

// ---- helpers ------------------------------------------------------------------

int TerrainController::SceneCodeCount(int scene) const {
    // A missing pool and an index outside the scenes both give 0, so callers need only one test
    // for "nothing to lay".
    if (!poolTerrains || scene < 0 || scene >= static_cast<int>(poolTerrains->listSceneTerrain.size())) return 0;
    return static_cast<int>(poolTerrains->listSceneTerrain[static_cast<size_t>(scene)].listTerrain.size());
}

void TerrainController::HideAllLaid() {
    for (auto& piece : listShowTerrain)
        if (piece) piece->gameObject()->SetActive(false);
}

// The insert succeeds just the first time a pair is seen. Position -1 stands for a problem of the
// whole scene, and (-1, -1) for the missing pool.
bool TerrainController::FirstReport(int scene, int position) { return reportedSlots_.insert({scene, position}).second; }

// ---- laying ---------------------------------------------------------------------

void TerrainController::AddNewTerrain(bool handleSafe) {
    // Each early return below leaves the row without a new piece, so a caller can't count on it
    // having grown.
    if (!poolTerrains) {
        if (FirstReport(-1, -1)) eng::Log::Error("TerrainController: no terrain pool is set up, nothing is laid");
        return;
    }
    const int scene = indexScenesNow;
    const int codeCount = SceneCodeCount(scene);
    if (scene < 0 || scene >= static_cast<int>(poolTerrains->listUseTerrain.size()) || codeCount == 0) {
        if (FirstReport(scene, -1))
            eng::Log::Error("TerrainController: track scene ", scene, " has no built pieces, nothing is laid");
        return;
    }
    auto& row = poolTerrains->listUseTerrain[static_cast<size_t>(scene)].listTerrain;

    // Wrap at the end of the codes; the bonus road is never wrapped, it runs out.
    if (runCodeTerrain >= codeCount) {
        // Recycle has already dropped a piece by now, so the row shrinks by one each time until it
        // is empty.
        if (Modules::useBonus) return;
        runCodeTerrain = 0;
    }

    // The bonus run-in has laid the scene's first code: turn around.
    if (runCodeTerrain < 0) {
        // The run-in laid codes downward, so the list reads for example 7..0. Reversed it reads
        // 0..7, and its size, 8, is the next code to lay going forward. This counts on the normal
        // pieces having left the list by then.
        runCodeTerrain = static_cast<int>(listShowTerrain.size());
        std::reverse(listShowTerrain.begin(), listShowTerrain.end());
        CancelInvoke("UpdateSpeedBack");
        Modules::speedGame = oldSpeedGame;
        Modules::startBonusRoad = true;
        runFront = 1;
        // runFront is 1 and runCodeTerrain is no longer negative, so this call takes the ordinary
        // forward path and doesn't come back to this branch.
        AddNewTerrain(handleSafe);
        WorldLinks::ShowBonusRoadMessage(2);
        return;
    }

    // The tutorial repeats the scene's first pieces.
    if (!GameConstants::TutorialDone() && runCodeTerrain >= maxShowTerrainFront) runCodeTerrain = 0;

    const int position = runCodeTerrain;
    eng::Ref<TerrainInformation> piece =
        position < static_cast<int>(row.size()) ? row[static_cast<size_t>(position)] : eng::Ref<TerrainInformation>();
    if (!piece) {
        // Every code needs a template; skip the position rather than stop the track.
        if (FirstReport(scene, position))
            eng::Log::Error("TerrainController: track scene ", scene, " position ", position,
                            ": no piece was built for this code, nothing is laid");
        // Steps in the laying direction, so a run-in still works its way down to code 0.
        runCodeTerrain += runFront >= 1 ? 1 : -1;
        return;
    }

    // Alternates are used only going forward; the run-in lays the scene's own pieces.
    if (runFront >= 1) {
        const std::vector<std::string>& alternates = piece->listTerrainRan;
        int chosen = -1;
        if (!listCodeTerrain.empty()) {
            // Reproducing a remembered track: one pending code per piece.
            std::vector<std::string> pending = Modules::SplitCodes(listCodeTerrain);
            // A code that isn't among the alternates, such as the piece's own, leaves chosen at -1
            // and the scene's own piece is laid. The code is used up either way, which keeps codes
            // and pieces in step: "B;C" leaves "C".
            auto found = std::find(alternates.begin(), alternates.end(), pending.front());
            if (found != alternates.end()) chosen = static_cast<int>(found - alternates.begin());
            pending.erase(pending.begin());
            listCodeTerrain = Modules::JoinCodes(pending);
        } else {
            // A percentRan of 30 lets rolls 0 to 29 pick an alternate; with 0 no roll passes.
            const int roll = eng::Random::Range(0, 100);
            if (!alternates.empty() && roll < piece->percentRan)
                chosen = eng::Random::Range(0, static_cast<int>(alternates.size()));
        }

        if (chosen >= 0) {
            // Borrow a hidden copy of the alternate, never from the window
            // about to be laid, so the pieces ahead stay available.
            const std::string& code = alternates[static_cast<size_t>(chosen)];
            auto usable = [&](int i) {
                const auto& candidate = row[static_cast<size_t>(i)];
                return candidate && !candidate->gameObject()->activeSelf() && candidate->codeTerrain == code;
            };
            const int rowCount = static_cast<int>(row.size());
            int hit = -1;
            // With position 6 and a window of 4, this looks at 0 to 5 and the next loop from 10
            // on, leaving 6 to 9 alone. If neither finds a hidden copy, the scene's own piece
            // stays.
            for (int i = 0; i < std::min(position, rowCount) && hit < 0; ++i)
                if (usable(i)) hit = i;
            for (int i = std::max(position + maxShowTerrainFront, 0); i < rowCount && hit < 0; ++i)
                if (usable(i)) hit = i;
            if (hit >= 0) piece = row[static_cast<size_t>(hit)];
        }
    }

    float z = pointCodeTerrain;
    if (!listShowTerrain.empty() && listShowTerrain.back()) {
        const auto& last = listShowTerrain.back();
        // Joins the two pieces edge to edge from their middles. After a 60 long piece at z 60, a
        // 40 long one goes to 60 + 30 + 20 = 110 forward, or to 60 - 30 - 20 = 10 in the run-in.
        z = PieceZ(last) + runFront * 0.5f * last->lengthTerrain + runFront * 0.5f * piece->lengthTerrain;
    }
    piece->gameObject()->SetPosition({0, 0, z});
    piece->gameObject()->SetActive(true);
    // Puts the piece's contents back to their starting state, since a pooled piece still carries
    // what happened on its last pass.
    piece->Restart(handleSafe);
    listShowTerrain.push_back(piece);

    runCodeTerrain += runFront >= 1 ? 1 : -1;
}

void TerrainController::Recycle() {
    // Hiding comes before laying because the next piece may be this very one in a short scene or
    // the tutorial; the other way round it would be switched off right after being laid.
    if (listShowTerrain.front()) listShowTerrain.front()->gameObject()->SetActive(false);
    listShowTerrain.erase(listShowTerrain.begin());
    AddNewTerrain(true);
}

// ---- per frame ------------------------------------------------------------------

void TerrainController::LateUpdate() {
    if (Modules::statusGame == StatusGame::over) {
        // A short slide back after the crash, a fixed step per frame.
        if (!Modules::runGameOverEffect && !listShowTerrain.empty() && listShowTerrain.front()) {
            // The starting z is taken once, and the slide is measured from it. With a step of 0.25
            // and a distance of 3 it ends on the 13th frame, the first to go beyond 3.
            if (!Modules::getPointFirst) {
                Modules::getPointFirst = true;
                pointFirst = PieceZ(listShowTerrain.front());
            }
            for (auto& piece : listShowTerrain) MovePiece(piece, speedEffect);
            if (PieceZ(listShowTerrain.front()) > pointFirst + distanEffect) Modules::runGameOverEffect = true;
        }
        return;
    }

    const bool panelShowing = Modules::panelBGEffectBonus && Modules::panelBGEffectBonus->activeInHierarchy();
    const bool moving = Modules::statusGame == StatusGame::play ||
                        (Modules::statusGame == StatusGame::bonusEffect && (!panelShowing || Modules::runAffterDownBonus));
    if (!moving || listShowTerrain.empty()) return;

    // The distance covered this frame; it moves the pieces and also feeds the score, so changing a
    // factor here changes both.
    const float d = numEditSpeed * Modules::speedGame * Modules::speedAddMoreUse * eng::Time::deltaTime;
    for (auto& piece : listShowTerrain) MovePiece(piece, -static_cast<float>(runFront) * d);

    // One recycle a frame at most; a backlog clears over the next frames.
    if (runFront >= 1) {
        const auto& oldest = listShowTerrain.front();
        // Waits until the far edge is destanShowMore behind z = 0. A 60 long piece with a margin
        // of 15 goes when its middle reaches -45.
        if (!oldest || PieceZ(oldest) <= -0.5f * oldest->lengthTerrain - destanShowMore) Recycle();
    } else {
        // In the run-in the row moves toward +z and grows at its low end, so the newest piece
        // decides when another is needed behind it, while the one dropped is the oldest, farthest
        // ahead.
        const auto& newest = listShowTerrain.back();
        if (!newest || PieceZ(newest) >= -destanShowMore) Recycle();
    }

    // Neither the tutorial nor the backward run-in earns distance points.
    if (GameConstants::TutorialDone() && runFront >= 0) {
        Modules::scorePlayer += d * pointBySpeed * static_cast<float>(Modules::xPointPlayer);
        scoreText = FormatScore(Modules::scorePlayer);
        if (eng::GameObject* label = Modules::textScorePlay.get())
            if (auto* text = label->GetComponent<eng::ui::Text>(); text && text->text != scoreText) text->text = scoreText;
    }
}

std::string TerrainController::FormatScore(float score) {
    char text[32];
    // A 64-bit number takes at most 20 characters with its sign, so the buffer holds it whole.
    std::snprintf(text, sizeof text, "%07lld", eng::RoundToLong(score));
    return text;
}

// ---- speed -----------------------------------------------------------------------

void TerrainController::UpdateSpeedMap() {
    if (Modules::statusGame == StatusGame::play && GameConstants::TutorialDone()) {
        // The test comes before the step, so the speed can pass the maximum by one step until the
        // next call brings it back and ends the chain.
        if (Modules::speedGame > Modules::maxSpeedGame) {
            Modules::speedGame = Modules::maxSpeedGame;
            return;   // the ramp is over for this run
        }
        Modules::speedGame += stepSpeedMove;
    }
    // Queued again even when nothing was added, so the ramp picks up by itself once play resumes
    // or the tutorial is done.
    Invoke("UpdateSpeedMap", timeChangeSpeed);
}

void TerrainController::UpdateSpeedBack() {
    // SetBonusScene sets the speed to 0 first, so one call takes it to 80 and no further call is
    // queued. AddNewTerrain later restores the normal speed.
    Modules::speedGame += 80;
    if (Modules::speedGame < 10) Invoke("UpdateSpeedBack", 0.25f);
}

// ---- whole-track operations ------------------------------------------------------------

void TerrainController::ResetTerrain() {
    CancelInvoke("UpdateSpeedBack");
    // A ramp still queued from the last run would otherwise go on beside the one started below,
    // and the speed would climb twice as fast.
    CancelInvoke("UpdateSpeedMap");
    maxShowTerrainFront = originMaxShowFront;
    maxShowTerrainBack = originMaxShowBack;
    oldIndexScenesNow = -1;

    indexScenesNow = Modules::indexTypeTerrain;
    runCodeTerrain = Modules::indexRunTerrain;
    pointCodeTerrain = Modules::pointRunTerrain;
    // Codes saved with the position are used up by the first pieces laid, which brings back the
    // same alternates.
    listCodeTerrain = Modules::listCodeTerrain;
    runFront = 1;
    if (SceneCodeCount(indexScenesNow) == 0 || runCodeTerrain < 0) {
        // A saved position from other scene data: start a normal scene afresh.
        eng::Log::Warning("TerrainController: saved track position (scene ", indexScenesNow, ", position ",
                          runCodeTerrain, ") does not fit the track scenes; starting from the beginning");
        indexScenesNow = listIndexScenesNormal.empty() ? 0 : listIndexScenesNormal.front();
        runCodeTerrain = 0;
        pointCodeTerrain = 0;
        listCodeTerrain.clear();
    }

    // Hide before clearing: the list is the record of which pieces are showing, and one left
    // active could not be borrowed as an alternate.
    HideAllLaid();
    listShowTerrain = {};
    for (int i = 0; i < maxShowTerrainFront; ++i) AddNewTerrain(i != 0);   // the first is ready at once
    Invoke("UpdateSpeedMap", timeChangeSpeed);
}

// A negative indexScene asks for a random normal scene other than the present one. A scene
// remembered by SetBonusScene takes precedence over any argument.
void TerrainController::SetNewScene(int indexScene) {
    maxShowTerrainFront = originMaxShowFront;
    maxShowTerrainBack = originMaxShowBack;
    runFront = 1;
    HideAllLaid();
    listShowTerrain = {};

    int target = indexScene;
    if (oldIndexScenesNow != -1) {
        target = oldIndexScenesNow;   // back from the bonus road, even to the same scene
        oldIndexScenesNow = -1;
    }
    if (target < 0) {
        const bool another = std::any_of(listIndexScenesNormal.begin(), listIndexScenesNormal.end(),
                                         [&](int s) { return s != indexScenesNow; });
        if (another) {
            // Ends because at least one listed scene is known to differ from the present one.
            do {
                target = listIndexScenesNormal[static_cast<size_t>(
                    eng::Random::Range(0, static_cast<int>(listIndexScenesNormal.size())))];
            } while (target == indexScenesNow);
        } else {
            eng::Log::Error("TerrainController: a scene change needs two normal track scenes; staying on scene ",
                            indexScenesNow);
            target = indexScenesNow;
        }
    }
    indexScenesNow = target;

    pointCodeTerrain = 0;
    listCodeTerrain.clear();
    for (int i = 0; i < maxShowTerrainFront; ++i) AddNewTerrain(true);
}

void TerrainController::SetBonusScene() {
    // Checked before anything is changed, so a refused start leaves the run as it was.
    if (listIndexScenesBonus.empty()) {
        eng::Log::Error("TerrainController: no bonus track scene is listed; the bonus road cannot start");
        return;
    }
    maxShowTerrainFront = originMaxShowFront + 1;
    maxShowTerrainBack = originMaxShowBack + 1;
    // Saved before the speed is zeroed; AddNewTerrain puts it back when the run-in turns round.
    oldSpeedGame = Modules::speedGame;
    Modules::speedGame = 0;
    runFront = -1;

    // The normal pieces stay listed, hidden, and leave through the usual recycling.
    HideAllLaid();

    oldIndexScenesNow = indexScenesNow;
    indexScenesNow =
        listIndexScenesBonus[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(listIndexScenesBonus.size())))];
    // Starts at the last code and counts down, so that code 0 is laid last and ends up at the low
    // end of the row.
    runCodeTerrain = SceneCodeCount(indexScenesNow) - 1;
    pointCodeTerrain = 0;
    listCodeTerrain.clear();

    for (int i = 0; i < maxShowTerrainBack; ++i) AddNewTerrain(true);
    Invoke("UpdateSpeedBack", 0);
}

// ---- remembering the track ------------------------------------------------------------------

void TerrainController::GetListCodeTerrainNow() {
    std::vector<std::string> codes;
    // A lost piece adds an empty code instead of being left out, so the later codes keep their
    // places.
    for (const auto& piece : listShowTerrain) codes.push_back(piece ? piece->codeTerrain : std::string());
    listCodeTerrain = Modules::JoinCodes(codes);
}

// Besides returning the point, this rewrites listCodeTerrain: it holds the laid codes when the
// present row can be used again, and is empty when an earlier piece is chosen.
eng::Vec4 TerrainController::GetPointRunTerrain() {
    if (std::find(listIndexScenesNormal.begin(), listIndexScenesNormal.end(), indexScenesNow) ==
        listIndexScenesNormal.end())
        return {0, 0, 0, 0};

    const float x = static_cast<float>(indexScenesNow);
    int idx = runCodeTerrain - maxShowTerrainFront;   // code position of the oldest laid piece
    // The ground under the hero, so a continue from here starts at that height.
    const float ground = WorldLinks::HeroGroundNear();
    listCodeTerrain.clear();
    // A negative index means the codes wrapped while these pieces were laid. With next code 1, a
    // window of 4 and 20 codes, -3 becomes 17; in the tutorial, which repeats only the window, it
    // becomes 1.
    if (idx < 0) idx += GameConstants::TutorialDone() ? SceneCodeCount(indexScenesNow) : maxShowTerrainFront;
    const float y = static_cast<float>(idx);

    if (listShowTerrain.size() < 2) {
        if (!listShowTerrain.empty()) GetListCodeTerrainNow();
        return {x, y, 0, ground};
    }

    const auto& first = listShowTerrain[0];
    const auto& second = listShowTerrain[1];
    const bool firstMenu = first && first->supportMenu;
    // The second piece is acceptable if it supports the menu itself or its near edge is at least
    // destanShowMore ahead: 60 long with a margin of 15, its middle must be at 45 or more.
    const bool secondFar = second && (second->supportMenu || PieceZ(second) >= 0.5f * second->lengthTerrain + destanShowMore);
    if (firstMenu && secondFar) {
        GetListCodeTerrainNow();
        return {x, y, 0, ground};
    }
    if (firstMenu) {
        // The piece ahead cannot stand behind the idle hero: start on flat ground.
        GetListCodeTerrainNow();
        return {x, y, 0, 0};
    }

    // Go back to the nearest earlier piece that can open the menu.
    if (poolTerrains && indexScenesNow >= 0 && indexScenesNow < static_cast<int>(poolTerrains->listUseTerrain.size())) {
        const auto& row = poolTerrains->listUseTerrain[static_cast<size_t>(indexScenesNow)].listTerrain;
        // Starts just before the oldest laid piece and stays within the built row, even if idx
        // lies beyond its end.
        for (int i = std::min(idx, static_cast<int>(row.size())) - 1; i >= 0; --i)
            if (row[static_cast<size_t>(i)] && row[static_cast<size_t>(i)]->supportMenu)
                return {x, static_cast<float>(i), 0, 0};
    }
    // Index -1 says that no earlier piece supports the menu.
    return {x, -1, 0, 0};
}

// Invoke and CancelInvoke name UpdateSpeedMap and UpdateSpeedBack by string, so a rename has to
// change those strings as well.
ENG_REFLECT(TerrainController,
    ENG_STATE(indexScenesNow), ENG_FIELD(listIndexScenesNormal), ENG_FIELD(listIndexScenesBonus),
    ENG_FIELD(maxShowTerrainFront), ENG_FIELD(maxShowTerrainBack), ENG_STATE(originMaxShowFront),
    ENG_STATE(originMaxShowBack), ENG_STATE(runFront), ENG_STATE(listShowTerrain), ENG_STATE(runCodeTerrain),
    ENG_STATE(pointCodeTerrain), ENG_STATE(listCodeTerrain), ENG_FIELD(numEditSpeed), ENG_FIELD(pointBySpeed),
    ENG_FIELD(timeChangeSpeed), ENG_FIELD(stepSpeedMove), ENG_FIELD(destanShowMore), ENG_STATE(poolTerrains),
    ENG_STATE(oldSpeedGame), ENG_STATE(oldIndexScenesNow), ENG_STATE(pointFirst), ENG_FIELD(distanEffect),
    ENG_FIELD(speedEffect), ENG_STATE(scoreText),
    ENG_METHOD(SetUpTerrains), ENG_METHOD(ResetTerrain), ENG_METHOD(AddNewTerrain), ENG_METHOD(SetNewScene),
    ENG_METHOD(SetBonusScene), ENG_METHOD(UpdateSpeedMap), ENG_METHOD(UpdateSpeedBack),
    ENG_METHOD(GetListCodeTerrainNow))
