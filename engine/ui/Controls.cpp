/*
 * Turns pointer events into widget state and then into calls on game objects. A Button, Slider or
 * PointerArea updates its own state first and fires a UiEvent afterwards, so handlers see the new
 * state. UiEvent finds each binding's target and method by name at the moment of the call, and
 * Check does the same lookup from Awake without calling. The FieldTraits functions at the end
 * load, save and remap the bindings as JSON.
 */
#include "engine/ui/Controls.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng::ui {

namespace {

std::string WhereOf(const Component* owner, const char* eventName, size_t index) {
    // The prefix is the object's path followed by, for example, ": Button.onClick[0]", where the
    // index is the binding's place in the list, from 0.
    std::string w = owner && owner->gameObject() ? owner->gameObject()->Path() : std::string("(widget)");
    return w + ": " + owner->Type().name + "." + eventName + "[" + std::to_string(index) + "]";
}

// The target object of a binding, or nullptr (with the reason) when gone.
GameObject* TargetOf(const UiBinding& b, const Component* owner, std::string& why) {
    if (b.target) return b.target.get();
    // The reference is empty but still holds a pointer, so it was set once and its object is gone.
    // That is an error; only a target that was not set falls back to the owner's object.
    if (b.target.unsafe_ptr()) {
        why = "its target object no longer exists";
        return nullptr;
    }
    return owner ? owner->gameObject() : nullptr;
}

// The component of `target` that has the binding's method ("Method" or "Type.Method").
Component* Receiver(const UiBinding& b, GameObject* target, std::string& method, std::string& why) {
    std::string type;
    method = b.method;
    // Split at the last dot: "Button.Click" gives type "Button" and method "Click". Without a dot
    // the type stays empty and components of any type are considered.
    if (size_t dot = b.method.rfind('.'); dot != std::string::npos) {
        type = b.method.substr(0, dot);
        method = b.method.substr(dot + 1);
    }
    for (const auto& c : target->components()) {
        if (!type.empty() && c->Type().name != type) continue;
        if (const MethodInfo* m = c->Type().FindMethod(method)) {
            // The first component with the method decides. If its argument is missing the search
            // ends here, even if a later component has a method of the same name.
            if (m->takesArgument && b.argument.is_null()) {
                why = target->Path() + ": " + c->Type().name + "." + method + " needs an \"argument\"";
                return nullptr;
            }
            return c.get();
        }
    }
    why = target->Path() + " has no " + (type.empty() ? "component" : type) + " with a method \"" + method + "\"";
    return nullptr;
}

}  // namespace

void UiEvent::Invoke(Component* owner, const char* eventName) const {
    // A call may change the bindings or listeners (a screen rebinding its
    // buttons); run the ones that were there when the event fired.
    std::vector<UiBinding> calls = bindings;
    std::vector<std::function<void()>> listeners = listeners_;
    for (size_t i = 0; i < calls.size(); ++i) {
        const UiBinding& b = calls[i];
        std::string why, method;
        // Looked up just before its call and not for the whole list up front, because an earlier
        // binding may have destroyed this target. A failed lookup is logged and the remaining
        // bindings still run.
        GameObject* target = TargetOf(b, owner, why);
        Component* receiver = target ? Receiver(b, target, method, why) : nullptr;
        if (!receiver) {
            Log::Error(WhereOf(owner, eventName, i), ": ", why);
            continue;
        }
        CallMethod(receiver, method, b.argument.is_null() ? nullptr : &*b.argument);
    }
    for (const auto& l : listeners) l();
}

void UiEvent::Check(Component* owner, const char* eventName) const {
    for (size_t i = 0; i < bindings.size(); ++i) {
        std::string why, method;
        GameObject* target = TargetOf(bindings[i], owner, why);
        // Uses the same lookup as Invoke, so a missing argument is reported too. Listeners are not
        // checked.
        if (!target || !Receiver(bindings[i], target, method, why)) Log::Error(WhereOf(owner, eventName, i), ": ", why);
    }
}

// ---- Button -------------------------------------------------------------

Graphic* Button::Target() const {
    // An explicit target wins; when it is unset or gone, the graphic on the button's own object is
    // tinted.
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject() ? gameObject()->GetComponent<Graphic>() : nullptr;
}

void Button::ApplyTint() {
    // Disabled comes first, even during a press. A held button shows pressedColor only while the
    // pointer is over it, so sliding off gives normalColor and sliding back gives pressedColor
    // again.
    if (Graphic* g = Target()) g->SetTint(!interactable ? disabledColor : pressed_ && over_ ? pressedColor : normalColor);
}

void Button::Awake() {
    onClick.Check(this, "onClick");
    onPress.Check(this, "onPress");
    onRelease.Check(this, "onRelease");
}

void Button::OnDisable() {
    // Drops the press without firing onRelease. A pointer-up that arrives later finds pressed_
    // false and does nothing.
    pressed_ = over_ = false;
    ApplyTint();
}

