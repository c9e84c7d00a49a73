#include "game/runner/CameraController.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "game/runner/HeroController.h"
#include "game/runner/RunnerLinks.h"
#include "game/state/Modules.h"

void CameraController::Awake() {
    instance = this;
    originTimeFollow = timeFollow;
}

void CameraController::OnEnable() {
    CancelInvoke();
    Invoke("CheckDoneAnimation", kCheckInterval);
}

void CameraController::OnDisable() { CancelInvoke(); }

void CameraController::CallStart() {
    CancelInvoke();
    deltaPoint = eng::Vec3{};
    deltaAngle = eng::Vec3{};
    allowFollow = true;
    ResetPointAngle();
    timeFollow = originTimeFollow;
    Invoke("CheckDoneAnimation", kCheckInterval);
}

void CameraController::CheckDoneAnimation() {
    auto* rig = GetComponent<eng::Animator>();
    if (rig && !rig->IsInState("CameraMenuRun")) {
        Invoke("CheckDoneAnimation", kCheckInterval);
        return;
    }
    if (!rig) {
        // Nothing to wait for: a rig without an intro follows at once.
        eng::Log::Warning("CameraController on '", gameObject()->Path(),
                          "': no Animator on the camera object, following without the intro");
    }
    objectFollow = Modules::mainCharacter;
    if (rig) rig->SetEnabled(false);
    originDeltaPoint = originPoint;
    deltaPoint = originDeltaPoint;
    deltaAngle = originAngle;
    mesStartFollow = true;
}

void CameraController::StartMainGame() {
    // Without the page the rig's cue is dropped.
    RunnerLinks::StartMainGame();
}

void CameraController::ResetTimeFollow() { timeFollow = originTimeFollow; }

void CameraController::ResetDeltaPoint() { deltaPoint = originDeltaPoint; }

void CameraController::UpdateDeltaPoint(const eng::Vec3& addMore) { deltaPoint += addMore; }

void CameraController::SetPointAngle(const eng::Vec3& newPoint, const eng::Vec3& newAngle, float timeStay,
                                     float newTimeFollow) {
    timeFollow = newTimeFollow;
    allowFollow = false;
    gameObject()->SetPosition(newPoint);
    gameObject()->SetRotation(eng::Quat::Euler(newAngle));
    Invoke("StartAllowFollow", timeStay);
}

void CameraController::StartAllowFollow() { allowFollow = true; }

void CameraController::ResetPointAngle() {
    gameObject()->SetPosition(originPoint);
    gameObject()->SetRotation(eng::Quat::Euler(originAngle));
}

void CameraController::SetObjectFollow(eng::GameObject* newObject) { objectFollow = newObject; }

float CameraController::HeightDrop(float y) const {
    const float base = y < heightBasic ? heightUnder : heightBasic;
    if (y >= base + heightMaxAllow || numConver == 0) return 0;
    return (y - base) / numConver;
}

bool CameraController::HeightRuleApplies() const {
    if (Modules::useJumper || Modules::useRocket || Modules::useCable) return false;
    if (Modules::statusGame == StatusGame::flyScene) return false;
    if (Modules::allowUseHoverbike) return false;
    // A followed object that is not the hero (a gate's follow point) has no
    // bonus-road flag: the rule applies to it as to a running hero.
    if (eng::GameObject* followed = objectFollow.get())
        if (auto* hero = followed->GetComponent<HeroController>(); hero && hero->hideMeshBonus) return false;
    return true;
}

void CameraController::LateUpdate() {
    if (!mesStartFollow || !allowFollow) return;
    eng::GameObject* followed = objectFollow.get();
    if (!followed) return;

    // Where the hero is drawn, not where its body is simulated: following
    // the 50 Hz steps would make the view judder around a smoothly drawn hero.
    eng::Vec3 at;
    eng::Quat turn;
    eng::Physics::DrawnPose(followed, at, turn);
    eng::Vec3 offset = deltaPoint;
    if (HeightRuleApplies()) offset.y -= HeightDrop(at.y);

    eng::GameObject* self = gameObject();
    const float dt = eng::Time::deltaTime;
    const eng::Vec3 pointTarget = at + offset;
    const eng::Vec3 angleTarget = turn.EulerAngles() + deltaAngle;
    self->SetPosition(eng::SmoothDamp(self->position(), pointTarget, velocityPoint, timeFollow, dt));
    self->SetRotation(
        eng::Quat::Euler(eng::SmoothDamp(self->rotation().EulerAngles(), angleTarget, velocityRotate, timeFollow, dt)));
}

ENG_REFLECT(CameraController,
    ENG_FIELD(timeFollow), ENG_STATE(originTimeFollow), ENG_FIELD(originPoint), ENG_FIELD(originAngle),
    ENG_STATE(originDeltaPoint), ENG_STATE(deltaPoint), ENG_STATE(deltaAngle), ENG_STATE(mesStartFollow),
    ENG_STATE(velocityPoint), ENG_STATE(velocityRotate), ENG_STATE(objectFollow), ENG_FIELD(heightBasic),
    ENG_FIELD(heightUnder), ENG_FIELD(numConver), ENG_FIELD(heightMaxAllow), ENG_STATE(allowFollow),
    ENG_METHOD(CallStart), ENG_METHOD(CheckDoneAnimation), ENG_METHOD(StartMainGame), ENG_METHOD(ResetTimeFollow),
    ENG_METHOD(ResetDeltaPoint), ENG_METHOD(StartAllowFollow), ENG_METHOD(ResetPointAngle))
