#pragma once
// Tweens: move (local or world position), rotate (Euler degrees, local or
// world), scale, or any float, from the value at the tween's start to a
// target over a duration, with a Penner easing, a delay, a completion
// callback, on game time or real time.
//
//   eng::Tween::MoveLocal(card, {0, 40, 0}, 0.3f).SetEase(eng::Ease::OutBack)
//       .SetDelay(0.1f).OnComplete([] { ... });
//   eng::Tween::Cancel(card);
//
// The start value is read when the delay is over. The last step writes the
// target exactly, then calls the completion callback once. Euler tweens
// blend the angles themselves, so (0, 0, -1440) turns four times. A tween
// whose object is destroyed ends silently; cancelling ends it without the
// callback unless asked. Two tweens on the same channel both write it (the
// later one wins): cancel the first when that is not wanted.
//
// The tweens are stepped by one TweenRunner component on a root object of
// its own ("TweenRunner", kept across scene loads, made on first use): its
// Update runs with the other Updates, each frame. Finished tweens are
// removed in place, so a steady frame does not allocate.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Reflect.h"

namespace eng {

// Penner's easing equations, t and the result in 0..1 (back and elastic
// overshoot). Evaluate(e, 0) is 0 and Evaluate(e, 1) is 1 for every e.
enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

float Evaluate(Ease ease, float t);

// A started tween; the setters change it and return it for chaining. A
// handle to a tween that has ended does nothing.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(uint32_t id) : id_(id) {}

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);
    // Real time: runs on while the time scale is 0 (pause screens).
    TweenHandle& SetUnscaled(bool unscaled = true);
    TweenHandle& OnComplete(std::function<void()> callback);

    bool IsActive() const;
    // Ends it without its callback.
    void Cancel();
    uint32_t id() const { return id_; }

private:
    uint32_t id_ = 0;
};

class Tween {
public:
    static TweenHandle MoveLocal(GameObject* target, const Vec3& to, float duration);
    static TweenHandle Move(GameObject* target, const Vec3& worldTo, float duration);
    static TweenHandle RotateLocal(GameObject* target, const Vec3& eulerTo, float duration);
    static TweenHandle Rotate(GameObject* target, const Vec3& worldEulerTo, float duration);
    static TweenHandle Scale(GameObject* target, const Vec3& to, float duration);
    // Calls onValue with from..to each step; `owner` (may be nullptr) ends
    // it when destroyed and is what Cancel(owner) matches.
    static TweenHandle Value(GameObject* owner, float from, float to, float duration, std::function<void(float)> onValue);

    // Ends every tween of the object; with callComplete they first jump to
    // their end values and call their callbacks. Returns how many ended.
    static int Cancel(GameObject* target, bool callComplete = false);
    static void CancelAll();
    static bool IsTweening(GameObject* target);
    static int ActiveCount();
};

class TweenRunner : public Component {
public:
    static inline Ref<TweenRunner> instance;

    enum class Kind { MoveLocal, Move, RotateLocal, Rotate, Scale, Value };

    // The runner, made on first use (Tween's functions call this).
    static TweenRunner& Get();
    TweenHandle Add(Kind kind, GameObject* target, const Vec3& to, float duration);

    void Update() override;
    void OnDestroy() override;

private:
    friend class Tween;
    friend class TweenHandle;

    struct Item {
        uint32_t id = 0;
        Kind kind = Kind::MoveLocal;
        Ref<GameObject> target;
        bool hasTarget = false;   // Value tweens may have no owner
        Vec3 from{}, to{};        // x only for Value
        float duration = 0, delay = 0, elapsed = 0;
        Ease ease = Ease::Linear;
        bool unscaled = false, started = false, dead = false;
        std::function<void()> onComplete;
        std::function<void(float)> onValue;
    };

    static Item* FindItem(uint32_t id);
    static void Write(Item& it, float eased);
    static Vec3 Current(const Item& it);

    std::vector<Item> items_;
    uint32_t nextId_ = 1;
};

}  // namespace eng

ENG_ENUM(eng::Ease, "linear", "inQuad", "outQuad", "inOutQuad", "inCubic", "outCubic", "inOutCubic", "inQuart",
         "outQuart", "inOutQuart", "inQuint", "outQuint", "inOutQuint", "inSine", "outSine", "inOutSine", "inExpo",
         "outExpo", "inOutExpo", "inCirc", "outCirc", "inOutCirc", "inBack", "outBack", "inOutBack", "inElastic",
         "outElastic", "inOutElastic", "inBounce", "outBounce", "inOutBounce")
