#pragma once
// A power-up's timer panel on the HUD: its icon and a bar that empties over
// the power-up's time, counted in physics steps. When the time is up (or the
// hero asks) the panel shrinks away and ends the power-up through the hero.
// Panels stack in slots above one another; when one goes, the panels above
// it on its side of the stack drop into its place.
//
// Modules.SetPanelShowItem (starting and restarting a panel) and
// Modules.ShowPanelEffectAddPoint (the "+N" pop-up) are defined in the .cpp.
#include "engine/core/Reflect.h"
#include "engine/ui/Graphics.h"
#include "game/state/Enums.h"

class PanelShowUseItem : public eng::Component {
public:
    int numberSlot = 0;
    TypeItems codeItemNow = TypeItems::coin;
    eng::Vec2 timeUseItem{0, 0};
    int totalTime = 0;
    int runTimeCool = 0;
    eng::Ref<eng::ui::Image> imgProgressBar;
    bool handleContent = true;

    static constexpr float kSlotHeight = -60;   // reference pixels between two slots: upwards
    static constexpr float kSlotX = 0;
    static constexpr float kDropHeight = -90;   // a new panel falls this far into its slot (from above)
    static constexpr float kFallSeconds = 0.25f;
    static constexpr float kCloseDelay = 0.3f;  // the close animation, then the panel goes

    // Closes the panel at the next physics step; with false the power-up is left on.
    void RemovePanel(bool handleContentInput);
    // Restarts the timer with a new duration range (seconds).
    void ResetTime(eng::Vec2 newTime);
    void SetClosePanel();
    void DestroyPanel();
    // Moves the panel to its slot, falling from where it is now.
    void DropToSlot();
    bool closing() const { return closing_; }

    // Every timer panel under the store's container, in child order.
    static void Panels(std::vector<PanelShowUseItem*>& out);
    // The slot a new panel takes, given the slots in use and whether a
    // head start or score booster is owned (their buttons sit at the bottom).
    static int ChooseSlot(std::vector<int> used, bool buttonsOwned);

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

private:
    bool removeNext_ = false;
    bool closing_ = false;
    float fromY_ = 0, fallTime_ = 0;
    bool falling_ = false;
    void StartTimer(eng::Vec2 newTime);
    void PlaceY(float y);
    float SlotY() const { return kSlotHeight * static_cast<float>(numberSlot); }
};
