/*
 * Gives Modules pointers to the language lists during static initialisation, and picks texts by
 * the current language index.
 */
#include "game/services/AllLanguages.h"

#include "game/state/Modules.h"

// The store saves and loads the chosen language by these codes.
static const bool languagesGiven = [] {
    Modules::languageCodes = &AllLanguages::listLangShort;
    Modules::languageSupport = &AllLanguages::listSupport;
    return true;
}();

int AllLanguages::IndexOfShort(const std::string& code) {
    for (size_t i = 0; i < listLangShort.size(); ++i)
        if (listLangShort[i] == code) return static_cast<int>(i);
    return -1;
}

const std::string& AllLanguages::Text(const std::vector<std::string>& texts) {
    // Static because the caller receives a reference that must outlive this call.
    static const std::string empty;
    if (texts.empty()) return empty;
    const int i = Modules::indexLanguage;
    // With ten texts, index 10 or -1 gives the first.
    return i >= 0 && i < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(i)] : texts.front();
}