void Button::Click() {
    if (!CanClick()) {
        Log::Warning("Button ", gameObject() ? gameObject()->Path() : std::string("?"), ": click ignored (",
                     interactable ? "not active" : "not interactable", ")");
        return;
    }
    onPress.Invoke(this, "onPress");
    onRelease.Invoke(this, "onRelease");
    // Asked again because the onPress or onRelease handlers may have disabled the button; in that
    // case the click is dropped.
    if (CanClick()) onClick.Invoke(this, "onClick");
}

void Button::OnPointerDown(const PointerEventData&) {
    if (!interactable) return;
    // Set before the event, so an onPress handler already sees isPressed() as true.
    pressed_ = over_ = true;
    ApplyTint();
    onPress.Invoke(this, "onPress");
}

void Button::OnPointerDrag(const PointerEventData& e) {
    // Only over_ follows the pointer. The press itself lasts until release, cancel or disable, so
    // a pointer that leaves and returns can still click.
    over_ = e.over;
    ApplyTint();
}

void Button::OnPointerUp(const PointerEventData& e) {
    // A press that was refused because the button was not interactable left pressed_ false, so its
    // release fires nothing. A button made non-interactable while held still gets onRelease, but
    // no onClick.
    if (!pressed_) return;
    pressed_ = over_ = false;
    ApplyTint();
    onRelease.Invoke(this, "onRelease");
    // The release may have closed the screen or switched the button off.
    if (e.over && CanClick()) onClick.Invoke(this, "onClick");
}

void Button::OnPointerCancel() {
    // A cancelled press ends silently, with neither onRelease nor onClick.
    pressed_ = over_ = false;
    ApplyTint();
}

// ---- Slider -------------------------------------------------------------

void Slider::Awake() {
    // Brings a loaded value into range directly, without SetValue, so onValueChanged does not fire
    // at start.
    value = std::clamp(value, 0.0f, 1.0f);
    onValueChanged.Check(this, "onValueChanged");
}

void Slider::SetValue(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    // Compared after clamping, so dragging past the end fires once at most: at value 1, a request
    // for 1.3 becomes 1 and returns here.
    if (v == value) return;
    value = v;
    // The fill and handle move before the event, so listeners find them already at the new value.
    ApplyVisuals();
    onValueChanged.Invoke(this, "onValueChanged");
}

float Slider::ValueAt(Vec2 screen) const {
    RectTransform* rt = GetComponent<RectTransform>();
    Vec2 local;
    // Without a rect, or a way back from screen space, the current value is returned, which
    // SetValue then treats as no change.
    if (!rt || !rt->ScreenToLocal(screen, local)) return value;
    const Rect& r = rt->rect();
    if (r.width <= 0 || r.height <= 0) return value;
    // Turns the local point into fractions of the rect. With r.x -100 and width 200, local.x 50
    // gives tx 0.75, which is value 0.25 for rightToLeft. As y grows downwards, ty is 0 at the
    // top, hence 1 - ty for bottomToTop.
    float tx = (local.x - r.x) / r.width, ty = (local.y - r.y) / r.height;
    float t = 0;
    switch (direction) {
        case SliderDirection::leftToRight: t = tx; break;
        case SliderDirection::rightToLeft: t = 1 - tx; break;
        case SliderDirection::topToBottom: t = ty; break;
        case SliderDirection::bottomToTop: t = 1 - ty; break;
    }
    return std::clamp(t, 0.0f, 1.0f);
}

void Slider::ApplyVisuals() {
    // Clamped again because value is a public field and can be written without SetValue.
    const float v = std::clamp(value, 0.0f, 1.0f);
    // Anchors are fractions of the parent. RightToLeft at 0.25 fills from 0.75 to 1 and puts the
    // handle at 0.75. The handle's two anchors meet along the slide axis, so its size there comes
    // from its own sizeDelta.
    Vec2 fill0{0, 0}, fill1{1, 1}, handle0, handle1;
    switch (direction) {
        case SliderDirection::leftToRight: fill1.x = v; handle0 = {v, 0}; handle1 = {v, 1}; break;
        case SliderDirection::rightToLeft: fill0.x = 1 - v; handle0 = {1 - v, 0}; handle1 = {1 - v, 1}; break;
        case SliderDirection::topToBottom: fill1.y = v; handle0 = {0, v}; handle1 = {1, v}; break;
        case SliderDirection::bottomToTop: fill0.y = 1 - v; handle0 = {0, 1 - v}; handle1 = {1, 1 - v}; break;
    }
    // Both parts are optional, and only their anchors are written; offsets and sizes set on them
    // are kept.
    if (RectTransform* f = fillRect.get()) {
        f->anchorMin = fill0;
        f->anchorMax = fill1;
    }
    if (RectTransform* h = handleRect.get()) {
        h->anchorMin = handle0;
        h->anchorMax = handle1;
    }
}

void Slider::OnPointerDown(const PointerEventData& e) {
    // A press moves the value straight to the pointer; no drag is needed first.
    if (interactable) SetValue(ValueAt(e.position));
}

