#include "game/runner/EnemyHandler.h"

#include "engine/core/ReflectTable.h"

#include "engine/core/Random.h"
#include "game/runner/RunnerSound.h"
#include "game/state/Modules.h"

void EnemyHandler::PlayState(int index) {
    eng::GameObject* self = gameObject();
    if (index < 0 || index >= static_cast<int>(AnimationNames.size())) {
        warn_.Warn("name" + std::to_string(index), "EnemyHandler on '", self->Path(), "': no AnimationNames[", index,
                   "] (", AnimationNames.size(), " names), reaction skipped");
        return;
    }
    eng::Animator* animator = EnemyAnimator.get();
    if (!animator) {
        warn_.Warn("animator", "EnemyHandler on '", self->Path(), "': no EnemyAnimator, reaction skipped");
        return;
    }
    animator->Play(AnimationNames[static_cast<size_t>(index)]);
}

void EnemyHandler::HitwithPlayer(int index) {
    if (HitVFX) HitVFX->Play();
    if (!Modules::EnemyHit.empty()) RunnerSound::Play(Modules::EnemyHit.front().get());
    if (index == 3) {
        // Three front reactions, so a row of guards does not fall in step.
        const int r = eng::Random::Range(0, kFrontRoll);
        PlayState(r < 10 ? 5 : r < 20 ? 6 : 3);
        return;
    }
    PlayState(index);
}

void EnemyHandler::SetAnimatorSpeed() {
    if (EnemyAnimator) EnemyAnimator->speed = Modules::speedGame * 1.5f;
    if (HitVFX) HitVFX->playbackSpeed = Modules::speedGame * 1.3f;
    if (FallVFX) FallVFX->playbackSpeed = Modules::speedGame * 1.3f;
}

void EnemyHandler::PlayerGetsNear() { PlayState(4); }

void EnemyHandler::TriggerFallVFX() {
    if (FallVFX) FallVFX->Play();
}

ENG_REFLECT(EnemyHandler,
    ENG_FIELD(EnemyAnimator), ENG_FIELD(EnemeyCharacter), ENG_FIELD(HitVFX), ENG_FIELD(FallVFX),
    ENG_FIELD(AnimationNames),
    ENG_METHOD(HitwithPlayer), ENG_METHOD(SetAnimatorSpeed), ENG_METHOD(PlayerGetsNear), ENG_METHOD(TriggerFallVFX))
