// The store's power-up helpers: models on the characters, the head-start
// lock and the durations. They sit with the runner because the attachment
// table (ItemAddHero) is a runner component.
#include <string>

#include "engine/core/World.h"
#include "engine/ui/Graphics.h"
#include "game/runner/PowerUpParts.h"
#include "game/state/Modules.h"

// itemAdd plays two parts: it is the model to copy and it carries the table that says where each
// body wears it. The row for codeBody names the bone, and a missing table, row or bone returns
// null before anything is created.
eng::GameObject* Modules::SetModelUseItem(eng::GameObject* tran, const std::string& codeBody, eng::GameObject* itemAdd,
                                          const std::string& nameItem, bool autoScale) {
    if (!tran || !itemAdd) return nullptr;
    auto* table = itemAdd->GetComponent<ItemAddHero>();
    const SetupItemBody* row = table ? table->RowFor(codeBody) : nullptr;
    if (!row) return nullptr;
    eng::GameObject* bone = GetChildObject(tran, row->nameBoneAdd);
    if (!bone) return nullptr;

    eng::GameObject* model = eng::World::Get().Instantiate(*itemAdd, bone->position(), bone);
    // This name is the handle by which RemoveModelUseItem and HideModelUseItem find the model
    // later.
    model->name = nameItem;
    model->SetActive(true);
    // The row's pose is relative to the bone and replaces the position given to Instantiate.
    model->localPosition = row->localPoint;
    model->localRotation = eng::Quat::Euler(row->localAngle);
    // These are modelled to the character's size; the others follow the row.
    if (nameItem == "Cable" || nameItem == "Skis" || nameItem == "ShoeLeft" || nameItem == "ShoeRight")
        model->localScale = eng::Vec3{1, 1, 1};
    else if (autoScale)
        model->localScale = eng::Vec3{model->localScale.x * row->localScale.x, model->localScale.y * row->localScale.y,
                                      model->localScale.z * row->localScale.z};
    return model;
}

void Modules::RemoveModelUseItem(eng::GameObject* tran, const std::string& nameItem) {
    eng::GameObject* model = tran ? GetChildObject(tran, nameItem) : nullptr;
    if (!model) return;
    // Gone from the search at once, so a second lookup this frame finds none.
    model->name.clear();
    // Switched off as well, so it is out of sight even if the destruction takes effect later.
    model->SetActive(false);
    eng::Destroy(model);
}

// Unlike RemoveModelUseItem this keeps the model and its name, so the caller can switch the
// returned object on again. Null means there was none.
eng::GameObject* Modules::HideModelUseItem(eng::GameObject* tran, const std::string& nameItem) {
    eng::GameObject* model = tran ? GetChildObject(tran, nameItem) : nullptr;
    if (model) model->SetActive(false);
    return model;
}

// An unchanged value returns before any button is touched. The new value is stored before the
// container is looked up, so it holds even when there are no buttons to update.
void Modules::SetAllowHoverbike(bool valueSet) {
    if (valueSet == allowUseHoverbike) return;
    allowUseHoverbike = valueSet;
    eng::GameObject* contain = containButtonBuy.get();
    if (!contain) return;
    for (int i = 0; i < contain->childCount(); ++i) {
        eng::GameObject* button = contain->GetChild(i);
        if (button->name != "headStart") continue;
        eng::GameObject* lock = GetChildObject(button, "IconLock");
        if (!lock) continue;
        // The lock object itself keeps its active state; its image and its children are what
        // appear and disappear, opposite to valueSet.
        if (auto* image = lock->GetComponent<eng::ui::Image>()) image->SetEnabled(!valueSet);
        for (int c = 0; c < lock->childCount(); ++c) lock->GetChild(c)->SetActive(!valueSet);
    }
}

// Any type without a case here gets the skis' range and level.
eng::Vec2 Modules::GetTimeItemUse(TypeItems codeItem) {
    eng::Vec2 range = timeUseSkis;
    int level = levelUpgradeSkis;
    switch (codeItem) {
        case TypeItems::sneaker: range = timeUsePower; level = levelUpgradePower; break;
        case TypeItems::magnet: range = timeUseMagnet; level = levelUpgradeMagnet; break;
        case TypeItems::jetpack: range = timeUseRocket; level = levelUpgradeRocket; break;
        case TypeItems::xpoint: range = timeUseXPoint; level = levelUpgradeXPoint; break;
        case TypeItems::hoverbike: range = timeUseCable; level = levelUpgradeCable; break;
        default: break;
    }
    // The bonus moves both ends alike, so the width of the range stays the same. With a range of 5
    // to 8, 0.5 per level and level 4, the result is 7 to 10.
    const float add = timeAddPerLevel * static_cast<float>(level);
    return eng::Vec2{range.x + add, range.y + add};
}
