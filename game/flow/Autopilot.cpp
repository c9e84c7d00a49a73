#include "game/flow/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/core/ReflectTable.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Controls.h"
#include "game/runner/BarrierController.h"
#include "game/runner/BarrierInformation.h"
#include "game/runner/HeroController.h"
#include "game/runner/ItemInformation.h"
#include "game/screens/PageMainGame.h"
#include "game/state/GameConstants.h"
#include "game/state/Modules.h"
#include "game/world/TerrainController.h"

namespace {
constexpr float kHalfLaneReach = 1.3f;   // an obstacle this near a lane's centre line is in that lane
constexpr float kHeroHeight = 2.0f;
constexpr float kBehind = -2.0f;         // what is this far behind the hero's middle is past
constexpr size_t kCountedRoom = 64;
constexpr float kLandingHeight = 8.0f;   // feet this high off the road: in the air, above any train

HeroController* Hero() {
    eng::GameObject* o = Modules::mainCharacter.get();
    return o ? o->GetComponent<HeroController>() : nullptr;
}
}  // namespace

void Autopilot::Awake() {
    instance = this;
    found_.reserve(256);
    counted_.reserve(kCountedRoom);
}

void Autopilot::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void Autopilot::Update() {
    if (active) Step();
}

void Autopilot::Step() {
    CountPowerUps();
    if (Modules::statusGame == StatusGame::menu) {
        TapToPlay();
        return;
    }
    menuSince_ = -1;
    HeroController* hero = Hero();
    if (!hero || Modules::statusGame != StatusGame::play) return;
    float trackSpeed = Modules::speedGame * Modules::speedAddMoreUse;
    if (auto tc = TerrainController::instance) trackSpeed *= tc->numEditSpeed;
    Look(*hero, std::max(trackSpeed, 1.0f));
    if (!GameConstants::TutorialDone()) {
        FollowGuide(*hero);
        return;
    }
    Decide(*hero);
}

// What lies ahead in each lane, from the obstacles' colliders and the
// pickups' descriptions near the track.
void Autopilot::Look(HeroController& hero, float trackSpeed) {
    for (Lane& l : lanes_) l = Lane{};
    const eng::Vec3 at = hero.gameObject()->position();
    const float feet = at.y;
    // Coming down from a trampoline or out of a flight, what matters is where
    // it lands: obstacles are judged from the road, not from the feet in the
    // air. During a jetpack or hoverbike flight the track below does not count.
    const bool flightHeld = Modules::useRocket || Modules::useCable;
    const bool grounded = hero.doneJumpHero && !hero.checkFalling;
    if (grounded && !flightHeld) groundY_ = feet;
    const bool high = Modules::useJumper || feet > kLandingHeight;
    airborne_ = !flightHeld && (high || !grounded);
    // A jump comes down where it took off (a train's roof, the road); from high up, on the road.
    const float ground = !airborne_ ? feet : high ? 0.0f : std::min(groundY_, feet);
    const eng::Vec3 centre{0, feet, lookAhead * 0.5f};
    const float radius = lookAhead * 0.5f + 20.0f;

    eng::Physics::OverlapSphere(centre, radius, eng::Physics::GetMask({"ZKT-Barrier"}), found_,
                                eng::QueryTriggerInteraction::Ignore);
    for (eng::Collider* c : found_) {
        eng::GameObject* o = c->gameObject();
        auto* info = o->GetComponent<BarrierInformation>();
        if (!info) continue;
        const eng::Bounds b = c->bounds();
        const eng::Vec3 lo = eng::BoundsMin(b), hi = eng::BoundsMax(b);
        if (hi.z < kBehind || lo.z > lookAhead) continue;
        const float bottom = lo.y - ground, top = hi.y - ground;
        if (top <= 0.3f) continue;   // under the feet
        // Over the head; coming down, anything up to where the hero is now stands in the way.
        if (lo.y >= (airborne_ ? feet : ground) + kHeroHeight + 0.2f) continue;
        // A ramp is run up, not dodged.
        if (info->typeBarrier == TypeBarrier::neverFall && std::abs(o->rotation().EulerAngles().x) > 1.0f) continue;
        Kind kind = Kind::block;
        if (top <= stepOver) kind = Kind::low;
        else if (bottom >= ducksUnder && !airborne_) kind = Kind::high;
        float closing = trackSpeed;
        if (eng::GameObject* parent = info->parentBarrier.get())
            if (auto* train = parent->GetComponent<BarrierController>(); train && train->speedMove < 0)
                closing += -train->speedMove * Modules::speedGame / eng::Time::fixedDeltaTime;
        const bool beside = lo.z < 1.5f && hi.z > kBehind;
        const float time = std::max(lo.z - 0.5f, 0.0f) / closing;
        for (int lane = -1; lane <= 1; ++lane) {
            const float x = hero.moveLeftRight * static_cast<float>(lane);
            if (lo.x > x + kHalfLaneReach || hi.x < x - kHalfLaneReach) continue;
            Lane& l = lanes_[lane + 1];
            if (beside && kind == Kind::block) l.besideNow = true;
            if (lo.z < 0.0f) continue;   // already alongside: only a lane change into it can hit it
            if (time < l.dangerTime) {
                l.dangerTime = time;
                l.dangerKind = kind;
            }
            if (kind == Kind::block) l.blockTime = std::min(l.blockTime, time);
        }
    }

    eng::Physics::OverlapSphere(centre, radius, eng::Physics::GetMask({"ZKT-Item"}), found_,
                                eng::QueryTriggerInteraction::Collide);
    for (eng::Collider* c : found_) {
        eng::GameObject* o = c->gameObject();
        auto* item = o->GetComponent<ItemInformation>();
        if (!item) continue;
        const eng::Vec3 p = eng::BoundsMin(c->bounds()) * 0.5f + eng::BoundsMax(c->bounds()) * 0.5f;
        const int lane = static_cast<int>(std::lround(p.x / hero.moveLeftRight));
        if (lane < -1 || lane > 1 || p.y - feet > kHeroHeight + 1.0f || p.y < feet - 1.0f) continue;
        if (item->typeItem == TypeItems::coin && std::abs(p.x - at.x) < kHalfLaneReach && p.z > -1.0f && p.z < 2.5f &&
            !CountedRecently(o->GetInstanceID())) {
            ++coinsReached;
            if (counted_.size() == kCountedRoom) counted_.erase(counted_.begin());
            counted_.push_back(o->GetInstanceID());
        }
        if (p.z < 0 || p.z / trackSpeed > coinSeconds) continue;
        if (item->typeItem == TypeItems::coin) ++lanes_[lane + 1].coins;
        else ++lanes_[lane + 1].pickups;
    }
}

