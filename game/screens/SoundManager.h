#pragma once
// The one holder of the background-music player. The music follows the
// player's music setting whenever the holder is enabled.
#include "engine/audio/Audio.h"
#include "engine/core/Reflect.h"

class SoundManager : public eng::Component {
public:
    static inline eng::Ref<SoundManager> instance;

    eng::Ref<eng::AudioSource> BGSound;

    // Music on (1) or off (0) from the setting; any other value leaves it.
    void CheckBGSound();
    // Silence while a full-screen advertisement or the bonus road plays.
    void OFFSound();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
};
