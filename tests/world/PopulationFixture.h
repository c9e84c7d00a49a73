#pragma once
// Shared set-up of the track-population tests: a clean world, the run
// values these components read back at their defaults, the tutorial done
// and a fixed random seed.
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/Preferences.h"
#include "game/state/GameConstants.h"
#include "game/state/Modules.h"

inline void ResetPopulationState() {
    eng::World::Get().Clear();
    eng::Preferences::Get().DeleteAll();
    GameConstants::Set_TutorialValue(1);
    eng::Random::InitState(12345);
    Modules::statusGame = StatusGame::play;
    Modules::useSkis = Modules::usePower = Modules::useMagnet = false;
    Modules::useRocket = Modules::useJumper = Modules::useCable = Modules::useBonus = false;
    Modules::reducedEffect = 0;
    Modules::speedGame = 0.78f;
    Modules::rangeRunObj = 100;
    Modules::rangeShowCoin = 130;
    Modules::rangeTakeOff = 30;
    Modules::rangeHireBack = 10;
    Modules::dataMissionsUse.clear();
    Modules::dataChallengeUse.clear();
    Modules::mainCharacter.reset();
    Modules::poolOthers.reset();
}

class PopulationTest : public ::testing::Test {
protected:
    void SetUp() override { ResetPopulationState(); }
    void TearDown() override { ResetPopulationState(); }

    static eng::World& W() { return eng::World::Get(); }

    // An object whose components get their fields before they wake up:
    // it is created hidden and shown by Show() once the test has set it up.
    static eng::GameObject* MakeHidden(const std::string& name, eng::GameObject* parent = nullptr) {
        eng::GameObject* o = W().CreateGameObject(name, parent);
        o->SetActive(false);
        return o;
    }

    // One frame that holds exactly one physics step.
    static void Step(int n = 1) {
        for (int i = 0; i < n; ++i) W().Tick(0.02f);
    }

    static eng::GameObject* MakeHero(const eng::Vec3& at) {
        eng::GameObject* hero = W().CreateGameObject("Hero");
        hero->layer = eng::Layers::NameToLayer("ZKT-Hero");
        hero->SetPosition(at);
        Modules::mainCharacter = hero;
        return hero;
    }
};
