#pragma once
// Modules: the process-wide game state store. Static fields only; every
// subsystem reads and writes them directly from the game thread. Values
// below are the process-start values; the start-up load replaces the saved
// ones and each run start resets the run ones.
//
// Persistence (ModulesSave.cpp): one save operation per persistent value,
// called right after the field changes; nothing is saved in batches.
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflect.h"
#include "engine/platform/Device.h"
#include "game/state/Enums.h"
#include "game/state/GameClock.h"

class Modules {
public:
    // ---- persistent totals and profile ----------------------------------
    static inline int totalCoin = 0;
    static inline int totalKey = 10;
    static inline float totalScore = 100;
    static inline int totalSkis = 5;
    static inline int totalScoreBooster = 0;
    static inline int totalHeadStart = 0;
    static inline std::string codeHeroUse = "001";
    static inline std::string codeSkisUse = "001";
    static inline std::vector<std::string> listHeroUnlock{"001"};
    static inline std::vector<std::string> listSkisUnlock{"001"};
    static inline int levelUpgradePower = 0;
    static inline int levelUpgradeMagnet = 0;
    static inline int levelUpgradeRocket = 0;
    static inline int levelUpgradeXPoint = 0;
    static inline int levelUpgradeCable = 0;
    static inline int levelUpgradeSkis = 0;
    static inline int indexTypeTerrain = 0;
    static inline int indexRunTerrain = 0;
    static inline float pointRunTerrain = 0;
    static inline float pointHeroTerrain = 0;
    static inline std::string listCodeTerrain = "";
    static inline std::string dataMissionsUse = "";
    static inline std::string dataChallengeUse = "";
    static inline std::string dataMissionsOld = "";
    static inline std::string dataChallengeOld = "";

    // ---- settings --------------------------------------------------------
    static inline int indexLanguage = 0;
    // The text table's language codes (indexLanguage indexes them) and which
    // of them are offered: given by the text table itself when the game
    // loads (AllLanguages), so the store that saves the choice needs no
    // part of the game above it. Empty until then.
    static inline const std::vector<std::string>* languageCodes = nullptr;
    static inline const std::vector<bool>* languageSupport = nullptr;
    static inline int autoCheckLang = 1;
    static inline int volumeBackground = 1;
    static inline int volumeAction = 1;
    static inline int reducedEffect = 0;       // 0 full effects, 1, 2 most reduced
    static inline int valueSensitivity = 60;
    static inline int countryEnemy = 1;
    static inline int CurvedEarth = 1;
    static inline int totalUseGame = 0;
    static inline int clickRate = 0;

    // ---- day change (set by the start-up load) ---------------------------
    static inline bool newMissions = false;
    static inline bool newChallenge = false;

    // ---- values of the current run ---------------------------------------
    static inline StatusGame statusGame = StatusGame::menu;
    static inline float scorePlayer = 0;
    static inline int coinPlayer = 0;
    static inline int xPointPlayer = 1;
    static inline int numberXpoint = 1;
    static inline int timeSaveMe = 0;
    static inline int totalMysteryBox = 0;
    static inline float speedGame = 0.78f;
    static inline float speedAddMoreUse = 1.0f;
    static inline int distanceEnemy = 1;
    static inline bool allowUseHoverbike = true;
    static inline bool startBonusRoad = false;
    static inline bool useSkis = false;
    static inline bool usePower = false;
    static inline bool useMagnet = false;
    static inline bool useRocket = false;
    static inline bool useJumper = false;
    static inline bool useXPoint = false;
    static inline bool useCable = false;
    static inline bool useBonus = false;
    static inline bool showScorePlay = false;
    static inline bool runAffterDownBonus = false;
    static inline bool runGameOverEffect = false;
    static inline bool getPointFirst = false;
    static inline float pitchCoin = 0.95f;
    static inline float oldTime = 0;
    static inline int stepGuide = -1;
    static inline bool startViewOnline = false;
    static inline float totalScoreNow = 0;
    static inline float oldTimePlayCoin = 0;
    static inline bool isTrialStart = false;
    static inline bool autoTapPlay = false;
    static inline std::string nextPageOpenBox = "ShowAchievement";
    static inline int oldTypeMessage = 2;

    // ---- selection helpers -----------------------------------------------
    static inline std::string Last_Selected_BodyCode = "001";
    static inline std::string FreeTrial_BodyCode = "001";
    static inline std::string itemBonusViewAds = "Skis";  // "Skis", "Key" or "Coin"

