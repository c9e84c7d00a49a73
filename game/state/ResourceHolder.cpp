/*
 * When the component wakes, its audio, model and icon references are handed over to the static
 * store Modules, where other code can reach them without knowing this object. The reflection table
 * at the end lists the fields by name, and Awake passes that table to the publishing call, which
 * pairs the names with those of the store.
 */
#include "game/state/ResourceHolder.h"

#include "engine/core/ReflectTable.h"

#include "engine/core/Log.h"
#include "game/state/Modules.h"

void ResourceHolder::Awake() {
    // Set by hand because this is the object the component sits on, not one of its fields, so the
    // match by name does not cover it.
    Modules::listResources = gameObject();
    // Every field goes to the store's field of the same name (both tables
    // name it once); the store's tests check that each one has its match.
    std::string error;
    if (const eng::TypeInfo* type = eng::TypeRegistry::Of(typeid(ResourceHolder)))
        eng::PublishByName(*type, *this, "Modules", error);
    // A failed match is only logged, with the object's path to find it in the scene.
    if (!error.empty()) eng::Log::Error("ResourceHolder on '", gameObject()->Path(), "': ", error);
}

// A field added to the class has to be listed here too, since publishing goes by this table and
// not by the class declaration.
ENG_REFLECT(ResourceHolder,
    ENG_FIELD(audioSource), ENG_FIELD(audioBackgrond), ENG_FIELD(audioRoadBonus), ENG_FIELD(audioButton),
    ENG_FIELD(audioTapPlay), ENG_FIELD(audioOpenBox), ENG_FIELD(audioSwipeMove), ENG_FIELD(audioSwipeUp),
    ENG_FIELD(audioSwipeDown), ENG_FIELD(audioUpSkis), ENG_FIELD(EnemySlip), ENG_FIELD(audioCollider),
    ENG_FIELD(audioColliderDie), ENG_FIELD(audioSurprise), ENG_FIELD(audioShowMessage), ENG_FIELD(audioRocket),
    ENG_FIELD(audioCable), ENG_FIELD(audioTrapoline), ENG_FIELD(audioBrokenGlass), ENG_FIELD(audioParReborn),
    ENG_FIELD(audioParColSkis), ENG_FIELD(audioBonusText), ENG_FIELD(audioEatBonusBox), ENG_FIELD(audioCoinCollect),
    ENG_FIELD(audioPickItem), ENG_FIELD(audioPoStart), ENG_FIELD(audioPoNear), ENG_FIELD(audioPoFar),
    ENG_FIELD(audioCountDown), ENG_FIELD(audioClockTik), ENG_FIELD(CarSounds), ENG_FIELD(JumpSounds),
    ENG_FIELD(DeathSounds), ENG_FIELD(EnemyHit), ENG_FIELD(itemShoeLeft), ENG_FIELD(itemShoeRight),
    ENG_FIELD(itemMagnet), ENG_FIELD(itemRocket), ENG_FIELD(itemCable), ENG_FIELD(Parachute), ENG_FIELD(iconHeadStart),
    ENG_FIELD(iconScoreBooster), ENG_FIELD(iconHoveboard), ENG_FIELD(iconAvatarNull), ENG_FIELD(TutorialHurdles),
    ENG_FIELD(listIconItem), ENG_FIELD(listIconBonus))
