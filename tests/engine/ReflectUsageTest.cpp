// What a field is for, as its table says: tuning, state, and the key a
// saved static is kept under; and the automation's view of the state
// fields, by the names get and set take.
#include <gtest/gtest.h>

#include <string>

#include "CoreFixture.h"
#include "engine/core/ReflectTable.h"

class UsageProbe : public eng::Component {
public:
    // Names such as UsageProbe.instance.counter go through this reference, so the fields can be
    // reached only while it is set.
    static inline eng::Ref<UsageProbe> instance;
    int tuning = 1;
    int counter = 0;
    std::string phase = "idle";
};
ENG_REFLECT(UsageProbe, ENG_FIELD(tuning), ENG_STATE(counter), ENG_STATE(phase))

struct UsageStore {
    static inline int limit = 5;
    static inline int runs = 0;
    static inline int coins = 0;
};
// The three macros give the three cases the first test checks: content, state, and state that also
// carries a preference key.
ENG_STATICS(UsageStore, ENG_SFIELD(limit), ENG_SSTATE(runs), ENG_SSAVED(coins, "SaveProbeCoins"))

namespace {

class ReflectUsage : public WorldTest {
protected:
    // The reference is static and outlives the test. It is cleared before the world goes, so the
    // next test starts without an instance, as the "no instance yet" check needs.
    void TearDown() override {
        UsageProbe::instance.reset();
        WorldTest::TearDown();
    }
};

TEST_F(ReflectUsage, TheMacrosMarkUsageAndTheSavedKey) {
    struct Row {
        const char* field;
        eng::FieldUsage usage;
        const char* prefKey;
    };
    const eng::StaticTable* store = eng::TypeRegistry::FindStatics("UsageStore");
    ASSERT_NE(store, nullptr);
    // A field that is not saved has an empty prefKey; being saved does not form a usage of its
    // own, as coins is still state.
    for (const Row& r : {Row{"limit", eng::FieldUsage::content, ""}, Row{"runs", eng::FieldUsage::state, ""},
                         Row{"coins", eng::FieldUsage::state, "SaveProbeCoins"}}) {
        const eng::FieldInfo* f = store->FindField(r.field);
        ASSERT_NE(f, nullptr) << r.field;
        EXPECT_EQ(f->usage, r.usage) << r.field;
        EXPECT_EQ(f->prefKey, r.prefKey) << r.field;
    }
    const eng::TypeInfo* probe = eng::TypeRegistry::Find("UsageProbe");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->FindField("tuning")->usage, eng::FieldUsage::content);
    EXPECT_EQ(probe->FindField("counter")->usage, eng::FieldUsage::state);
}

TEST_F(ReflectUsage, StateShowsAFieldBecauseItIsMarkedAndOnlyWhileTheInstanceIsSet) {
    // The statics are not reset between tests, so the value checked below is set here.
    UsageStore::runs = 3;
    eng::Json before = eng::StateFields();
    // The null fallback makes a missing name fail the comparison with 3.
    EXPECT_EQ(before.value("UsageStore.runs", eng::Json()), 3);
    EXPECT_EQ(before.value("UsageStore.coins", eng::Json()), 0);
    EXPECT_FALSE(before.contains("UsageStore.limit")) << "tuning is not state";
    EXPECT_FALSE(before.contains("UsageProbe.instance.counter")) << "no instance yet";

    auto* p = world().CreateGameObject("Probe")->AddComponent<UsageProbe>();
    UsageProbe::instance = p;
    p->counter = 7;
    p->phase = "run";
    eng::Json after = eng::StateFields();
    EXPECT_EQ(after.value("UsageProbe.instance.counter", eng::Json()), 7);
    EXPECT_EQ(after.value("UsageProbe.instance.phase", eng::Json()), "run");
    EXPECT_FALSE(after.contains("UsageProbe.instance.tuning"));

    world().Destroy(p->gameObject());
    // The test does not reset the instance itself: destroying the object and running one frame
    // must be enough for its fields to leave the dump.
    Frames(1);
    EXPECT_FALSE(eng::StateFields().contains("UsageProbe.instance.counter")) << "the instance is gone";
}

TEST_F(ReflectUsage, EveryStateNameResolvesToTheFieldItWasReadFrom) {
    auto* p = world().CreateGameObject("Probe")->AddComponent<UsageProbe>();
    UsageProbe::instance = p;
    p->counter = 11;
    const eng::Json state = eng::StateFields();
    // An empty dump would let the loop below pass without checking anything.
    ASSERT_FALSE(state.empty());
    for (auto it = state.begin(); it != state.end(); ++it) {
        void* object = nullptr;
        std::string error;
        const eng::FieldInfo* f = eng::FindFieldByName(it.key(), object, error);
        ASSERT_NE(f, nullptr) << it.key() << ": " << error;
        EXPECT_EQ(f->usage, eng::FieldUsage::state) << it.key();
        // The names run from the field's side: write turns the field into JSON, and read, used
        // below, stores JSON into the field.
        EXPECT_EQ(f->write(object), it.value()) << it.key();
    }
    // And a set through that name is what the next dump shows.
    void* object = nullptr;
    std::string error;
    const eng::FieldInfo* f = eng::FindFieldByName("UsageProbe.instance.counter", object, error);
    ASSERT_NE(f, nullptr) << error;
    eng::LoadContext ctx;
    // Sets the field through the address that the name lookup left in object, without touching p.
    f->read(object, eng::Json(12), ctx);
    EXPECT_EQ(eng::StateFields().value("UsageProbe.instance.counter", eng::Json()), 12);
}

}  // namespace
