#pragma once
// The chaser that runs behind the hero. It records the hero's position and
// motion state every physics step and replays them timeDelayFollow steps
// later, so it repeats the hero's lane changes and jumps; it comes in close
// (pointZNear) after a stumble and drops back out of sight (pointZFar) when
// the hero recovers, following Modules.distanceEnemy; at the end of a run it
// plays its stunned or attack clip.
//
// The chaser restarts itself at the start of every run: when it sees the run
// state go from menu or start to play it takes the hero of that run
// (ReStart(false)). While the menu shows a new hero it places itself behind
// it and keeps its idle clip (ReStart(true)).
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "game/runner/HeroController.h"
#include "game/runner/HeroEnums.h"
#include "game/state/Enums.h"

class EnemyController : public eng::Component {
public:
    static inline eng::Ref<EnemyController> instance;

    eng::Ref<eng::Animation> aniEnemy;
    eng::Ref<eng::AnimationClip> aniRun, aniJump, aniFall, aniStan, aniAttack, aniIdleStart;
    float numEditSpeed = 0.75f;
    StatusHero mesRunAniNow = StatusHero::run;
    StatusHero mesRunAniOld = StatusHero::run;
    eng::Vec3 detalPoint{};
    int timeDelayFollow = 10;          // physics steps
    bool playAudio = true;
    std::vector<eng::Vec3> stepHero;
    std::vector<StatusHero> aniHero;
    int speedMoveNearFar = 15;
    float pointZNear = 0;
    float pointZFar = 0;
    float pointX = 0;
    int oldDistanceEnemy = 1;
    bool mesMoveNearFar = false;
    bool overGame = false;
    eng::Ref<HeroController> myHero;
    eng::Vec3 pointNewEnemy{};
    float speedMove = 1.0f;
    float pointFinalMove = 1.0f;
    int sightCheckMove = 1;            // +1 towards near, -1 towards far

    // Fraction per second of the remaining x/y distance the chaser closes.
    static constexpr float kFollowRate = 20.0f;

    void ReStart(bool firstStart);
    void SetNearFarPoint(bool newPointX);
    void ShowMesh();
    void HideMesh();
    void MoveNearFarFollow();
    void RunMoveNearFarFollow();
    void PlayAnimation();
    void ReturnRunBasic();
    void CallAniNew(eng::AnimationClip* aniClip, StatusHero typeAni, bool loopAni, float speedMore, float speedAdd,
                    float maxSpeed);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;

private:
    // Steps are skipped while the world is not running a run.
    static bool Paused();
    // Restarts on the start of a run or a new menu hero.
    void WatchRunStart();

    StatusGame seenStatus_ = StatusGame::menu;
    eng::Ref<eng::GameObject> seenMenuHero_;
    mutable eng::WarnOnce warn_;
};
