#pragma once
// The resource holder of the game scene: the sound clips, the pool of
// one-shot players, the icons and the shared models, published into the
// store when it wakes so every component finds them there.
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Reflect.h"

class ResourceHolder : public eng::Component {
public:
    std::vector<eng::Ref<eng::AudioSource>> audioSource;
    eng::Ref<eng::AudioClip> audioBackgrond;
    eng::Ref<eng::AudioClip> audioRoadBonus;
    eng::Ref<eng::AudioClip> audioButton;
    eng::Ref<eng::AudioClip> audioTapPlay;
    eng::Ref<eng::AudioClip> audioOpenBox;
    eng::Ref<eng::AudioClip> audioSwipeMove;
    eng::Ref<eng::AudioClip> audioSwipeUp;
    eng::Ref<eng::AudioClip> audioSwipeDown;
    eng::Ref<eng::AudioClip> audioUpSkis;
    eng::Ref<eng::AudioClip> EnemySlip;
    eng::Ref<eng::AudioClip> audioCollider;
    eng::Ref<eng::AudioClip> audioColliderDie;
    eng::Ref<eng::AudioClip> audioSurprise;
    eng::Ref<eng::AudioClip> audioShowMessage;
    eng::Ref<eng::AudioClip> audioRocket;
    eng::Ref<eng::AudioClip> audioCable;
    eng::Ref<eng::AudioClip> audioTrapoline;
    eng::Ref<eng::AudioClip> audioBrokenGlass;
    eng::Ref<eng::AudioClip> audioParReborn;
    eng::Ref<eng::AudioClip> audioParColSkis;
    eng::Ref<eng::AudioClip> audioBonusText;
    eng::Ref<eng::AudioClip> audioEatBonusBox;
    eng::Ref<eng::AudioClip> audioCoinCollect;
    eng::Ref<eng::AudioClip> audioPickItem;
    eng::Ref<eng::AudioClip> audioPoStart;
    eng::Ref<eng::AudioClip> audioPoNear;
    eng::Ref<eng::AudioClip> audioPoFar;
    eng::Ref<eng::AudioClip> audioCountDown;
    eng::Ref<eng::AudioClip> audioClockTik;
    std::vector<eng::Ref<eng::AudioClip>> CarSounds;
    std::vector<eng::Ref<eng::AudioClip>> JumpSounds;
    std::vector<eng::Ref<eng::AudioClip>> DeathSounds;
    std::vector<eng::Ref<eng::AudioClip>> EnemyHit;
    // The power-up models worn by the hero (templates with an ItemAddHero table).
    eng::Ref<eng::GameObject> itemShoeLeft, itemShoeRight, itemMagnet, itemRocket, itemCable;
    eng::Ref<eng::GameObject> Parachute;
    eng::Ref<eng::GameObject> iconHeadStart;
    eng::Ref<eng::GameObject> iconScoreBooster;
    eng::Ref<eng::GameObject> iconHoveboard;
    eng::Ref<eng::GameObject> iconAvatarNull;
    std::vector<eng::Ref<eng::GameObject>> TutorialHurdles;
    std::vector<eng::Ref<eng::GameObject>> listIconItem;
    std::vector<eng::Ref<eng::GameObject>> listIconBonus;

    void Awake() override;
};
