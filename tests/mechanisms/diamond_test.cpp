// Diamonds and the key counter: registering, pickups by either character, the label and keyOK.
#include <gtest/gtest.h>

#include "mechanisms/destroy_lv.h"

#include <string>
#include <vector>

#include "mechanisms/kc_blue_text.h"
#include "mechanisms/kim_cuong.h"
#include "mechanisms/trigger_entry.h"
#include "platform/physics/collider.h"
#include "platform/media/sprite.h"
#include "platform/ui/ui_widgets.h"
#include "platform/core/world.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// A level with a counter, its label, a pickup effect template and `count` diamonds in a group.
struct Level {
    // Declared first and therefore destroyed last, after the references in diamonds.
    ef::World world;
    ef::Text* label = nullptr;
    KCblueText* counter = nullptr;
    ef::GameObject* effect = nullptr;
    // References rather than plain pointers, because pickups remove diamonds while tests still
    // hold them; a removed one reads false.
    std::vector<ef::Ref<KimCuong>> diamonds;
    ef::GameObject* fire = nullptr;
    ef::GameObject* ice = nullptr;

    // No frame is run here, so the diamonds have not registered when the constructor returns.
    // Tests run one frame before they rely on the count.
    explicit Level(int count, std::string sceneText = "scene text") {
        auto& labelObj = world.createObject("Label");
        labelObj.setLayer(ef::kLayerUi);
        label = &labelObj.add<ef::Text>();
        label->text = std::move(sceneText);
        counter = &world.createObject("Counter").add<KCblueText>();
        counter->textkey = label;
        effect = &world.createTemplate("pickup_fx");
        effect->add<DestroyLv>().aliveTime = 1;  // as the diamond prefabs' effect
        auto& group = world.createObject("Diamonds");
        // The offset and the per-diamond rotation make local and world values differ: diamond 2
        // has local position (2, 2) but stands at (12, 2), turned by 30 degrees. An effect placed
        // from local coordinates would therefore be noticed.
        group.setPosition({10, 0, 0});
        for (int i = 0; i < count; ++i) {
            auto& d = world.createObject("Diamond" + std::to_string(i), &group);
            d.setLocalPosition({float(i), 2, 0});
            d.setLocalRotation(15.0f * i);
            auto& k = d.add<KimCuong>();
            k.EatKey = effect;
            diamonds.emplace_back(k);
        }
        fire = &world.createObject("Fire");
        fire->setTag("Player");
        ice = &world.createObject("Ice");
        ice->setTag("PlayerIce");
    }

    // Finds pickup effects by name. The template has the same name but is not among the world's
    // objects, so an empty result means that no copy was made.
    std::vector<ef::GameObject*> effects() const {
        std::vector<ef::GameObject*> out;
        for (auto* o : world.objects())
            if (o->name() == "pickup_fx") out.push_back(o);
        return out;
    }
};

// The instance is set as soon as the counter is added, while the count and label change only in
// the first frame, when both diamonds register.
TEST(Diamonds, LabelKeepsTheSceneTextUntilTheFirstDiamondRegisters) {
    Level level(2);
    EXPECT_EQ(level.label->text, "scene text");
    EXPECT_EQ(KCblueText::Instance.get(), level.counter);
    level.world.runFrame(kFrame);
    EXPECT_EQ(level.label->text, " 2");
    EXPECT_EQ(level.counter->key, 2);
}

TEST(Diamonds, CountDownToTheKey) {
    Level level(3);
    level.world.runFrame(kFrame);
    EXPECT_EQ(level.label->text, " 3");
    const char* after[] = {" 2", " 1", " 0"};
    // Even turns use the fire character and odd turns the ice one. keyOK is checked before each
    // pickup, so it has to stay false at counts 3, 2 and 1 and turn true only at 0.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(level.counter->keyOK) << i;
        enter(*level.diamonds[i], i % 2 ? *level.ice : *level.fire);
        // The label is already updated when the entry returns; the frame after it serves to remove
        // the diamond.
        EXPECT_EQ(level.label->text, after[i]);
        level.world.runFrame(kFrame);
    }
    EXPECT_TRUE(level.counter->keyOK);
    EXPECT_TRUE(KCblueText::levelKeyOK());
}

