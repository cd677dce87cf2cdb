// The menu's "More games" strip as shipped: each item shows the game's title, which a player can
// read (not its package), set in its label without wrapping or clipping, and every item fits the
// strip's view from top to bottom.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <string>

#include "ads/promo_panels.h"
#include "frontend/front_world.h"
#include "platform/ui/input.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_widgets.h"

namespace {

// Measures `label` as drawn at the reference resolution: true when it takes one line inside `room`.
bool fitsOneLine(const ef::Text& label, const ef::Rect& room) {
    TTF_Font* font = TTF_OpenFont(EF_FONT_PATH, static_cast<int>(label.fontSize));
    EXPECT_NE(font, nullptr) << TTF_GetError();
    if (!font) return false;
    int tw = 0, th = 0;
    TTF_SizeUTF8(font, label.text.c_str(), &tw, &th);
    TTF_CloseFont(font);
    EXPECT_LE(static_cast<float>(tw), room.w) << label.text;
    EXPECT_LE(static_cast<float>(th), room.h) << label.text;
    return static_cast<float>(tw) <= room.w && static_cast<float>(th) <= room.h;
}

TEST(MoreGames, ItemsShowReadableTitlesThatFitTheirPanel) {
    eftest::FrontWorld w;
    w.start(1);
    w.frames(2);
    const std::string strip = "UI/Home/MoreGames";
    ASSERT_NE(w.world->find(strip), nullptr);
    const ef::Rect view = w.world->find(strip + "/View")->get<ef::UiRect>()->screenRect();
    ASSERT_EQ(TTF_Init(), 0);
    int shownItems = 0;
    for (ef::GameObject* item : w.world->find(strip + "/View/Content")->children()) {
        if (!item->get<itemMoreGame>() || !item->shown()) continue;
        ++shownItems;
        SCOPED_TRACE(item->path());
        const ef::Rect box = item->get<ef::UiRect>()->screenRect();
        EXPECT_GE(box.y, view.y);
        EXPECT_LE(box.y + box.h, view.y + view.h);
        ef::GameObject* name = item->find("Name");
        ASSERT_NE(name, nullptr);
        const ef::Text* label = name->get<ef::Text>();
        EXPECT_FALSE(label->text.empty());
        EXPECT_EQ(label->text.find('.'), std::string::npos) << label->text << " reads like a package";
        const ef::Rect room = name->get<ef::UiRect>()->screenRect();
        EXPECT_GE(room.y, box.y);
        EXPECT_LE(room.y + room.h, box.y + box.h);
        EXPECT_TRUE(fitsOneLine(*label, room));
    }
    EXPECT_EQ(shownItems, 3);
    // The quit confirmation's one promoted game: its caption on one line inside the item.
    w.key(ef::Key::Escape, true);
    w.key(ef::Key::Escape, false);
    ASSERT_TRUE(w.shown("UI/PopExitGame"));
    int quitItems = 0;
    for (ef::GameObject* item : w.world->find("UI/PopExitGame/Box/Promo")->children()) {
        if (!item->get<itemMoreGame>() || !item->shownSelf()) continue;
        ++quitItems;
        ef::GameObject* name = item->find("Name");
        ASSERT_NE(name, nullptr);
        const ef::Rect box = item->get<ef::UiRect>()->screenRect();
        const ef::Rect room = name->get<ef::UiRect>()->screenRect();
        EXPECT_GE(room.x, box.x);
        EXPECT_LE(room.x + room.w, box.x + box.w);
        EXPECT_TRUE(fitsOneLine(*name->get<ef::Text>(), room));
    }
    EXPECT_EQ(quitItems, 1);
    TTF_Quit();
}

}  // namespace
