#include "game/screens/PageMainGame.h"

#include "engine/core/ReflectTable.h"

#include <cmath>
#include <cstdio>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/meta/SkisController.h"
#include "game/screens/CooldownOffer.h"
#include "game/screens/ScreenLinks.h"
#include "game/state/GameConstants.h"
#include "game/state/Modules.h"

namespace {

void SetActiveIf(const eng::Ref<eng::GameObject>& object, bool value) {
    if (eng::GameObject* o = object.get()) o->SetActive(value);
}

void SetLabel(eng::GameObject* label, const std::string& text) {
    if (!label) return;
    if (auto* t = label->GetComponent<eng::ui::Text>()) t->text = text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation

void PageMainGame::Awake() {
    if (auto old = instance; old && old.get() != this) eng::Destroy(old->gameObject());
    instance = this;
    originSwipeDistX = minSwipeDistX;
    originSwipeDistY = minSwipeDistY;
    RegisterIntoStore();
}

void PageMainGame::RegisterIntoStore() {
    // Every field the store has under the same name (both tables name it
    // once); the store's tests check that the HUD's references all match.
    std::string error;
    if (const eng::TypeInfo* type = eng::TypeRegistry::Of(typeid(PageMainGame)))
        eng::PublishByName(*type, *this, "Modules", error);
    if (!error.empty()) eng::Log::Error("PageMainGame on '", gameObject()->Path(), "': ", error);
}

void PageMainGame::Start() {
    ResetGame();
    if (GameConstants::TutorialDone()) ShowPause();
    else HidePause();
}

void PageMainGame::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

eng::GameObject* PageMainGame::Hero() const {
    eng::GameObject* hero = Modules::mainCharacter.get();
    return ScreenLinks::IsHero(hero) ? hero : nullptr;
}

eng::Animator* PageMainGame::CameraAnimator() const {
    eng::GameObject* holder = Camanimator.get();
    if (!holder) {
        warn_.Warn("Camanimator", "PageMainGame on '", gameObject()->Path(),
                   "': no Camanimator, the camera rig's intro is skipped");
        return nullptr;
    }
    auto* animator = holder->GetComponent<eng::Animator>();
    if (!animator)
        warn_.Warn("Camanimator.Animator", "PageMainGame: '", holder->Path(),
                   "' has no Animator, the camera rig's intro is skipped");
    return animator;
}

void PageMainGame::Play(const eng::Ref<eng::AudioClip>& clip) const { Modules::PlayAudioClipFree(clip, false); }

// ---------------------------------------------------------------------------
// Before every run

void PageMainGame::ResetGame() {
    if (eng::GameObject* fly = parSpeedFly.get())
        if (auto* particles = fly->GetComponent<eng::ParticleSystem>()) particles->Stop();
    SetActiveIf(containUIMenu, true);
    SetActiveIf(containUIPlay, false);

    ScreenLinks::CheckWordChallenge();
    ShowPause();
    SetLabel(textCoinPlay.get(), "0");

    if (eng::Animator* rig = CameraAnimator()) {
        rig->SetTrigger("TriReset");
        rig->SetEnabled(true);
    }

    Modules::ResetGame();
    CreateCharacters();
    CheckTapNow();

    ScreenLinks::RestartRunCamera();
    ScreenLinks::ResetTrack();
}

void PageMainGame::CreateCharacters() {
    if (eng::GameObject* rig = parentCam.get()) rig->SetPosition(eng::Vec3{0, Modules::pointHeroTerrain, 0});

    if (eng::GameObject* old = Modules::mainCharacter.get()) {
        ScreenLinks::RemoveShadow(old);
        eng::Destroy(old);
    }
    Modules::mainCharacter.reset();

    eng::GameObject* tmpl = nullptr;
    for (const auto& ref : Modules::listHeroUse) {
        eng::GameObject* t = ref.get();
        if (ScreenLinks::HeroIdIs(t, Modules::codeHeroUse)) {
            tmpl = t;
            break;
        }
    }
    if (!tmpl) {
        eng::Log::Warning("PageMainGame: no character template with idHero \"", Modules::codeHeroUse,
                          "\", the run has no hero");
        return;
    }
    eng::GameObject* hero = eng::World::Get().Instantiate(*tmpl, gameObject());
    hero->name = tmpl->name;
    hero->SetPosition(eng::Vec3{0, Modules::pointHeroTerrain + 0.3f, 0});
    Modules::mainCharacter = hero;

    ScreenLinks::PlayMenuIdle(hero);

    for (const auto& ref : Modules::listSkisUse) {
        eng::GameObject* t = ref.get();
        auto* skis = t ? t->GetComponent<SkisController>() : nullptr;
        if (skis && skis->idSkis == Modules::codeSkisUse) {
            ScreenLinks::GiveSkis(hero, t);
            break;
        }
    }
}

void PageMainGame::CheckTapNow() {
    if (Modules::autoTapPlay || !GameConstants::TutorialDone()) {
        Modules::autoTapPlay = false;
        ClickPlayGame(false);
    }
}

void PageMainGame::ClickPlayGame(bool playAudio) {
    // Only the menu overlay starts a run; a second tap while it starts is dropped.
    if (Modules::statusGame != StatusGame::menu || (containUIMenu && !containUIMenu->activeSelf())) return;
    if (playAudio) Play(Modules::audioTapPlay);
    ScreenLinks::ReportTapToRun();
    ScreenLinks::DisableHeaderPlusButtons();
    StartGame();
}

void PageMainGame::StartGame() {
    Play(Modules::audioPoStart);
    _playTime = 0;
    StartCalculatingGamePlayTime();
    ScreenLinks::SwitchToRunBanner();
    ScreenLinks::CountRun();
    if (eng::Animator* rig = CameraAnimator()) {
        if (sessionFirstTime) {
            rig->SetTrigger("TriPlay");   // StartMainGame comes at the end of the intro
        } else {
            rig->SetTrigger("TriPlayQuick");
            StartMainGame();
        }
    } else {
        StartMainGame();
    }
    ScreenLinks::HideHeader();
    SetActiveIf(containUIMenu, false);
    ScreenLinks::ReportGamePlayStarted();
}

void PageMainGame::StartMainGame() {
    if (Modules::statusGame != StatusGame::menu) return;   // the intro's cue after a quick start
    Modules::statusGame = StatusGame::start;
    Play(Modules::audioSurprise);
    eng::GameObject* body = Hero();
    ScreenLinks::TakeOffSkis(body);
    if (!body) {
        // No hero for this run: nothing to show, the run starts at once.
        EndOpening();
        return;
    }
    pointHeroTarget = body->position();
    eng::Vec3 show = pointHeroTarget;
    if (eng::GameObject* point = ScreenLinks::ShowPoint(body)) {
        show.x = point->position().x;
        show.z = point->position().z;
    } else {
        warn_.Warn("pointShowHero", "PageMainGame: hero '", body->Path(),
                   "' has no pointShowHero, the opening pose stays in place");
    }
    show.y = Modules::pointHeroTerrain;
    body->SetPosition(show);
    ScreenLinks::ShowHiddenParts(body, false);

    timeAniStart = 0.0f;
    const bool posed = ScreenLinks::PlayOpeningPose(body, sessionFirstTime, timeAniStart);
    sessionFirstTime = false;
    if (!posed)
        warn_.Warn("aniOhNoMenu", "PageMainGame: hero '", body->Path(), "' has no opening pose, skipped");
    runTimeAniStart = 0;
    mesAniStart = true;
}

void PageMainGame::EndOpening() {
    mesAniStart = false;
    eng::GameObject* hero = Hero();
    if (hero) {
        hero->SetPosition(pointHeroTarget);
        ScreenLinks::ShowHiddenParts(hero, true);
    }
    Modules::statusGame = StatusGame::play;
    SetActiveIf(containUIPlay, true);

    if (eng::GameObject* pause = buttonPause.get())
        if (auto* button = pause->GetComponent<eng::ui::Button>()) button->interactable = !Modules::startViewOnline;

    if (GameConstants::TutorialDone()) SetHoverBoardButton();
    if (hero) ScreenLinks::StartRun(hero);
    SetActiveIf(panelMissions, false);
    SetActiveIf(panelChallenge, false);

    if (GameConstants::TutorialDone()) {
        ScreenLinks::ShowMissionsChallenge();
        ScreenLinks::AllowHoverbike(true);
    } else if (Modules::startViewOnline) {
        ScreenLinks::AllowHoverbike(true);
        GameConstants::Set_TutorialValue(1);
    } else {
        ScreenLinks::AllowHoverbike(false);
        SetActiveIf(panelGameGuide, true);
        if (hero) ScreenLinks::StartTutorial(hero);
        Modules::distanceEnemy = 2;
        ScreenLinks::ReportTutorialStarted();
    }
}

void PageMainGame::Update() {
    if (eng::Time::timeScale == 0) {
        InputButtonUp();
        return;
    }
    ReadKeys();
    if (mesAniStart) {
        if (runTimeAniStart >= timeAniStart) EndOpening();
        else runTimeAniStart += eng::Time::deltaTime;
    }
    if (_calculatePlayTime && !ScreenLinks::DialogStopsPlayTime()) _playTime += eng::Time::deltaTime;
}

// ---------------------------------------------------------------------------
// Touch input

std::string PageMainGame::SwipeDirection(eng::Vec2 from, eng::Vec2 to, float width, float height, float minX,
                                         float minY) {
    const float dx = std::fabs(to.x - from.x);
    const float dy = std::fabs(to.y - from.y);
    const eng::Vec2 reference = Modules::KTCScenes;
    if (dx > dy) {
        if (dx <= minX * width / reference.x) return "";
        return to.x > from.x ? "right" : "left";
    }
    if (dy <= minY * height / reference.y) return "";
    return to.y < from.y ? "up" : "down";   // screen y grows downwards
}

void PageMainGame::InputButtonDown() {
    const eng::Vec2 p = eng::Input::PointerPosition();
    const float near = static_cast<float>(eng::Screen::width) / Modules::KTCScenes.x * kDoubleTapDistance;
    const float dx = p.x - oldTap.x, dy = p.y - oldTap.y;
    CancelInvoke("ResetDoubleTap");
    if (std::sqrt(dx * dx + dy * dy) <= near) {
        ScreenLinks::UseSkis(Hero());
        oldTap = eng::Vec2{-1000, -1000};
    } else {
        oldTap = p;
        Invoke("ResetDoubleTap", kDoubleTapTime);
    }
    startPos = p;
    firstSwipe = true;
}

void PageMainGame::ResetDoubleTap() { oldTap = eng::Vec2{-1000, -1000}; }

void PageMainGame::InputButtonStay() {
    if (!firstSwipe) return;
    const std::string direction =
        SwipeDirection(startPos, eng::Input::PointerPosition(), static_cast<float>(eng::Screen::width),
                       static_cast<float>(eng::Screen::height), minSwipeDistX, minSwipeDistY);
    if (direction.empty()) return;
    Swipe(direction);
}

void PageMainGame::Swipe(const std::string& direction) {
    const bool checkMoreMove = oldSwipe.empty();
    if (eng::GameObject* hero = Hero()) ScreenLinks::Swipe(hero, direction, checkMoreMove);
    oldSwipe = direction;
    firstSwipe = false;
}

void PageMainGame::InputButtonUp() {
    oldSwipe.clear();
    firstSwipe = false;
}

void PageMainGame::ReadKeys() {
    bool pressed = false;
    eng::GameObject* hero = Hero();
    const bool running = Modules::statusGame != StatusGame::menu;
    auto swipe = [&](const char* action, const char* direction) {
        if (!eng::Input::GetActionDown(action)) return;
        pressed = true;
        // A key is a whole swipe of its own, like a fresh press.
        if (running && hero) ScreenLinks::Swipe(hero, direction, true);
    };
    swipe("swipe_left", "left");
    swipe("swipe_right", "right");
    swipe("swipe_up", "up");
    swipe("swipe_down", "down");
    if (eng::Input::GetActionDown("double_tap")) {
        pressed = true;
        if (running) KeyTap();
    }
    if (running && eng::Input::GetActionDown("pause")) ButtonPauseGameClick();
    // On the menu any game key is the tap to play.
    if (pressed && !running) ClickPlayGame(true);
}

void PageMainGame::KeyTap() {
    const float now = static_cast<float>(eng::Time::unscaledTime);
    if (now - keyTapTime_ <= kDoubleTapTime) {
        ScreenLinks::UseSkis(Hero());
        keyTapTime_ = -1000;
    } else {
        keyTapTime_ = now;
    }
}

// ---------------------------------------------------------------------------
// HUD

void PageMainGame::ShowPause() { SetActiveIf(buttonPause, true); }

void PageMainGame::HidePause() { SetActiveIf(buttonPause, false); }

void PageMainGame::CallButtonItemBuy(float pointX, float pointY, eng::GameObject* iconButton, int totalTime,
                                     const std::string& codeItem) {
    eng::GameObject* tmpl = panelShowBuyItems.get();
    eng::GameObject* contain = containButtonBuy.get();
    if (!tmpl || !contain) {
        warn_.Warn("panelShowBuyItems", "PageMainGame on '", gameObject()->Path(),
                   "': no panelShowBuyItems or containButtonBuy, the item button '", codeItem, "' is skipped");
        return;
    }
    eng::GameObject* button = eng::World::Get().Instantiate(*tmpl, contain);
    button->SetActive(true);
    if (auto* rect = button->GetComponent<eng::ui::RectTransform>())
        rect->anchoredPosition = eng::Vec2{pointX, pointY};
    else
        button->localPosition = eng::Vec3{pointX, pointY, 0};
    // The name carries the item code until the shop's buy button does.
    button->name = codeItem;
    ScreenLinks::SetBuyButtonItem(button, codeItem);
    if (eng::GameObject* icon = Modules::GetChildObject(button, "Icon")) {
        auto* image = icon->GetComponent<eng::ui::Image>();
        eng::ui::Image* source = iconButton ? iconButton->GetComponent<eng::ui::Image>() : nullptr;
        if (image && source) image->sprite = source->sprite;
    }
    if (eng::GameObject* number = Modules::GetChildObject(button, "Number"))
        SetLabel(number, std::to_string(totalTime));
    if (auto* animator = button->GetComponent<eng::Animator>()) animator->SetTrigger("TriOpen");
}

void PageMainGame::CreateButtonItemBuys() {
    if (Modules::totalScoreBooster > 0)
        CallButtonItemBuy(0, 240, Modules::iconScoreBooster.get(), Modules::totalScoreBooster, "scoreBooster");
    if (Modules::totalSkis > 0 && GameConstants::TutorialDone())
        CallButtonItemBuy(0, 0, Modules::iconHoveboard.get(), Modules::totalSkis, "hoveboard");
    ScreenLinks::AllowHoverbike(false);
}

void PageMainGame::SetHoverBoardButton() {
    CallButtonItemBuy(0, 0, Modules::iconHoveboard.get(), Modules::totalSkis, "hoveboard");
}

void PageMainGame::ReCreateButtonItemBuys() {
    eng::GameObject* contain = containButtonBuy.get();
    if (!contain) return;
    for (int i = 0; i < contain->childCount(); ++i) {
        eng::GameObject* button = contain->GetChild(i);
        if (button->name != "hoveboard") continue;
        if (eng::GameObject* video = Modules::GetChildObject(button, "Video")) video->SetActive(false);
        SetLabel(Modules::GetChildObject(button, "Number"), std::to_string(Modules::totalSkis));
    }
}

void PageMainGame::CloseCarButton() { Invoke("CloseCarButtonNow", kCloseCarButtonDelay); }

void PageMainGame::CloseCarButtonNow() {
    if (!GameConstants::TutorialDone()) return;
    if (eng::GameObject* contain = containButtonBuy.get())
        for (int i = 0; i < contain->childCount(); ++i) eng::Destroy(contain->GetChild(i));
}

void PageMainGame::CarTUT_BTN_Clicked() {
    SetActiveIf(PanelHoverBoardTutorial, false);
    SetHoverBoardButton();
    ScreenLinks::UseSkis(Hero());
    if (!GameConstants::TutorialDone())
        if (eng::GameObject* hero = Hero()) ScreenLinks::UpdateTutorialStep(hero);
}

void PageMainGame::InstantiateHanabi() {
    eng::GameObject* tmpl = HanabiConfetti.get();
    if (!tmpl) {
        warn_.Warn("HanabiConfetti", "PageMainGame on '", gameObject()->Path(), "': no HanabiConfetti, skipped");
        return;
    }
    eng::GameObject* confetti = eng::World::Get().Instantiate(*tmpl, gameObject());
    confetti->localPosition = eng::Vec3{-22, -1.77f, 4.07f};
    confetti->SetLocalEulerAngles(eng::Vec3{0, -80.75f, 0});
    confetti->SetActive(true);
    HanabiHolder = confetti;
    Invoke("DestroyHanabi", kHanabiLife);
}

void PageMainGame::DestroyHanabi() {
    if (eng::GameObject* confetti = HanabiHolder.get()) eng::Destroy(confetti);
    HanabiHolder.reset();
}

// ---------------------------------------------------------------------------
// Page buttons. The screens they open arrive with the screen manager; until
// then a button only sounds and says what it would open.

void PageMainGame::ButtonPauseGameClick() {
    Play(Modules::audioButton);
    if (Modules::startViewOnline) return;
    eng::Log::Info("PageMainGame: pause_menu is not available yet");
}

void PageMainGame::ButtonHeroClick() {
    Play(Modules::audioButton);
    eng::Log::Info("PageMainGame: character_selection_menu is not available yet");
}

void PageMainGame::ButtonShopClick() {
    Play(Modules::audioButton);
    eng::Log::Info("PageMainGame: shop_menu is not available yet");
}

void PageMainGame::ButtonSettingClick() {
    Play(Modules::audioButton);
    eng::Log::Info("PageMainGame: setting_menu is not available yet");
}

void PageMainGame::BuildMenuButton_listner() {
    Play(Modules::audioButton);
    eng::Log::Info("PageMainGame: the build menu is not available yet");
}

void PageMainGame::SurpriseRW_Clicked() {
    Play(Modules::audioButton);
    eng::Log::Info("PageMainGame: the surprise-gift video is not available yet");
}

void PageMainGame::SurpriseRW_Sucess() {
    Modules::totalMysteryBox += 1;
    ScreenLinks::OpenChestBox();
}

namespace {

bool Under(const eng::GameObject* o, const eng::GameObject* ancestor) {
    for (const eng::GameObject* p = o ? o->parent() : nullptr; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

}  // namespace

void PageMainGame::DestroyMenu() {
    // The crashed hero and its shadow stay on the track while the screens
    // come and go: the next page's CreateCharacters replaces them.
    eng::GameObject* page = gameObject();
    if (eng::GameObject* hero = Modules::mainCharacter.get()) {
        if (eng::GameObject* blob = ScreenLinks::ShadowOf(hero); blob && Under(blob, page)) blob->SetParent(nullptr);
        if (Under(hero, page)) hero->SetParent(nullptr);
    }
    eng::Destroy(page);
}

// ---------------------------------------------------------------------------
// The cover, the banner and the free offers on their own

void PageMainGame::ShowBonusRoadBanner() { Modules::ShowMessageBonusRoad(2); }

void PageMainGame::CoverBonusRoad() {
    eng::GameObject* cover = panelBGEffectBonus.get();
    if (!cover) return;
    cover->SetActive(true);
    if (auto* animator = cover->GetComponent<eng::Animator>()) animator->SetTrigger("TriOpen");
}

void PageMainGame::UncoverBonusRoad() {
    if (eng::GameObject* cover = panelBGEffectBonus.get())
        if (auto* animator = cover->GetComponent<eng::Animator>()) animator->SetTrigger("TriClose");
}

void PageMainGame::OpenCooldownKey() { CooldownOffer::Open("screens/CooldownKey"); }

void PageMainGame::OpenCooldownSkis() { CooldownOffer::Open("screens/CooldownSkis"); }

// ---------------------------------------------------------------------------
// Play time

void PageMainGame::StartCalculatingGamePlayTime() { _calculatePlayTime = true; }

std::string PageMainGame::FormatPlayTime(float seconds) {
    const int m = static_cast<int>(std::floor(seconds / 60));
    const int s = static_cast<int>(std::floor(std::fmod(seconds, 60.0f)));
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d", m, s);
    eng::Log::Info(clock);
    return s <= 30 ? std::to_string(m) + ".5" : std::to_string(m + 1) + ".0";
}

std::string PageMainGame::GetGamePlayTime() const { return FormatPlayTime(_playTime); }

// ---------------------------------------------------------------------------
// Links

int PageMainGame::CurrentTutorialStep() const {
    const int step = Modules::stepGuide;
    if (step < 0 || step >= static_cast<int>(TutorialName.size())) return -1;
    return static_cast<int>(TutorialName[static_cast<size_t>(step)]);
}

eng::GameObject* PageMainGame::ShadowPage() {
    if (eng::GameObject* highScore = ScreenLinks::HighScoreShadowPage()) return highScore;
    auto page = instance;
    return page ? page->gameObject() : nullptr;
}

ENG_REFLECT(PageMainGame,
    ENG_FIELD(containUIMenu), ENG_FIELD(containUIPlay), ENG_FIELD(buttonPause), ENG_FIELD(textCoinPlay),
    ENG_FIELD(textScorePlay), ENG_FIELD(textXPointPlay), ENG_FIELD(textHighScore), ENG_FIELD(containMesItems),
    ENG_FIELD(containButtonBuy), ENG_FIELD(containEffectAddPoint), ENG_FIELD(panelShowEatItemsLeft),
    ENG_FIELD(panelShowEatItemsRight), ENG_FIELD(panelEffectAddPoint), ENG_FIELD(panelHighScoreNow),
    ENG_FIELD(panelGameGuide), ENG_FIELD(panelMissions), ENG_FIELD(panelChallenge), ENG_FIELD(panelBonus),
    ENG_FIELD(panelBGEffectBonus), ENG_FIELD(panelTextEffectBonus), ENG_FIELD(panelShowBuyItems),
    ENG_FIELD(parSpeedFly), ENG_FIELD(parReborn), ENG_FIELD(parSkisCollider),
    ENG_STATE(parentCam), ENG_STATE(Camanimator), ENG_FIELD(PanelHoverBoardTutorial), ENG_FIELD(HanabiConfetti),
    ENG_STATE(HanabiHolder), ENG_FIELD(TutorialName), ENG_STATE(startPos), ENG_STATE(oldTap),
    ENG_FIELD(minSwipeDistX), ENG_FIELD(minSwipeDistY), ENG_STATE(originSwipeDistX), ENG_STATE(originSwipeDistY),
    ENG_STATE(firstSwipe), ENG_STATE(oldSwipe), ENG_STATE(_calculatePlayTime), ENG_STATE(_playTime),
    ENG_STATE(mesAniStart), ENG_STATE(timeAniStart), ENG_STATE(runTimeAniStart), ENG_STATE(pointHeroTarget),
    ENG_METHOD(ResetGame), ENG_METHOD(CreateCharacters), ENG_METHOD(CheckTapNow), ENG_METHOD(ClickPlayGame),
    ENG_METHOD(StartGame), ENG_METHOD(StartMainGame), ENG_METHOD(InputButtonDown), ENG_METHOD(InputButtonStay),
    ENG_METHOD(InputButtonUp), ENG_METHOD(ResetDoubleTap), ENG_METHOD(ShowPause), ENG_METHOD(HidePause),
    ENG_METHOD(CreateButtonItemBuys), ENG_METHOD(SetHoverBoardButton), ENG_METHOD(ReCreateButtonItemBuys),
    ENG_METHOD(CloseCarButton), ENG_METHOD(CloseCarButtonNow), ENG_METHOD(CarTUT_BTN_Clicked),
    ENG_METHOD(InstantiateHanabi), ENG_METHOD(DestroyHanabi), ENG_METHOD(ButtonPauseGameClick),
    ENG_METHOD(ButtonHeroClick), ENG_METHOD(ButtonShopClick), ENG_METHOD(ButtonSettingClick),
    ENG_METHOD(BuildMenuButton_listner), ENG_METHOD(SurpriseRW_Clicked), ENG_METHOD(SurpriseRW_Sucess),
    ENG_METHOD(DestroyMenu), ENG_METHOD(StartCalculatingGamePlayTime), ENG_METHOD(ShowBonusRoadBanner),
    ENG_METHOD(CoverBonusRoad), ENG_METHOD(UncoverBonusRoad), ENG_METHOD(OpenCooldownKey),
    ENG_METHOD(OpenCooldownSkis))