TEST(Diamonds, PickupLeavesOneEffectWhereTheDiamondWas) {
    Level level(3);
    level.world.runFrame(kFrame);
    ef::GameObject& taken = level.diamonds[2]->object();
    // Position and rotation are copied before the pickup, since the object behind taken is gone
    // after the next frame.
    ef::Vec3 at = taken.position();
    float rotation = taken.rotation();
    enter(*level.diamonds[2], *level.ice);
    level.world.runFrame(kFrame);

    EXPECT_FALSE(level.diamonds[2]);
    EXPECT_TRUE(level.diamonds[0]);
    EXPECT_TRUE(level.diamonds[1]);
    auto fx = level.effects();
    ASSERT_EQ(fx.size(), 1u);
    // The effect has no parent, so it stays where it is whatever happens to the diamond's group.
    EXPECT_EQ(fx[0]->parent(), nullptr);
    EXPECT_FLOAT_EQ(fx[0]->position().x, at.x);
    EXPECT_FLOAT_EQ(fx[0]->position().y, at.y);
    EXPECT_FLOAT_EQ(fx[0]->rotation(), rotation);
    // 120 frames are two seconds, twice the effect's aliveTime.
    for (int i = 0; i < 120; ++i) level.world.runFrame(kFrame);
    EXPECT_TRUE(level.effects().empty());  // the effect removes itself once played
}

TEST(Diamonds, AHiddenEffectObjectServesAsTemplate) {
    ef::World world;
    world.createObject("Counter").add<KCblueText>();
    auto& diamond = world.createObject("Diamond");
    diamond.setPosition({2, 3, 0});
    // The effect is an ordinary child of the diamond here, not a template made with
    // createTemplate, so it is removed along with its parent. The copy has to be shown, detached
    // and at the diamond's world position to outlive it.
    auto& fx = world.createObject("PickupFx", &diamond);
    fx.setShown(false);
    auto& k = diamond.add<KimCuong>();
    k.EatKey = fx;
    auto& ice = world.createObject("Ice");
    ice.setTag("PlayerIce");
    world.runFrame(kFrame);
    enter(k, ice);
    world.runFrame(kFrame);
    std::vector<ef::GameObject*> copies;
    for (auto* o : world.objects())
        if (o->name() == "PickupFx") copies.push_back(o);
    ASSERT_EQ(copies.size(), 1u);  // the template went with the diamond, the copy stays
    EXPECT_TRUE(copies[0]->shown());
    EXPECT_EQ(copies[0]->parent(), nullptr);
    EXPECT_EQ(copies[0]->position(), (ef::Vec3{2, 3, 0}));
}

TEST(Diamonds, OtherObjectsPassThrough) {
    // Includes near misses: "player" differs from the accepted "Player" only in case, so the tag
    // comparison must be case-sensitive.
    for (const char* tag : {"box", "Untagged", "Fire", "watter", "black", "snow", "player"}) {
        Level level(1);
        level.world.runFrame(kFrame);
        auto& other = level.world.createObject("Other");
        other.setTag(tag);
        enter(*level.diamonds[0], other);
        level.world.runFrame(kFrame);
        EXPECT_TRUE(level.diamonds[0]) << tag;
        EXPECT_EQ(level.counter->key, 1) << tag;
        EXPECT_EQ(level.label->text, " 1") << tag;
        EXPECT_FALSE(level.counter->keyOK) << tag;
        EXPECT_TRUE(level.effects().empty()) << tag;
    }
}

TEST(Diamonds, ADiamondTouchedTwiceInOneStepCountsOnce) {
    // Both characters (or two colliders of one) may enter before the removal at the end of the frame.
    Level level(2);
    level.world.runFrame(kFrame);
    // No frame runs between the three entries, so the diamond still exists for each. Counting all
    // of them would take the key from 2 to -1, passing 0 and raising keyOK on the way.
    enter(*level.diamonds[0], *level.fire);
    enter(*level.diamonds[0], *level.ice);
    enter(*level.diamonds[0], *level.fire);
    EXPECT_EQ(level.counter->key, 1);
    EXPECT_FALSE(level.counter->keyOK);
    EXPECT_EQ(level.effects().size(), 1u);
}

