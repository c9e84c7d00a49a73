/*
 * Moves values towards a target along an easing curve, one step per frame. The static Tween
 * functions append an Item to the single runner's list and return its id; a TweenHandle's setters
 * look that id up each time, because the list can move in memory. TweenRunner::Update advances the
 * items, writes to the object or calls back with the value, and fires completion. Callbacks may
 * start or cancel tweens or destroy the runner, so ending a tween only marks it dead, Update
 * sweeps the dead ones last, and items are fetched again after a callback.
 */
#include "engine/anim/Tween.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace eng {

// ---- easing -------------------------------------------------------------------

namespace {

constexpr float kPi = 3.14159265358979f;

// Four parabolas that join where they reach 1, with low points at 0, 0.75, 0.9375 and 0.984375. At
// t = 1 the last one gives 7.5625 * (0.125 / 2.75)^2 + 0.984375 = 0.015625 + 0.984375 = 1.
float OutBounce(float t) {
    const float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

float Pow(float a, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i) r *= a;
    return r;
}

// The polynomial families differ only in the power.
float InPow(float t, int n) { return Pow(t, n); }
float OutPow(float t, int n) { return 1 - Pow(1 - t, n); }
float InOutPow(float t, int n) {
    return t < 0.5f ? Pow(2, n - 1) * Pow(t, n) : 1 - Pow(-2 * t + 2, n) / 2;
}

}  // namespace

