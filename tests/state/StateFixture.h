#pragma once
// A fresh preference database in a temp directory, a pinned clock, a known
// device and the store's process-start values, for every state test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"
#include "game/state/GameClock.h"
#include "game/state/Modules.h"
#include "game/state/SaveLoadData.h"

namespace statetest {

// What the store holds when the process starts, for the saved fields.
inline void ResetSavedFieldsToProcessStart() {
    Modules::totalCoin = 0;
    Modules::totalKey = 10;
    Modules::totalScore = 100;
    Modules::totalSkis = 5;
    Modules::totalScoreBooster = 0;
    Modules::totalHeadStart = 0;
    Modules::codeHeroUse = "001";
    Modules::codeSkisUse = "001";
    Modules::listHeroUnlock = {"001"};
    Modules::listSkisUnlock = {"001"};
    Modules::levelUpgradePower = Modules::levelUpgradeMagnet = Modules::levelUpgradeRocket = 0;
    Modules::levelUpgradeXPoint = Modules::levelUpgradeCable = Modules::levelUpgradeSkis = 0;
    Modules::indexTypeTerrain = Modules::indexRunTerrain = 0;
    Modules::pointRunTerrain = Modules::pointHeroTerrain = 0;
    Modules::listCodeTerrain.clear();
    Modules::dataMissionsUse.clear();
    Modules::dataChallengeUse.clear();
    Modules::dataMissionsOld.clear();
    Modules::dataChallengeOld.clear();
    Modules::indexLanguage = 0;
    Modules::autoCheckLang = 1;
    Modules::volumeBackground = Modules::volumeAction = 1;
    Modules::reducedEffect = 0;
    Modules::valueSensitivity = 60;
    Modules::countryEnemy = Modules::CurvedEarth = 1;
    Modules::totalUseGame = 0;
    Modules::clickRate = 0;
    Modules::newMissions = Modules::newChallenge = false;
    Modules::versionCode = 2;
}

class StateTest : public ::testing::Test {
protected:
    static constexpr const char* kDeviceId = "a1b2c3d4e5f60718293a4b5c6d7e8f90";

    void SetUp() override {
        static std::atomic<int> counter{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("quorvex-state-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ASSERT_TRUE(eng::Preferences::Get().Open(DbPath()));
        eng::Preferences::Get().SetDeviceValue("deviceUniqueIdentifier", kDeviceId);
        eng::Time::Reset();
        GameClock::SetStart(DateTime{2024, 3, 5, 10, 30, 0});
        eng::Device::SetLanguageOverride("en_US.UTF-8");
        SaveLoadData::khoaBiMat = "Qv7rXk";
        ResetSavedFieldsToProcessStart();
    }

    void TearDown() override {
        eng::Preferences::Get().Close();
        eng::Device::SetLanguageOverride("");
        GameClock::ClearStart();
        eng::Time::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string DbPath() const { return (dir_ / "prefs.db").string(); }
    std::string Dir() const { return dir_.string(); }

    // The app's start-up: count the launch, then load everything.
    static void Launch() {
        Modules::CountLaunch();
        Modules::LoadDataSave();
    }

    // Closes and reopens the database, as a new process would find it.
    void Reopen() {
        eng::Preferences::Get().Close();
        ASSERT_TRUE(eng::Preferences::Get().Open(DbPath()));
        ResetSavedFieldsToProcessStart();
    }

    static eng::Preferences& Prefs() { return eng::Preferences::Get(); }

private:
    std::filesystem::path dir_;
};

}  // namespace statetest
