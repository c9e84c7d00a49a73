#pragma once
// Widgets that take the pointer: Button, Slider and PointerArea (a plain
// touch surface with down / drag / up, the HUD's swipe area).
//
// A press goes to the topmost raycast target under it (an enabled Image
// or Text with raycastTarget, or a PointerArea), then to the nearest of
// that object and its ancestors with an enabled control; drags and the
// release go to that control whatever is under the pointer by then. A
// raycast target without a control above it still blocks what is below.
//
// Events name methods in content ("onClick": [{"target": "Page",
// "method": "ButtonPauseGameClick"}], an optional "argument" for a method
// that takes one; "Type.Method" picks the component) and take C++
// listeners (AddListener); a copied widget keeps the bindings, not the
// listeners. An empty target is the widget's own object.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/JsonBox.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"

namespace eng::ui {

struct UiBinding {
    Ref<GameObject> target;
    std::string method;
    JsonBox argument;   // null: none
};

class UiEvent {
public:
    std::vector<UiBinding> bindings;

    UiEvent() = default;
    UiEvent(const UiEvent& o) : bindings(o.bindings) {}
    UiEvent& operator=(const UiEvent& o) {
        bindings = o.bindings;
        return *this;
    }

    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    // Bindings first, in order, then listeners. `owner` resolves an empty
    // target and names the widget in messages.
    void Invoke(Component* owner, const char* eventName) const;
    // Logs every binding whose target or method does not exist.
    void Check(Component* owner, const char* eventName) const;

private:
    std::vector<std::function<void()>> listeners_;
};

struct PointerEventData {
    int pointerId = 0;
    Vec2 position{};        // screen pixels
    Vec2 pressPosition{};   // where the press began
    bool over = true;       // drag and release: the pointer is over the widget that took the press
};

// Base of the widgets that receive pointer events.
class PointerHandler : public Component {
public:
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerDrag(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    // The widget left the active tree while held.
    virtual void OnPointerCancel() {}
};

class Button : public PointerHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;   // tinted; empty: the graphic on this object
    Vec4 normalColor{1, 1, 1, 1};
    Vec4 pressedColor{0.78f, 0.78f, 0.78f, 1};
    Vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    UiEvent onClick;     // released over the button it was pressed on
    UiEvent onPress;     // pressed
    UiEvent onRelease;   // released, wherever

    // A whole tap at once (the automation's `click`): onPress, onRelease,
    // onClick. Logged and ignored when the button cannot be clicked.
    void Click();
    bool CanClick() const { return interactable && isActiveAndEnabled(); }
    bool isPressed() const { return pressed_; }
    // Sets the target graphic's tint for the current state (the layout does, each frame).
    void ApplyTint();

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerCancel() override;

private:
    Graphic* Target() const;
    bool pressed_ = false;
    bool over_ = false;
};

enum class SliderDirection { leftToRight, rightToLeft, bottomToTop, topToBottom };

class Slider : public PointerHandler {
public:
    float value = 0;   // 0..1
    bool interactable = true;
    SliderDirection direction = SliderDirection::leftToRight;
    Ref<RectTransform> fillRect;     // stretched from the start to the value
    Ref<RectTransform> handleRect;   // anchored at the value
    UiEvent onValueChanged;

    // Clamped to 0..1; onValueChanged when it changes.
    void SetValue(float v);
    // The value a pointer at `screen` picks, from this slider's rect.
    float ValueAt(Vec2 screen) const;
    // Moves the fill and the handle to the value (the layout does, each frame).
    void ApplyVisuals();

    void Awake() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerDrag(const PointerEventData& e) override;
};

class PointerArea : public PointerHandler {
public:
    bool raycastTarget = true;
    UiEvent onDown, onDrag, onUp;

    bool isDown() const { return down_; }
    int pointerId() const { return pointer_.pointerId; }
    Vec2 position() const { return pointer_.position; }
    Vec2 pressPosition() const { return pointer_.pressPosition; }

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerCancel() override;

private:
    bool down_ = false;
    PointerEventData pointer_;
};

}  // namespace eng::ui

namespace eng {
// Events in content: a list of {"target": path, "method": name, "argument": value}.
template <> struct FieldTraits<ui::UiEvent> {
    static void Read(const Json& j, ui::UiEvent& v, LoadContext& c);
    static Json Write(const ui::UiEvent& v);
    static void Remap(ui::UiEvent& v, const RemapTable& m);
};
}  // namespace eng

ENG_ENUM(eng::ui::SliderDirection, "leftToRight", "rightToLeft", "bottomToTop", "topToBottom")
