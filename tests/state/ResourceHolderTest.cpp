// The scene's resource holder publishes each of its fields into the store's
// field of the same name: nothing lists the copies, so a field without its
// match in the store, or of another type, would go unpublished unseen.
#include <gtest/gtest.h>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "game/state/ResourceHolder.h"
#include "state/StateFixture.h"

using statetest::StateTest;

TEST(ResourceHolderTable, EveryFieldHasItsMatchInTheStore) {
    const eng::TypeInfo* holder = eng::TypeRegistry::Of(typeid(ResourceHolder));
    const eng::StaticTable* store = eng::TypeRegistry::FindStatics("Modules");
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(store, nullptr);
    ASSERT_FALSE(holder->fields.empty());
    for (const eng::FieldInfo& f : holder->fields) {
        const eng::FieldInfo* match = store->FindField(f.name);
        ASSERT_NE(match, nullptr) << "Modules has no field " << f.name;
        EXPECT_TRUE(match->type == f.type) << f.name << " differs in type";
    }
}

TEST_F(StateTest, TheHolderPublishesWhatItHoldsWhenItWakes) {
    eng::World& world = eng::World::Get();
    world.Clear();
    eng::GameObject* parachute = world.CreateGameObject("Parachute");
    eng::GameObject* hurdle = world.CreateGameObject("Hurdle");
    eng::AudioClip clip;
    eng::GameObject* o = world.CreateGameObject("Resources");
    o->SetActive(false);
    auto* holder = o->AddComponent<ResourceHolder>();
    holder->Parachute = parachute;
    holder->TutorialHurdles = {eng::Ref<eng::GameObject>(hurdle)};
    holder->audioButton = &clip;
    holder->DeathSounds = {eng::Ref<eng::AudioClip>(&clip), eng::Ref<eng::AudioClip>(&clip)};
    o->SetActive(true);   // wakes
    EXPECT_EQ(Modules::listResources.get(), o);
    EXPECT_EQ(Modules::Parachute.get(), parachute);
    ASSERT_EQ(Modules::TutorialHurdles.size(), 1u);
    EXPECT_EQ(Modules::TutorialHurdles[0].get(), hurdle);
    EXPECT_EQ(Modules::audioButton.get(), &clip);
    EXPECT_EQ(Modules::DeathSounds.size(), 2u);
    EXPECT_FALSE(Modules::audioCoinCollect) << "what the holder does not hold stays empty";
    world.Clear();
}
