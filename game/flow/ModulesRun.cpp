// The run lifecycle, declared in the game state store (Modules.h) but living
// above the parts it drives: the reset before a run, the two kinds of
// continue, the end of a run and the video reward. It reaches the hero, the
// HUD page and the track; the store itself sees only the engine.
#include <cmath>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Graphics.h"
#include "game/flow/FlowLinks.h"
#include "game/runner/BarrierController.h"
#include "game/runner/BarrierInformation.h"
#include "game/runner/ClearAroundHero.h"
#include "game/runner/HeroController.h"
#include "game/runner/ItemInformation.h"
#include "game/screens/PageMainGame.h"
#include "game/state/GameConstants.h"
#include "game/state/Modules.h"
#include "game/world/HighItemsController.h"
#include "game/world/TerrainController.h"

namespace {

// The hero of the run: the registered character, else the one published.
HeroController* RunHero() {
    if (eng::GameObject* hero = Modules::mainCharacter.get())
        if (auto* controller = hero->GetComponent<HeroController>()) return controller;
    return HeroController::instance.get();
}

void ClearPowerUpFlags() {
    Modules::useSkis = Modules::usePower = Modules::useMagnet = Modules::useRocket = false;
    Modules::useJumper = Modules::useXPoint = Modules::useCable = Modules::useBonus = false;
}

void SetActiveIf(const eng::Ref<eng::GameObject>& object, bool value) {
    if (eng::GameObject* o = object.get()) o->SetActive(value);
}

void DestroyChildren(const eng::Ref<eng::GameObject>& parent) {
    eng::GameObject* p = parent.get();
    if (!p) return;
    for (int i = 0; i < p->childCount(); ++i) eng::Destroy(p->GetChild(i));
}

void SetText(const eng::Ref<eng::GameObject>& label, const std::string& text) {
    if (eng::GameObject* o = label.get())
        if (auto* widget = o->GetComponent<eng::ui::Text>()) widget->text = text;
}

// An effect object plays with every emitter under it.
void PlayEffect(const eng::Ref<eng::GameObject>& effect) {
    eng::GameObject* o = effect.get();
    if (!o) return;
    std::vector<eng::ParticleSystem*> emitters;
    o->GetComponentsInChildren(emitters);
    for (eng::ParticleSystem* e : emitters) e->Play();
}

// The HUD page's guide panel back at its first tutorial step.
void ResetGuidePanel() {
    eng::GameObject* panel = Modules::panelGameGuide.get();
    if (!panel) return;
    for (int i = 0; i < panel->childCount(); ++i) panel->GetChild(i)->SetActive(true);
    if (eng::GameObject* text = panel->Find("TextGuide"))
        if (auto* widget = text->GetComponent<eng::ui::Text>()) widget->text = "Swipe left";
    if (eng::GameObject* arrow = panel->Find("ArrowGuide")) arrow->SetLocalEulerAngles(eng::Vec3{0, 0, 0});
    if (eng::GameObject* icon = panel->Find("ArrowGuide/Icon/IconItemBuy"))
        if (auto* image = icon->GetComponent<eng::ui::Image>()) image->SetEnabled(false);
}

// What both kinds of continue do once the run state is back at play.
void ContinueRun() {
    HeroController* hero = RunHero();
    if (hero) hero->ReStart();
    Modules::ClearAreaReborn();
    if (hero) hero->statusHero = StatusHero::run;
}

// The hero's power-up models come off before a continue.
void RemoveHeroPowerUps() { FlowLinks::ResetItemUse(); }

// The HUD page's pause button comes back with a continue.
void ShowPauseButton() {
    if (auto page = PageMainGame::instance) page->ShowPause();
}

}  // namespace

// ---- run reset -------------------------------------------------------------------------------

void Modules::ResetGame() {
    speedGame = 0.78f;
    speedAddMoreUse = 1.0f;
    allowUseHoverbike = true;
    distanceEnemy = 1;
    statusGame = StatusGame::menu;
    startBonusRoad = false;
    coinPlayer = 0;
    scorePlayer = 0;
    xPointPlayer = 1;
    numberXpoint = 1;
    ClearPowerUpFlags();
    timeSaveMe = 0;
    totalMysteryBox = 0;
    pitchCoin = 0.95f;
    oldTime = 0;
    showScorePlay = false;
    runGameOverEffect = false;
    getPointFirst = false;

    FlowLinks::ResetMissions();
    FlowLinks::ResetChallenge();

    SetActiveIf(panelHighScoreNow, false);
    SetActiveIf(panelBonus, false);
    SetActiveIf(panelBGEffectBonus, false);
    SetActiveIf(panelTextEffectBonus, false);

    if (!GameConstants::TutorialDone()) {
        stepGuide = 0;
        ResetGuidePanel();
    }

    DestroyChildren(containButtonBuy);
    DestroyChildren(containMesItems);
    SetText(textXPointPlay, "x" + std::to_string(xPointPlayer));

    if (eng::GameObject* pool = poolOthers.get())
        if (auto* items = pool->GetComponentInChildren<HighItemsController>(true)) items->ResetAllItems();

    startViewOnline = false;
}