float Evaluate(Ease e, float t) {
    // The ends are returned outright because some curves miss them: InExpo at 0 would give 2^-10,
    // about 0.001. The limits also keep the square roots of the Circ cases from going negative.
    if (!(t > 0)) return 0;   // NaN counts as the start
    if (t >= 1) return 1;
    // c1 sets how far the Back curves overshoot: InBack dips to about -0.1 near t = 0.42. c4 and
    // c5 scale the sines of the Elastic curves; with c4 the wave repeats every 0.3 of t.
    const float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    const float c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InQuad: return InPow(t, 2);
        case Ease::OutQuad: return OutPow(t, 2);
        case Ease::InOutQuad: return InOutPow(t, 2);
        case Ease::InCubic: return InPow(t, 3);
        case Ease::OutCubic: return OutPow(t, 3);
        case Ease::InOutCubic: return InOutPow(t, 3);
        case Ease::InQuart: return InPow(t, 4);
        case Ease::OutQuart: return OutPow(t, 4);
        case Ease::InOutQuart: return InOutPow(t, 4);
        case Ease::InQuint: return InPow(t, 5);
        case Ease::OutQuint: return OutPow(t, 5);
        case Ease::InOutQuint: return InOutPow(t, 5);
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - Pow(-2 * t + 2, 2)) + 1) / 2;
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1 + c3 * Pow(t - 1, 3) + c1 * Pow(t - 1, 2);
        case Ease::InOutBack:
            return t < 0.5f ? (Pow(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (Pow(2 * t - 2, 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InElastic: return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
        case Ease::OutElastic: return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        case Ease::InOutElastic:
            return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                            : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
        // The In form is the Out form run backwards and upside down; InOut fits one of each into
        // half the time and half the height.
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value that is no enumerator, which then runs linearly.
    return t;
}

// ---- runner ---------------------------------------------------------------------

TweenRunner& TweenRunner::Get() {
    // Empty before the first use and again once the runner is destroyed, when a new one is built.
    // Lookups and cancels read `instance` directly, so they never create a runner.
    if (TweenRunner* r = instance.get()) return *r;
    World& w = World::Get();
    GameObject* holder = w.CreateGameObject("TweenRunner");
    w.DontDestroyOnLoad(holder);
    TweenRunner* r = holder->AddComponent<TweenRunner>();
    r->items_.reserve(32);
    instance = r;
    return *r;
}

// The pointer holds only until the list grows or is swept, so use it at once. Being static, it can
// still be called after a callback has destroyed the runner, and then returns null.
TweenRunner::Item* TweenRunner::FindItem(uint32_t id) {
    TweenRunner* r = instance.get();
    if (!r || id == 0) return nullptr;
    for (Item& it : r->items_)
        if (it.id == id && !it.dead) return &it;
    return nullptr;
}

TweenHandle TweenRunner::Add(Kind kind, GameObject* target, const Vec3& to, float duration) {
    Item it;
    it.id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;   // 0 is the empty handle
    it.kind = kind;
    it.target = target;
    // An empty reference alone cannot tell "never had an owner" from "owner destroyed"; only the
    // second ends the tween in Update.
    it.hasTarget = target != nullptr;
    it.to = to;
    // A negative duration becomes 0, which finishes on the first step after any delay.
    it.duration = std::max(0.0f, duration);
    items_.push_back(std::move(it));
    return TweenHandle(items_.back().id);
}

Vec3 TweenRunner::Current(const Item& it) {
    GameObject* g = it.target.get();
    if (!g) return it.from;
    switch (it.kind) {
        case Kind::MoveLocal: return g->localPosition;
        case Kind::Move: return g->position();
        case Kind::RotateLocal: return g->localEulerAngles();
        case Kind::Rotate: return g->rotation().EulerAngles();
        case Kind::Scale: return g->localScale;
        case Kind::Value: return it.from;
    }
    return it.from;
}

// `eased` 1 writes the target itself, not from + (to - from).
void TweenRunner::Write(Item& it, float eased) {
    // Eased values outside 0..1 extrapolate: from 0 to 10 with 1.1 gives 11. The separate case for
    // 1 avoids the rounding of the blend.
    const Vec3 v = eased == 1 ? it.to : it.from + (it.to - it.from) * eased;
    if (it.kind == Kind::Value) {
        if (it.onValue) {
            // The callback may start tweens (growing the list): call it moved
            // out, then put it back if the tween is still there.
            const uint32_t id = it.id;
            // Once fn has run, `it` may refer to freed memory, so only the copied id is used from
            // here. If fn cancelled the tween or destroyed the runner, FindItem returns null and
            // fn is dropped with this scope.
            std::function<void(float)> fn = std::move(it.onValue);
            fn(v.x);
            if (Item* again = FindItem(id)) again->onValue = std::move(fn);
        }
        return;
    }
    GameObject* g = it.target.get();
    if (!g) return;
    switch (it.kind) {
        case Kind::MoveLocal: g->localPosition = v; break;
        case Kind::Move: g->SetPosition(v); break;
        case Kind::RotateLocal: g->localRotation = Quat::Euler(v); break;
        case Kind::Rotate: g->SetRotation(Quat::Euler(v)); break;
        case Kind::Scale: g->localScale = v; break;
        case Kind::Value: break;
    }
}

void TweenRunner::Update() {
    // Goes empty when the runner is destroyed. It is checked after each call that can run a
    // callback, before any member is touched again.
    Ref<TweenRunner> self(this);
    // Tweens started by callbacks during this pass begin next frame.
    const size_t n = items_.size();
    for (size_t i = 0; i < n; ++i) {
        Item& it = items_[i];
        if (it.dead) continue;
        if (it.hasTarget && !it.target) {   // its object is gone
            it.dead = true;
            continue;
        }
        float dt = it.unscaled ? Time::unscaledDeltaTime : Time::deltaTime;
        // With a delay of 0.01 and a dt of 0.016, the delay falls to -0.006 and the tween starts
        // in this same frame with 0.006 s, so a delay does not round up to whole frames.
        if (it.delay > 0) {
            it.delay -= dt;
            if (it.delay > 0) continue;
            dt = -it.delay;   // what is left of this frame after the delay
            it.delay = 0;
        }
        if (!it.started) {
            it.started = true;
            // Value items have no property to read; Tween::Value has already stored their start.
            if (it.kind != Kind::Value) it.from = Current(it);
        }
        it.elapsed += dt;
        // The strict comparison sends a duration of 0 to the final write, so the division below
        // never divides by 0.
        if (it.elapsed < it.duration) {
            Write(it, Evaluate(it.ease, it.elapsed / it.duration));
            if (!self) return;
            continue;
        }
        Write(it, 1);
        if (!self) return;
        Item& done = items_[i];   // Write may have grown the list
        // Marked before the callback runs, so inside it IsActive is false and a Tween::Cancel on
        // the same object does not complete this tween a second time.
        done.dead = true;
        if (done.onComplete) {
            // Run from a local: a callback that starts tweens can reallocate the list, which would
            // destroy the function object while it is executing.
            std::function<void()> callback = std::move(done.onComplete);
            done.onComplete = nullptr;
            callback();
            if (!self) return;
        }
    }
    // remove_if keeps the order of the survivors, so of two tweens on one property the later one
    // still writes last.
    items_.erase(std::remove_if(items_.begin(), items_.end(), [](const Item& it) { return it.dead; }), items_.end());
}

void TweenRunner::OnDestroy() { items_.clear(); }

// ---- handles ----------------------------------------------------------------------

TweenHandle& TweenHandle::SetEase(Ease ease) {
    // Also works mid-flight: the next step reads the new curve at the same elapsed fraction, so
    // the value can jump.
    if (auto* it = TweenRunner::FindItem(id_)) it->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    // Replaces what is left of the wait instead of adding to it. Ignored after the start, when the
    // start value has already been taken.
    if (auto* it = TweenRunner::FindItem(id_); it && !it->started) it->delay = std::max(0.0f, seconds);
    return *this;
}

TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
    if (auto* it = TweenRunner::FindItem(id_)) it->unscaled = unscaled;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    // A tween holds one completion callback, so a second call replaces the first.
    if (auto* it = TweenRunner::FindItem(id_)) it->onComplete = std::move(callback);
    return *this;
}

// Also true while the tween is still waiting out its delay.
bool TweenHandle::IsActive() const { return TweenRunner::FindItem(id_) != nullptr; }

void TweenHandle::Cancel() {
    if (auto* it = TweenRunner::FindItem(id_)) it->dead = true;
}

// ---- starting and ending ---------------------------------------------------------------

namespace {
// Null is refused here because Add takes it to mean "no owner". The empty handle returned has id
// 0, which FindItem never matches, so chained setters do nothing.
TweenHandle Start(TweenRunner::Kind kind, GameObject* target, const Vec3& to, float duration, const char* what) {
    if (!target) {
        Log::Warning("tween ", what, ": no object to animate");
        return {};
    }
    return TweenRunner::Get().Add(kind, target, to, duration);
}
using Kind = TweenRunner::Kind;
}  // namespace

TweenHandle Tween::MoveLocal(GameObject* target, const Vec3& to, float duration) {
    return Start(Kind::MoveLocal, target, to, duration, "MoveLocal");
}
TweenHandle Tween::Move(GameObject* target, const Vec3& worldTo, float duration) {
    return Start(Kind::Move, target, worldTo, duration, "Move");
}
// Each angle is blended as a plain number: with linear easing, a start of 350 and a target of 10
// pass through 180 halfway, not through 0.
TweenHandle Tween::RotateLocal(GameObject* target, const Vec3& eulerTo, float duration) {
    return Start(Kind::RotateLocal, target, eulerTo, duration, "RotateLocal");
}
TweenHandle Tween::Rotate(GameObject* target, const Vec3& worldEulerTo, float duration) {
    return Start(Kind::Rotate, target, worldEulerTo, duration, "Rotate");
}
TweenHandle Tween::Scale(GameObject* target, const Vec3& to, float duration) {
    return Start(Kind::Scale, target, to, duration, "Scale");
}

TweenHandle Tween::Value(GameObject* owner, float from, float to, float duration, std::function<void(float)> onValue) {
    // Does not go through Start, since a null owner is allowed here.
    TweenRunner& r = TweenRunner::Get();
    TweenHandle h = r.Add(TweenRunner::Kind::Value, owner, {to, 0, 0}, duration);
    // Add has just appended the item, so it is the last one. The start goes into x, the component
    // Write passes to the callback.
    TweenRunner::Item& it = r.items_.back();
    it.from = {from, 0, 0};
    it.onValue = std::move(onValue);
    return h;
}

int Tween::Cancel(GameObject* target, bool callComplete) {
    TweenRunner* r = TweenRunner::instance.get();
    if (!r || !target) return 0;
    Ref<TweenRunner> self(r);
    int count = 0;
    // By index: a completion callback may start new tweens.
    for (size_t i = 0; i < r->items_.size(); ++i) {
        TweenRunner::Item& it = r->items_[i];
        if (it.dead || !it.hasTarget || it.target.get() != target) continue;
        ++count;
        if (!callComplete) {
            it.dead = true;
            continue;
        }
        if (!it.started && it.kind != TweenRunner::Kind::Value) it.from = TweenRunner::Current(it);
        it.started = true;
        TweenRunner::Write(it, 1);
        if (!self) return count;
        // Write may have run an onValue callback that grew the list, so `it` can no longer be
        // used.
        TweenRunner::Item& done = r->items_[i];
        done.dead = true;
        if (done.onComplete) {
            std::function<void()> callback = std::move(done.onComplete);
            done.onComplete = nullptr;
            callback();
            if (!self) return count;
        }
    }
    return count;
}

void Tween::CancelAll() {
    // Marks instead of clearing, since a callback may call this while Update walks the list. Value
    // tweens without an owner are included, which Cancel(target) cannot reach.
    if (TweenRunner* r = TweenRunner::instance.get())
        for (auto& it : r->items_) it.dead = true;
}

bool Tween::IsTweening(GameObject* target) {
    TweenRunner* r = TweenRunner::instance.get();
    if (!r || !target) return false;
    for (const auto& it : r->items_)
        if (!it.dead && it.hasTarget && it.target.get() == target) return true;
    return false;
}

int Tween::ActiveCount() {
    TweenRunner* r = TweenRunner::instance.get();
    if (!r) return 0;
    // Dead items stay listed until the next sweep, so the size of the list can be too high.
    int n = 0;
    for (const auto& it : r->items_)
        if (!it.dead) ++n;
    return n;
}

ENG_REFLECT(TweenRunner)
}  // namespace eng
