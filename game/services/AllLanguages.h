#pragma once
// The game's text table: one entry per language for each text key, read at
// Modules::indexLanguage. Built once, never changed.
//
// For now: the title and the language lists that the settings load and
// save use; the text keys follow with the localised screens.
#include <string>
#include <vector>

class AllLanguages {
public:
    static inline const std::string gameName = " Quorvex";
    static inline const std::vector<std::string> listLanguage = {
        "English", "Русский", "Français", "Deutsche", "Español",
        "Português", "日本語", "한국어", "中文", "Tiếng Việt"};
    static inline const std::vector<std::string> listLangShort = {
        "EN", "RU", "FR", "DE", "ES", "PT", "JP", "KR", "CN", "VN"};
    // A language whose flag is false is left out of the picker and of detection.
    static inline const std::vector<bool> listSupport = {
        true, true, true, true, true, true, true, true, true, true};

    // Index of a two-letter code in listLangShort, -1 when it is not there.
    static int IndexOfShort(const std::string& code);
};
