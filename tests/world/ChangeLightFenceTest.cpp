/*
 * Runs a signal light on a bare object and checks the order and timing of its colours. Watch
 * builds the object, ticks the world in steps of 0.05 s and notes each change of material by name
 * and time; the tests then compare that list with the expected cycle. The fixture owns the
 * materials, and the light holds plain pointers to them.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "game/world/ChangeLightFence.h"
#include "world/PopulationFixture.h"

namespace {

class ChangeLightFenceTest : public PopulationTest {
protected:
    std::unique_ptr<eng::Material> Light(const std::string& name) {
        auto m = std::make_unique<eng::Material>();
        m->assetName = name;
        return m;
    }
    // Runs the light for `seconds` and returns its colours in order with
    // the time each one started.
    std::vector<std::pair<std::string, double>> Watch(bool withYellow, double seconds) {
        // Built hidden so that the lights and the mesh are set before the component first runs.
        eng::GameObject* o = MakeHidden("Signal");
        auto* mesh = o->AddComponent<eng::MeshRenderer>();
        auto* fence = o->AddComponent<ChangeLightFence>();
        fence->lightRed = red_.get();
        fence->lightGreen = green_.get();
        if (withYellow) fence->lightYellow = yellow_.get();
        fence->myMesh = mesh;
        o->SetActive(true);

        std::vector<std::pair<std::string, double>> seen;
        for (double t = 0; t < seconds; t += 0.05) {
            W().Tick(0.05f);
            const std::string now = mesh->material ? mesh->material->assetName : "";
            // Only a change adds an entry, so the gap between two entries is one whole interval.
            if (seen.empty() || seen.back().first != now) seen.emplace_back(now, eng::Time::time);
        }
        return seen;
    }

    std::unique_ptr<eng::Material> red_ = Light("red"), green_ = Light("green"), yellow_ = Light("yellow");
};

TEST_F(ChangeLightFenceTest, CyclesRedGreenYellowAtIntervalsOfFiveToTen) {
    auto seen = Watch(true, 120);
    // At 10 s at most per colour, 120 s must show at least 12.
    ASSERT_GE(seen.size(), 12u);
    const char* cycle[] = {"red", "green", "yellow"};
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].first, cycle[i % 3]) << i;
    bool varied = false;
    for (size_t i = 1; i < seen.size(); ++i) {
        const double gap = seen[i].second - seen[i - 1].second;
        // Changes are seen only at ticks, so a gap may be off by one tick of 0.05 s.
        EXPECT_GE(gap, 5 - 0.051) << i;
        EXPECT_LE(gap, 10 + 0.051) << i;
        // Needs two gaps to compare; 0.2 s is more than sampling alone could cause.
        if (i > 1 && std::abs(gap - (seen[i - 1].second - seen[i - 2].second)) > 0.2) varied = true;
    }
    EXPECT_TRUE(varied) << "every interval drawn anew";
}

TEST_F(ChangeLightFenceTest, WithoutYellowRedAndGreenAlternate) {
    auto seen = Watch(false, 80);
    ASSERT_GE(seen.size(), 8u);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].first, i % 2 == 0 ? "red" : "green") << i;
}

}  // namespace
