#pragma once
// Scenes for the physics tests: boxes, bodies, and a probe component that
// logs every contact and trigger hook it hears.
#include <functional>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/physics/Physics.h"

// Logs "label.Enter:Other", "label.Exit:Other", "label.TriggerEnter:Other"...
// to `events`, and keeps the last collision it heard.
class ContactProbe : public eng::Component {
public:
    std::string label = "probe";
    eng::Collision lastEnter;
    eng::Collision lastExit;
    std::function<void(const eng::Collision&)> onEnter;
    std::function<void(eng::Collider*)> onTriggerEnter;

    void OnCollisionEnter(const eng::Collision& c) override {
        events.push_back(label + ".Enter:" + Name(c.other));
        lastEnter = c;
        if (onEnter) onEnter(c);
    }
    void OnCollisionExit(const eng::Collision& c) override {
        events.push_back(label + ".Exit:" + Name(c.other));
        lastExit = c;
    }
    void OnTriggerEnter(eng::Collider* other) override {
        events.push_back(label + ".TriggerEnter:" + Name(other ? other->gameObject() : nullptr));
        if (onTriggerEnter) onTriggerEnter(other);
    }
    void OnTriggerExit(eng::Collider* other) override {
        events.push_back(label + ".TriggerExit:" + Name(other ? other->gameObject() : nullptr));
    }

private:
    static std::string Name(const eng::GameObject* o) { return o ? o->name : "?"; }
};

class PhysicsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        eng::Physics::ResetSettings();
        eng::Physics::Install(world());
    }
    void TearDown() override {
        WorldTest::TearDown();
        eng::Physics::ResetSettings();
    }

    // One fixed step per frame.
    static void Steps(int n) { Frames(n, eng::Time::fixedDeltaTime); }

    // A static box `size` centred at `position`, with a probe labelled by its name.
    static eng::GameObject* Box(const std::string& name, eng::Vec3 position, eng::Vec3 size,
                                eng::GameObject* parent = nullptr) {
        eng::GameObject* o = world().CreateGameObject(name, parent);
        o->SetPosition(position);
        o->AddComponent<eng::BoxCollider>()->size = size;
        o->AddComponent<ContactProbe>()->label = name;
        return o;
    }
    // A dynamic unit box with a probe.
    static eng::Rigidbody* Body(const std::string& name, eng::Vec3 position, bool gravity = true) {
        eng::GameObject* o = Box(name, position, {1, 1, 1});
        auto* rb = o->AddComponent<eng::Rigidbody>();
        rb->useGravity = gravity;
        return rb;
    }
    static ContactProbe* ProbeOf(eng::GameObject* o) { return o->GetComponent<ContactProbe>(); }
    static ContactProbe* ProbeOf(eng::Component* c) { return ProbeOf(c->gameObject()); }

    static int Count(const Events& list, const std::string& entry) {
        int n = 0;
        for (const auto& e : list) n += e == entry ? 1 : 0;
        return n;
    }
};
