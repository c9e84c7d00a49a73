#pragma once
// Small rigs and clips for the animation tests, and a component that
// records the clip events it receives in `events` (CoreFixture.h).
#include <cmath>
#include <memory>
#include <string>

#include "CoreFixture.h"
#include "engine/anim/Anim.h"
#include "engine/core/ReflectTable.h"

class AnimEventProbe : public eng::Component {
public:
    std::string label = "probe";
    std::string switchTo;   // SwitchClip plays this clip on the object's player

    void Ping() { events.push_back(label + ".Ping"); }
    void Hit(int n) { events.push_back(label + ".Hit(" + std::to_string(n) + ")"); }
    void Weight(float w) { events.push_back(label + ".Weight(" + std::to_string(w) + ")"); }
    void Say(const std::string& s) { events.push_back(label + ".Say(" + s + ")"); }
    void SwitchClip() {
        events.push_back(label + ".SwitchClip");
        if (auto* a = GetComponent<eng::Animation>()) a->Play(switchTo);
    }
};
ENG_REFLECT(AnimEventProbe, ENG_FIELD(label), ENG_METHOD(Ping), ENG_METHOD(Hit), ENG_METHOD(Weight), ENG_METHOD(Say),
            ENG_METHOD(SwitchClip))

// A component that only shares one method name with the probe.
class AnimEventOther : public eng::Component {
public:
    void Ping() { events.push_back("other.Ping"); }
};
ENG_REFLECT(AnimEventOther, ENG_METHOD(Ping))

namespace animtest {

// Same rotation (q and -q are one rotation).
inline ::testing::AssertionResult SameRotation(const eng::Quat& a, const eng::Quat& b, float tol = 1e-4f) {
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (std::fabs(std::fabs(dot) - 1) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ: (" << a.x << ", " << a.y << ", " << a.z << ", " << a.w
                                         << ") vs (" << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

// Hero
//   Body
//     ArmL
struct Rig {
    eng::GameObject* root;
    eng::GameObject* body;
    eng::GameObject* arm;
};

inline Rig MakeRig(const std::string& name = "Hero") {
    eng::World& w = eng::World::Get();
    Rig r;
    r.root = w.CreateGameObject(name);
    r.body = w.CreateGameObject("Body", r.root);
    r.arm = w.CreateGameObject("ArmL", r.body);
    return r;
}

// A clip moving `path` linearly from `from` to `to` over `length` seconds.
inline std::unique_ptr<eng::AnimationClip> MoveClip(const std::string& name, float length, eng::WrapMode wrap,
                                                    const eng::Vec3& from, const eng::Vec3& to,
                                                    const std::string& path = "Body/ArmL") {
    auto c = std::make_unique<eng::AnimationClip>();
    c->name = name;
    c->length = length;
    c->wrapMode = wrap;
    eng::AnimationCurve& curve = c->AddCurve(path, eng::AnimChannel::Position);
    curve.AddKey(0, from);
    curve.AddKey(length, to);
    return c;
}

// A clip with no curves, only length and wrap mode (for events and timing).
inline std::unique_ptr<eng::AnimationClip> EmptyClip(const std::string& name, float length, eng::WrapMode wrap) {
    auto c = std::make_unique<eng::AnimationClip>();
    c->name = name;
    c->length = length;
    c->wrapMode = wrap;
    return c;
}

}  // namespace animtest