void Autopilot::CountPowerUps() {
    const bool on[] = {Modules::usePower, Modules::useMagnet, Modules::useRocket, Modules::useCable,
                       Modules::useJumper, Modules::useXPoint, Modules::useSkis};
    unsigned now = 0;
    for (unsigned i = 0; i < std::size(on); ++i)
        if (on[i]) now |= 1u << i;
    for (unsigned bits = now & ~powerUpsOn_; bits; bits &= bits - 1) ++powerUps;
    powerUpsOn_ = now;
}

bool Autopilot::CountedRecently(int id) const {
    return std::find(counted_.begin(), counted_.end(), id) != counted_.end();
}

void Autopilot::Decide(HeroController& hero) {
    if (!hero.doneMoveLeftRight || !hero.doneBackHero) return;   // one swipe at a time, as a careful player
    const int here = hero.numberLaneNew;
    const Lane& now = lanes_[here + 1];

    // How good a lane is to be in: the later its first wall the better, an
    // empty lane a little better still, coins and pickups break ties. A lane
    // one or two changes away counts only if every lane on the way can be
    // crossed (see below).
    auto worth = [&](int lane) -> float {
        const int steps = std::abs(lane - here);
        for (int k = 1; k <= steps; ++k) {
            // Nothing solid alongside, and nothing at all to meet before the hero is across:
            // a barrier met half-way between lanes cannot be jumped.
            const Lane& l = lanes_[here + (lane > here ? k : -k) + 1];
            if (l.besideNow || l.dangerTime < laneSeconds * static_cast<float>(k) + 0.15f) return -1;
        }
        const Lane& l = lanes_[lane + 1];
        return std::min(l.blockTime, 5.0f) + (l.dangerKind == Kind::none ? 0.3f : 0.0f) + 0.02f * l.coins +
               0.3f * l.pickups - 0.1f * static_cast<float>(steps);
    };
    int best = here;
    float bestWorth = worth(here);
    for (int lane = -1; lane <= 1; ++lane) {
        if (lane == here) continue;
        const float w = worth(lane);
        if (w > bestWorth + 0.05f) {
            best = lane;
            bestWorth = w;
        }
    }
    auto moveTowards = [&](int lane) {
        if (lane < here) hero.MoveLeft(true);
        else if (lane > here) hero.MoveRight(true);
    };

    if (now.dangerTime < dodgeSeconds) {
        // A wall across the lane: go round it, to the side that stays clear longest.
        if (now.dangerKind == Kind::block) {
            // Nowhere better yet: the middle lane, from which both sides are open, is.
            if (best == here && here != 0 && worth(0) >= 0 && lanes_[1].blockTime >= now.blockTime - 0.05f) best = 0;
            if (best != here) {
                moveTowards(best);
                ++dodges;
            } else if (now.dangerTime < hoverboardSeconds) {
                UseHoverboard();   // no way round: a hoverboard takes the crash
            }
            return;
        }
        const bool grounded = hero.doneJumpHero && !hero.checkFalling;
        if (now.dangerKind == Kind::low && now.dangerTime <= jumpSeconds && grounded) {
            hero.MoveUp(true);
            ++jumps;
        } else if (now.dangerKind == Kind::high && now.dangerTime <= rollSeconds && !hero.isDown && !airborne_) {
            hero.MoveDown(true);
            ++rolls;
        }
        return;
    }
    // Nothing to deal with soon: drift towards coins and pickups, if that lane is as safe.
    // Not in the air (a jump, a trampoline's hop, the fall after a flight): the landing
    // comes before a player could see that lane's road.
    if (best == here || airborne_) return;
    const Lane& l = lanes_[best + 1];
    // Not away from a barrier it is about to jump or roll under: it takes those as they come.
    if ((l.coins > now.coins + 1 || l.pickups > now.pickups) && l.dangerTime > dodgeSeconds &&
        now.dangerTime > 2 * dodgeSeconds) {
        moveTowards(best);
        ++drifts;
    }
}

