#include "game/state/ResourceHolder.h"

#include "game/state/Modules.h"

void ResourceHolder::Awake() {
    Modules::listResources = gameObject();
    Modules::audioSource = audioSource;
    Modules::audioBackgrond = audioBackgrond;
    Modules::audioRoadBonus = audioRoadBonus;
    Modules::audioButton = audioButton;
    Modules::audioTapPlay = audioTapPlay;
    Modules::audioOpenBox = audioOpenBox;
    Modules::audioSwipeMove = audioSwipeMove;
    Modules::audioSwipeUp = audioSwipeUp;
    Modules::audioSwipeDown = audioSwipeDown;
    Modules::audioUpSkis = audioUpSkis;
    Modules::EnemySlip = EnemySlip;
    Modules::audioCollider = audioCollider;
    Modules::audioColliderDie = audioColliderDie;
    Modules::audioSurprise = audioSurprise;
    Modules::audioShowMessage = audioShowMessage;
    Modules::audioRocket = audioRocket;
    Modules::audioCable = audioCable;
    Modules::audioTrapoline = audioTrapoline;
    Modules::audioBrokenGlass = audioBrokenGlass;
    Modules::audioParReborn = audioParReborn;
    Modules::audioParColSkis = audioParColSkis;
    Modules::audioBonusText = audioBonusText;
    Modules::audioEatBonusBox = audioEatBonusBox;
    Modules::audioCoinCollect = audioCoinCollect;
    Modules::audioPickItem = audioPickItem;
    Modules::audioPoStart = audioPoStart;
    Modules::audioPoNear = audioPoNear;
    Modules::audioPoFar = audioPoFar;
    Modules::audioCountDown = audioCountDown;
    Modules::audioClockTik = audioClockTik;
    Modules::CarSounds = CarSounds;
    Modules::JumpSounds = JumpSounds;
    Modules::DeathSounds = DeathSounds;
    Modules::EnemyHit = EnemyHit;
    Modules::Parachute = Parachute;
    Modules::iconHeadStart = iconHeadStart;
    Modules::iconScoreBooster = iconScoreBooster;
    Modules::iconHoveboard = iconHoveboard;
    Modules::iconAvatarNull = iconAvatarNull;
    Modules::TutorialHurdles = TutorialHurdles;
    Modules::listIconItem = listIconItem;
    Modules::listIconBonus = listIconBonus;
}
