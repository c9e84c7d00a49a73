#include "game/runner/ItemInformation.h"

#include "engine/core/ReflectTable.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/runner/AppearRule.h"
#include "game/runner/BarrierController.h"
#include "game/runner/PowerUpParts.h"
#include "game/runner/RunnerLinks.h"
#include "game/state/GameConstants.h"
#include "game/state/Modules.h"

void ItemInformation::Hide() { gameObject()->SetActive(false); }

void ItemInformation::StartObjectOther(eng::GameObject* other) {
    if (!other) return;
    other->SetActive(true);
    if (auto* group = other->GetComponent<BarrierController>()) {
        group->CallStart();
        return;
    }
    if (auto* item = other->GetComponent<ItemInformation>()) {
        item->CallStart();
        return;
    }
    for (int i = 0; i < other->childCount(); ++i) {
        eng::GameObject* child = other->GetChild(i);
        child->SetActive(true);
        if (auto* item = child->GetComponent<ItemInformation>()) item->CallStart();
    }
}

void ItemInformation::CallStart() {
    if (!MayAppearOnTrack(gameObject()->position().z)) {
        Hide();
        return;
    }

    // While flying only the sky-high pickups can be reached.
    if ((Modules::useRocket || Modules::useCable) && !heightItem) {
        Hide();
        return;
    }
    if ((typeItem == TypeItems::missions && Modules::dataMissionsUse.empty()) ||
        (typeItem == TypeItems::challenge && Modules::dataChallengeUse.empty())) {
        Hide();
        return;
    }

    if (eng::Random::Range(0, 100) >= percentShow) {
        StartObjectOther(objectOther.get());
        Hide();
        return;
    }

    if (typeItem == TypeItems::coin || heightItem) {
        // The coins stay hidden until the hero comes near (FixedUpdate).
        eng::GameObject* self = gameObject();
        for (int i = 0; i < self->childCount(); ++i) self->GetChild(i)->SetActive(false);
        checkShowItems = true;
    }
    if (typeItem == TypeItems::missions || typeItem == TypeItems::challenge) {
        // A mission item wears the current mission's model and a letter the
        // model of the next letter of the word; both come from the mission
        // and challenge definitions, which arrive with missions. Until then
        // there is nothing to show.
        Hide();
        return;
    }
    startNow = true;
}

void ItemInformation::ResetItem() {
    startNow = false;
    if (meshShow) meshShow->localRotation = eng::Quat::Identity();
}

void ItemInformation::OnEnable() {
    if (typeItem != TypeItems::WishingStone) return;
    // The wishing stone is an ad offer; it shows only when the ad layer asks
    // for it (Should_Show_WishingStone), which arrives with the ad layer.
    // Until then the flag reads false and the stone stays away.
    const bool adLayerWantsStone = false;
    if (!GameConstants::TutorialDone() || !adLayerWantsStone) Hide();
}

bool ItemInformation::MayRevealNow() const {
    // A coin already flying to a magnet stays as it is.
    if (gameObject()->GetComponent<MoveToMagnet>()) return false;
    const bool flying = Modules::useJumper || Modules::useRocket || Modules::useCable;
    if (heightItem && !flying) return false;
    if (!heightItem && (Modules::useRocket || Modules::useCable)) return false;
    eng::GameObject* hero = Modules::mainCharacter.get();
    if (!hero) return false;
    const float z = gameObject()->position().z;
    return z <= Modules::rangeShowCoin && z > hero->position().z;
}

void ItemInformation::UpdateShowItems() {
    if (Modules::reducedEffect <= 1 && Modules::statusGame == StatusGame::play)
        RunnerLinks::PlayCoinEffect(gameObject());
    eng::GameObject* self = gameObject();
    for (int i = 0; i < self->childCount(); ++i) self->GetChild(i)->SetActive(true);
    checkShowItems = false;
}

void ItemInformation::FixedUpdate() {
    if (!startNow) return;
    if (meshShow && meshShow->activeInHierarchy()) {
        const float angle = speedRotate * eng::Time::fixedDeltaTime;
        meshShow->localRotation = meshShow->localRotation * eng::Quat::AngleAxis(angle, eng::Vec3{0, 1, 0});
    }
    if (Modules::statusGame == StatusGame::play && gameObject()->position().z <= -Modules::rangeHireBack) {
        Hide();
        return;
    }
    if (checkShowItems && (typeItem == TypeItems::coin || heightItem) && MayRevealNow()) UpdateShowItems();
}

ENG_REFLECT(ItemInformation,
    ENG_FIELD(typeItem), ENG_FIELD(percentShow), ENG_FIELD(objectOther), ENG_FIELD(pointFllow),
    ENG_FIELD(meshShow), ENG_FIELD(speedRotate), ENG_FIELD(heightItem), ENG_FIELD(valueText),
    ENG_FIELD(indexText), ENG_STATE(checkShowItems), ENG_STATE(startNow),
    ENG_METHOD(CallStart), ENG_METHOD(ResetItem), ENG_METHOD(UpdateShowItems))
