/*
 * Keeps one shadow model under the hero, driven from Update. Each UpdateShadow either hides the
 * model, creates it on the first ground hit, or moves it to the new hit point. shadowShow carries
 * the model from frame to frame; once it is empty, the next hit builds another.
 */
#include "game/runner/ShadowFixed.h"

#include "engine/core/ReflectTable.h"

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "game/runner/RunnerLinks.h"
#include "game/state/Modules.h"

// Hiding lasts only until UpdateShadow next finds ground, which switches the model on again.
void ShadowFixed::SetActiveShadow(bool value) {
    if (eng::GameObject* shadow = shadowShow.get()) shadow->SetActive(value);
}

void ShadowFixed::RemoveShadow() {
    if (eng::GameObject* shadow = shadowShow.get()) eng::Destroy(shadow);
    shadowShow.reset();
}

void ShadowFixed::UpdateShadow(eng::GameObject* page) {
    if (!page) return;
    if (Modules::statusGame == StatusGame::bonusEffect) {
        SetActiveShadow(false);
        return;
    }
    eng::GameObject* origin = pointRaycast.get();
    if (!origin) return;

    if (!eng::Physics::Raycast(origin->position(), eng::Vec3{0, -1, 0}, kRayLength, colliderAllow, &hit)) {
        SetActiveShadow(false);
        return;
    }
    eng::GameObject* shadow = shadowShow.get();
    if (!shadow) {
        eng::GameObject* model = fakeShadow.get();
        if (!model) return;
        // The page becomes the parent only here; a later call with another page does not move an
        // existing shadow.
        shadow = eng::World::Get().Instantiate(*model, hit.point, page);
        shadow->SetRotation(eng::Quat::Identity());
        shadowShow = shadow;
    }
    if (!shadow->activeSelf()) shadow->SetActive(true);
    // Ground hit at y = 2 puts the shadow at y = 2.1.
    shadow->SetPosition(hit.point + eng::Vec3{0, kLift, 0});
}

void ShadowFixed::Update() {
    UpdateShadow(RunnerLinks::ShadowPage());
}

ENG_REFLECT(ShadowFixed,
    ENG_FIELD(fakeShadow), ENG_FIELD(pointRaycast), ENG_FIELD(colliderAllow), ENG_STATE(shadowShow),
    ENG_METHOD(SetActiveShadow), ENG_METHOD(RemoveShadow))
