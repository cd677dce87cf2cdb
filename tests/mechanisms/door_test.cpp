// The exit door: shut until the last diamond is taken, then records each character entering it and
// reports the win once both are in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "mechanisms/kc_blue_text.h"
#include "mechanisms/kim_cuong.h"
#include "mechanisms/open_door.h"
#include "mechanisms/trigger_entry.h"
#include "platform/media/audio.h"
#include "platform/media/audio_source.h"
#include "platform/ui/ui_widgets.h"
#include "platform/core/world.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// A level with a counter, one diamond, the door with its two pictures and sound, and both characters.
struct Level {
    ef::World world;
    KCblueText* counter = nullptr;
    KimCuong* diamond = nullptr;
    OpenDoor* door = nullptr;
    ef::GameObject* shut = nullptr;
    ef::GameObject* open = nullptr;
    ef::GameObject* fire = nullptr;
    ef::GameObject* ice = nullptr;

    // Ends with one frame, in which the diamond registers (count 1) and the first ticks clear the
    // flags of counter and door. Anything a test sets afterwards is therefore not wiped by a first
    // tick.
    Level() {
        auto& label = world.createObject("Label").add<ef::Text>();
        counter = &world.createObject("Counter").add<KCblueText>();
        counter->textkey = label;
        diamond = &world.createObject("Diamond").add<KimCuong>();
        auto& doorObj = world.createObject("Door");
        shut = &world.createObject("Shut", &doorObj);
        open = &world.createObject("Open", &doorObj);
        // Starts in the shut state, so a later change of either picture must come from the door.
        open->setShown(false);
        doorObj.add<ef::AudioSource>().clip = "door_sound";
        door = &doorObj.add<OpenDoor>();
        door->doorClose = shut;
        door->doorOpen = open;
        fire = &world.createObject("Fire");
        fire->setTag("Player");
        ice = &world.createObject("Ice");
        ice->setTag("PlayerIce");
        world.runFrame(kFrame);
    }

    // Entering brings the count from 1 to 0 and raises keyOK; the frame then removes the diamond
    // and lets the door react. Call it once per level, because the diamond pointer is dangling
    // afterwards.
    void takeLastDiamond() {
        enter(*diamond, *fire);
        world.runFrame(kFrame);
    }

    // Counts the requests recorded by the audio backend, so it tells how often the sound was asked
    // for. The cast is unchecked and holds only while the world's backend is a NullAudioBackend.
    int doorSounds() {
        auto& backend = static_cast<ef::NullAudioBackend&>(world.audio().backend());
        return static_cast<int>(std::count_if(backend.requests.begin(), backend.requests.end(),
                                              [](const auto& r) { return r.clip == "door_sound"; }));
    }
};

TEST(Door, IsTheLevelsDoorFromCreation) {
    Level level;
    EXPECT_EQ(OpenDoor::opdoor.get(), level.door);
    // Both doors stay alive, so the static reference moves because of the new door's creation, not
    // because the first one went away.
    auto& second = level.world.createObject("Second door").add<OpenDoor>();
    EXPECT_EQ(OpenDoor::opdoor.get(), &second);  // the last one created wins
}

TEST(Door, StaysShutUntilTheLastDiamondIsTaken) {
    Level level;
    // Ten frames with one diamond left show that the door waits for the count and not for time to
    // pass.
    for (int i = 0; i < 10; ++i) level.world.runFrame(kFrame);
    EXPECT_TRUE(level.shut->shown());
    EXPECT_FALSE(level.open->shown());
    EXPECT_EQ(level.doorSounds(), 0);

    level.takeLastDiamond();
    EXPECT_FALSE(level.shut->shown());
    EXPECT_TRUE(level.open->shown());
    EXPECT_EQ(level.doorSounds(), 1);
}

TEST(Door, OpeningSoundPlaysOncePerLevel) {
    Level level;
    level.takeLastDiamond();
    level.shut->setShown(true);  // the pictures are kept right every frame
    // 300 frames are five seconds with the door open throughout. The picture has to be corrected
    // again in that time, yet the sound must not be requested a second time.
    for (int i = 0; i < 300; ++i) level.world.runFrame(kFrame);
    EXPECT_FALSE(level.shut->shown());
    EXPECT_EQ(level.doorSounds(), 1);
}

TEST(Door, EntriesBeforeTheLastDiamondAreNotRecorded) {
    Level level;
    // The count is still 1 here, so the door must ignore both entries and not keep them for later.
    enter(*level.door, *level.fire);
    enter(*level.door, *level.ice);
    level.world.runFrame(kFrame);
    EXPECT_FALSE(level.door->fireOpenDoor);
    EXPECT_FALSE(level.door->iceOpenDoor);

    // Still standing inside when it opens: not recorded until they enter again.
    level.takeLastDiamond();
    for (int i = 0; i < 10; ++i) level.world.runFrame(kFrame);
    EXPECT_FALSE(level.door->fireOpenDoor);
    EXPECT_FALSE(level.door->iceOpenDoor);
    EXPECT_FALSE(level.door->openFire);

    // A fresh entry after opening is recorded at once, without a frame, and only for the character
    // that made it.
    enter(*level.door, *level.ice);
    EXPECT_TRUE(level.door->iceOpenDoor);
    EXPECT_FALSE(level.door->fireOpenDoor);
}

