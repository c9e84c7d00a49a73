#pragma once
// The runner character. Turns swipes into lane changes, jumps and rolls,
// moves the character between the three lanes (it never moves forward: the
// track comes to it), bounces it back after a side hit, picks its clips, and
// decides what each contact with an obstacle means: a landing, a stumble or
// a crash.
//
//   HeroController.cpp   swipes, lanes, rise and fall, bounce back, the frame step
//   HeroAnimation.cpp    which clip plays for what, and the return to running
//   HeroCollisions.cpp   contacts, stumbles, crashes and the save-me decision
//   HeroTutorial.cpp     the swipe guide of the first run
//   HeroBalloonBonus.cpp the balloon flight, the bonus road and its reward box
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Icon.h"
#include "game/runner/BarrierInformation.h"
#include "game/runner/HeroEnums.h"
#include "game/state/Enums.h"
#include "game/state/TrackLayout.h"

class HeroController : public eng::Component {
public:
    static inline eng::Ref<HeroController> instance;

    // ---- identity and shop data ----
    std::string idHero = "001";
    std::string codeBody = "N01";
    std::string BodyName = "pony_2";
    float costHero = 10000;
    int noteHero = 0;
    eng::Ref<eng::ui::Icon> iconSale;
    std::vector<eng::Ref<eng::GameObject>> listObjectHide;
    eng::Ref<eng::GameObject> pointShowHero;
    eng::Ref<eng::GameObject> modelIdelStun;
    eng::Ref<eng::GameObject> StunEffect;
    bool DisableControls = false;

    // ---- parts of the character ----
    eng::Ref<eng::GameObject> myCollider;   // holds the collision volume; scaled by the roll
    eng::Ref<eng::Animation> aniHero;
    eng::Ref<eng::GameObject> pointCheckRay;

    // ---- tuning ----
    float numSpeedAni = 3.0f;
    float numSpeedAct = 2.0f;
    float moveLeftRight = kLaneWidth;   // lane step: lane n is at x = moveLeftRight * n
    float speedMoveLeftRight = 1.0f;
    float speedMoveBack = 1.0f;
    float jumpNormalHeight = 5.0f;
    float speedJumpNormal = 1.0f;
    float jumpPowerHeight = 7.0f;
    float speedJumpPower = 1.0f;
    float jumpRocketHeight = 20.0f;
    float speedJumpRocket = 1.0f;
    float jumpJumperHeight = 20.0f;
    float speedJumpJumper = 1.0f;
    float jumpCableHeight = 20.0f;
    float speedJumpCable = 1.0f;
    float jumpBonusHeight = 10.0f;
    float speedJumpBonus = 1.0f;
    float balloonHeight = 100.0f;
    float speedBalloonFly = 1.0f;
    float originScaleY = 1.0f;
    float originScaleX = 1.0f;
    float originPointY = 0.5f;

    // ---- motion state ----
    StatusHero statusHero = StatusHero::run;
    int onlyShowMenu = 0;     // > 0: a menu display that never runs
    int addMoreMove = 0;      // queued move: 0 none, 1 left, 2 right, 3 up, 4 down
    bool isDown = false;      // rolling
    bool mesStartMove = false;
    bool doneMoveLeftRight = true;
    bool stopMoveLeftRight = false;
    float speedMove = 1.0f;
    int sightCheckMove = 1;
    bool mesStartJump = false;
    bool doneJumpHero = true;
    bool checkFalling = false;
    float speedJump = 1.0f;
    float maxHeightJump = 100.0f;
    float timeBeginJump = 0;
    float timeLerpJump = 100.0f;
    float timeFallJumper = 2.0f;
    float countTimeFallJumper = 0;
    float timeFallPower = 0.3f;
    float countTimeFallPower = 0;
    float timeFallNormal = 0.2f;
    float countTimeFallNormal = 0;
    bool mesStartBack = false;
    bool doneBackHero = true;
    float speedBack = 1.0f;
    int sightCheckBack = 1;
    int handleJumpSkisWall = 0;   // hoverboard wall ride: 1 wall on the left, 2 on the right
    eng::Vec3 oldPointBefore{};
    int numberLaneOld = 0;
    int numberLaneNew = 0;

    // ---- collision bookkeeping ----
    TypeCollider typeCollider = TypeCollider::front;
    int checkEnterExitCol = 0;   // instance id of the object stood on
    std::vector<eng::Ref<eng::Collider>> listCollCheck;

