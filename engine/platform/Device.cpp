/*
 * Supplies a persistent random identifier and works out the user's language. The identifier is
 * looked up in the preference store first and generated only when nothing is stored there. For the
 * language, a locale string is taken from the override or, failing that, from the environment,
 * split into lowercase subtags and matched by its first subtag. Chinese leaves that path early,
 * because its variant depends on the later subtags.
 */
#include "engine/platform/Device.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/Preferences.h"

namespace eng {
namespace {

const char* const kIdentifierKey = "deviceUniqueIdentifier";

// Handing out a reference lets the setter and Language share one string, built on first use. Empty
// means no override is active.
std::string& LanguageOverride() {
    static std::string locale;
    return locale;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Splits "zh_Hant_TW.UTF-8@mod" (or the BCP 47 form "zh-Hant-TW") into
// lowercase subtags: {"zh", "hant", "tw"}. Codeset and modifier are dropped.
std::vector<std::string> Subtags(const std::string& locale) {
    std::string_view rest(locale);
    rest = rest.substr(0, rest.find_first_of(".@"));
    std::vector<std::string> tags;
    while (true) {
        const size_t cut = rest.find_first_of("_-");
        // The tag is added before the end test, so even an empty locale yields one (empty) tag.
        // LanguageFromLocale relies on this when it takes the front.
        tags.push_back(Lower(rest.substr(0, cut)));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return tags;
}

// Index 0 is the language itself, so both loops start at 1. They stay separate so that a script
// wins wherever it stands: "zh_Hant_CN" is Traditional although its region alone would give
// Simplified. A bare "zh" matches neither loop and stays generic Chinese.
SystemLanguage ChineseVariant(const std::vector<std::string>& tags) {
    // A script subtag says it outright; otherwise the region decides.
    for (size_t i = 1; i < tags.size(); ++i) {
        if (tags[i] == "hans") return SystemLanguage::ChineseSimplified;
        if (tags[i] == "hant") return SystemLanguage::ChineseTraditional;
    }
    for (size_t i = 1; i < tags.size(); ++i) {
        if (tags[i] == "cn" || tags[i] == "sg" || tags[i] == "my") return SystemLanguage::ChineseSimplified;
        if (tags[i] == "tw" || tags[i] == "hk" || tags[i] == "mo") return SystemLanguage::ChineseTraditional;
    }
    return SystemLanguage::Chinese;
}

// The first non-empty entry of a LANGUAGE-style list ("fr_CA:fr:en").
std::string FirstListEntry(const char* value) {
    std::string_view rest(value);
    // Empty entries are skipped: ":fr:en" gives "fr", while ":" alone runs out and gives an empty
    // string.
    while (!rest.empty()) {
        const size_t cut = rest.find(':');
        std::string_view entry = rest.substr(0, cut);
        if (!entry.empty()) return std::string(entry);
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return {};
}

}  // namespace

std::string Device::UniqueIdentifier() {
    Preferences& prefs = Preferences::Get();
    std::string id = prefs.GetDeviceValue(kIdentifierKey);
    // Any non-empty stored value is returned as it is, without checking its length or digits.
    if (!id.empty()) return id;

    static const char kHex[] = "0123456789abcdef";
    std::random_device random;
    id.reserve(32);
    for (int word = 0; word < 4; ++word) {
        // random_device yields at least 32 random bits per call.
        const std::uint32_t bits = static_cast<std::uint32_t>(random());
        // Takes the highest four bits first, so 0x1234abcd becomes "1234abcd". Four words of eight
        // digits fill the 32 characters reserved above.
        for (int shift = 28; shift >= 0; shift -= 4) id.push_back(kHex[(bits >> shift) & 0xf]);
    }
    prefs.SetDeviceValue(kIdentifierKey, id);
    return id;
}

SystemLanguage Device::Language() {
    std::string locale = LanguageOverride();
    if (locale.empty()) {
        if (const char* value = std::getenv("LANGUAGE")) locale = FirstListEntry(value);
    }
    // The first non-empty source wins, and the test at the top of the loop keeps an override or a
    // LANGUAGE entry from being replaced. A variable that is set but empty is passed over:
    // LC_ALL="" with LANG="de_DE" gives "de_DE".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (!locale.empty()) break;
        if (const char* value = std::getenv(name)) locale = value;
    }
    return LanguageFromLocale(locale);
}

SystemLanguage Device::LanguageFromLocale(const std::string& locale) {
    using L = SystemLanguage;
    // Several codes may share a language, as "he" and "iw" do. Here "mo" is a language code; the
    // "mo" in ChineseVariant is a region, and the two can't clash because only the first subtag is
    // looked up in this table.
    static const std::pair<const char*, SystemLanguage> kCodes[] = {
        {"af", L::Afrikaans},  {"ar", L::Arabic},     {"eu", L::Basque},        {"be", L::Belarusian},
        {"bg", L::Bulgarian},  {"ca", L::Catalan},    {"cs", L::Czech},         {"da", L::Danish},
        {"nl", L::Dutch},      {"en", L::English},    {"et", L::Estonian},      {"fo", L::Faroese},
        {"fi", L::Finnish},    {"fr", L::French},     {"de", L::German},        {"el", L::Greek},
        {"he", L::Hebrew},     {"iw", L::Hebrew},     {"hu", L::Hungarian},     {"is", L::Icelandic},
        {"id", L::Indonesian}, {"in", L::Indonesian}, {"it", L::Italian},       {"ja", L::Japanese},
        {"ko", L::Korean},     {"lv", L::Latvian},    {"lt", L::Lithuanian},    {"nb", L::Norwegian},
        {"nn", L::Norwegian},  {"no", L::Norwegian},  {"pl", L::Polish},        {"pt", L::Portuguese},
        {"ro", L::Romanian},   {"mo", L::Romanian},   {"ru", L::Russian},       {"sh", L::SerboCroatian},
        {"hr", L::SerboCroatian}, {"sr", L::SerboCroatian}, {"bs", L::SerboCroatian}, {"sk", L::Slovak},
        {"sl", L::Slovenian},  {"es", L::Spanish},    {"sv", L::Swedish},       {"th", L::Thai},
        {"tr", L::Turkish},    {"uk", L::Ukrainian},  {"vi", L::Vietnamese},
    };
    // "C" and "POSIX" (and nothing at all) carry no language.
    const std::vector<std::string> tags = Subtags(locale);
    const std::string& language = tags.front();
    if (language == "zh") return ChineseVariant(tags);
    for (const auto& [code, value] : kCodes) {
        if (language == code) return value;
    }
    return L::Unknown;
}

void Device::SetLanguageOverride(const std::string& locale) { LanguageOverride() = locale; }

}  // namespace eng
