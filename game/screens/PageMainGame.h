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
    eng::Ref<eng::GameObject> itemShoeLeft, itemShoeRight, itemMagnet, itemRocket, itemCable;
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

ENG_REFLECT(PageMainGame,
    ENG_FIELD(containUIMenu), ENG_FIELD(containUIPlay), ENG_FIELD(buttonPause), ENG_FIELD(textCoinPlay),
    ENG_FIELD(textScorePlay), ENG_FIELD(textXPointPlay), ENG_FIELD(textHighScore), ENG_FIELD(containMesItems),
    ENG_FIELD(containButtonBuy), ENG_FIELD(containEffectAddPoint), ENG_FIELD(panelShowEatItemsLeft),
    ENG_FIELD(panelShowEatItemsRight), ENG_FIELD(panelEffectAddPoint), ENG_FIELD(panelHighScoreNow),
    ENG_FIELD(panelGameGuide), ENG_FIELD(panelMissions), ENG_FIELD(panelChallenge), ENG_FIELD(panelBonus),
    ENG_FIELD(panelBGEffectBonus), ENG_FIELD(panelTextEffectBonus), ENG_FIELD(panelShowBuyItems),
    ENG_FIELD(itemShoeLeft), ENG_FIELD(itemShoeRight), ENG_FIELD(itemMagnet), ENG_FIELD(itemRocket),
    ENG_FIELD(itemCable), ENG_FIELD(parSpeedFly), ENG_FIELD(parReborn), ENG_FIELD(parSkisCollider),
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
    ENG_METHOD(DestroyMenu), ENG_METHOD(StartCalculatingGamePlayTime))