    // ---- tuning constants --------------------------------------------------
    static inline int versionCode = 2;          // save format; a change drops the saved track position
    static inline float maxSpeedGame = 1.2f;
    static inline float moreSpeedAni = 0.0f;
    static inline float maxSpeedAni = 1.75f;
    static inline eng::Vec2 timeUseSkis{10, 12};
    static inline eng::Vec2 timeUsePower{5, 10};
    static inline eng::Vec2 timeUseMagnet{5, 10};
    static inline eng::Vec2 timeUseRocket{5, 10};
    static inline eng::Vec2 timeUseXPoint{5, 10};
    static inline eng::Vec2 timeUseCable{5, 10};
    static inline float timeAddPerLevel = 3.0f;
    static inline int maxLevelItem = 10;
    static inline int maxHoverboard = 9999;
    static inline int maxHeadstart = 10;
    static inline int maxScorebooster = 7;
    static inline int timeFarEnemy = 5;
    static inline float speedSlowCollider = 0.0f;
    static inline float speedAddUseRocket = 2.0f;
    static inline float rangeReborn = 100;
    static inline float rangeRunObj = 100;
    static inline float rangeShowCoin = 130;
    static inline float rangeTakeOff = 30;
    static inline float rangeHireBack = 10;
    static inline float timeShowChest = 0.0f;
    static inline eng::Vec2 KTCScenes{480, 800};
    static inline float maxPitchCoin = 0.95f;
    static inline float minPitchCoin = 0.75f;
    static inline float numChangePith = 0.04f;

