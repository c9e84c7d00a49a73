/*
 * Checks an identifier kept in the preferences store and a system language worked out from locale
 * names. The identifier tests open store files in a temporary directory, ask for the identifier,
 * then close, reopen and compare. The language tests pass locale names straight to the mapping,
 * then set the process's locale variables or an override and ask for the resulting language.
 * Store, environment and override are shared by the whole process, so the fixture and the
 * environment guard release or restore them when a test ends.
 */
#include "engine/platform/Device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/Preferences.h"

namespace fs = std::filesystem;
using eng::Device;
using eng::Preferences;
using L = eng::SystemLanguage;

namespace {

// The identifier lives in the process-wide store: point it at a temporary
// file for the test and detach it afterwards.
class DeviceIdentifier : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id keeps test programs running side by side apart, and the counter does the
        // same for tests within one process.
        dir_ = fs::temp_directory_path() /
               ("quorvex-device-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // A directory left by an earlier process with the same id would bring an old identifier
        // with it.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The store outlives the fixture, so it has to let go of its file before the directory is
        // deleted.
        Preferences::Get().Close();
        std::error_code ec;
        // With an error code the removal reports failure instead of throwing out of the teardown.
        fs::remove_all(dir_, ec);
    }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }

private:
    fs::path dir_;
};