TEST(Door, BothCharactersInEitherOrderWinTheLevel) {
    struct Case {
        bool fireFirst;
    };
    // A new level for each order, since the recorded entries and the taken diamond cannot be
    // undone.
    for (const Case& c : {Case{true}, Case{false}}) {
        Level level;
        level.takeLastDiamond();
        ef::GameObject& first = c.fireFirst ? *level.fire : *level.ice;
        ef::GameObject& second = c.fireFirst ? *level.ice : *level.fire;
        enter(*level.door, first);
        // Several frames with only one character in show that one entry never reports the win,
        // however long it stands.
        for (int i = 0; i < 5; ++i) level.world.runFrame(kFrame);
        EXPECT_EQ(level.door->fireOpenDoor, c.fireFirst);
        EXPECT_EQ(level.door->iceOpenDoor, !c.fireFirst);
        EXPECT_FALSE(level.door->openFire);

        enter(*level.door, second);
        EXPECT_FALSE(level.door->openFire);  // raised in the next frame tick
        level.world.runFrame(kFrame);
        EXPECT_TRUE(level.door->openFire) << "fire first " << c.fireFirst;
    }
}

TEST(Door, OtherObjectsChangeNothing) {
    for (const char* tag : {"box", "snow", "Untagged", "Fire", "watter", "player"}) {
        Level level;
        // The door is opened first; otherwise the entry would be ignored for that reason and the
        // tag would go untested.
        level.takeLastDiamond();
        auto& other = level.world.createObject("Other");
        other.setTag(tag);
        enter(*level.door, other);
        level.world.runFrame(kFrame);
        EXPECT_FALSE(level.door->fireOpenDoor) << tag;
        EXPECT_FALSE(level.door->iceOpenDoor) << tag;
        EXPECT_FALSE(level.door->openFire) << tag;
    }
}

TEST(Door, ACharacterThatLeavesAgainStillCounts) {
    Level level;
    level.takeLastDiamond();
    enter(*level.door, *level.fire);
    // The exit contact is filled in by hand and passed straight to the door, as enter only
    // delivers entries. Moving the character far off and running a frame then rules out that its
    // position keeps the flag up.
    ef::TriggerContact left;
    left.other = level.fire;
    left.otherTag = level.fire->tag();
    level.door->onTriggerExit(left);
    level.fire->setPosition({40, 0, 0});
    level.world.runFrame(kFrame);
    EXPECT_TRUE(level.door->fireOpenDoor);
}

TEST(Door, FirstTickClearsTheFlags) {
    ef::World world;
    auto& door = world.createObject("Door").add<OpenDoor>();
    // All three are raised before any frame has run, as a scene could have saved them; the first
    // tick must start the level with none.
    door.openFire = door.fireOpenDoor = door.iceOpenDoor = true;
    world.runFrame(kFrame);
    EXPECT_FALSE(door.openFire);
    EXPECT_FALSE(door.fireOpenDoor);
    EXPECT_FALSE(door.iceOpenDoor);
}

// Without a counter levelKeyOK stays false, so the door treats the level as unfinished and ignores
// the entry instead of failing.
TEST(Door, NeverOpensInALevelWithoutCounter) {
    ef::World world;
    auto& door = world.createObject("Door").add<OpenDoor>();
    auto& fire = world.createObject("Fire");
    fire.setTag("Player");
    world.runFrame(kFrame);
    enter(door, fire);
    world.runFrame(kFrame);
    EXPECT_FALSE(door.fireOpenDoor);
}

TEST(Door, PrefabOpensWhenTheLastDiamondOfItsLevelIsTaken) {
    ef::World world({.assetRoot = EF_SOURCE_DIR "/assets"});
    auto& label = world.createObject("Label").add<ef::Text>();
    world.createObject("Counter").add<KCblueText>().textkey = label;
    ef::GameObject* doorPrefab = world.prefab("prefabs/door.json");
    ef::GameObject* diamondPrefab = world.prefab("prefabs/diamond_blue.json");
    ASSERT_NE(doorPrefab, nullptr);
    ASSERT_NE(diamondPrefab, nullptr);
    ef::GameObject& doorObj = world.spawn(*doorPrefab, {5, 0, 0}, 0);
    ef::GameObject& diamondObj = world.spawn(*diamondPrefab, {2, 1, 0}, 0);
    auto* door = doorObj.get<OpenDoor>();
    ASSERT_NE(door, nullptr);
    // The references of a spawned door must lead to its own children, not to those of the prefab;
    // otherwise opening it would switch the wrong pictures.
    EXPECT_EQ(door->doorClose.get(), doorObj.child("Shut"));
    EXPECT_EQ(door->doorOpen.get(), doorObj.child("Open"));
    auto& ice = world.createObject("Ice");
    ice.setTag("PlayerIce");
    // The diamond registers in this frame. Taking it earlier would leave the count without its 1
    // to go down from.
    world.runFrame(kFrame);
    EXPECT_EQ(label.text, " 1");

    enter(*diamondObj.get<KimCuong>(), ice);
    world.runFrame(kFrame);
    EXPECT_TRUE(doorObj.child("Open")->shown());
    EXPECT_FALSE(doorObj.child("Shut")->shown());
    // Comes after the frame that opened the door, as an entry made before it would not be
    // recorded.
    enter(*door, ice);
    EXPECT_TRUE(door->iceOpenDoor);
}

}  // namespace
