/*
 * Checks the layer that keeps saves as text. SaveData stores the value as it is and, when asked, a
 * scrambled copy under the key plus "mh"; LoadData with the check on returns empty text if that
 * copy exists and disagrees. Scrambling shifts each character along the alphabet banKyTu by the
 * position of a key character. The key lives in the static khoaBiMat, which LoadSettings fills
 * from config/save.json, and it must be the same at saving and at loading. The first tests take
 * the alphabet and the cipher alone, the later ones the store and the settings file.
 */
#include "game/state/SaveLoadData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "state/StateFixture.h"

using statetest::StateTest;

namespace {

// Collects the lines logged at levels other than Info while body runs. The sink refers to the
// local vector, so the old sink must be back before the function returns. Each line is copied,
// since a string_view does not own its text.
std::vector<std::string> CaptureErrors(const std::function<void()>& body) {
    std::vector<std::string> lines;
    auto old = eng::Log::SetSink([&](eng::LogLevel level, std::string_view line) {
        if (level != eng::LogLevel::Info) lines.emplace_back(line);
    });
    body();
    eng::Log::SetSink(old);
    return lines;
}

}  // namespace

TEST(SaveAlphabet, HoldsEverySavedCharacterOnce) {
    std::set<char> seen;
    // A character's position serves as its shift, so a character listed twice would have two
    // positions and make unscrambling ambiguous.
    for (const std::string& entry : SaveLoadData::banKyTu) {
        ASSERT_EQ(entry.size(), 1u) << "\"" << entry << "\"";
        EXPECT_TRUE(seen.insert(entry[0]).second) << "duplicate '" << entry << "'";
    }
    // Besides digits and letters, saves need ';' between list entries and '-' for negative
    // numbers.
    const std::string needed =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz;-";
    for (char c : needed) EXPECT_GE(SaveLoadData::IndexOf(c), 0) << "missing '" << c << "'";
    EXPECT_EQ(SaveLoadData::IndexOf(' '), -1);
}

// Expected copies worked out by hand from the alphabet order: '0' is entry
// 19, 'a' entry 60, 'b' entry 38, 'K' entry 66 (the last).
TEST(Vigenere, KnownVectorsAndKeyFitting) {
    struct Row { const char* text; const char* key; const char* scrambled; const char* why; };
    const Row rows[] = {
        {"001", "Qv7rXk", "cUV", "longer key is cut to the text's length"},
        {"001;004", "Qv7rXk", "cUVeAXT", "shorter key repeated, then its first L mod 6 characters"},
        {"12345678", "ab", ":5EUWiOR", "two-character key repeated four times"},
        {"0000", "a b", "ymy0", "the space adds no shift: later shifts move up, the tail stays 0"},
        {"KKKK", "K", "AAAA", "entry 66 shifted by 66 wraps to entry 65"},
        {"abc", "", "abc", "no key: nothing shifts"},
        {"", "abc", "", "empty text"},
    };
    // Scrambling adds positions modulo the 67 entries and unscrambling subtracts them. With the
    // key "a b", four '0' at 19 get the shifts 60, 38, 60 and 0: 79 - 67 = 12, then 57, 12 and 19,
    // which read "ymy0".
    for (const Row& r : rows) {
        EXPECT_EQ(SaveLoadData::MaHoaVigenere(r.text, r.key), r.scrambled) << r.why;
        EXPECT_EQ(SaveLoadData::GiaiMaVigenere(r.scrambled, r.key), r.text) << r.why;
    }
}

TEST(Vigenere, CharactersOutsideTheAlphabetAreDropped) {
    // The space is dropped but still uses up its key position.
    EXPECT_EQ(SaveLoadData::MaHoaVigenere("0 1", "Qv7"), "cV");
    // The copy is one character short, so its 'V', made with the third key character, is undone
    // with the second and gives 'W' in place of '1'.
    EXPECT_EQ(SaveLoadData::GiaiMaVigenere("cV", "Qv7"), "0W");
    EXPECT_EQ(SaveLoadData::MaHoaVigenere("é", "Qv7"), "");
}

