#pragma once
// Stand-ins for what the phone tells the game about itself: a unique
// identifier (generated once, kept with the preferences) and the system
// language (read from the environment: LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
#include <string>

namespace eng {

// The platform's reported user-interface language, by name.
enum class SystemLanguage {
    Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch,
    English, Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic,
    Indonesian, Italian, Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese,
    Romanian, Russian, SerboCroatian, Slovak, Slovenian, Spanish, Swedish, Thai, Turkish,
    Ukrainian, Vietnamese, ChineseSimplified, ChineseTraditional, Unknown
};

class Device {
public:
    // 32 lowercase hex digits, created on first use and stored in the
    // preference store's device table, so it survives DeleteAll.
    static std::string UniqueIdentifier();
    static SystemLanguage Language();
    // Maps a POSIX locale name ("de_DE.UTF-8", "zh_TW", "pt") to a language.
    static SystemLanguage LanguageFromLocale(const std::string& locale);
    // Overrides for tests and the command line (empty string clears).
    static void SetLanguageOverride(const std::string& locale);
};

}  // namespace eng
