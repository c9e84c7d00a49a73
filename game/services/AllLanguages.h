#pragma once
// The game's text table: one entry per language for each text key, read at
// Modules::indexLanguage. Built once, never changed.
//
// For now: the title, the language lists that the settings load and save
// use, the swipe guide of the first run, the bonus-road banner and the
// free key and hoverboard offers; the other text keys follow with the
// localised screens.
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

    // The bonus-road banner: upper and lower line.
    static inline const std::vector<std::string> playBonus = {
        "BONUS", "БОНУС", "PRIME", "BONUS", "BONIFICACIÓN", "BÔNUS", "ボーナス", "보너스", "奖金", "CON ĐƯỜNG"};
    static inline const std::vector<std::string> playRoad = {
        "ROAD", "ДОРОГА", "ROUTE", "STRASSE", "CAMINO", "ESTRADA", "道路", "도로", "道路", "PHẦN THƯỞNG"};

    // The free key and free hoverboard offers.
    static inline const std::vector<std::string> menuGetKeys = {
        "GET KEYS", "КУПИТЬ КЛЮЧИ", "GET CLÉS", "Bekommen SCHLÜSSEL", "OBTENER CLAVES",
        "OBTER CHAVES", "買う キーズ", "받기 열쇠", "得到 KEYS", "LẤY CHÌA KHÓA"};
    static inline const std::vector<std::string> menuNoteKeys = {
        "Click the button below to get free <color=orange>KEYS</color>.",
        "Нажмите кнопку ниже, чтобы получить бесплатные <color=orange>КЛЮЧИ</color>.",
        "Cliquez sur le bouton ci-dessous pour obtenir des <color=orange>CLÉS</color> gratuites.",
        "Klicke auf die Schaltfläche unten, um kostenlose <color=orange>SCHLÜSSEL</color> zu erhalten.",
        "Haz clic en el botón de abajo para obtener <color=orange>LLAVES</color> gratis.",
        "Clique no botão abaixo para obter <color=orange>CHAVES</color> grátis.",
        "下のボタンをクリックして、無料の<color=orange>キー</color>をもらおう。",
        "아래 버튼을 눌러 무료 <color=orange>열쇠</color>를 받으세요.",
        "点击下方按钮，免费获得<color=orange>钥匙</color>。",
        "Nhấn nút bên dưới để nhận <color=orange>CHÌA KHÓA</color> miễn phí."};
    static inline const std::vector<std::string> menuGetHoverboard = {
        "GET HOVERBOARD", "КУПИТЬ ДОСКУ", "GET HOVERBOARD", "Bekommen HOVERBOARD", "OBTENER HOVERBOARD",
        "OBTER HOVERBOARD", "買う HOVERBOARD", "받기 HOVERBOARD", "得到 HOVERBOARD", "LẤY VÁN BAY"};
    static inline const std::vector<std::string> menuNoteHoverboard = {
        "Click the button below to get free <color=green>HOVERBOARD</color>.",
        "Нажмите кнопку ниже, чтобы получить бесплатную <color=green>ДОСКУ</color>.",
        "Cliquez sur le bouton ci-dessous pour obtenir un <color=green>HOVERBOARD</color> gratuit.",
        "Klicke auf die Schaltfläche unten, um ein kostenloses <color=green>HOVERBOARD</color> zu erhalten.",
        "Haz clic en el botón de abajo para obtener un <color=green>HOVERBOARD</color> gratis.",
        "Clique no botão abaixo para obter um <color=green>HOVERBOARD</color> grátis.",
        "下のボタンをクリックして、無料の<color=green>ホバーボード</color>をもらおう。",
        "아래 버튼을 눌러 무료 <color=green>호버보드</color>를 받으세요.",
        "点击下方按钮，免费获得<color=green>悬浮滑板</color>。",
        "Nhấn nút bên dưới để nhận <color=green>VÁN BAY</color> miễn phí."};
    static inline const std::vector<std::string> menuClickView = {
        "Click view", "Нажмите", "Cliquez vue", "Klickansicht", "Click ver",
        "Clique vista", "ビュー", "보기를 클릭", "点击查看", "Kích xem"};
    static inline const std::vector<std::string> menuPleaseWait = {
        "Please wait!", "Подождите!", "Veuillez patienter!", "Bitte warten!", "Espera!",
        "Esperar!", "お 待ちください！", "기다려주세요!", "请稍候！", "Vui lòng chờ!"};

    // Index of a two-letter code in listLangShort, -1 when it is not there.
    static int IndexOfShort(const std::string& code);
    // The entry of `texts` for the current language (Modules.indexLanguage);
    // English when the index is outside the list.
    static const std::string& Text(const std::vector<std::string>& texts);
};