    // ---- registered references ---------------------------------------------
    // Text widgets and sprites are plain object references until the UI
    // toolkit lands; they will become the label and sprite types then.
    static inline eng::Ref<eng::GameObject> mainCharacter;
    static inline std::vector<eng::Ref<eng::GameObject>> listHeroUse;
    static inline std::vector<eng::Ref<eng::GameObject>> listSkisUse;
    static inline eng::Ref<eng::GameObject> itemShoeLeft;
    static inline eng::Ref<eng::GameObject> itemShoeRight;
    static inline eng::Ref<eng::GameObject> itemMagnet;
    static inline eng::Ref<eng::GameObject> itemRocket;
    static inline eng::Ref<eng::GameObject> itemCable;
    static inline eng::Ref<eng::GameObject> textCoinPlay;    // text widget
    static inline eng::Ref<eng::GameObject> textScorePlay;   // text widget
    static inline eng::Ref<eng::GameObject> textXPointPlay;  // text widget
    static inline eng::Ref<eng::GameObject> textHighScore;   // text widget
    static inline eng::Ref<eng::GameObject> panelShowEatItemsLeft;
    static inline eng::Ref<eng::GameObject> panelShowEatItemsRight;
    static inline eng::Ref<eng::GameObject> panelEffectAddPoint;
    static inline eng::Ref<eng::GameObject> panelHighScoreNow;
    static inline eng::Ref<eng::GameObject> panelGameGuide;
    static inline eng::Ref<eng::GameObject> panelMissions;
    static inline eng::Ref<eng::GameObject> panelChallenge;
    static inline eng::Ref<eng::GameObject> panelBonus;
    static inline eng::Ref<eng::GameObject> panelBGEffectBonus;
    static inline eng::Ref<eng::GameObject> panelTextEffectBonus;
    static inline eng::Ref<eng::GameObject> containMesItems;
    static inline eng::Ref<eng::GameObject> containButtonBuy;
    static inline eng::Ref<eng::GameObject> containEffectAddPoint;
    static inline eng::Ref<eng::GameObject> parReborn;
    static inline eng::Ref<eng::GameObject> parSkisCollider;
    static inline eng::Ref<eng::GameObject> parSpeedFly;
    static inline eng::Ref<eng::GameObject> Parachute;
    static inline std::vector<eng::Ref<eng::GameObject>> TutorialHurdles;
    static inline std::vector<eng::Ref<eng::GameObject>> listIconItem;   // sprites
    static inline std::vector<eng::Ref<eng::GameObject>> listIconBonus;  // sprites
    // Mission and challenge definitions; their own type comes with missions.
    static inline std::vector<eng::Ref<eng::GameObject>> listMissions;
    static inline std::vector<eng::Ref<eng::GameObject>> listChallenge;
    static inline eng::Ref<eng::GameObject> iconHeadStart;     // sprite
    static inline eng::Ref<eng::GameObject> iconScoreBooster;  // sprite
    static inline eng::Ref<eng::GameObject> iconHoveboard;     // sprite
    static inline eng::Ref<eng::GameObject> iconAvatarNull;    // sprite
    static inline std::vector<eng::Ref<eng::AudioSource>> audioSource;
    static inline eng::Ref<eng::AudioClip> audioBackgrond;
    static inline eng::Ref<eng::AudioClip> audioRoadBonus;
    static inline eng::Ref<eng::AudioClip> audioButton;
    static inline eng::Ref<eng::AudioClip> audioTapPlay;
    static inline eng::Ref<eng::AudioClip> audioOpenBox;
    static inline eng::Ref<eng::AudioClip> audioSwipeMove;
    static inline eng::Ref<eng::AudioClip> audioSwipeUp;
    static inline eng::Ref<eng::AudioClip> audioSwipeDown;
    static inline eng::Ref<eng::AudioClip> audioUpSkis;
    static inline eng::Ref<eng::AudioClip> EnemySlip;
    static inline eng::Ref<eng::AudioClip> audioCollider;
    static inline eng::Ref<eng::AudioClip> audioColliderDie;
    static inline eng::Ref<eng::AudioClip> audioSurprise;
    static inline eng::Ref<eng::AudioClip> audioShowMessage;
    static inline eng::Ref<eng::AudioClip> audioRocket;
    static inline eng::Ref<eng::AudioClip> audioCable;
    static inline eng::Ref<eng::AudioClip> audioTrapoline;
    static inline eng::Ref<eng::AudioClip> audioBrokenGlass;
    static inline eng::Ref<eng::AudioClip> audioParReborn;
    static inline eng::Ref<eng::AudioClip> audioParColSkis;
    static inline eng::Ref<eng::AudioClip> audioBonusText;
    static inline eng::Ref<eng::AudioClip> audioEatBonusBox;
    static inline eng::Ref<eng::AudioClip> audioCoinCollect;
    static inline eng::Ref<eng::AudioClip> audioPickItem;
    static inline eng::Ref<eng::AudioClip> audioPoStart;
    static inline eng::Ref<eng::AudioClip> audioPoNear;
    static inline eng::Ref<eng::AudioClip> audioPoFar;
    static inline eng::Ref<eng::AudioClip> audioCountDown;
    static inline eng::Ref<eng::AudioClip> audioClockTik;
    static inline std::vector<eng::Ref<eng::AudioClip>> CarSounds;
    static inline std::vector<eng::Ref<eng::AudioClip>> JumpSounds;
    static inline std::vector<eng::Ref<eng::AudioClip>> DeathSounds;
    static inline std::vector<eng::Ref<eng::AudioClip>> EnemyHit;
    static inline eng::Ref<eng::GameObject> listResources;
    static inline eng::Ref<eng::GameObject> poolOthers;
    static inline eng::Ref<eng::GameObject> poolTerrains;

    // ---- persistence ---------------------------------------------------------
    static void SaveScore();
    static void SaveCoin();
    static void SaveKey();
    static void SaveSkis();
    static void SaveHeadStart();
    static void SaveScoreBooster();
    static void SaveBodyHero();
    static void SaveSkisHero();
    static void SaveLevelPower();
    static void SaveLevelMagnet();
    static void SaveLevelRocket();
    static void SaveLevelXPoint();
    static void SaveLevelCable();
    static void SaveLevelSkis();
    static void SaveListHeroUnlock();
    static void SaveListSkisUnlock();
    static void SaveDataMissions();
    static void SaveDataChallenge();
    static void SaveDataMissionsOld();
    static void SaveDataChallengeOld();
    static void SaveCheckLanguage();
    static void SaveRateGame();
    static void SaveIndexTypeTerrain();
    static void SaveIndexRunTerrain();
    static void SaveCodeRunTerrain();
    static void SavePointRunTerrain();
    static void SavePointHeroTerrain();
    static void SaveSettingValue();

    // Remembers where the track stands so the next run starts there; lives
    // with the track controller, which it reads.
    static void UpdateIndexRunTerrain();

    // Counts a launch ("SaveTotalUseGame", capped at 1000; the first one
    // stamps "GetSkis" and "GetKey"). Called right before LoadDataSave.
    static void CountLaunch();
    // Reloads every saved value (start-up and each episode switch).
    static void LoadDataSave();

