#pragma once
// A self-playing runner for tests, benchmarks and soak runs. It plays as a
// player does: it looks down the three lanes ahead at what a player sees
// there (obstacles by their colliders and descriptions, coins and pickups by
// their ItemInformation), swipes only through the hero's MoveLeft, MoveRight,
// MoveUp and MoveDown, as the keys do, and after a run presses the menu's
// tap-to-play button. It draws no random numbers, so a run under --seed
// plays the same every time.
//
// It dodges what blocks a lane (a train's front, a high-and-low wall),
// jumps a low barrier, rolls under a high one, and with nothing to deal
// with drifts to the lane with the most coins or a pickup ahead (in flight,
// the sky coins). A wall it cannot get round it meets on a hoverboard from
// the stock, with the double tap. On the first run's guide it makes the
// swipe the guide shows.
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"

class HeroController;

class Autopilot : public eng::Component {
public:
    static inline eng::Ref<Autopilot> instance;

    // ---- tuning (seconds are time to reach at the current closing speed) ----
    float lookAhead = 120.0f;       // track units it looks down
    float dodgeSeconds = 1.0f;      // a blocked lane is left this long before the obstacle
    float laneSeconds = 0.25f;      // one lane change takes this long
    float jumpSeconds = 0.22f;      // a low barrier is jumped this near
    float rollSeconds = 0.25f;      // a high barrier is rolled under this near
    float coinSeconds = 1.2f;       // coins this near draw it to their lane
    float stepOver = 1.6f;          // an obstacle whose top is this high above the feet is jumped
    float ducksUnder = 1.4f;        // one whose underside is this high above the feet is rolled under
    float tapDelay = 0.5f;          // real seconds on the menu before it taps to play
    float hoverboardSeconds = 0.4f; // a wall it cannot get round this near: it double-taps for a hoverboard

    // ---- what it did (the automation reads these) ----
    bool active = false;            // on: it plays each frame
    int runs = 0;                   // runs it started with a tap
    int coinsReached = 0;           // coins it was in the lane of, at their depth
    int dodges = 0, jumps = 0, rolls = 0, drifts = 0;   // swipes made, by what they were for
    int powerUps = 0;               // power-ups that came on while it played (picked up or used)
    int hoverboards = 0;            // hoverboards it started from the stock

    // One look down the lanes and at most one swipe or tap. Update calls it
    // while active; the benchmark calls it itself, outside the timed frame.
    void Step();

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    enum class Kind { none, low, high, block };
    struct Obstacle {
        float zNear = 0, zFar = 0;   // depth range, the hero at 0
        Kind kind = Kind::none;
        float closing = 0;           // units a second it comes at the hero
    };
    struct Lane {
        float dangerTime = 1e9f;     // time to the first obstacle that needs an action
        Kind dangerKind = Kind::none;
        float blockTime = 1e9f;      // time to the first obstacle only a lane change passes
        bool besideNow = false;      // something solid alongside the hero: no moving in
        int coins = 0;               // coins ahead within coinSeconds
        int pickups = 0;
    };

    void Look(HeroController& hero, float trackSpeed);
    void Decide(HeroController& hero);
    void TapToPlay();
    void CountPowerUps();
    void UseHoverboard();
    void FollowGuide(HeroController& hero);
    bool CountedRecently(int id) const;

    Lane lanes_[3];
    std::vector<eng::Collider*> found_;   // scratch of the queries, kept between frames
    std::vector<int> counted_;            // coins already counted, newest last
    double menuSince_ = -1;
    bool airborne_ = false;               // coming down: it steers for where it lands
    float groundY_ = 0;                   // height of the feet when last on the ground
    unsigned powerUpsOn_ = 0;             // which power-ups were on at the last step, one bit each
};
