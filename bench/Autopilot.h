#pragma once
// The benchmarks' player.
#include "engine/physics/Physics.h"
#include "game/runner/HeroController.h"
#include "game/screens/PageMainGame.h"
#include "game/state/Modules.h"

namespace {

// A simple player for the benchmark: looks down each lane for the nearest
// obstacle and steers to the lane that is clear furthest, jumping what it
// cannot go round. Its rays run outside the timed part of a frame.
class Autopilot {
public:
    void Steer() {
        HeroController* hero = Hero();
        if (!hero || Modules::statusGame != StatusGame::play || !hero->doneMoveLeftRight) return;
        const int lane = hero->numberLaneNew;
        const float here = Clear(lane);
        if (here > kLookAhead) return;
        int best = lane;
        float bestClear = here;
        for (int other : {lane - 1, lane + 1}) {
            if (other < -1 || other > 1) continue;
            const float clear = Clear(other);
            if (clear > bestClear + 1) {
                best = other;
                bestClear = clear;
            }
        }
        if (best < lane) hero->MoveLeft(true);
        else if (best > lane) hero->MoveRight(true);
        else if (here < kJumpAt) hero->MoveUp(true);
    }

    // When a run has ended and the next menu is up, the next run starts.
    void TapWhenOnMenu() {
        if (auto page = PageMainGame::instance; page && Modules::statusGame == StatusGame::menu) {
            ++runs;
            page->ClickPlayGame(false);
        }
    }

    int runs = 0;

private:
    static constexpr float kLookAhead = 22.0f;
    static constexpr float kJumpAt = 10.0f;

    static HeroController* Hero() {
        eng::GameObject* o = Modules::mainCharacter.get();
        return o ? o->GetComponent<HeroController>() : nullptr;
    }
    // Distance to the nearest obstacle in a lane, up to 60 units.
    float Clear(int lane) {
        const int mask = eng::Physics::GetMask({"ZKT-Barrier"});
        eng::RaycastHit hit;
        const eng::Vec3 from{5.0f * static_cast<float>(lane), 1.0f, 0.5f};
        if (eng::Physics::Raycast(from, eng::Vec3{0, 0, 1}, 60, mask, &hit, eng::QueryTriggerInteraction::Ignore))
            return hit.distance;
        return 60;
    }
};

}  // namespace
