#pragma once
// An optional or moving obstacle group (trains, barrier rows): decides when
// its piece is laid whether it shows, then drives toward the hero once near,
// sounds its horn and puts itself away behind the hero.
#include "engine/audio/Audio.h"
#include "engine/core/Reflect.h"

class EnemyHandler;

class BarrierController : public eng::Component {
public:
    float lengthBarrier = 0;
    int percentShow = 100;
    float speedMove = 0;
    eng::Ref<eng::GameObject> objectOther;
    float farMoreHide = 0;
    eng::Ref<eng::GameObject> listLights;
    eng::Ref<eng::AudioClip> audioHorn;
    int percentPlay = 100;
    float distancePlay = 70;
    bool statusPlay = false;
    bool startNow = false;
    eng::Ref<eng::GameObject> cat;
    bool catAvailable = false;
    bool Shouldcallhit = false;

    // Decides whether the group shows; called when its piece is laid.
    void CallStart();
    void ResetBarrier();

    // Front edge along the track.
    float FrontEdge() const;

    // How near (in height / across) the hero must be to hear the horn, and
    // how near the rider reacts.
    static constexpr float kHornHeight = 7.0f;
    static constexpr float kHornSide = 5.0f;
    static constexpr float kCatNear = 25.0f;
    // Groups this short are cleared from the track while flying.
    static constexpr float kShortWhileFlying = 3.0f;

    void OnEnable() override;
    void FixedUpdate() override;

private:
    void Hide();
    EnemyHandler* Rider() const;
};
