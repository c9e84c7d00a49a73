#pragma once
// The tutorial's hurdle character: waits hidden until the guide reaches the
// roll, then stands 50 ahead of the hero; when the hero reaches it the world
// stops until the player swipes down.
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"

class TutorialTriggerScript : public eng::Component {
public:
    static inline eng::Ref<TutorialTriggerScript> instance;

    // How far ahead of the hero OnThis puts it.
    static constexpr float kAhead = 50.0f;
    // The character is put away this long after the hero rolled under it.
    static constexpr float kRemoveDelay = 4.0f;

    void OnThis();
    void TriggerAnimation();

    void Awake() override;
    void OnTriggerEnter(eng::Collider* other) override;

private:
    eng::Collider* Volume() const;
    void RideThePieceUnder();
    eng::WarnOnce warn_;
};