    // ---- power-up models, bonus road and balloon ----
    bool hideMeshBonus = false;
    bool overBonusRoad = false;
    eng::Ref<eng::GameObject> mySkis;
    eng::Ref<eng::GameObject> skisNow;
    eng::Ref<eng::GameObject> skisHide;
    eng::Ref<eng::GameObject> myParachute;
    eng::Ref<eng::GameObject> itemCamera;
    eng::Ref<eng::GameObject> myHotAirBalloon;
    float speedFlying = 1.0f;
    float timeFlying = 0;
    float runTimeFlying = 0;
    bool isFlying = false;
    bool mesFlyBalloon = false;
    std::string valueChallenge = "";
    int indexChallenge = -1;

    // ---- clips ----
    TypeAniRun typeAniRun = TypeAniRun::runNormal;
    TypeAniRun mesAniRunNow = TypeAniRun::none;
    std::string CurrentAnimationName;
    using Clip = eng::Ref<eng::AnimationClip>;
    using ClipList = std::vector<Clip>;
    Clip aniIdleMenu, aniRunNormal, aniRunMagnet, aniRunSkis, aniRunSkisMagnet, aniRunRocket, aniRunRocketMagnet,
        aniRunCable, aniRunCableMagnet, aniRunJumper, aniRunBonus;
    ClipList aniJumpNormal, aniJumpPower, aniJumpMagnet, aniJumpMagnetPower, aniJumpSkis, aniJumpSkisPower,
        aniJumpSkisMagnet, aniJumpSkisMagnetPower;
    Clip aniFallNormal, aniFallMagnet, aniFallSkis, aniFallSkisMagnet, aniFallRocket, aniFallCable, aniFallJumper;
    Clip aniLeftNormal, aniLeftMagnet, aniLeftSkis, aniLeftSkisMagnet, aniLeftRocket, aniLeftRocketMagnet;
    ClipList aniLeftCable, aniLeftCableMagnet;
    Clip aniRightNormal, aniRightMagnet, aniRightSkis, aniRightSkisMagnet, aniRightRocket, aniRightRocketMagnet;
    ClipList aniRightCable, aniRightCableMagnet;
    ClipList aniDownNormal, aniDownMagnet, aniDownSkis, aniDownSkisMagnet;
    Clip aniCallSkis, aniMoveUp, aniMoveDown, aniDriver, aniSideLeft, aniSideRight;
    Clip aniLeftSkisWall, aniRightSkisWall, aniLeftSkisWallMagnet, aniRightSkisWallMagnet;
    ClipList DieAnimations;
    Clip AniDieBackscreen;
    Clip aniIdle3, aniActionMenu, aniOhNoMenu, aniOhNoMenu2, aniRunNewLoop, aniwalk;

    // ---- tuning constants of the motion rules ----
    static constexpr float kSettleForce = 7.0f;        // after an action, start of a fall
    static constexpr float kRollForce = 20.0f;         // the roll slam
    static constexpr float kFallCheckHeight = 5.5f;    // no ground this near below: a fall starts
    static constexpr float kRiseSlowStep = 0.01f;      // per frame, not per second
    static constexpr float kRiseSlowMax = 1.5f;
    static constexpr float kCeilingMargin = 3.6f;      // sneakers need this much room above the jump
    static constexpr float kCameraPitchSpeed = 70.0f;  // degrees a second while a flight climbs
    static constexpr float kTutorialStepDelay = 1.7f;
    static constexpr float kOutOfPlayHeight = -50.0f;
    static constexpr float kOutOfPlaySide = 10.0f;
    static constexpr float kBonusFallHeight = -5.0f;
    static constexpr int kGroundProbes = 6;
    static constexpr float kSaveMeDelay = 3.0f;
    static constexpr float kBackCollectRadius = 15.0f;
    static constexpr float kSideToFront = 1.5f;        // an obstacle this near the hero's lane is hit head on
    static constexpr float kTopMargin = 1.5f;          // a landing must touch this near an obstacle's top
    static constexpr size_t kQueryRoom = 64;           // colliders a ray or sphere query is expected to return

    // ---- swipes (the input layer; queue replays pass true) ----
    void MoveLeft(bool checkMoreMove);
    void MoveRight(bool checkMoreMove);
    void MoveUp(bool checkMoreMove);
    void MoveDown(bool checkMoreMove);

    // ---- motion ----
    void ReStart();
    void ResetStatus();
    void SetupShowMenu(int indexValue);
    void MoveHero(bool moveLeft);
    void JumpHero();
    void SetFallJumpHero();
    void BackHero(float timeMore);
    void HandleBackHero(float timeMore);
    void HandleOnTerrain();
    bool SetFallingAfterAction(bool addFore, bool checkDown);
    bool ResetDown(bool addFore, bool checkDown);
    bool CheckNearGround(float heightCheck);
    float GetGroundNear();
    eng::Vec3 GetOldPoint() const { return oldPointBefore; }
    void AddForceHero(float value);
    void RemoveForceHero(bool sleep);
    void SetRigibodyNormal();
    void AutoControlLast();