void Slider::OnPointerDrag(const PointerEventData& e) {
    if (interactable) SetValue(ValueAt(e.position));
}

// ---- PointerArea --------------------------------------------------------

void PointerArea::Awake() {
    onDown.Check(this, "onDown");
    onDrag.Check(this, "onDrag");
    onUp.Check(this, "onUp");
}

// Ends the touch without onUp. The last pointer data stays readable.
void PointerArea::OnDisable() { down_ = false; }

void PointerArea::OnPointerDown(const PointerEventData& e) {
    down_ = true;
    // Stored before the event because handlers are not passed the pointer data; they read it
    // through position(), pressPosition() and pointerId().
    pointer_ = e;
    onDown.Invoke(this, "onDown");
}

void PointerArea::OnPointerDrag(const PointerEventData& e) {
    pointer_ = e;
    onDrag.Invoke(this, "onDrag");
}

void PointerArea::OnPointerUp(const PointerEventData& e) {
    pointer_ = e;
    // Cleared before onUp, so a handler sees isDown() as false while position() already gives the
    // release point.
    down_ = false;
    onUp.Invoke(this, "onUp");
}

// No onUp follows a cancel, so code that tracks a touch by onDown and onUp should also look at
// isDown().
void PointerArea::OnPointerCancel() { down_ = false; }

}  // namespace eng::ui

namespace eng {

void FieldTraits<ui::UiEvent>::Read(const Json& j, ui::UiEvent& v, LoadContext& c) {
    // Old bindings go first, so null in content means an event with no bindings.
    v.bindings.clear();
    if (j.is_null()) return;
    if (!j.is_array()) c.Fail("expected a list of {\"target\": path, \"method\": name, \"argument\": value}, got " + j.dump());
    // c.field is rewritten below to the exact place, such as "onClick[1].method", for error
    // messages. The saved name builds each of those and is put back at the end.
    const std::string base = c.field;
    // Sized first: a target path resolves later into the element it names.
    v.bindings.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& e = j[i];
        ui::UiBinding& b = v.bindings[i];
        c.field = base + "[" + std::to_string(i) + "]";
        if (!e.is_object()) c.Fail("expected {\"target\": path, \"method\": name}, got " + e.dump());
        // Unknown keys are checked before the method, so a misspelt "method" is reported by the
        // key that was written and not as a missing method.
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "target" && it.key() != "method" && it.key() != "argument") {
                c.field = base + "[" + std::to_string(i) + "]." + it.key();
                c.Fail("unknown field (a binding has target, method and argument)");
            }
        auto m = e.find("method");
        c.field = base + "[" + std::to_string(i) + "].method";
        if (m == e.end() || !m->is_string() || m->get<std::string>().empty()) c.Fail("a binding needs a method name");
        b.method = m->get<std::string>();
        if (auto t = e.find("target"); t != e.end()) {
            c.field = base + "[" + std::to_string(i) + "].target";
            FieldTraits<Ref<GameObject>>::Read(*t, b.target, c);
        }
        // When the key is absent the argument stays null, which Receiver refuses for a method that
        // takes one.
        if (auto a = e.find("argument"); a != e.end()) b.argument = *a;
    }
    c.field = base;
}

Json FieldTraits<ui::UiEvent>::Write(const ui::UiEvent& v) {
    Json out = Json::array();
    for (const ui::UiBinding& b : v.bindings) {
        Json e = {{"method", b.method}};
        // An empty target and a null argument are left out, matching what Read does with absent
        // keys. Listeners are C++ functions and are not saved.
        if (b.target) e["target"] = FieldTraits<Ref<GameObject>>::Write(b.target);
        if (!b.argument.is_null()) e["argument"] = *b.argument;
        out.push_back(std::move(e));
    }
    return out;
}

void FieldTraits<ui::UiEvent>::Remap(ui::UiEvent& v, const RemapTable& m) {
    // Only the targets refer to objects, so method names and arguments need no remapping.
    for (ui::UiBinding& b : v.bindings) FieldTraits<Ref<GameObject>>::Remap(b.target, m);
}

}  // namespace eng

namespace eng::ui {
// Click and SetValue are registered as methods as well as the fields, so that bindings can call
// them by name. Press state such as pressed_ is not listed.
ENG_REFLECT(Button, ENG_FIELD(interactable), ENG_FIELD(targetGraphic), ENG_FIELD(normalColor), ENG_FIELD(pressedColor),
            ENG_FIELD(disabledColor), ENG_FIELD(onClick), ENG_FIELD(onPress), ENG_FIELD(onRelease), ENG_METHOD(Click))
ENG_REFLECT(Slider, ENG_FIELD(value), ENG_FIELD(interactable), ENG_FIELD(direction), ENG_FIELD(fillRect),
            ENG_FIELD(handleRect), ENG_FIELD(onValueChanged), ENG_METHOD(SetValue))
ENG_REFLECT(PointerArea, ENG_FIELD(raycastTarget), ENG_FIELD(onDown), ENG_FIELD(onDrag), ENG_FIELD(onUp))
}  // namespace eng::ui
