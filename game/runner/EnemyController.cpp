#include "game/runner/EnemyController.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "game/state/Modules.h"

void EnemyController::Awake() { instance = this; }

void EnemyController::Start() {
    // Stands idle behind the menu until the first run takes it.
    CallAniNew(aniIdleStart.get(), StatusHero::idle, true, 1, 0, -1);
}

bool EnemyController::Paused() {
    if (eng::Time::timeScale == 0) return true;
    const StatusGame s = Modules::statusGame;
    return s == StatusGame::menu || s == StatusGame::start || s == StatusGame::pause;
}

void EnemyController::WatchRunStart() {
    const StatusGame now = Modules::statusGame;
    if (now == StatusGame::play && (seenStatus_ == StatusGame::menu || seenStatus_ == StatusGame::start)) {
        ReStart(false);
    } else if (now == StatusGame::menu) {
        eng::GameObject* hero = Modules::mainCharacter.get();
        if (hero && seenMenuHero_.get() != hero) {
            seenMenuHero_ = hero;
            ReStart(true);
        }
    }
    seenStatus_ = now;
}

// ---- restart and placement -------------------------------------------------------------------

void EnemyController::ReStart(bool firstStart) {
    overGame = false;
    stepHero.clear();
    aniHero.clear();
    SetNearFarPoint(true);

    eng::GameObject* heroObject = Modules::mainCharacter.get();
    HeroController* hero = heroObject ? heroObject->GetComponent<HeroController>() : nullptr;
    myHero = hero;
    if (hero) detalPoint = heroObject->position() - gameObject()->position();

    if (!firstStart) CallAniNew(aniRun.get(), StatusHero::run, true, 1, Modules::moreSpeedAni, Modules::maxSpeedAni);
}

void EnemyController::SetNearFarPoint(bool newPointX) {
    eng::GameObject* self = gameObject();
    eng::Vec3 p = self->position();
    if (newPointX) p.x = pointX;
    if (eng::GameObject* hero = Modules::mainCharacter.get()) p.y = hero->position().y;
    p.z = Modules::distanceEnemy > 1 ? pointZFar : pointZNear;
    self->SetPosition(p);
    pointNewEnemy = p;
    if (Modules::distanceEnemy >= 2) HideMesh();
    else ShowMesh();
}

void EnemyController::ShowMesh() {
    // On the bonus road the chaser stays out of sight even when it closes in.
    if (Modules::useBonus) return;
    eng::GameObject* self = gameObject();
    for (int i = 0; i < self->childCount(); ++i) self->GetChild(i)->SetActive(true);
}

void EnemyController::HideMesh() {
    eng::GameObject* self = gameObject();
    for (int i = 0; i < self->childCount(); ++i) self->GetChild(i)->SetActive(false);
}

// ---- near and far ------------------------------------------------------------------------------

void EnemyController::MoveNearFarFollow() {
    speedMove = Modules::speedGame * static_cast<float>(speedMoveNearFar);
    if (oldDistanceEnemy == 2) {
        if (playAudio) Modules::PlayAudioClipFree(Modules::audioPoFar, false);
        pointFinalMove = pointZFar;
        sightCheckMove = -1;
    } else if (oldDistanceEnemy == 1) {
        if (playAudio) Modules::PlayAudioClipFree(Modules::audioPoNear, false);
        pointFinalMove = pointZNear;
        sightCheckMove = 1;
        ShowMesh();
    } else {
        return;
    }
    mesMoveNearFar = true;
}

void EnemyController::RunMoveNearFarFollow() {
    if (!mesMoveNearFar) return;
    eng::GameObject* self = gameObject();
    eng::Vec3 p = self->position();
    p.z = eng::MoveTowards(p.z, pointFinalMove, speedMove * eng::Time::deltaTime);
    self->SetPosition(p);
    if ((pointFinalMove - p.z) * static_cast<float>(sightCheckMove) > 0) return;
    mesMoveNearFar = false;
    if (sightCheckMove < 0) HideMesh();
}

// ---- clips -------------------------------------------------------------------------------------

void EnemyController::CallAniNew(eng::AnimationClip* aniClip, StatusHero typeAni, bool loopAni, float speedMore,
                                 float speedAdd, float maxSpeed) {
    eng::Animation* player = aniEnemy.get();
    if (!player) {
        warn_.Warn("aniEnemy", "EnemyController on '", gameObject()->Path(), "': no aniEnemy, clips are skipped");
        return;
    }
    if (!aniClip) {
        warn_.Warn(std::string("clip:") + eng::EnumName(typeAni), "EnemyController on '", gameObject()->Path(),
                   "': no clip for ", eng::EnumName(typeAni), ", skipped");
        return;
    }
    mesRunAniNow = typeAni;
    float speed = numEditSpeed * speedMore + speedAdd;
    if (maxSpeed != -1 && speed > maxSpeed) speed = maxSpeed;
    // The clips are fields of the chaser; the player learns each one the first time.
    eng::AnimationState* state = player->GetState(aniClip->name);
    if (!state) {
        player->AddClip(aniClip);
        state = player->GetState(aniClip->name);
        if (!state) return;
    }
    state->speed = speed;
    state->time = 0;
    state->wrapMode = loopAni ? eng::WrapMode::Loop : eng::WrapMode::Once;
    player->Play(aniClip->name);
}