void Autopilot::UseHoverboard() {
    if (Modules::useSkis || Modules::useRocket || Modules::useCable || Modules::useJumper || Modules::totalSkis < 1)
        return;
    auto page = PageMainGame::instance;
    if (!page) return;
    // The double tap, as Space pressed twice.
    page->KeyTap();
    page->KeyTap();
    if (Modules::useSkis) ++hoverboards;
}

void Autopilot::FollowGuide(HeroController& hero) {
    // Last, the hoverboard hint: its button ends the tutorial.
    if (auto page = PageMainGame::instance) {
        eng::GameObject* hint = page->PanelHoverBoardTutorial.get();
        auto* button = hint ? hint->GetComponent<eng::ui::Button>() : nullptr;
        if (button && button->CanClick()) {
            button->Click();
            return;
        }
    }
    // The guide shows one swipe at a time; the step number is the swipe.
    if (!Modules::panelGameGuide || !Modules::panelGameGuide->activeInHierarchy()) return;
    switch (Modules::stepGuide) {
        case 0: hero.MoveLeft(true); break;
        case 1: hero.MoveRight(true); break;
        case 2: hero.MoveUp(true); break;
        case 3: hero.MoveDown(true); break;
        default: break;
    }
}

void Autopilot::TapToPlay() {
    auto page = PageMainGame::instance;
    if (!page) return;
    eng::GameObject* button = Modules::GetChildObject(page->containUIMenu.get(), "TapToPlay");
    auto* tap = button ? button->GetComponent<eng::ui::Button>() : nullptr;
    if (!tap || !tap->CanClick()) return;
    // A moment on the menu, as a player takes.
    const double now = eng::Time::realtimeSinceStartup;
    if (menuSince_ < 0) menuSince_ = now;
    if (now - menuSince_ < tapDelay) return;
    menuSince_ = -1;
    ++runs;
    tap->Click();
}

ENG_REFLECT(Autopilot,
    ENG_FIELD(lookAhead), ENG_FIELD(dodgeSeconds), ENG_FIELD(laneSeconds), ENG_FIELD(jumpSeconds), ENG_FIELD(rollSeconds),
    ENG_FIELD(coinSeconds), ENG_FIELD(stepOver), ENG_FIELD(ducksUnder), ENG_FIELD(tapDelay),
    ENG_STATE(active), ENG_STATE(runs), ENG_STATE(coinsReached),
    ENG_STATE(dodges), ENG_STATE(jumps), ENG_STATE(rolls), ENG_STATE(drifts), ENG_STATE(powerUps),
    ENG_STATE(hoverboards), ENG_FIELD(hoverboardSeconds),
    ENG_METHOD(Step))
