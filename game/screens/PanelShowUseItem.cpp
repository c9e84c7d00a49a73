#include "game/screens/PanelShowUseItem.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "game/screens/ScreenLinks.h"
#include "game/state/Modules.h"

namespace {

eng::ui::Image* ImageOf(eng::GameObject* o) { return o ? o->GetComponent<eng::ui::Image>() : nullptr; }

// Pauses in flights and outside play do not count for these; the magnet,
// the jetpack and the hoverbike always run.
bool AlwaysCounts(TypeItems kind) {
    return kind == TypeItems::magnet || kind == TypeItems::jetpack || kind == TypeItems::hoverbike;
}

}  // namespace

void PanelShowUseItem::Panels(std::vector<PanelShowUseItem*>& out) {
    eng::GameObject* contain = Modules::containMesItems.get();
    if (!contain) return;
    for (int i = 0; i < contain->childCount(); ++i) {
        eng::GameObject* child = contain->GetChild(i);
        if (child->destroyRequested()) continue;
        if (auto* panel = child->GetComponent<PanelShowUseItem>()) out.push_back(panel);
    }
}

int PanelShowUseItem::ChooseSlot(std::vector<int> used, bool buttonsOwned) {
    const int base = buttonsOwned ? 1 : 0;
    if (used.empty()) return base;
    std::sort(used.begin(), used.end());
    const int highest = used.back();
    if (highest < -2) return base;
    for (int candidate = 0; candidate <= highest + 2; ++candidate) {
        if (buttonsOwned && candidate % 2 == 0) continue;
        if (std::find(used.begin(), used.end(), candidate) == used.end()) return candidate;
    }
    // No free slot: two panels share the base one.
    return base;
}

void PanelShowUseItem::Start() {
    StartTimer(timeUseItem);
    if (eng::GameObject* bar = Modules::GetChildObject(gameObject(), "RunTime")) imgProgressBar = ImageOf(bar);
    // It falls into its slot from a little above.
    PlaceY(SlotY() + kDropHeight);
    DropToSlot();
}

void PanelShowUseItem::ResetTime(eng::Vec2 newTime) {
    StartTimer(newTime);
    // A restart while closing, or about to, keeps the panel and its power-up.
    removeNext_ = false;
    handleContent = true;
    if (closing_) {
        closing_ = false;
        CancelInvoke("DestroyPanel");
        if (auto* animator = gameObject()->GetComponent<eng::Animator>()) animator->SetTrigger("TriOpen");
    }
}

void PanelShowUseItem::StartTimer(eng::Vec2 newTime) {
    timeUseItem = newTime;
    const float seconds = std::nearbyint(eng::Random::Range(newTime.x, newTime.y));
    totalTime = Modules::SecondsToTimePerFrame(seconds);
    runTimeCool = 0;
    if (eng::ui::Image* bar = imgProgressBar.get()) bar->fillAmount = 1;
}

void PanelShowUseItem::RemovePanel(bool handleContentInput) {
    handleContent = handleContentInput;
    removeNext_ = true;
}

void PanelShowUseItem::FixedUpdate() {
    if (Modules::statusGame == StatusGame::over) {
        eng::Destroy(gameObject());
        return;
    }
    if (closing_) return;
    if (removeNext_) {
        removeNext_ = false;
        SetClosePanel();
        return;
    }
    if (runTimeCool >= totalTime) return;
    const bool counts = AlwaysCounts(codeItemNow) ||
                        (Modules::statusGame == StatusGame::play && !Modules::useRocket && !Modules::useJumper &&
                         !Modules::useCable);
    if (counts) runTimeCool += 1;
    eng::ui::Image* bar = imgProgressBar.get();
    if (bar && totalTime > 0) bar->fillAmount = static_cast<float>(totalTime - runTimeCool) / static_cast<float>(totalTime);
    if (runTimeCool >= totalTime) {
        if (bar) bar->fillAmount = 0;
        SetClosePanel();
    }
}

void PanelShowUseItem::SetClosePanel() {
    if (closing_) return;
    closing_ = true;
    if (auto* animator = gameObject()->GetComponent<eng::Animator>()) animator->SetTrigger("TriClose");
    Invoke("DestroyPanel", kCloseDelay);
}

void PanelShowUseItem::DestroyPanel() {
    if (handleContent) ScreenLinks::EndPowerUp(codeItemNow);
    std::vector<PanelShowUseItem*> panels;
    Panels(panels);
    for (PanelShowUseItem* other : panels) {
        if (other == this) continue;
        if (std::abs(other->numberSlot % 2) != std::abs(numberSlot % 2) || other->numberSlot <= numberSlot) continue;
        other->numberSlot -= 2;
        other->DropToSlot();
    }
    eng::Destroy(gameObject());
}

void PanelShowUseItem::PlaceY(float y) {
    if (auto* rect = gameObject()->GetComponent<eng::ui::RectTransform>()) rect->anchoredPosition = eng::Vec2{kSlotX, y};
    else gameObject()->localPosition = eng::Vec3{kSlotX, y, 0};
}

