#pragma once
// A pickup or coin group on a track piece: decides when its piece is laid
// whether it shows (or its substitute does), spins its model, reveals its
// coins as the hero approaches and puts itself away behind the hero.
#include <string>

#include "engine/core/Reflect.h"
#include "game/state/Enums.h"

class ItemInformation : public eng::Component {
public:
    TypeItems typeItem = TypeItems::coin;
    int percentShow = 100;
    eng::Ref<eng::GameObject> objectOther;
    eng::Ref<eng::GameObject> pointFllow;
    eng::Ref<eng::GameObject> meshShow;
    float speedRotate = 50;
    bool heightItem = false;
    std::string valueText = "";
    int indexText = -1;
    bool checkShowItems = false;
    bool startNow = false;

    // Decides whether the pickup shows; called when its piece is laid.
    void CallStart();
    void ResetItem();
    // Shows the hidden coins of a group; see FixedUpdate for when.
    void UpdateShowItems();

    // Starts a substitute in place of an obstacle group or pickup that did
    // not show: as a group, as a pickup, or child by child as pickups.
    static void StartObjectOther(eng::GameObject* other);

    void OnEnable() override;
    void FixedUpdate() override;

private:
    void Hide();
    bool MayRevealNow() const;
};
