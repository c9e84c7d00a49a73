/*
 * Registers one holder of the music player and sets that player's volume from the music setting.
 */
#include "game/screens/SoundManager.h"

#include "engine/core/ReflectTable.h"

#include "engine/core/World.h"
#include "game/state/Modules.h"

void SoundManager::Awake() {
    // A second holder destroys its whole object and never takes over the registration.
    if (instance && instance.get() != this) {
        eng::Destroy(gameObject());
        return;
    }
    instance = this;
}

void SoundManager::OnEnable() {
    if (instance.get() == this) CheckBGSound();
}

void SoundManager::OnDestroy() {
    // Without this test, a duplicate's destruction would unregister the first holder.
    if (instance.get() == this) instance.reset();
}

void SoundManager::CheckBGSound() {
    eng::AudioSource* music = BGSound.get();
    if (!music) return;
    if (Modules::volumeBackground == 1) music->volume = 1.0f;
    else if (Modules::volumeBackground == 0) music->volume = 0.0f;
}

void SoundManager::OFFSound() {
    if (eng::AudioSource* music = BGSound.get()) music->volume = 0.0f;
}

ENG_REFLECT(SoundManager, ENG_FIELD(BGSound), ENG_METHOD(CheckBGSound), ENG_METHOD(OFFSound))