TEST(Vigenere, RoundTripsEveryAlphabetCharacterUnderManyKeys) {
    std::string all;
    for (const auto& e : SaveLoadData::banKyTu) all += e;
    // The doubled alphabet is longer than any of the keys, so the fitted key has to repeat across
    // it.
    const std::string texts[] = {all, all + all, "-1500", "001;;004", "A03;B17;C2", "12;3;400;1;25"};
    const std::string keys[] = {"a1b2c", "K", "KKKKKKK", "0", "Qv7rXk", "f", "_:.-;"};
    for (const auto& t : texts)
        for (const auto& k : keys) {
            std::string copy = SaveLoadData::MaHoaVigenere(t, k);
            EXPECT_EQ(copy.size(), t.size());
            EXPECT_EQ(SaveLoadData::GiaiMaVigenere(copy, k), t) << t << " / " << k;
        }
    // A cipher that returned its input would pass the round trips above, so one pair is required
    // to differ.
    EXPECT_NE(SaveLoadData::MaHoaVigenere("12345", "a1b2c"), "12345");
}

TEST_F(StateTest, SavedValueReadsBackAndIsStoredTwice) {
    SaveLoadData::SaveData("SaveCoin", "1234", true);
    EXPECT_EQ(Prefs().GetString("SaveCoin"), "1234");
    EXPECT_EQ(Prefs().GetString("SaveCoinmh"), SaveLoadData::MaHoaVigenere("1234", "Qv7rXk"));
    EXPECT_EQ(SaveLoadData::LoadData("SaveCoin", true), "1234");

    SaveLoadData::SaveData("Plain", "x", false);
    EXPECT_FALSE(Prefs().HasKey("Plainmh"));
    EXPECT_EQ(SaveLoadData::LoadData("Plain", false), "x");
}

TEST_F(StateTest, ValueThatNoLongerMatchesItsCopyIsRefused) {
    struct Row { const char* why; std::function<void()> tamper; const char* expected; };
    const Row rows[] = {
        {"plain value edited", [] { Prefs().SetString("SaveKey", "9999"); }, ""},
        {"copy edited", [] { Prefs().SetString("SaveKeymh", "zzz"); }, ""},
        {"copy missing: accepted", [] { Prefs().DeleteKey("SaveKeymh"); }, "25"},
        {"plain missing", [] { Prefs().DeleteKey("SaveKey"); }, ""},
        {"saved on another device", [] { SaveLoadData::khoaBiMat = "other"; }, ""},
        {"untouched", [] {}, "25"},
    };
    for (const Row& r : rows) {
        // One row swaps the key, so it is put back and the value saved afresh before each tamper
        // step.
        SaveLoadData::khoaBiMat = "Qv7rXk";
        SaveLoadData::SaveData("SaveKey", "25", true);
        r.tamper();
        EXPECT_EQ(SaveLoadData::LoadData("SaveKey", true), r.expected) << r.why;
        // Without the check the plain value is taken as it stands.
        EXPECT_EQ(SaveLoadData::LoadData("SaveKey", false), Prefs().GetString("SaveKey")) << r.why;
    }
}

TEST_F(StateTest, ValueWithACharacterOutsideTheAlphabetIsRefusedOnLoad) {
    // The space is lost in scrambling, so the copy unscrambles to two characters and cannot equal
    // the three that were saved. Comparing unscrambled text is what catches this; scrambling the
    // value a second time would give the same copy.
    SaveLoadData::SaveData("SaveBodyHero", "0 1", true);
    EXPECT_EQ(SaveLoadData::LoadData("SaveBodyHero", true), "");
}

