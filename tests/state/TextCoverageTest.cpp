// Every text the game shows from its text table must be drawable: each
// character in the primary font or its CJK fallback.
#include <gtest/gtest.h>

#include "engine/core/Content.h"
#include "engine/ui/Fonts.h"
#include "game/services/AllLanguages.h"

TEST(TextCoverage, EveryLanguageNameHasItsGlyphs) {
    // The fonts the game ships with, whatever an earlier test pointed the content at.
    if (eng::Content::Root() != QUORVEX_CONTENT_DIR) eng::Content::SetRoot(QUORVEX_CONTENT_DIR);
    ASSERT_EQ(AllLanguages::listLanguage.size(), 10u);
    for (const std::string& name : AllLanguages::listLanguage) {
        std::string why;
        EXPECT_TRUE(eng::ui::Fonts::CheckCoverage(name, &why)) << why;
    }
    std::string why;
    EXPECT_TRUE(eng::ui::Fonts::CheckCoverage(AllLanguages::gameName, &why)) << why;
    for (const auto* list : {&AllLanguages::playSwipeLeft, &AllLanguages::playSwipeRight, &AllLanguages::playSwipeUp,
                             &AllLanguages::playSwipeDown, &AllLanguages::playBonus, &AllLanguages::playRoad,
                             &AllLanguages::menuGetKeys, &AllLanguages::menuNoteKeys, &AllLanguages::menuGetHoverboard,
                             &AllLanguages::menuNoteHoverboard, &AllLanguages::menuClickView,
                             &AllLanguages::menuPleaseWait}) {
        ASSERT_EQ(list->size(), AllLanguages::listLanguage.size());
        for (const std::string& text : *list) EXPECT_TRUE(eng::ui::Fonts::CheckCoverage(text, &why)) << why;
    }
}