void EnemyController::PlayAnimation() {
    switch (mesRunAniNow) {
        case StatusHero::run:
            CallAniNew(aniRun.get(), StatusHero::run, true, 1, Modules::moreSpeedAni, Modules::maxSpeedAni);
            break;
        case StatusHero::jump:
            CallAniNew(aniJump.get(), StatusHero::jump, false, 1, 0, -1);
            break;
        case StatusHero::fall:
            CallAniNew(aniFall.get(), StatusHero::fall, false, 1, 0, -1);
            break;
        default:
            break;
    }
}

void EnemyController::ReturnRunBasic() {
    if (Modules::statusGame == StatusGame::over) return;
    eng::Animation* player = aniEnemy.get();
    if (!player || player->isPlaying() || mesRunAniNow == StatusHero::fall) return;
    // A finished jump clip starts again while the replayed hero is still in the air.
    PlayAnimation();
}

// ---- steps -------------------------------------------------------------------------------------

void EnemyController::FixedUpdate() {
    WatchRunStart();
    if (Paused()) return;
    HeroController* hero = myHero.get();
    if (!hero) return;

    stepHero.push_back(hero->gameObject()->position());
    aniHero.push_back(hero->statusHero);
    if (static_cast<int>(stepHero.size()) < timeDelayFollow || aniHero.empty()) return;

    const eng::Vec3 p = stepHero.front();
    // At the end of a run the chaser makes for the lane the hero last stood in.
    const float x = Modules::statusGame == StatusGame::over ? hero->oldPointBefore.x : p.x - detalPoint.x;
    pointNewEnemy = eng::Vec3{x, p.y - detalPoint.y, gameObject()->position().z};
    mesRunAniNow = aniHero.front();
    stepHero.erase(stepHero.begin());
    aniHero.erase(aniHero.begin());
}

void EnemyController::Update() {
    WatchRunStart();
    if (Paused()) return;
    const StatusGame status = Modules::statusGame;

    if ((status == StatusGame::over || status == StatusGame::stop) && !overGame) {
        if (HeroController* hero = myHero.get()) {
            const StatusHero s = hero->statusHero;
            if (s == StatusHero::fallC) {
                CallAniNew(aniAttack.get(), s, false, 1, 0, -1);
                overGame = true;
            } else if (s == StatusHero::fallA || s == StatusHero::fallB) {
                CallAniNew(aniStan.get(), s, false, 1, 0, -1);
                overGame = true;
            }
        }
    }

    if (Modules::distanceEnemy != oldDistanceEnemy && Modules::distanceEnemy != 0) {
        oldDistanceEnemy = Modules::distanceEnemy;
        MoveNearFarFollow();
    }
    RunMoveNearFarFollow();

    eng::GameObject* self = gameObject();
    eng::Vec3 p = self->position();
    const float f = std::min(kFollowRate * eng::Time::deltaTime, 1.0f);
    p.x += (pointNewEnemy.x - p.x) * f;
    p.y += (pointNewEnemy.y - p.y) * f;
    self->SetPosition(p);

    if (mesRunAniNow != mesRunAniOld && status == StatusGame::play) {
        PlayAnimation();
        mesRunAniOld = mesRunAniNow;
    }
    ReturnRunBasic();
}

ENG_REFLECT(EnemyController,
    ENG_FIELD(aniEnemy), ENG_FIELD(aniRun), ENG_FIELD(aniJump), ENG_FIELD(aniFall), ENG_FIELD(aniStan),
    ENG_FIELD(aniAttack), ENG_FIELD(aniIdleStart), ENG_FIELD(numEditSpeed), ENG_STATE(mesRunAniNow),
    ENG_STATE(mesRunAniOld), ENG_STATE(detalPoint), ENG_FIELD(timeDelayFollow), ENG_FIELD(playAudio),
    ENG_STATE(stepHero), ENG_STATE(aniHero), ENG_FIELD(speedMoveNearFar), ENG_FIELD(pointZNear),
    ENG_FIELD(pointZFar), ENG_FIELD(pointX), ENG_STATE(oldDistanceEnemy), ENG_STATE(mesMoveNearFar),
    ENG_STATE(overGame), ENG_STATE(myHero), ENG_STATE(pointNewEnemy), ENG_STATE(speedMove),
    ENG_STATE(pointFinalMove), ENG_STATE(sightCheckMove),
    ENG_METHOD(ReStart), ENG_METHOD(SetNearFarPoint), ENG_METHOD(ShowMesh), ENG_METHOD(HideMesh),
    ENG_METHOD(MoveNearFarFollow), ENG_METHOD(RunMoveNearFarFollow), ENG_METHOD(PlayAnimation),
    ENG_METHOD(ReturnRunBasic))