// ---- continues -------------------------------------------------------------------------------

bool Modules::HandleReborn() {
    // 2^timeSaveMe; past 2^30 no key count can pay it.
    const int cost = timeSaveMe < 0 ? 1 : (timeSaveMe > 30 ? -1 : 1 << timeSaveMe);
    if (cost < 0 || totalKey < cost) return false;

    FlowLinks::ReportEvent("save_key");

    totalKey -= cost;
    SaveKey();
    RemoveHeroPowerUps();
    RebornGame();
    ContinueRun();
    return true;
}

void Modules::RebornGame() {
    ShowPauseButton();
    speedAddMoreUse = 1.0f;
    statusGame = StatusGame::play;
    distanceEnemy = 2;
    ClearPowerUpFlags();
    timeSaveMe += 1;
    runGameOverEffect = false;
    getPointFirst = false;
}

void Modules::RebornWithVideo() {
    RemoveHeroPowerUps();
    statusGame = StatusGame::play;
    speedAddMoreUse = 1.0f;
    ClearPowerUpFlags();
    ShowPauseButton();
    distanceEnemy = 2;
    runGameOverEffect = false;
    getPointFirst = false;
    ContinueRun();
}

void Modules::ClearAreaReborn() {
    PlayEffect(parReborn);
    PlayAudioClipFree(audioParReborn, false);

    eng::GameObject* hero = mainCharacter.get();
    if (!hero) return;
    static std::vector<eng::Collider*> scratch;   // kept: a continue allocates nothing after the first
    ClearAroundHero(hero->position(), rangeReborn * speedGame, scratch, nullptr, [](BarrierInformation& barrier) {
        // A hero continuing inside a tunnel must be able to get out of it.
        if (barrier.parentBarrier && barrier.parentBarrier->name == "Tunnel") barrier.CollFalse();
    });
}

// ---- end of a run ----------------------------------------------------------------------------

std::string Modules::PrepareGameOverScreen() {
    if (scorePlayer > totalScore) {
        totalScore = scorePlayer;
        SaveScore();
        return "highscore_menu";
    }
    if (totalMysteryBox >= 1) {
        nextPageOpenBox = "ShowAchievement";
        return "chest_box_open_Menu";
    }
    if (isTrialStart) return "character_unlock_menu";
    return "summary_menu";
}

void Modules::HandleGameOver() {
    UpdateIndexRunTerrain();
    showScorePlay = true;
    if (auto page = PageMainGame::instance) page->DestroyMenu();

    // The best score is kept even when no screen can be shown.
    const std::string screen = PrepareGameOverScreen();
    FlowLinks::LoadMenu(screen);
}

// ---- rewards ---------------------------------------------------------------------------------

void Modules::RewardKeysSkis() {
    if (itemBonusViewAds == "Skis") {
        totalSkis += 5;
        if (totalSkis > maxHoverboard) totalSkis = maxHoverboard;
        SaveSkis();
    } else if (itemBonusViewAds == "Key") {
        totalKey += 1;
        SaveKey();
    } else if (itemBonusViewAds == "Coin") {
        totalCoin += 500;
        SaveCoin();
    }
}

// ---- the remembered track position ---------------------------------------------------------------

void Modules::UpdateIndexRunTerrain() {
    TerrainController* controller = TerrainController::instance.get();
    if (!controller) return;
    const eng::Vec4 point = controller->GetPointRunTerrain();
    const int index = eng::RoundToInt(point.y);
    if (index < 0) return;   // nothing better found: the old position stays

    indexTypeTerrain = eng::RoundToInt(point.x);
    indexRunTerrain = index;
    pointRunTerrain = point.z;
    pointHeroTerrain = point.w;
    listCodeTerrain = controller->listCodeTerrain;
    SaveIndexTypeTerrain();
    SaveIndexRunTerrain();
    SavePointRunTerrain();
    SavePointHeroTerrain();
    SaveCodeRunTerrain();
}
