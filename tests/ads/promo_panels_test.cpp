// Cross-promotion panels: the content sized for the entries, one item per entry laid out in it and
// showing the entry, the single item, the quit button; promotion entries refused when misspelt.
#include <gtest/gtest.h>

#include <string>

#include "ads/promo_panels.h"
#include "frontend/front_world.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_widgets.h"

namespace {

using eftest::FrontWorld;

ef::Vec2 size(FrontWorld& w, const std::string& path) {
    return w.world->find(path)->get<ef::UiRect>()->sizeDelta;
}

int items(FrontWorld& w, const std::string& under) {
    int n = 0;
    for (ef::GameObject* o : w.world->find(under)->children()) n += o->get<itemMoreGame>() != nullptr && o->shown();
    return n;
}

TEST(PromoPanels, ContentHoldsTheEntriesTheirGapsAndAHundredUnitsMore) {
    FrontWorld w({.assetRoot = EF_TEST_DATA "/frontend/data"});
    w.startPath("scenes/promo.json");
    // Three entries of 100 with gaps of 20: 3 * 100 + 2 * 20 + 100.
    EXPECT_EQ(size(w, "UI/Vertical/Content").x, 0);
    EXPECT_EQ(size(w, "UI/Vertical/Content").y, 440);
    EXPECT_EQ(size(w, "UI/Horizontal/Content").x, 440);
    EXPECT_EQ(size(w, "UI/Horizontal/Content").y, 0);
    // No entries: 100 less one gap, and nothing spawned.
    EXPECT_EQ(size(w, "UI/Empty/Content").y, 80);
    EXPECT_EQ(items(w, "UI/Empty/Content"), 0);
    // A scroll view size replaces the view's rectangle; (0, 0) leaves it.
    EXPECT_EQ(size(w, "UI/Vertical").x, 320);
    EXPECT_EQ(size(w, "UI/Vertical").y, 240);
    EXPECT_EQ(size(w, "UI/Horizontal").x, 300);
    EXPECT_EQ(size(w, "UI/Horizontal").y, 200);
    EXPECT_EQ(size(w, "UI/Empty").x, 300);

    ASSERT_EQ(items(w, "UI/Vertical/Content"), 3);
    ASSERT_EQ(items(w, "UI/Horizontal/Content"), 3);
    // Laid out one after the other along the list, showing their entries.
    auto& vertical = w.world->find("UI/Vertical/Content")->children();
    EXPECT_EQ(vertical[0]->get<ef::UiRect>()->anchoredPosition.y, -50);
    EXPECT_EQ(vertical[1]->get<ef::UiRect>()->anchoredPosition.y, -170);
    EXPECT_EQ(vertical[0]->find("Name")->get<ef::Text>()->text, "com.a");
    EXPECT_EQ(vertical[0]->find("Icon")->get<ef::Image>()->picture, "star");
    EXPECT_EQ(vertical[1]->find("Icon")->get<ef::Image>()->picture, "panel") << "no picture: the template's";
    auto& horizontal = w.world->find("UI/Horizontal/Content")->children();
    EXPECT_EQ(horizontal[2]->get<ef::UiRect>()->anchoredPosition.x, 290);
    EXPECT_EQ(horizontal[2]->find("Name")->get<ef::Text>()->text, "com.e");
    EXPECT_FALSE(w.shown("UI/Item")) << "the template stays hidden";

    // The single item, and its quit button.
    ASSERT_EQ(items(w, "UI"), 1);
    auto* single = w.world->find("UI/Single")->get<Type3Control>();
    single->ClickMe();
    EXPECT_FALSE(w.world->services().quitRequested());
    single->Close();
    EXPECT_TRUE(w.world->services().quitRequested());
}

TEST(PromoPanels, ContentLengthCountsItemsAndGaps) {
    EXPECT_EQ(promoContentLength(3, 100, 20), 440);
    EXPECT_EQ(promoContentLength(0, 100, 20), 80);
    EXPECT_EQ(promoContentLength(1, 50, 20), 150);
}

TEST(PromoPanels, AMisspeltEntryKeyIsRefusedByName) {
    Obj entry;
    struct NoPaths : ef::FieldContext {
        ef::GameObject* resolve(std::string_view, std::string& e) const override {
            e = "no paths here";
            return nullptr;
        }
    } ctx;
    std::string err = ef::FieldTraits<Obj>::read(nlohmann::json::parse(R"({"_pakage": "x"})"), entry, ctx);
    EXPECT_EQ(err, "unknown key '_pakage' (known: _package, _title, _sprite)");
    err = ef::FieldTraits<Obj>::read(nlohmann::json::parse(R"({"_package": 3})"), entry, ctx);
    EXPECT_EQ(err, "_package: expected a text, got 3");
}

}  // namespace
