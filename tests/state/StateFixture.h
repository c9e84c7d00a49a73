#pragma once
// A fresh preference database in a temp directory, a pinned clock, a known
// device and the store's process-start values, for every state test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <nlohmann/json.hpp>

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"
#include "game/state/GameClock.h"
#include "game/state/Modules.h"
#include "game/state/SaveLoadData.h"

namespace statetest {

// The store as the process starts, read from its reflection table by a
// test environment, which runs once every static value and table exists and
// before any test. References are empty then and stay so on restore.
inline eng::Json SnapshotStore() {
    eng::Json out = eng::Json::object();
    if (const eng::StaticTable* table = eng::TypeRegistry::FindStatics("Modules"))
        for (const eng::FieldInfo& f : table->fields) out[f.name] = f.write(nullptr);
    return out;
}
inline eng::Json kStoreAtProcessStart;
class StoreSnapshot : public ::testing::Environment {
    void SetUp() override { kStoreAtProcessStart = SnapshotStore(); }
};
inline ::testing::Environment* const kStoreSnapshot = ::testing::AddGlobalTestEnvironment(new StoreSnapshot);

// Every field of the store back at its process-start value.
inline void ResetStoreToProcessStart() {
    const eng::StaticTable* table = eng::TypeRegistry::FindStatics("Modules");
    ASSERT_NE(table, nullptr);
    ASSERT_FALSE(kStoreAtProcessStart.empty()) << "the store's table was not registered before the snapshot";
    for (const eng::FieldInfo& f : table->fields) {
        eng::LoadContext ctx;
        ctx.file = "store snapshot";
        ctx.field = "Modules." + f.name;
        f.read(nullptr, kStoreAtProcessStart.at(f.name), ctx);
        for (auto& fix : ctx.fixups) fix();
    }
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
        ResetStoreToProcessStart();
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
        ResetStoreToProcessStart();
    }

    static eng::Preferences& Prefs() { return eng::Preferences::Get(); }

private:
    std::filesystem::path dir_;
};

}  // namespace statetest
