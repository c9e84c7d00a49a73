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

ENG_REFLECT(ResourceHolder,
    ENG_FIELD(audioSource), ENG_FIELD(audioBackgrond), ENG_FIELD(audioRoadBonus), ENG_FIELD(audioButton),
    ENG_FIELD(audioTapPlay), ENG_FIELD(audioOpenBox), ENG_FIELD(audioSwipeMove), ENG_FIELD(audioSwipeUp),
    ENG_FIELD(audioSwipeDown), ENG_FIELD(audioUpSkis), ENG_FIELD(EnemySlip), ENG_FIELD(audioCollider),
    ENG_FIELD(audioColliderDie), ENG_FIELD(audioSurprise), ENG_FIELD(audioShowMessage), ENG_FIELD(audioRocket),
    ENG_FIELD(audioCable), ENG_FIELD(audioTrapoline), ENG_FIELD(audioBrokenGlass), ENG_FIELD(audioParReborn),
    ENG_FIELD(audioParColSkis), ENG_FIELD(audioBonusText), ENG_FIELD(audioEatBonusBox), ENG_FIELD(audioCoinCollect),
    ENG_FIELD(audioPickItem), ENG_FIELD(audioPoStart), ENG_FIELD(audioPoNear), ENG_FIELD(audioPoFar),
    ENG_FIELD(audioCountDown), ENG_FIELD(audioClockTik), ENG_FIELD(CarSounds), ENG_FIELD(JumpSounds),
    ENG_FIELD(DeathSounds), ENG_FIELD(EnemyHit), ENG_FIELD(Parachute), ENG_FIELD(iconHeadStart),
    ENG_FIELD(iconScoreBooster), ENG_FIELD(iconHoveboard), ENG_FIELD(iconAvatarNull), ENG_FIELD(TutorialHurdles),
    ENG_FIELD(listIconItem), ENG_FIELD(listIconBonus))