// Accepts exactly 32 characters from 0-9 and a-f; upper case, dashes and the empty string fail.
bool IsLowerHex32(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

TEST_F(DeviceIdentifier, IsCreatedOnceAndSurvivesReopenAndDeleteAll) {
    Preferences& prefs = Preferences::Get();
    ASSERT_TRUE(prefs.Open(File("a.db")));
    const std::string id = Device::UniqueIdentifier();
    EXPECT_TRUE(IsLowerHex32(id)) << id;
    EXPECT_EQ(Device::UniqueIdentifier(), id);
    // The identifier is stored as a device value under this key, apart from the values that
    // DeleteAll removes.
    EXPECT_EQ(prefs.GetDeviceValue("deviceUniqueIdentifier"), id);

    prefs.DeleteAll();   // a "fresh install" from the game's side keeps the device
    ASSERT_TRUE(prefs.Save());
    prefs.Close();
    // Reopening the same file makes the identifier come back from what was stored, not from the
    // state before Close.
    ASSERT_TRUE(prefs.Open(File("a.db")));
    EXPECT_EQ(Device::UniqueIdentifier(), id);

    // Another store is another device.
    ASSERT_TRUE(prefs.Open(File("b.db")));
    const std::string other = Device::UniqueIdentifier();
    EXPECT_TRUE(IsLowerHex32(other)) << other;
    EXPECT_NE(other, id);
}

TEST_F(DeviceIdentifier, AStoredIdentifierIsUsedAsItIs) {
    Preferences& prefs = Preferences::Get();
    ASSERT_TRUE(prefs.Open(File("a.db")));
    // No Save follows, so the value must reach the file through SetDeviceValue or Close for the
    // reopened store to return it.
    prefs.SetDeviceValue("deviceUniqueIdentifier", "f00dfeedf00dfeedf00dfeedf00dfeed");
    prefs.Close();
    ASSERT_TRUE(prefs.Open(File("a.db")));
    EXPECT_EQ(Device::UniqueIdentifier(), "f00dfeedf00dfeedf00dfeedf00dfeed");
}

TEST(DeviceLanguage, MapsLocaleNames) {
    struct Row { const char* locale; L expected; };
    const Row rows[] = {
        {"de", L::German},
        {"de_DE.UTF-8", L::German},
        {"de_AT@euro", L::German},
        {"en_US.UTF-8", L::English},
        {"EN_gb", L::English},
        {"en-GB", L::English},
        {"pt_BR", L::Portuguese},
        {"nl_BE", L::Dutch},
        {"zh", L::Chinese},
        {"zh_CN.UTF-8", L::ChineseSimplified},
        {"zh_SG", L::ChineseSimplified},
        {"zh_Hans", L::ChineseSimplified},
        {"zh-Hans-HK", L::ChineseSimplified},   // the script wins over the region
        {"zh_TW", L::ChineseTraditional},
        {"zh_HK.Big5", L::ChineseTraditional},
        {"zh_Hant", L::ChineseTraditional},
        {"sh", L::SerboCroatian},
        {"hr_HR", L::SerboCroatian},
        {"sr_RS@latin", L::SerboCroatian},
        {"bs_BA", L::SerboCroatian},
        {"nb_NO", L::Norwegian},
        {"nn_NO", L::Norwegian},
        {"no", L::Norwegian},
        {"he_IL", L::Hebrew},
        {"iw", L::Hebrew},
        {"id_ID", L::Indonesian},
        {"in", L::Indonesian},
        {"eu_ES", L::Basque},
        {"ca_ES", L::Catalan},
        {"fo_FO", L::Faroese},
        {"af_ZA", L::Afrikaans},
        {"ar_EG", L::Arabic},
        {"be_BY", L::Belarusian},
        {"bg_BG", L::Bulgarian},
        {"cs_CZ", L::Czech},
        {"da_DK", L::Danish},
        {"et_EE", L::Estonian},
        {"fi_FI", L::Finnish},
        {"fr_CA", L::French},
        {"el_GR", L::Greek},
        {"hu_HU", L::Hungarian},
        {"is_IS", L::Icelandic},
        {"it_IT", L::Italian},
        {"ja_JP", L::Japanese},
        {"ko_KR", L::Korean},
        {"lv_LV", L::Latvian},
        {"lt_LT", L::Lithuanian},
        {"pl_PL", L::Polish},
        {"ro_RO", L::Romanian},
        {"ru_RU", L::Russian},
        {"sk_SK", L::Slovak},
        {"sl_SI", L::Slovenian},
        {"es_MX", L::Spanish},
        {"sv_SE", L::Swedish},
        {"th_TH", L::Thai},
        {"tr_TR", L::Turkish},
        {"uk_UA", L::Ukrainian},
        {"vi_VN", L::Vietnamese},
        {"C", L::Unknown},
        {"C.UTF-8", L::Unknown},
        {"POSIX", L::Unknown},
        {"", L::Unknown},
        {"xx_YY", L::Unknown},
        {"deu", L::Unknown},   // only two-letter codes name a language here
        {"_DE", L::Unknown},
    };
    for (const Row& r : rows) {
        // The quotes make the row with the empty locale recognizable in a failure message.
        EXPECT_EQ(Device::LanguageFromLocale(r.locale), r.expected) << '"' << r.locale << '"';
    }
}

namespace {

// Sets the locale variables for one case and puts the old ones back.
class LocaleEnvironment {
public:
    // The index into this array is what Put takes, and the order matches the columns of the test
    // rows below. The loops and saved_ rely on there being four names.
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    LocaleEnvironment() {
        for (int i = 0; i < 4; ++i) {
            // Copied into a string, because a later setenv or unsetenv may invalidate the pointer
            // getenv returned.
            if (const char* v = std::getenv(kNames[i])) saved_[i] = v;
        }
    }
    ~LocaleEnvironment() {
        // An empty optional means the variable was not set, which is restored by unsetting it; a
        // variable set to an empty string comes back as empty.
        for (int i = 0; i < 4; ++i) Put(i, saved_[i] ? saved_[i]->c_str() : nullptr);
        Device::SetLanguageOverride("");
    }
    // nullptr unsets the variable.
    static void Put(int i, const char* value) {
        // The last argument lets setenv replace a value that is already there.
        if (value) setenv(kNames[i], value, 1);
        else unsetenv(kNames[i]);
    }

private:
    std::optional<std::string> saved_[4];
};

}  // namespace

TEST(DeviceLanguage, ReadsTheEnvironmentInOrder) {
    struct Row { const char* language; const char* lcAll; const char* lcMessages; const char* lang; L expected; };
    const Row rows[] = {
        {"fr:de", "it_IT", "es_ES", "pl_PL", L::French},   // first entry of LANGUAGE
        {":de:fr", nullptr, nullptr, "pl_PL", L::German},  // an empty entry is skipped
        {"", "it_IT.UTF-8", "es_ES", "pl_PL", L::Italian},
        {nullptr, "", "es_ES", "pl_PL", L::Spanish},
        {nullptr, nullptr, nullptr, "pl_PL.UTF-8", L::Polish},
        {nullptr, "C", nullptr, "pl_PL", L::Unknown},      // the first set one decides
        {nullptr, nullptr, nullptr, "POSIX", L::Unknown},
        {nullptr, nullptr, nullptr, nullptr, L::Unknown},
    };
    // Must be constructed before the first Put, since it records the values to restore.
    LocaleEnvironment restore;
    // All four variables are written for each row, so nothing carries over from the row before.
    // The loop also needs Language to read the environment afresh: a remembered first answer,
    // French, would fail the second row.
    for (const Row& r : rows) {
        LocaleEnvironment::Put(0, r.language);
        LocaleEnvironment::Put(1, r.lcAll);
        LocaleEnvironment::Put(2, r.lcMessages);
        LocaleEnvironment::Put(3, r.lang);
        EXPECT_EQ(Device::Language(), r.expected)
            << (r.language ? r.language : "-") << " " << (r.lcAll ? r.lcAll : "-") << " "
            << (r.lcMessages ? r.lcMessages : "-") << " " << (r.lang ? r.lang : "-");
    }
}

TEST(DeviceLanguage, OverrideWinsUntilCleared) {
    LocaleEnvironment restore;
    LocaleEnvironment::Put(0, "fr");
    Device::SetLanguageOverride("ja_JP");
    EXPECT_EQ(Device::Language(), L::Japanese);
    // An empty override means none, so the answer falls back to LANGUAGE, still "fr" from above.
    Device::SetLanguageOverride("");
    EXPECT_EQ(Device::Language(), L::French);
}