    // ---- tutorial guide ----
    void SetTutorialState();
    void UpdateTutorialStep();
    void RemoveGuide();

    // ---- clips ----
    void CallAniNew(eng::AnimationClip* aniClip, TypeAniRun typeAni, bool loopAni, float speedMore, float speedAdd,
                    float maxSpeed);
    float CallAniMenu(eng::AnimationClip* aniClip, float speedAni, bool loopAni);
    bool CheckAniRunBasic() const;
    bool CheckAniAllowReturnRun() const;
    bool CheckAniAllowJump() const;
    bool CheckAniAllowDown() const;
    bool CheckAniAllowSkis() const;
    void SetReturnRunBasic(bool autoReturn);
    void ReturnRunBasic();
    void SetAniMoveLeftRight(bool moveLeft);
    void SetAniJump();
    void SetAniDown();
    void SetAniFalling();
    void SetAniFallFly();
    void SetAniSeeSide();
    void SetAniDie(TypeFalling typeDie);
    void SetAniIdleMenu();
    void SetAniAddMagnet();
    void SetAniRemoveMagnet();
    void SetAniRemoveSkis();
    void SetAniAddRocket();
    void SetAniAddCable();
    void SetAniAddJumper();
    void SetAniAfterFall();
    void SetAniAddBonus();
    void SetAniAddSkis();
    // The looping run clip of the current variant.
    void PlayRunClip();

    // ---- contacts, stumbles and crashes ----
    // Which side of the hero a contact touched, with the obstacle's own
    // rules applied; a contact without points starts from front.
    TypeCollider ClassifyContact(const eng::Collision& collision) const;
    void ColliderObjectSlowSpeed(TypeCollider type, eng::GameObject* enemy, TypeCollider sideofhit);
    void ColliderWithBarrier(TypeFalling typeDie);
    void RebornSkis();
    void GetCollWhenBack();
    void UpdateFarEnemy();
    void ShowBoxSaveMe();
    void SetStopGame();
    void EnableStunVFX();
    void DisableStunVFX();
    void SetBackObjectFollow();
    void DestroyParachute();

    // ---- pickups and power-ups (HeroPowerUps.cpp) ----
    // What one item does when taken (or, with useBuy, used from its button);
    // pointXItems is the item's x.
    void RunFunctionItem(TypeItems codeItem, float pointXItems, bool useBuy);
    // A hoverboard from the stock (the in-run button, the double tap).
    void UseSkis();
    // The hoverboard button with an empty stock: asks for a rewarded video.
    void RW_ForHoverBoard_Clicked();
    // That video was watched: a hoverboard without touching the stock.
    void Use_Skis_RWSuccess();
    // The lane a flight pickup at x puts the hero on: x rounded (halves to
    // even), then -1 below -1, +1 above 1, else 0.
    static int LaneOfItem(float pointItems);
    void SetLaneFollowItem(float pointItems);
    void CreateEffectItemFly(float speedMore);
    void RemoveEffectItemFly();
    void SetParachute();
    void RemoveSkisItem(bool setAni);
    void RemovePowerItem();
    void RemoveMagnetItem(bool setAni);
    void RemoveRocketItem(bool setAni);
    void RemoveJumperItem(bool setAni);
    void RemoveCableItem(bool setAni);
    void RemoveXPointItem();
    // Closes every timer panel of that power-up (their close ends it).
    void RemoveProgress(TypeItems codeItem);
    void UpdateXPoint();
    // Before a continue: the power-up models come off and the multiplier's share.
    void ResetItemUse();
    // The balloon flight, the bonus road and its reward box.
    void StartBalloonFlight(float pointXItems);
    void StartBonusRoad(float pointXItems);
    void TakeBonusBox();

    // ---- balloon flight and bonus road (HeroBalloonBonus.cpp) ----
    // Grab: the flights end, the board is put away, balloonUp plays.
    void SetAniAddBalloon();
    // balloonUp has finished: the climb starts.
    void FlyBalloon();
    // Each frame while the balloon flies: climb, one scene swap at the top, hang, drop.
    void RunFlyBalloon();
    void SetFallBalloon();
    // The drop touched ground: balloonDown plays and the balloon stays behind on `ground`.
    void LandBalloon(eng::GameObject* ground);
    void DestroyBalloon();
    // The bonus road ends: 0 fell off, 1 crashed, 2 took the reward box. A
    // second call while the end effect runs is ignored.
    void SetDownBonusRoad(int typeAni);
    // Polled every 0.1 s once the road ends: under the full cover the hero goes back to the track.
    void CheckEffectBonusDone();
    // The reward kinds a bonus box draws from, uniformly: hoverboards twice as often.
    static constexpr int kBonusBoxKinds[4] = {1, 2, 3, 2};
    static constexpr int kBonusBoxAmount = 3;
    static int DrawBonusBoxKind();