    static void SaveNewDateTime(const std::string& firstSave);
    static DateTime LoadOldDateTime(const std::string& firstSave);

    // The parser of every numeric load: value*10 + (c - '0') per character,
    // no sign, no validation, 32-bit wrap-around.
    static int IntParseFast(const std::string& value);

    // The two-letter code the language detection uses for a system
    // language ("Null" when the game has none for it).
    static std::string LanguageCode(eng::SystemLanguage language);

    // Stored forms shared by the saves and the load.
    static std::string FormatThousandths(float value);
    static float ParseThousandths(const std::string& text);
    static std::string JoinCodes(const std::vector<std::string>& codes);
    static std::vector<std::string> SplitCodes(const std::string& text);

    // ---- run lifecycle (ModulesRun.cpp) -------------------------------------
    // Resets the run values before every run (the HUD's run reset).
    static void ResetGame();
    // A continue paid with keys: 1, 2, 4 ... keys for the continues of one
    // run. False (and nothing changes) when the player has too few.
    static bool HandleReborn();
    // The run-state half of a paid continue.
    static void RebornGame();
    // A continue after a rewarded video: free, and the next paid one costs the same.
    static void RebornWithVideo();
    // Clears the obstacles and pickups around the hero so a continue does
    // not crash again at once.
    static void ClearAreaReborn();
    // Ends the run: remembers the track position and opens the next screen.
    static void HandleGameOver();
    // The next-screen rule of the game over, with its own side effects (a
    // new best score is saved here). Returns the screen's menu name:
    // "highscore_menu", "chest_box_open_Menu", "character_unlock_menu" or "summary_menu".
    static std::string PrepareGameOverScreen();
    // The reward of the cool-down video offers, by itemBonusViewAds.
    static void RewardKeysSkis();
    // A one-shot sound from the shared pool; a coin's pitch rises along a
    // quick run of coins and it plays at most once per 0.1 s.
    // The in-run consumable buttons close around the bonus road and open after it.
    static void DisableBuyPanels();
    static void enableBuyPanels();
    static void PlayAudioClipFree(const eng::Ref<eng::AudioClip>& audio, bool typeCoin);
    // A looping sound on `tran`'s own player (added when it has none).
    static void PlayAudioClipLoop(const eng::Ref<eng::AudioClip>& audio, eng::GameObject* tran);
    // Physics steps in `seconds`, rounded up.
    static int SecondsToTimePerFrame(float seconds);
    // The first descendant named `name`, depth first in child order.
    static eng::GameObject* GetChildObject(eng::GameObject* obj, const std::string& name);
    static void SetLayer(eng::GameObject* parent, const std::string& layerName, bool includeChildren);

    // ---- power-ups on the hero (defined with the runner) ----
    // Attaches a copy of `itemAdd` (a power-up template with an ItemAddHero
    // table) to the bone its row for `codeBody` names, as `nameItem`; returns
    // it, or nullptr when the character has no row or no such bone.
    static eng::GameObject* SetModelUseItem(eng::GameObject* tran, const std::string& codeBody, eng::GameObject* itemAdd,
                                            const std::string& nameItem, bool autoScale);
    static void RemoveModelUseItem(eng::GameObject* tran, const std::string& nameItem);
    static eng::GameObject* HideModelUseItem(eng::GameObject* tran, const std::string& nameItem);
    // Locks (false) or unlocks the in-run head-start button.
    static void SetAllowHoverbike(bool valueSet);
    // A power-up's duration range in seconds, its upgrade level added.
    static eng::Vec2 GetTimeItemUse(TypeItems codeItem);

    // ---- in-run feedback (defined with the HUD) ----
    // Starts, or restarts, the timer panel of a power-up.
    static void SetPanelShowItem(TypeItems codeItem, eng::GameObject* icon);
    // The same with the power-up's own icon of listIconItem.
    static void SetPanelShowItemOfKind(TypeItems codeItem);
    // A "+N" pop-up at `location` under `parent`, gone after `timeDestroy` seconds.
    static void ShowPanelEffectAddPoint(int pointAdd, eng::Vec3 location, eng::GameObject* parent, float timeDestroy);
    // The two-line bonus-road banner (typeMessage 2).
    static void ShowMessageBonusRoad(int typeMessage);
};
