/*
 * Looks up where a body wears a model, draws loose coins in and keeps the hoverboard's looks up to
 * date. MagnetController scans a sphere at intervals and hands each coin that passes Pulls to
 * MoveToMagnet::Attach. The attached component then flies the coin, counts it on arrival, puts it
 * back under its old parent and removes itself. Its presence on a coin is the mark for "in
 * flight", which LooseCoin and ItemInformation::MayRevealNow both test. The remaining components
 * work independently of the coins.
 */
#include "game/runner/PowerUpParts.h"

#include "engine/core/ReflectTable.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/runner/ItemInformation.h"
#include "game/runner/RunnerLinks.h"
#include "game/state/Modules.h"

// ---------------------------------------------------------------------------
// Attachment table

const SetupItemBody* ItemAddHero::RowFor(const std::string& codeBody) const {
    // The first matching row wins. The result points into setupItem itself, so it must not be kept
    // across a change to that list.
    for (const SetupItemBody& row : setupItem)
        if (row.codeBody == codeBody) return &row;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Coin attractors

namespace {

// The first child stands for the whole group, because ItemInformation switches all children
// together.
ItemInformation* LooseCoin(eng::GameObject* o) {
    auto* item = o ? o->GetComponent<ItemInformation>() : nullptr;
    if (!item || item->typeItem != TypeItems::coin) return nullptr;
    // A second flight on the same coin would count it twice.
    if (o->GetComponent<MoveToMagnet>()) return nullptr;
    // A coin whose model is still hidden (not revealed yet) cannot be seen, so it cannot fly.
    if (o->childCount() == 0 || !o->GetChild(0)->activeSelf()) return nullptr;
    return item;
}

}  // namespace

// A real magnet takes any loose coin in its sphere and needs no hero for the decision.
bool MagnetController::Pulls(eng::GameObject* coin, eng::GameObject* hero) const {
    if (!LooseCoin(coin)) return false;
    if (typeMagnet == TypeMagnet::magnet) return true;
    if (!hero) return false;
    // Sneakers and boards only pick up what the hero jumps or flies over.
    const eng::Vec3 c = coin->position(), h = hero->position();
    // With the hero at y 3, z 0, a coin at y 1, z -0.5 is taken if it is close enough in x; one at
    // z 0.5 is still ahead and is left.
    return std::fabs(c.x - h.x) <= kBehindWidth && c.y < h.y && c.z < h.z;
}

void MagnetController::FixedUpdate() {
    // Magnet goes before sneakers and sneakers before the hoverboard, so the weaker attractors
    // rest while a stronger one is in use. They leave before oldTime is updated, so their own
    // interval does not restart meanwhile.
    if (typeMagnet == TypeMagnet::sneaker && Modules::useMagnet) return;
    if (typeMagnet == TypeMagnet::hoverboard && (Modules::useMagnet || Modules::usePower)) return;
    const float now = static_cast<float>(eng::Time::time);
    if (now - oldTime < kStepSeconds) return;
    oldTime = now;

    eng::GameObject* hero = Modules::mainCharacter.get();
    // A magnet draws coins to its own object, the other kinds to the hero.
    eng::GameObject* target = typeMagnet == TypeMagnet::magnet ? gameObject() : hero;
    if (!target) return;
    eng::Physics::OverlapSphere(gameObject()->position(), radiusMagnet, eng::Physics::AllLayers, found_);
    for (eng::Collider* c : found_) {
        eng::GameObject* coin = c ? c->gameObject() : nullptr;
        // Pulls is asked again for every collider, so a coin hit through two of them is refused
        // the second time: it already carries a MoveToMagnet.
        if (Pulls(coin, hero)) MoveToMagnet::Attach(coin, target, speedMove, radiusEnd);
    }
    // The list is a member reused between scans; emptying it keeps no collider pointers until the
    // next one.
    found_.clear();
}

// The coin must not be null. Its parent is read before it is detached, or GiveUp would have
// nowhere to return it. Detached, it no longer moves with that parent.
MoveToMagnet* MoveToMagnet::Attach(eng::GameObject* coin, eng::GameObject* target, float speed, float radius) {
    auto* flight = coin->AddComponent<MoveToMagnet>();
    flight->myMagnet = target;
    flight->speedMove = speed;
    flight->radiusEnd = radius;
    flight->oldParent = coin->parent();
    coin->SetParent(nullptr, true);
    if (auto* collider = coin->GetComponent<eng::Collider>()) collider->SetEnabled(false);
    return flight;
}

void MoveToMagnet::FixedUpdate() {
    eng::GameObject* target = myMagnet.get();
    // A lost target or the end of the game puts the coin away without counting it.
    if (!target || Modules::statusGame == StatusGame::over) {
        GiveUp();
        return;
    }
    eng::GameObject* coin = gameObject();
    const eng::Vec3 p = coin->position(), t = target->position();
    // Arrival is tested before moving. With a still target at distance 2, speedMove 0.5 and
    // radiusEnd 0.6, three steps bring the coin to 0.5 and the fourth counts it.
    if (eng::Vec3::Distance(p, t) > radiusEnd) {
        // Per physics step on purpose: the pull is as quick at any game speed.
        coin->SetPosition(eng::MoveTowards(p, t, speedMove));
        return;
    }
    RunnerLinks::PlayCoinPickupEffect(p);
    Modules::coinPlayer += 1;
    Modules::PlayAudioClipFree(Modules::audioCoinCollect, true);
    RunnerLinks::ShowCoinCount();
    GiveUp();
}

// Both endings of a flight pass through here. The coin object survives, hidden and with its
// collider on, so it can be used again; after ResetItem it stays idle until CallStart runs. Only
// this component is destroyed.
void MoveToMagnet::GiveUp() {
    eng::GameObject* coin = gameObject();
    if (eng::GameObject* parent = oldParent.get()) coin->SetParent(parent, true);
    if (auto* collider = coin->GetComponent<eng::Collider>()) collider->SetEnabled(true);
    if (auto* item = coin->GetComponent<ItemInformation>()) item->ResetItem();
    coin->SetActive(false);
    eng::Destroy(this);
}

// ---------------------------------------------------------------------------
// Hoverboard looks

void PlaySparksSkis::PlayParticle(bool leftSide) {
    eng::ParticleSystem* sparks = leftSide ? parLeft.get() : parRight.get();
    if (!sparks) return;
    // Stopping and clearing first makes the burst start from nothing even if the last one is still
    // running.
    sparks->Stop();
    sparks->Clear();
    sparks->Play();
}

void CheckUseSkis::FixedUpdate() {
    eng::GameObject* bone = boneControllSkis.get();
    eng::GameObject* board = meshShowSkis.get();
    if (!bone || !board) return;
    // A child on the bone means a board is being ridden, so the display board gives way to it.
    const bool riding = bone->childCount() > 0;
    const bool show = !riding && Modules::totalSkis > 0;
    if (board->activeSelf() != show) board->SetActive(show);
}

void ChangeMeshHoverboard::OnEnable() {
    eng::GameObject* parent = gameObject()->parent();
    auto* renderer = parent ? parent->GetComponent<eng::MeshRenderer>() : nullptr;
    if (!renderer) return;
    for (const SetupMeshHoverboard& row : listHoverboard) {
        // The first row with the board's id decides; an empty mesh or material in it leaves the
        // renderer's own in place.
        if (row.id != Modules::codeSkisUse) continue;
        if (!row.mesh.empty()) renderer->mesh = row.mesh;
        if (row.material) renderer->material = row.material;
        return;
    }
}

void AddChangeMesh::OnEnable() {
    if (done_) return;
    // Set before objectCheck is tested, so enabling the object again never adds a second copy, and
    // an empty objectCheck is not tried again.
    done_ = true;
    if (eng::GameObject* source = objectCheck.get()) eng::World::Get().Instantiate(*source, gameObject());
}

ENG_STRUCT_FIELDS(SetupItemBody, ENG_FIELD(codeBody), ENG_FIELD(nameBoneAdd), ENG_FIELD(localPoint),
    ENG_FIELD(localAngle), ENG_FIELD(localScale))
ENG_REFLECT(ItemAddHero, ENG_FIELD(setupItem))
ENG_REFLECT(MagnetController, ENG_FIELD(radiusMagnet), ENG_FIELD(speedMove), ENG_FIELD(radiusEnd),
    ENG_FIELD(typeMagnet), ENG_STATE(oldTime))
ENG_REFLECT(MoveToMagnet, ENG_STATE(myMagnet), ENG_STATE(speedMove), ENG_STATE(radiusEnd), ENG_STATE(oldParent))
ENG_REFLECT(PlaySparksSkis, ENG_FIELD(parLeft), ENG_FIELD(parRight), ENG_METHOD(PlayParticle))
ENG_REFLECT(CheckUseSkis, ENG_FIELD(boneControllSkis), ENG_FIELD(meshShowSkis))
ENG_STRUCT_FIELDS(SetupMeshHoverboard, ENG_FIELD(id), ENG_FIELD(mesh), ENG_FIELD(material))
ENG_REFLECT(ChangeMeshHoverboard, ENG_FIELD(listHoverboard))
ENG_REFLECT(AddChangeMesh, ENG_FIELD(objectCheck))