TEST_F(StateTest, DeleteVarRemovesBothKeysAndFlushes) {
    SaveLoadData::SaveData("SaveCoin", "7", true);
    SaveLoadData::DeleteVar("SaveCoin");
    EXPECT_FALSE(Prefs().HasKey("SaveCoin"));
    EXPECT_FALSE(Prefs().HasKey("SaveCoinmh"));

    eng::Preferences other;  // a second reader sees only what was flushed
    ASSERT_TRUE(other.Open(DbPath()));
    EXPECT_FALSE(other.HasKey("SaveCoin"));
    EXPECT_FALSE(other.HasKey("SaveCoinmh"));
}

TEST_F(StateTest, SaveDataFlushesAtOnce) {
    SaveLoadData::SaveData("SaveCoin", "42", true);
    eng::Preferences other;
    ASSERT_TRUE(other.Open(DbPath()));
    EXPECT_EQ(other.GetString("SaveCoin"), "42");
    // The copy has to be flushed with its value: a new value beside an old copy would be refused
    // at the next checked load.
    EXPECT_FALSE(other.GetString("SaveCoinmh").empty());
}

TEST_F(StateTest, DefaultKeyComesFromTheSaveSettings) {
    std::filesystem::create_directories(Dir() + "/config");
    const std::string file = Dir() + "/config/save.json";
    struct Row { const char* json; bool ok; const char* key; const char* logged; };
    // The syntax error is reported at column 17 because that text ends after 16 characters.
    const Row rows[] = {
        {R"({ "defaultKey": "Ab3;9z" })", true, "Ab3;9z", nullptr},
        {R"({ "defaultKey": "" })", false, "", "\"defaultKey\" must be a non-empty text"},
        {R"({ "defaultKey": 12 })", false, "", "\"defaultKey\" must be a non-empty text"},
        {R"({ "key": "Ab3;9z" })", false, "", "\"defaultKey\" must be a non-empty text"},
        {R"({ "defaultKey": )", false, "", "config/save.json:1:17: syntax error"},
    };
    for (const Row& r : rows) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // LoadSettings reads it.
        std::ofstream(file) << r.json;
        // A leftover key shows that a failed load clears khoaBiMat instead of keeping the old
        // value.
        SaveLoadData::khoaBiMat = "stale";
        bool ok = true;
        auto lines = CaptureErrors([&] { ok = SaveLoadData::LoadSettings(Dir()); });
        EXPECT_EQ(ok, r.ok) << r.json;
        EXPECT_EQ(SaveLoadData::khoaBiMat, r.key) << r.json;
        if (r.logged) {
            ASSERT_EQ(lines.size(), 1u) << r.json;
            EXPECT_EQ(lines[0].rfind("config/save.json", 0), 0u) << lines[0];   // named inside the content folder
            EXPECT_NE(lines[0].find(r.logged), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty()) << r.json;
        }
    }

    std::filesystem::remove(file);
    auto lines = CaptureErrors([&] { EXPECT_FALSE(SaveLoadData::LoadSettings(Dir())); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("config/save.json: cannot read the file", 0), 0u) << lines[0];
    EXPECT_EQ(SaveLoadData::khoaBiMat, "");
    // Without a key saving still works: the copy is the value itself.
    SaveLoadData::SaveData("SaveCoin", "15", true);
    EXPECT_EQ(SaveLoadData::LoadData("SaveCoin", true), "15");
}

TEST(SaveSettings, ShippedContentHasAUsableDefaultKey) {
    // The key is static and this test has no fixture to reset it, so it is put back at the end.
    std::string saved = SaveLoadData::khoaBiMat;
    ASSERT_TRUE(SaveLoadData::LoadSettings(QUORVEX_CONTENT_DIR));
    EXPECT_EQ(SaveLoadData::khoaBiMat.size(), 6u);
    // A key character outside the alphabet would add no shift and leave the tail of the text
    // unscrambled, as the "a b" row above shows.
    for (char c : SaveLoadData::khoaBiMat) EXPECT_GE(SaveLoadData::IndexOf(c), 0) << c;
    SaveLoadData::khoaBiMat = saved;
}
