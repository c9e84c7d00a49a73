// The shipped screens laid out from their prefabs at the reference screen
// and the phone and landscape sizes: every text, in every language and at
// the widest value it can show, fits inside its rect; the menu's tap text
// keeps clear of the title; the coin icon sits beside its count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/services/AllLanguages.h"
#include "game/world/TerrainController.h"

namespace {

using eng::GameObject;
using eng::ui::Rect;

struct Screen {
    int width, height;
};
// The reference screen first, then a phone, a large phone and a landscape window.
const Screen kScreens[] = {{480, 800}, {540, 960}, {1080, 1920}, {960, 540}};

// The screens the game ships, by prefab name.
const char* const kScreenPrefabs[] = {"screens/PageMainGame", "screens/CooldownKey", "screens/CooldownSkis"};

std::vector<std::string> Join(std::initializer_list<const std::vector<std::string>*> lists) {
    std::vector<std::string> all;
    for (const auto* l : lists) all.insert(all.end(), l->begin(), l->end());
    return all;
}

const std::vector<std::string> kResetGuide = {"Swipe left"};

// What the game writes into a widget, beyond the text the prefab gives it:
// every language of its localised texts, or its widest value.
const std::map<std::string, std::vector<std::string>>& ShownTexts() {
    static const std::map<std::string, std::vector<std::string>> shown = {
        // The reset of a run puts "Swipe left" back before the step shows its own.
        {"PageMainGame/PanelGameGuide/TextGuide",
         Join({&AllLanguages::playSwipeLeft, &AllLanguages::playSwipeRight, &AllLanguages::playSwipeUp,
               &AllLanguages::playSwipeDown, &kResetGuide})},
        {"PageMainGame/ContainUIPlay/TextScorePlay", {TerrainController::FormatScore(99999992.0f)}},
        {"PageMainGame/ContainUIPlay/PanelHighScoreNow/TextHighScore", {TerrainController::FormatScore(99999992.0f)}},
        {"PageMainGame/ContainUIPlay/CoinPanel/TextCoinPlay", {"99999"}},
        {"PageMainGame/ContainUIPlay/TextXPointPlay", {"x99"}},
        {"PageMainGame/PanelShowBuyItems/Number", {"99"}},
        {"PageMainGame/ContainUIPlay/PanelTextEffectBonus/Lines/TextBonus", AllLanguages::playBonus},
        {"PageMainGame/ContainUIPlay/PanelTextEffectBonus/Lines/TextRoad", AllLanguages::playRoad},
        {"CooldownKey/MessageBox/TextTitle", AllLanguages::menuGetKeys},
        {"CooldownKey/MessageBox/TextInfo", AllLanguages::menuNoteKeys},
        {"CooldownKey/MessageBox/TextNumMenu", {"9999"}},
        {"CooldownKey/MessageBox/ButtonView/TextStatus",
         Join({&AllLanguages::menuClickView, &AllLanguages::menuPleaseWait})},
        {"CooldownSkis/MessageBox/TextTitle", AllLanguages::menuGetHoverboard},
        {"CooldownSkis/MessageBox/TextInfo", AllLanguages::menuNoteHoverboard},
        {"CooldownSkis/MessageBox/TextNumMenu", {"9999"}},
        {"CooldownSkis/MessageBox/ButtonView/TextStatus",
         Join({&AllLanguages::menuClickView, &AllLanguages::menuPleaseWait})},
    };
    return shown;
}

// A widget as the UI system would place it: its rect in screen pixels
// (every prefab here is unrotated and unscaled, which the walk checks).
struct Placed {
    GameObject* object;
    Rect screen;
};

void Walk(GameObject* o, const Rect& parent, float scale, std::vector<Placed>& out) {
    Rect r = parent;
    if (auto* rt = o->GetComponent<eng::ui::RectTransform>()) r = rt->RectIn(parent);
    EXPECT_EQ(o->localScale, (eng::Vec3{1, 1, 1})) << o->Path() << ": the walk assumes no scale";
    EXPECT_FALSE(o->GetComponent<eng::ui::LayoutGroup>()) << o->Path() << ": the walk does not arrange layout groups";
    out.push_back({o, {r.x * scale, r.y * scale, r.width * scale, r.height * scale}});
    for (int i = 0; i < o->childCount(); ++i) Walk(o->GetChild(i), r, scale, out);
}

std::vector<Placed> LayOut(const std::string& prefab, const Screen& sc, float* scaleOut = nullptr) {
    GameObject* root = eng::Content::LoadPrefab(prefab);
    auto* canvas = root->GetComponent<eng::ui::Canvas>();
    EXPECT_TRUE(canvas) << prefab << ": no Canvas on the root";
    const float scale = canvas ? canvas->ScaleFor(sc.width, sc.height) : 1.0f;
    if (scaleOut) *scaleOut = scale;
    std::vector<Placed> placed;
    Walk(root, {0, 0, sc.width / scale, sc.height / scale}, scale, placed);
    return placed;
}

// What a text covers on screen, laid out as the widget draws it.
struct Measured {
    eng::ui::TextLayout layout;
    Rect ink;   // screen pixels
};

Measured Measure(const eng::ui::Text& t, const std::string& text, const Rect& rect, float scale) {
    const eng::ui::TextSettings st = t.SettingsFor(eng::ui::Affine2D::Scale(scale, scale));
    Measured m{eng::ui::Fonts::Layout(text, st, rect.width, rect.height), {}};
    // The widget draws from its rect's corner rounded to whole pixels.
    const float x = std::round(rect.x), y = std::round(rect.y);
    m.ink = {x + m.layout.left, y + m.layout.top, m.layout.right - m.layout.left, m.layout.bottom - m.layout.top};
    return m;
}

std::string Size(const Screen& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

class ScreenTextFit : public ::testing::Test {
protected:
    void SetUp() override {
        if (eng::Content::Root() != QUORVEX_CONTENT_DIR) eng::Content::SetRoot(QUORVEX_CONTENT_DIR);
        ASSERT_TRUE(eng::ui::Fonts::Ready()) << eng::ui::Fonts::LastError();
    }
};

}  // namespace

TEST_F(ScreenTextFit, EveryTextInEveryLanguageFitsItsRect) {
    std::set<std::string> shownFound;
    for (const Screen& sc : kScreens) {
        float smallest = 1e30f;
        std::string smallestWhat;
        for (const char* prefab : kScreenPrefabs) {
            float scale = 1;
            for (const Placed& p : LayOut(prefab, sc, &scale)) {
                auto* t = p.object->GetComponent<eng::ui::Text>();
                if (!t) continue;
                const std::string path = p.object->Path();
                std::vector<std::string> texts = {t->text};
                if (auto it = ShownTexts().find(path); it != ShownTexts().end()) {
                    texts.insert(texts.end(), it->second.begin(), it->second.end());
                    shownFound.insert(path);
                }
                for (const std::string& text : texts) {
                    if (text.empty()) continue;
                    const Measured m = Measure(*t, text, p.screen, scale);
                    const eng::ui::TextLayout& l = m.layout;
                    // Margins inside the rect on each side; a negative one is an overflow.
                    const float w = p.screen.width, h = p.screen.height;
                    const struct { const char* side; float margin; } sides[] = {
                        {"left", l.left}, {"top", l.top}, {"right", w - l.right}, {"bottom", h - l.bottom}};
                    for (const auto& s : sides) {
                        if (s.margin < smallest) {
                            smallest = s.margin;
                            smallestWhat = path + " \"" + text + "\" " + s.side;
                        }
                        EXPECT_GE(s.margin, 0) << Size(sc) << ": " << path << ": \"" << text << "\" overflows its "
                                               << w << "x" << h << " px rect by " << -s.margin << " px on the "
                                               << s.side << " (font " << l.fontSize << " px)";
                    }
                }
            }
        }
        std::printf("[ margins  ] %s: smallest %.1f px (%s)\n", Size(sc).c_str(), smallest, smallestWhat.c_str());
    }
    // A renamed widget must not drop its texts from the check unnoticed.
    for (const auto& [path, texts] : ShownTexts()) EXPECT_TRUE(shownFound.count(path)) << path << ": no such text widget";
}

TEST_F(ScreenTextFit, TheMenuAndTheCoinCountHoldAtEverySize) {
    for (const Screen& sc : kScreens) {
        float scale = 1;
        std::map<std::string, Placed> at;
        for (const Placed& p : LayOut("screens/PageMainGame", sc, &scale)) at.emplace(p.object->Path(), p);
        auto ink = [&](const std::string& path) {
            const Placed& p = at.at(path);
            const auto* t = p.object->GetComponent<eng::ui::Text>();
            return Measure(*t, t->text, p.screen, scale).ink;
        };

        // The tap text stands below the title, with room between them.
        const Rect title = ink("PageMainGame/ContainUIMenu/Title");
        const Rect tap = ink("PageMainGame/ContainUIMenu/TextTapToPlay");
        std::printf("[ menu     ] %s: title rows %.0f..%.0f, tap text %.0f..%.0f\n", Size(sc).c_str(), title.y,
                    title.yMax(), tap.y, tap.yMax());
        EXPECT_GE(tap.y - title.yMax(), 8 * scale)
            << Size(sc) << ": \"TAP TO PLAY\" spans rows " << tap.y << ".." << tap.yMax() << ", the title "
            << title.y << ".." << title.yMax();

        // The coin icon sits beside its count, at one digit and at five.
        const Rect icon = at.at("PageMainGame/ContainUIPlay/CoinPanel/Icon").screen;
        const Placed& count = at.at("PageMainGame/ContainUIPlay/CoinPanel/TextCoinPlay");
        const auto* label = count.object->GetComponent<eng::ui::Text>();
        for (const char* coins : {"0", "99999"}) {
            const Rect digits = Measure(*label, coins, count.screen, scale).ink;
            const float gap = std::max(icon.x - digits.xMax(), digits.x - icon.xMax());
            std::printf("[ coin gap ] %s \"%s\": %.1f px\n", Size(sc).c_str(), coins, gap);
            EXPECT_GE(gap, 0) << Size(sc) << ": the count \"" << coins << "\" runs into the coin icon";
            EXPECT_LE(gap, 12 * scale) << Size(sc) << ": the coin icon sits " << gap << " px from the count \"" << coins
                                       << "\"";
            // Level with each other.
            EXPECT_NEAR(digits.center().y, icon.center().y, 6 * scale) << Size(sc) << " \"" << coins << "\"";
        }
    }
}
