#pragma once
// The page that stands in the game scene on the main screen and through one
// run: the menu overlay with the tap-to-play area before the run, then the
// opening pose, then the play HUD. It owns the run's touch input (presses
// and drags become the hero's swipes, two quick presses a hoverboard) and
// counts the play time. One page at a time; the end of a run destroys it
// and the next main screen makes a new one.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

enum class TutorialState { SWIPE_LEFT, SWIPE_RIGHT, SWIPE_UP, SWIPE_DOWN, HOVER_BOARD };
ENG_ENUM(TutorialState, "SWIPE_LEFT", "SWIPE_RIGHT", "SWIPE_UP", "SWIPE_DOWN", "HOVER_BOARD")

class PageMainGame : public eng::Component {
public:
    static inline eng::Ref<PageMainGame> instance;
    // Seam: the screen manager's isSessionFirstTime (the first run since the
    // game started gets the long camera intro); it lives here until the
    // screen manager exists.
    static inline bool sessionFirstTime = true;

    // ---- scene content ----
    eng::Ref<eng::GameObject> containUIMenu, containUIPlay, buttonPause;
    eng::Ref<eng::GameObject> textCoinPlay, textScorePlay, textXPointPlay, textHighScore;
    eng::Ref<eng::GameObject> containMesItems, containButtonBuy, containEffectAddPoint, panelShowEatItemsLeft,
        panelShowEatItemsRight, panelEffectAddPoint, panelHighScoreNow, panelGameGuide, panelMissions,
        panelChallenge, panelBonus, panelBGEffectBonus, panelTextEffectBonus;
    eng::Ref<eng::GameObject> panelShowBuyItems;
    eng::Ref<eng::GameObject> parSpeedFly, parReborn, parSkisCollider;
    eng::Ref<eng::GameObject> parentCam;
    eng::Ref<eng::GameObject> Camanimator;
    eng::Ref<eng::GameObject> PanelHoverBoardTutorial;
    eng::Ref<eng::GameObject> HanabiConfetti, HanabiHolder;
    std::vector<TutorialState> TutorialName;

    // ---- touch input ----
    eng::Vec2 startPos{0, 0};
    eng::Vec2 oldTap{-1000, -1000};
    float minSwipeDistX = 50, minSwipeDistY = 50;      // reference pixels
    float originSwipeDistX = 50, originSwipeDistY = 50;
    bool firstSwipe = false;
    std::string oldSwipe;

    // ---- play time and the opening ----
    bool _calculatePlayTime = false;
    float _playTime = 0;
    bool mesAniStart = false;
    float timeAniStart = 1, runTimeAniStart = 0;
    eng::Vec3 pointHeroTarget{};

    // Two presses this near (reference pixels) and this quick make a double tap.
    static constexpr float kDoubleTapDistance = 10.0f;
    static constexpr float kDoubleTapTime = 0.25f;
    static constexpr float kCloseCarButtonDelay = 5.0f;
    static constexpr float kHanabiLife = 2.0f;

    // ---- run flow ----
    void ResetGame();
    void CreateCharacters();
    void CheckTapNow();
    void ClickPlayGame(bool playAudio);
    void StartGame();
    void StartMainGame();

    // ---- touch input (the HUD's full-screen touch area) ----
    void InputButtonDown();
    void InputButtonStay();
    void InputButtonUp();
    void ResetDoubleTap();
    // The swipe a drag from `from` to `to` makes on a screen of `width` x
    // `height` pixels with these thresholds: "left", "right", "up", "down"
    // (y grows downwards), or "" below the thresholds.
    static std::string SwipeDirection(eng::Vec2 from, eng::Vec2 to, float width, float height, float minX,
                                      float minY);
    // Sends a swipe to the hero as a touch swipe would.
    void Swipe(const std::string& direction);
    // One press of the double-tap key or button; two within the double-tap time use a hoverboard.
    void KeyTap();

    // ---- HUD ----
    void ShowPause();
    void HidePause();
    void CreateButtonItemBuys();
    void SetHoverBoardButton();
    void ReCreateButtonItemBuys();
    void CallButtonItemBuy(float pointX, float pointY, eng::GameObject* iconButton, int totalTime,
                           const std::string& codeItem);
    void CloseCarButton();
    void CloseCarButtonNow();
    void CarTUT_BTN_Clicked();
    void InstantiateHanabi();
    void DestroyHanabi();

    // ---- page buttons ----
    void ButtonPauseGameClick();
    void ButtonHeroClick();
    void ButtonShopClick();
    void ButtonSettingClick();
    void BuildMenuButton_listner();
    void SurpriseRW_Clicked();
    void SurpriseRW_Sucess();
    void DestroyMenu();

    // ---- the HUD's bonus-road cover and banner, and the free offers, on
    // their own (scripts and screenshots; the run and the menus to come
    // reach them through the store and the dialogs' Open) ----
    void ShowBonusRoadBanner();
    void CoverBonusRoad();
    void UncoverBonusRoad();
    void OpenCooldownKey();
    void OpenCooldownSkis();

    // ---- play time ----
    void StartCalculatingGamePlayTime();
    std::string GetGamePlayTime() const;
    // The text GetGamePlayTime gives for `seconds` of play.
    static std::string FormatPlayTime(float seconds);

    // The tutorial step the hero is on (Modules.stepGuide into TutorialName), -1 when none.
    int CurrentTutorialStep() const;
    // The page the hero's shadow goes under while the run page shows.
    static eng::GameObject* ShadowPage();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The run's hero, or null when there is none or it is not a hero.
    eng::GameObject* Hero() const;
    eng::Animator* CameraAnimator() const;
    void EndOpening();
    // Keys and the controller: swipes go to the hero as touch swipes do; on
    // the menu a game key starts the run.
    void ReadKeys();
    void RegisterIntoStore();
    void Play(const eng::Ref<eng::AudioClip>& clip) const;

    // Where the double-tap button was last pressed (unscaled time), for keys.
    float keyTapTime_ = -1000;
    mutable eng::WarnOnce warn_;
};