    void OnTriggerEnter(eng::Collider* other) override;

    void Awake() override;
    void Update() override;
    void OnCollisionEnter(const eng::Collision& collision) override;
    void OnCollisionExit(const eng::Collision& collision) override;

private:
    eng::Rigidbody* Body() const;
    bool FlightActive() const;           // trampoline, jetpack or hoverbike
    // The tutorial lets only the swipe of its current step through.
    bool TutorialAllows(int swipe) const;
    void AcceptSwipe(eng::AudioClip* sound);
    void RunMoveHero();
    void RunJumpHero();
    void RunBackHero();
    void SetDoneMoveLeftRight();
    void SetDoneBackHero();
    void StartRoll();
    void EndFlightAtFall();
    void StartFlight(TypeItems codeItem, float pointXItems, float speedMore);
    void StartSkis();
    void MountSkis();
    // A copy of a power-up template on this character's bone, or null (warned once).
    eng::GameObject* AttachModel(eng::GameObject* itemAdd, const std::string& nameItem, bool autoScale);
    void LaneChangeFrozen();
    static void EndStumbleSlow();
    eng::Vec3 LaneCentre(int lane) const;
    void PlaceAt(const eng::Vec3& p);

    // Calls into the camera, the HUD, the screens and the run lifecycle
    // (HeroLinks.cpp); each skips quietly when its side does not exist.
    void ResetCameraFollow();
    void SetCameraFollowTime(float time);
    void SetCameraFollowTarget(eng::GameObject* target);
    void LowerCameraPitch();
    void ShowPauseButton(bool show);
    void ShowHoverboardTutorial();
    void SetGuideIconEnabled(bool enabled);
    // The input layer's current tutorial step (SWIPE_LEFT 0 .. HOVER_BOARD 4), -1 when unknown.
    int CurrentTutorialStep() const;
    void EndRun();
    void OpenSaveMe();
    int AdRunTurn() const;
    void ReportTutorialEnded();
    void AllowHoverbike(bool value);
    // A timer panel of the jetpack or the hoverbike still runs: the flight holds its apex.
    bool FlightPanelRunning() const;
    void ReportPickable(const char* value);
    void ClearWishingStoneOffer();
    void OpenWishingStoneReward();
    void TakeMissionItem();
    void TakeChallengeLetter();
    void RequestHoverboardAd();
    void ReportHoverboardAdReward();
    void RemoveShadow();
    // Balloon and bonus road: the track, the sky items, the camera, the music, the rewards.
    void SwapTrackScene();
    void StartBonusTrack();
    void HideSkyItems();
    void RaiseCameraOffset(const eng::Vec3& addMore);
    void ResetCameraOffset();
    void PlaceCameraOverBonusRoad();
    void SetMusicMuted(bool muted);
    void ReportBonusLevel(const char* value);
    // Pays a reward kind (1 keys, 2 hoverboards, 3 score boosters) of `amount`.
    void GrantBonusReward(int kind, int amount);

    // The bonus road's own steps.
    void EndPowerUpsForBonus();
    // The launch's apex: true while the hero is held up there.
    bool HoldBonusApex();
    void OpenBonusCover();
    bool BonusCoverShowing() const;
    void ShowHeroMeshes(bool show);
    void PlayBonusMusic(bool play);

    // One clip of a list, drawn uniformly; nullptr for an empty list.
    static eng::AnimationClip* Pick(const ClipList& list);
    void PlayOnce(eng::AnimationClip* clip, TypeAniRun type, float speedMore = 1.0f);
    bool ClipFinished() const;
    // What each run variant plays for each action, and the variant each
    // power-up change leads to: one row per variant (HeroAnimation.cpp)
    // pointing at the clip fields, so a new variant is one new row.
    enum class ClipAction { run, left, right, jump, jumpPower, roll, fall, fallFly, count };
    struct ClipChoice;
    struct VariantRow;
    static const VariantRow kVariantRows[];
    static const VariantRow* RowOf(TypeAniRun variant);
    // The current variant's choice for `action`; nullptr when it has none.
    const ClipChoice* ChoiceFor(ClipAction action) const;
    eng::AnimationClip* ClipOf(const ClipChoice& choice) const;
    void ApplyColliderRoll(bool rolling);

    // Warnings of missing parts by object and part, once each.
    mutable eng::WarnOnce warn_;
    // The direct children the bonus cover hid, to show again after the run-in.
    std::vector<eng::Ref<eng::GameObject>> hiddenForBonus_;
    bool originCaptured_ = false;
    // Scratch lists of the ray and sphere queries, kept between frames.
    std::vector<eng::RaycastHit> hits_;
    std::vector<eng::Collider*> overlaps_;
};
