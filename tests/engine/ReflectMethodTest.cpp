// Methods in the reflection tables: several arguments of every kind on a
// component and on a table of static fields, resolved by the names the
// automation's `call` takes, with a wrong count or kind refused whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CoreFixture.h"
#include "engine/core/ReflectTable.h"

enum class ProbeItem { coin, magnet, sneaker };
ENG_ENUM(ProbeItem, "coin", "magnet", "sneaker")

class CallProbe : public eng::Component {
public:
    static inline eng::Ref<CallProbe> instance;
    std::string got;   // what the last call received, "" before any

    void Reset() { got = "reset"; }
    void Pick(ProbeItem item) { got = eng::EnumName(item); }
    void RunItem(ProbeItem item, int slot, bool spin) {
        got = std::string(eng::EnumName(item)) + " " + std::to_string(slot) + (spin ? " spin" : " still");
    }
    int Place(float x, const std::string& label) {
        got = std::to_string(static_cast<int>(x * 10)) + " " + label;
        return 1;   // dropped by the call
    }
    bool Empty() const { return got.empty(); }
};
ENG_REFLECT(CallProbe, ENG_METHOD(Reset), ENG_METHOD(Pick), ENG_METHOD(RunItem), ENG_METHOD(Place), ENG_METHOD(Empty))

struct CallStore {
    static inline int coins = 0;
    static inline std::string shown;
    static void AddCoins(int n) { coins += n; }
    static void ShowItem(ProbeItem item, bool on) { shown = std::string(eng::EnumName(item)) + (on ? " on" : " off"); }
};
ENG_STATICS(CallStore, ENG_SSTATE(coins), ENG_SMETHOD(AddCoins), ENG_SMETHOD(ShowItem))

namespace {

using nlohmann::json;

class ReflectMethod : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        CallStore::coins = 0;
        CallStore::shown.clear();
        probe = world().CreateGameObject("Probe")->AddComponent<CallProbe>();
        CallProbe::instance = probe;
    }
    void TearDown() override {
        CallProbe::instance.reset();
        WorldTest::TearDown();
    }
    // Resolves and invokes as the script's `call` does; "" when it went through, else the reason.
    static std::string Call(const std::string& name, const std::vector<json>& args) {
        eng::Component* object = nullptr;
        std::string error;
        const eng::MethodInfo* m = eng::FindMethodByName(name, object, error);
        if (!m) return error;
        return m->invoke(object, args, error) ? "" : error;
    }
    CallProbe* probe = nullptr;
};

TEST_F(ReflectMethod, EveryArgumentKindReachesTheMethodInOrder) {
    struct Row {
        const char* name;
        std::vector<json> args;
        std::string got;        // the probe's record afterwards
    };
    const Row rows[] = {
        {"CallProbe.instance.Reset", {}, "reset"},
        {"CallProbe.instance.Pick", {"magnet"}, "magnet"},
        {"CallProbe.instance.Pick", {2}, "sneaker"},   // an enum's index, as older content writes it
        {"CallProbe.instance.RunItem", {"magnet", 0, false}, "magnet 0 still"},
        {"CallProbe.instance.RunItem", {"coin", -3, true}, "coin -3 spin"},
        {"CallProbe.instance.Place", {1.5, "two words"}, "15 two words"},
        {"CallProbe.instance.Place", {2, ""}, "20 "},   // a whole number is a float too
    };
    for (const Row& r : rows) {
        probe->got.clear();
        EXPECT_EQ(Call(r.name, r.args), "") << r.name;
        EXPECT_EQ(probe->got, r.got) << r.name;
    }
    EXPECT_EQ(Call("CallProbe.instance.Empty", {}), "") << "a const method returning a value";
}

TEST_F(ReflectMethod, StaticMethodsOfAStoreAreCalledByTableAndName) {
    EXPECT_EQ(Call("CallStore.AddCoins", {5}), "");
    EXPECT_EQ(Call("CallStore.AddCoins", {2}), "");
    EXPECT_EQ(CallStore::coins, 7);
    EXPECT_EQ(Call("CallStore.ShowItem", {"sneaker", true}), "");
    EXPECT_EQ(CallStore::shown, "sneaker on");
    // The store's fields are still found beside its methods.
    void* object = nullptr;
    std::string error;
    ASSERT_NE(eng::FindFieldByName("CallStore.coins", object, error), nullptr) << error;
}

TEST_F(ReflectMethod, AWrongNameCountOrKindIsRefusedWithNothingCalled) {
    struct Row {
        const char* name;
        std::vector<json> args;
        const char* error;
    };
    const Row rows[] = {
        {"Nobody.instance.Reset", {}, "unknown name \"Nobody\""},
        {"CallProbe.instance.Fly", {}, "CallProbe has no method \"Fly\""},
        {"CallStore.Fly", {}, "CallStore has no method \"Fly\""},
        {"CallProbe.Reset", {}, "CallProbe has no static instance to call through"},
        {"Reset", {}, "expected Modules.Method or Type.instance.Method"},
        {"CallProbe.instance.Reset", {1}, "takes 0 arguments, got 1"},
        {"CallProbe.instance.RunItem", {"magnet", 0}, "takes 3 arguments, got 2"},
        {"CallProbe.instance.Pick", {"hoverboard"}, "argument 1: expected one of coin, magnet, sneaker, got \"hoverboard\""},
        {"CallProbe.instance.Pick", {7}, "argument 1: expected one of coin, magnet, sneaker, got 7"},
        // The first two fit; the third does not, and the method is not run.
        {"CallProbe.instance.RunItem", {"magnet", 0, "false"}, "argument 3: expected bool, got \"false\""},
        {"CallProbe.instance.RunItem", {"magnet", 0.5, false}, "argument 2: expected int, got 0.5"},
        {"CallProbe.instance.Place", {"x", "label"}, "argument 1: expected float, got \"x\""},
        {"CallProbe.instance.Place", {1, 2}, "argument 2: expected string, got 2"},
        {"CallStore.AddCoins", {true}, "argument 1: expected int, got true"},
    };
    for (const Row& r : rows) {
        probe->got.clear();
        const std::string error = Call(r.name, r.args);
        EXPECT_NE(error.find(r.error), std::string::npos) << r.name << ": " << error;
        EXPECT_EQ(probe->got, "") << r.name << " ran although it was refused";
    }
    EXPECT_EQ(CallStore::coins, 0);

    CallProbe::instance.reset();
    EXPECT_EQ(Call("CallProbe.instance.Reset", {}), "CallProbe.instance is empty");
}

// Calls by name (buttons, clip events, delayed steps) pass one argument at
// most: a method of more is refused there, one of none or one still runs.
TEST_F(ReflectMethod, CallsByNameTakeNoneOrOneArgument) {
    const json magnet = "magnet";
    EXPECT_TRUE(eng::CallMethod(probe, "Pick", &magnet));
    EXPECT_EQ(probe->got, "magnet");
    EXPECT_TRUE(eng::CallMethod(probe, "Reset"));
    EXPECT_EQ(probe->got, "reset");
    probe->got.clear();
    EXPECT_FALSE(eng::CallMethod(probe, "RunItem", &magnet));
    EXPECT_FALSE(eng::CallMethod(probe, "Pick"));
    EXPECT_EQ(probe->got, "");

    const eng::MethodInfo* run = probe->Type().FindMethod("RunItem");
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->takesArgument);
    EXPECT_EQ(run->Signature(), "(enum, int, bool)");
    EXPECT_FALSE(probe->Type().FindMethod("Reset")->takesArgument);
}

}  // namespace
