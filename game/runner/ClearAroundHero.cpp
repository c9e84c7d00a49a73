#include "game/runner/ClearAroundHero.h"

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "game/runner/BarrierController.h"
#include "game/runner/BarrierInformation.h"
#include "game/runner/ItemInformation.h"

void ClearAroundHero(const eng::Vec3& centre, float radius, std::vector<eng::Collider*>& scratch, eng::WarnOnce* warn,
                     void (*eachBarrier)(BarrierInformation&)) {
    eng::Physics::OverlapSphere(centre, radius, eng::Physics::AllLayers, scratch);
    for (eng::Collider* c : scratch) {
        eng::GameObject* o = c->gameObject();
        auto* barrier = o->GetComponent<BarrierInformation>();
        if (barrier) {
            eng::GameObject* group = barrier->parentBarrier.get();
            if (group && !barrier->neverDestroy) {
                if (auto* controller = group->GetComponent<BarrierController>())
                    controller->ResetBarrier();
                else if (warn)
                    warn->Warn("group:" + group->Path(), "obstacle group '", group->Path(),
                               "' has no BarrierController to reset; it is put away all the same");
                group->SetActive(false);
            }
        }
        if (auto* item = o->GetComponent<ItemInformation>()) {
            const TypeItems kind = item->typeItem;
            // Gates and tunnel markers drive the track and the buttons; they stay.
            if (kind != TypeItems::nextGate && kind != TypeItems::startTunner && kind != TypeItems::endTunner) {
                item->ResetItem();
                o->SetActive(false);
            }
        }
        if (barrier && eachBarrier) eachBarrier(*barrier);
    }
    scratch.clear();
}
