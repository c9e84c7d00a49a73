/*
 * Forwards a component's requests to the world, which keeps the delayed steps and routines, and
 * resolves method names through the reflection table. Type() finds that table at first use and
 * caches it; Invoke, InvokeRepeating and SendMessage look names up in it. Delayed steps and
 * routines go to World::Get(), whether or not the component is attached, while SetEnabled notifies
 * the world its object belongs to and SendMessage needs that object.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace eng {

void Component::SetEnabled(bool value) {
    // Setting the value it already has tells the world nothing, so only a real change is
    // announced. Without an object only the flag is stored.
    if (enabled_ == value) return;
    enabled_ = value;
    if (gameObject_ && gameObject_->world_) gameObject_->world_->OnComponentActivityChanged(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

const TypeInfo& Component::Type() const {
    if (!type_) {
        // typeid(*this) gives the most derived type, but inside a constructor only the class being
        // built, and the cache would keep that answer.
        type_ = TypeRegistry::Of(std::type_index(typeid(*this)));
        if (!type_) {
            // Unregistered components still work; they just have no table.
            static TypeInfo unknown{"(unreflected)", {}, {}, {}, {}, {}};
            type_ = &unknown;
        }
    }
    return *type_;
}

static World& WorldOf(const Component*) { return World::Get(); }

void Component::Invoke(std::string_view method, float delay) { InvokeRepeating(method, delay, -1.0f); }

void Component::InvokeRepeating(std::string_view method, float delay, float rate) {
    const MethodInfo* m = Type().FindMethod(method);
    if (!m || m->takesArgument) {
        Log::Error("Invoke: ", Type().name, " has no method \"", method, "\" without arguments");
        return;
    }
    WorldOf(this).ScheduleInvoke(this, m, delay, rate);
}

void Component::CancelInvoke(std::string_view method) { WorldOf(this).CancelInvoke(this, method); }
void Component::CancelInvoke() { WorldOf(this).CancelInvoke(this, {}); }
bool Component::IsInvoking(std::string_view method) const { return WorldOf(this).IsInvoking(this, method); }
bool Component::IsInvoking() const { return WorldOf(this).IsInvoking(this, {}); }

RoutineHandle Component::StartRoutine(Routine routine) { return WorldOf(this).StartRoutine(this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle handle) { WorldOf(this).StopRoutine(handle); }
void Component::StopAllRoutines() { WorldOf(this).StopRoutinesOf(this); }

void Component::SendMessage(std::string_view method) {
    if (!gameObject_) return;
    bool found = false;
    // Walks by index and reads the size afresh each time, because a called method may add
    // components and so invalidate iterators.
    for (size_t i = 0; i < gameObject_->components().size(); ++i) {
        Component* c = gameObject_->components()[i].get();
        if (const MethodInfo* m = c->Type().FindMethod(method); m && !m->takesArgument) {
            found = true;
            m->call(c, nullptr);
        }
    }
    if (!found) Log::Warning("SendMessage \"", method, "\": no receiver on ", gameObject_->name);
}

}  // namespace eng
