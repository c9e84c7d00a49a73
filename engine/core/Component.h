#pragma once
// Base of every behaviour attached to a GameObject.
//
// Lifecycle, in this fixed order:
//   Awake      once, when the object is first active in the hierarchy
//              (for a copied tree: after the whole copy exists and its
//              references point into the copy), even if disabled
//   OnEnable   right after Awake, and whenever the component becomes
//              enabled while its object is active in the hierarchy
//   Start      once, before the component's first FixedUpdate or Update
//   FixedUpdate every fixed step (0.02 s of game time; none while the
//              time scale is 0), before the frame's Update
//   Update     once a frame; then delayed steps (Invoke) that are due and
//              routines waiting for the next frame or for time
//   LateUpdate once a frame after every Update; then end-of-frame routines
//   OnDisable  when disabled or its object leaves the active hierarchy
//   OnDestroy  when destroyed (deferred to the end of the frame), after
//              OnDisable
// Contact and trigger hooks arrive between fixed steps.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace eng {

class GameObject;
class World;
struct TypeInfo;
struct Collision;
class Collider;

class Component : public Object {
public:
    Component() = default;
    // A copy starts fresh: not attached, not awake, no delayed steps.
    Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    // Delayed steps by method name, resolved through the reflection table;
    // game time. A name the table does not know is logged and ignored.
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float rate);
    void CancelInvoke(std::string_view method);
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;
    bool IsInvoking() const;   // any delayed step of this component

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Calls a reflected method by name on every component of this object.
    void SendMessage(std::string_view method);

    const TypeInfo& Type() const;

    template <class T> T* GetComponent() const;

    // ---- hooks (public so engine modules can call them) ----
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}

    // Checks of loaded content that one field alone cannot make (a code
    // that no template has...). Called by the content loader once a file's
    // tree and references exist; each problem is "field: what is wrong".
    virtual void Validate(std::vector<std::string>& problems) const {}

private:
    friend class World;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    mutable const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledNotified_ = false;   // OnEnable sent, OnDisable not yet
    bool inActiveList_ = false;
    bool destroyRequested_ = false;
};

}  // namespace eng

// Component::GetComponent<T> is defined with GameObject's templates, in
// GameObject.h, which every user of a component includes.