void PanelShowUseItem::DropToSlot() {
    auto* rect = gameObject()->GetComponent<eng::ui::RectTransform>();
    fromY_ = rect ? rect->anchoredPosition.y : gameObject()->localPosition.y;
    fallTime_ = 0;
    falling_ = true;
}

void PanelShowUseItem::Update() {
    if (!falling_) return;
    fallTime_ += eng::Time::unscaledDeltaTime;
    const float t = std::min(fallTime_ / kFallSeconds, 1.0f);
    // Eased in like a drop, with a small settle at the end.
    const float eased = t * t;
    PlaceY(fromY_ + (SlotY() - fromY_) * eased);
    if (t >= 1) falling_ = false;
}

// ---------------------------------------------------------------------------
// The store's HUD helpers

void Modules::SetPanelShowItemOfKind(TypeItems codeItem) {
    // The icons of listIconItem, by the power-up they stand for.
    int index = -1;
    switch (codeItem) {
        case TypeItems::hoverboard: index = 0; break;
        case TypeItems::sneaker: index = 1; break;
        case TypeItems::magnet: index = 2; break;
        case TypeItems::jetpack: index = 3; break;
        case TypeItems::xpoint: index = 4; break;
        case TypeItems::hoverbike: index = 5; break;
        default: break;
    }
    const auto& icons = listIconItem;
    SetPanelShowItem(codeItem, index >= 0 && index < static_cast<int>(icons.size()) ? icons[static_cast<size_t>(index)].get() : nullptr);
}

void Modules::SetPanelShowItem(TypeItems codeItem, eng::GameObject* icon) {
    std::vector<PanelShowUseItem*> panels;
    PanelShowUseItem::Panels(panels);
    for (PanelShowUseItem* panel : panels) {
        if (panel->codeItemNow != codeItem) continue;
        if (auto* animator = panel->GetComponent<eng::Animator>()) {
            animator->ResetTrigger("TriOpen");
            animator->ResetTrigger("TriClose");
            animator->SetTrigger("TriOpen");
        }
        panel->ResetTime(GetTimeItemUse(codeItem));
        return;
    }

    eng::GameObject* tmpl = panelShowEatItemsRight.get();
    eng::GameObject* contain = containMesItems.get();
    if (!tmpl || !contain) {
        eng::Log::Warning("SetPanelShowItem: no panelShowEatItemsRight or containMesItems; the ", eng::EnumName(codeItem),
                          " timer panel is not shown");
        return;
    }
    std::vector<int> used;
    for (PanelShowUseItem* panel : panels) used.push_back(panel->numberSlot);
    const int slot = PanelShowUseItem::ChooseSlot(used, totalHeadStart >= 1 || totalScoreBooster >= 1);

    eng::GameObject* copy = eng::World::Get().Instantiate(*tmpl, contain);
    copy->name = "PanelShowUseItem";
    copy->SetActive(true);
    auto* panel = copy->AddComponent<PanelShowUseItem>();
    panel->numberSlot = slot;
    panel->codeItemNow = codeItem;
    panel->timeUseItem = GetTimeItemUse(codeItem);
    if (auto* rect = copy->GetComponent<eng::ui::RectTransform>())
        rect->anchoredPosition = eng::Vec2{PanelShowUseItem::kSlotX, PanelShowUseItem::kSlotHeight * static_cast<float>(slot)};

    if (eng::ui::Image* image = ImageOf(GetChildObject(copy, "Icon"))) {
        eng::ui::Image* source = ImageOf(icon);
        image->sprite = source ? source->sprite : nullptr;
    }
    if (eng::ui::Image* bar = ImageOf(GetChildObject(copy, "RunTime"))) bar->fillAmount = 1;
    if (eng::GameObject* number = GetChildObject(copy, "Number")) {
        if (auto* text = number->GetComponent<eng::ui::Text>()) text->text.clear();
        number->SetActive(false);
    }
    if (auto* animator = copy->GetComponent<eng::Animator>()) animator->SetTrigger("TriOpen");
}

void Modules::ShowPanelEffectAddPoint(int pointAdd, eng::Vec3 location, eng::GameObject* parent, float timeDestroy) {
    eng::GameObject* tmpl = panelEffectAddPoint.get();
    if (!tmpl) {
        eng::Log::Warning("ShowPanelEffectAddPoint: no panelEffectAddPoint; the +", pointAdd, " pop-up is not shown");
        return;
    }
    eng::GameObject* copy = eng::World::Get().Instantiate(*tmpl, location, parent);
    copy->localRotation = eng::Quat::Identity();
    copy->SetActive(true);
    if (eng::GameObject* label = GetChildObject(copy, "TextXPoint"))
        if (auto* text = label->GetComponent<eng::ui::Text>()) text->text = "+" + std::to_string(pointAdd);
    eng::Destroy(copy, timeDestroy);
}

ENG_REFLECT(PanelShowUseItem,
    ENG_STATE(numberSlot), ENG_STATE(codeItemNow), ENG_STATE(timeUseItem), ENG_STATE(totalTime),
    ENG_STATE(runTimeCool), ENG_STATE(imgProgressBar), ENG_STATE(handleContent),
    ENG_METHOD(RemovePanel), ENG_METHOD(SetClosePanel), ENG_METHOD(DestroyPanel))
