#pragma once
// The game's text table: one entry per language for each text key, read at
// Modules::indexLanguage. Built once, never changed.
//
// For now: the title, the language lists that the settings load and save
// use, and the swipe guide of the first run; the other text keys follow
// with the localised screens.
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

    // The tutorial's swipe guide.
    static inline const std::vector<std::string> playSwipeLeft = {
        "SWIPE LEFT", "Проведи в лево", "Swipe gauche", "Wischen links", "Deslizar izquierda",
        "Deslizar esquerda", "左 スワイプ", "슬쩍 왼쪽", "向左滑动", "Vuốt trái"};
    static inline const std::vector<std::string> playSwipeRight = {
        "SWIPE RIGHT", "Проведи в право", "Swipe droite", "Wischen richtig", "Deslizar derecha",
        "Deslizar direita", "右 スワイプ", "슬쩍 오른쪽", "向右滑动", "Vuốt phải"};
    static inline const std::vector<std::string> playSwipeUp = {
        "SWIPE UP", "Проведи вверх", "Swipe haut", "Wischen oben", "Deslizar arriba",
        "Deslizar cima", "上 スワイプ", "슬쩍 위", "向上滑动", "Vuốt lên"};
    static inline const std::vector<std::string> playSwipeDown = {
        "SWIPE DOWN", "Проведи вниз", "Swipe bas", "Wischen unten", "Deslizar abajo",
        "Deslizar baixo", "下 スワイプ", "슬쩍 아래", "向下滑动", "Vuốt xuống"};

    // Index of a two-letter code in listLangShort, -1 when it is not there.
    static int IndexOfShort(const std::string& code);
    // The entry of `texts` for the current language (Modules.indexLanguage);
    // English when the index is outside the list.
    static const std::string& Text(const std::vector<std::string>& texts);
};