TEST(Diamonds, CounterOperationsByKind) {
    struct Case {
        int startKey;
        const char* op;
        int kind;
        int keyAfter;
        bool keyOK;
        const char* label;
    };
    // Kind 0 changes the count and writes the label; the other kinds tried leave both alone. After
    // DestroyKimcuong, keyOK is true where the count is exactly 0: 1 becomes 0 and raises it, 0
    // becomes -1 and does not, and kind 3 at 0 raises it without touching the label.
    const Case cases[] = {
        {0, "InitKc", 0, 1, false, " 1"},          {4, "InitKc", 0, 5, false, " 5"},
        {0, "InitKc", 1, 0, false, "x"},           {1, "DestroyKimcuong", 0, 0, true, " 0"},
        {2, "DestroyKimcuong", 0, 1, false, " 1"}, {0, "DestroyKimcuong", 3, 0, true, "x"},
        {2, "DestroyKimcuong", -1, 2, false, "x"}, {0, "DestroyKimcuong", 0, -1, false, " -1"},
    };
    for (const Case& c : cases) {
        ef::World world;
        auto& label = world.createObject("Label").add<ef::Text>();
        label.text = "x";
        auto& counter = world.createObject("Counter").add<KCblueText>();
        counter.textkey = label;
        counter.key = c.startKey;
        // Gets the first tick, which clears keyOK, out of the way before the operation runs. The
        // start key survives it.
        world.runFrame(kFrame);
        // The operation is looked up by its name as a string, so renaming it breaks this at run
        // time, not at compile time.
        const ef::OperationInfo* op = counter.classInfo().operation(c.op);
        ASSERT_NE(op, nullptr) << c.op;
        op->call(counter, c.kind, {});
        std::string what =
            std::string(c.op) + "(" + std::to_string(c.kind) + ") from " + std::to_string(c.startKey);
        EXPECT_EQ(counter.key, c.keyAfter) << what;
        EXPECT_EQ(counter.keyOK, c.keyOK) << what;
        EXPECT_EQ(label.text, c.label) << what;
    }
}

TEST(Diamonds, FirstTickClearsASceneKeyOK) {
    ef::World world;
    auto& counter = world.createObject("Counter").add<KCblueText>();
    // Stands for a value saved in the scene: the first tick must reset it, or the level would
    // begin with its key already earned.
    counter.keyOK = true;
    world.runFrame(kFrame);
    EXPECT_FALSE(counter.keyOK);
    EXPECT_FALSE(KCblueText::levelKeyOK());
}

// With no counter in the world the pickup must still remove the diamond, and levelKeyOK must
// answer false without an instance to ask.
TEST(Diamonds, ALevelWithoutCounterDoesNotFail) {
    ef::World world;
    auto& d = world.createObject("Diamond").add<KimCuong>();
    auto& fire = world.createObject("Fire");
    fire.setTag("Player");
    world.runFrame(kFrame);
    enter(d, fire);
    world.runFrame(kFrame);
    EXPECT_EQ(world.find("Diamond"), nullptr);
    EXPECT_FALSE(KCblueText::levelKeyOK());
}

TEST(Diamonds, InstanceReadsEmptyOnceTheLevelIsGone) {
    {
        Level level(1);
        level.world.runFrame(kFrame);
        ASSERT_TRUE(KCblueText::Instance);
    }
    // The static reference outlives the world it pointed into, so it has to read empty by itself
    // once the inner scope has destroyed the counter.
    EXPECT_FALSE(KCblueText::Instance);
    EXPECT_FALSE(KCblueText::levelKeyOK());
}

TEST(Diamonds, PrefabsLeaveTheirPickupEffect) {
    for (const char* colour : {"red", "blue"}) {
        ef::World world({.assetRoot = EF_SOURCE_DIR "/assets"});
        world.createObject("Counter").add<KCblueText>();
        ef::GameObject* prefab = world.prefab(std::string("prefabs/diamond_") + colour + ".json");
        ASSERT_NE(prefab, nullptr) << colour;
        ef::GameObject& d = world.spawn(*prefab, {1, 2, 0}, 0);
        ASSERT_NE(d.get<ef::Sprite>(), nullptr);
        EXPECT_EQ(d.get<ef::Sprite>()->look, std::string("diamond_") + colour);
        ASSERT_NE(d.get<ef::Collider>(), nullptr);
        EXPECT_TRUE(d.get<ef::Collider>()->isTrigger);
        auto& fire = world.createObject("Fire");
        fire.setTag("Player");
        world.runFrame(kFrame);
        // One spawned diamond has registered; the prefab it came from is not counted.
        EXPECT_EQ(KCblueText::Instance->key, 1);
        enter(*d.get<KimCuong>(), fire);
        world.runFrame(kFrame);
        std::vector<ef::GameObject*> shownFx;
        // Only shown sprites count, so a hidden effect object used as a template is not mistaken
        // for the copy left by the pickup.
        for (auto* o : world.objects())
            if (auto* s = o->get<ef::Sprite>(); s && s->look == "pickup_fx" && o->shown())
                shownFx.push_back(o);
        ASSERT_EQ(shownFx.size(), 1u) << colour;
        EXPECT_EQ(shownFx[0]->position(), (ef::Vec3{1, 2, 0}));
    }
}

}  // namespace
