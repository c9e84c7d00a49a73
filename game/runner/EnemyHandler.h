#pragma once
// An animated obstacle character (a guard on a train, the tutorial's
// hurdle): reacts when the hero bumps into it or comes near, by state name.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/render/ParticleSystem.h"

class EnemyHandler : public eng::Component {
public:
    eng::Ref<eng::Animator> EnemyAnimator;
    eng::Ref<eng::GameObject> EnemeyCharacter;
    eng::Ref<eng::ParticleSystem> HitVFX;
    eng::Ref<eng::ParticleSystem> FallVFX;
    // Animator state names: 0 caught, 1 hit from the left, 2 from the right,
    // 3, 5 and 6 from the front, 4 the player is near.
    std::vector<std::string> AnimationNames;

    // How the front reaction is drawn: r in 0..29, below 10 plays [5],
    // below 20 plays [6], else [3].
    static constexpr int kFrontRoll = 30;

    void HitwithPlayer(int index);
    void SetAnimatorSpeed();
    void PlayerGetsNear();
    void TriggerFallVFX();

private:
    void PlayState(int index);
    eng::WarnOnce warn_;
};
