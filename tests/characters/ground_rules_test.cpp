// The ground tests of contact begins, persists and ends, case by case, with contacts made by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/character_stage.h"
#include "play/input_manager.h"

namespace {

using chartest::moveDirection;
using chartest::Stage;

// The character's origin stands at y = 10 in empty space; contact points are given relative to it.
constexpr float kY = 10;

// Heights are offsets from the character, not world positions: contactWith adds kY, so a dy of
// -0.6 becomes a contact at y = 9.4.
struct Point {
    float dy;  // below the origin when negative
    ef::Vec2 normal;
};

// The defaults describe an enabled contact with no points, which is what the contact-end tests
// pass as {}. The tag here reaches the contact only if the test also hands it to Probe.
struct Touch {
    std::string tag = "Untagged";
    bool enabled = true;
    std::vector<Point> points;
};

ef::Contact contactWith(ef::GameObject& other, const Touch& t) {
    ef::Contact c;
    c.other = &other;
    // The tag is read from the object, never from t.tag. A test that passes {} therefore still
    // gets the tag its Probe was built with.
    c.otherTag = other.tag();
    c.enabled = t.enabled;
    // The count covers the whole list, but the loop fills at most two points, so a row should list
    // no more than two. They lie side by side at x = 0 and x = 0.1.
    c.pointCount = static_cast<int>(t.points.size());
    for (size_t i = 0; i < t.points.size() && i < 2; ++i)
        c.points[i] = {{static_cast<float>(i) * 0.1f, kY + t.points[i].dy}, t.points[i].normal};
    return c;
}

// A character floating (no gravity) at (0, kY), its first tick done, and the object it touches.
struct Probe {
    // Both pointers below refer to objects living in this stage, so they are usable only as long
    // as the Probe itself.
    Stage stage;
    CharacterController* character;
    ef::GameObject* other;

    Probe(bool ice, const std::string& tag) {
        // The casts bring both branches to the common base pointer, because a conditional
        // expression needs one type for its two results.
        character = ice ? static_cast<CharacterController*>(&stage.ice({0, kY}))
                        : static_cast<CharacterController*>(&stage.fire({0, kY}));
        // This has to come before the run below: with gravity on, the steps would pull the
        // character off kY and the exact position checks would fail.
        chartest::bodyOf(*character).gravityScale = 0;
        // No collider or body is added here, so the tests hand the object to the callbacks
        // themselves instead of waiting for the engine to report a touch.
        other = &stage.world.createObject("Other");
        other->setTag(tag);
        stage.run(2);  // first tick, and one physics step so the body is in the world
    }
};

constexpr ef::Vec2 kUp{0, 1};
// Stands for a direction the callback left alone: a character that has touched nothing still has
// the zero vector.
constexpr ef::Vec2 kNone{0, 0};
// Unit length, since 0.99 squared plus 0.14106736 squared is 1. It leans as close to a wall as a
// row here gets without x being exactly -1, and it must still count as ground.
const ef::Vec2 kSteep{-0.99f, 0.14106736f};

// The touch is the input; the four fields after it are the state expected once the callback
// returns.
struct BeginCase {
    const char* name;
    bool ice;
    Touch touch;
    bool ground;
    ef::Vec2 direction;
    // True when the touched object must become ObjCan, the object that stops running towards it.
    bool blocking;
    // True when the character must become a child of the touched object, and so be carried by it.
    bool attached;
};

// Ordinary surfaces count only when enabled and below the origin: a single point whose normal is
// exactly sideways blocks, another normal gives ground and attaches. Boxes and the other character
// never attach. They give ground from a single point below the origin, but their normal is taken
// only when deep enough: at -0.5 it is, at -0.3 the direction stays zero. Fire and water tags give
// ground to both characters, yet carry only the opposite one.
const BeginCase kBegin[] = {
    {"FloorUnderTheOrigin", false, {"Untagged", true, {{-0.6f, kUp}}}, true, kUp, false, true},
    {"FloorAboveTheOrigin", false, {"Untagged", true, {{0.2f, kUp}}}, false, kNone, false, false},
    {"WallNormalMinusOne", false, {"Untagged", true, {{-0.3f, {-1, 0}}}}, false, kNone, true, false},
    {"WallNormalPlusOne", true, {"Untagged", true, {{-0.3f, {1, 0}}}}, false, kNone, true, false},
    {"SteepButNotVerticalIsGround", false, {"Untagged", true, {{-0.3f, kSteep}}}, true, kSteep, false, true},
    {"OneWayPassing", false, {"Untagged", false, {{-0.6f, kUp}}}, false, kNone, false, false},
    {"TwoPointsLevelBelow", false, {"Untagged", true, {{-0.6f, kUp}, {-0.6f, kUp}}}, true, kUp, false, true},
    {"TwoPointsLevelAbove",
     false,
     {"Untagged", true, {{0.4f, kUp}, {0.4f, kUp}}},
     false,
     kNone,
     false,
     false},
    {"TwoPointsAtDifferentHeights",
     false,
     {"Untagged", true, {{0.3f, {-1, 0}}, {-0.2f, {-1, 0}}}},
     false,
     kNone,
     true,
     false},
    {"FireStoodOnByFireNotRidden", false, {"Fire", true, {{-0.6f, kUp}}}, true, kUp, false, false},
    {"FireRiddenByIce", true, {"Fire", true, {{-0.6f, kUp}}}, true, kUp, false, true},
    {"WaterRiddenByFire", false, {"watter", true, {{-0.6f, kUp}}}, true, kUp, false, true},
    {"WaterStoodOnByIceNotRidden", true, {"watter", true, {{-0.6f, kUp}}}, true, kUp, false, false},
    {"BoxDeepEnoughTakesItsNormal", false, {"box", true, {{-0.6f, kUp}}}, true, kUp, false, false},
    {"BoxExactlyHalfAUnitBelow", true, {"box", true, {{-0.5f, kUp}}}, true, kUp, false, false},
    {"BoxTooShallowKeepsTheDirection", false, {"box", true, {{-0.3f, {-1, 0}}}}, true, kNone, false, false},
    {"BoxEvenWhenPassing", false, {"box", false, {{-0.6f, kUp}}}, true, kUp, false, false},
    {"BoxWithTwoPoints", false, {"box", true, {{-0.6f, kUp}, {-0.6f, kUp}}}, false, kNone, false, false},
    {"BoxAboveTheOrigin", false, {"box", true, {{0.1f, kUp}}}, false, kNone, false, false},
    {"IceStoodOnByFire", false, {"PlayerIce", true, {{-0.6f, kUp}}}, true, kUp, false, false},
    {"IceSideTooShallow", false, {"PlayerIce", true, {{-0.3f, {-1, 0}}}}, true, kNone, false, false},
    {"FireStoodOnByIce", true, {"Player", true, {{-0.6f, kUp}}}, true, kUp, false, false},
    {"FireIsAnOrdinarySurfaceToFire", false, {"Player", true, {{-0.6f, kUp}}}, true, kUp, false, true},
    {"IceIsAnOrdinarySurfaceToIce", true, {"PlayerIce", true, {{-0.3f, {1, 0}}}}, false, kNone, true, false},
};

class ContactBegins : public ::testing::TestWithParam<BeginCase> {};

TEST_P(ContactBegins, GroundTest) {
    const BeginCase& k = GetParam();
    Probe p(k.ice, k.touch.tag);
    p.character->onContactBegin(contactWith(*p.other, k.touch));
    EXPECT_EQ(p.character->ground, k.ground);
    EXPECT_EQ(moveDirection(*p.character), k.direction);
    // Comparing the match with a bool means a false row proves only that this object is not the
    // blocking one, not that ObjCan is empty.
    EXPECT_EQ(p.character->ObjCan.get() == p.other, k.blocking);
    EXPECT_EQ(p.character->object().parent() == p.other, k.attached);
    // Attaching keeps the world position.
    EXPECT_EQ(p.character->object().position(), (ef::Vec3{0, kY, 0}));
}

// The row name becomes part of the test name, so names must be unique within the table and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ContactBegins, ::testing::ValuesIn(kBegin),
                         [](const auto& c) { return std::string(c.param.name); });

struct PersistCase {
    const char* name;
    bool ice;
    // Vertical velocity at the time of the callback. The rows treat 0 and 0.1 as settled, 1 and 3
    // as rising.
    float vy;
    Touch touch;
    // Whether the callback must store a point in hs; when false, hs must still be all zeros.
    bool recordsRevivalPoint;
    ef::Vec2 direction;
    bool blocking;
    bool attached;
};

// Recording and settling are separate outcomes: a single floor point at vy = 3 is recorded but
// sets no direction and does not attach. Two level points are recorded when settled, while rising
// they block instead. The surfaces ridden by the opposite character at contact begin, fire for ice
// and water for fire, are left out entirely here, and a box only passes on its normal.
const PersistCase kPersist[] = {
    {"SettledOnAFloor", false, 0, {"Untagged", true, {{-0.6f, kUp}}}, true, kUp, false, true},
    {"RisingOverAFloorOnlyRecords", false, 3, {"Untagged", true, {{-0.6f, kUp}}}, true, kNone, false, false},
    {"AtTheSpeedLimitCountsAsSettled",
     true,
     0.1f,
     {"Untagged", true, {{-0.6f, kUp}}},
     true,
     kUp,
     false,
     true},
    {"WallBelowTheOrigin", false, 0, {"Untagged", true, {{-0.3f, {1, 0}}}}, true, kNone, true, false},
    {"AboveTheOrigin", false, 0, {"Untagged", true, {{0.3f, kUp}}}, false, kNone, false, false},
    {"Passing", false, 0, {"Untagged", false, {{-0.6f, kUp}}}, false, kNone, false, false},
    {"TwoLevelPointsSettled",
     false,
     0,
     {"Untagged", true, {{-0.6f, kUp}, {-0.6f, kUp}}},
     true,
     kUp,
     false,
     true},
    {"TwoLevelPointsRisingBlock",
     false,
     1,
     {"Untagged", true, {{-0.6f, kUp}, {-0.6f, kUp}}},
     false,
     kNone,
     true,
     false},
    {"TwoLevelPointsAboveTheOrigin",
     false,
     0,
     {"Untagged", true, {{0.2f, kUp}, {0.2f, kUp}}},
     false,
     kNone,
     false,
     false},
    {"TwoPointsAtDifferentHeights",
     false,
     0,
     {"Untagged", true, {{0.2f, kUp}, {-0.2f, kUp}}},
     false,
     kNone,
     false,
     false},
    {"FireRecordedNotRiddenByFire", false, 0, {"Fire", true, {{-0.6f, kUp}}}, true, kUp, false, false},
    {"FireLeftOutByIce", true, 0, {"Fire", true, {{-0.6f, kUp}}}, false, kNone, false, false},
    {"WaterLeftOutByFire", false, 0, {"watter", true, {{-0.6f, kUp}}}, false, kNone, false, false},
    {"WaterRecordedNotRiddenByIce", true, 0, {"watter", true, {{-0.6f, kUp}}}, true, kUp, false, false},
    {"BlackLeftOut", true, 0, {"black", true, {{-0.6f, kUp}}}, false, kNone, false, false},
    {"BoxOnlyTakesItsNormal", false, 0, {"box", true, {{-0.6f, kUp}}}, false, kUp, false, false},
    {"BoxTooShallow", false, 0, {"box", true, {{-0.4f, kUp}}}, false, kNone, false, false},
    {"OtherCharacterLeftOut", false, 0, {"PlayerIce", true, {{-0.6f, kUp}}}, false, kNone, false, false},
    {"OtherCharacterLeftOutByIce", true, 0, {"Player", true, {{-0.6f, kUp}}}, false, kNone, false, false},
};

class ContactPersists : public ::testing::TestWithParam<PersistCase> {};

TEST_P(ContactPersists, GroundTest) {
    const PersistCase& k = GetParam();
    Probe p(k.ice, k.touch.tag);
    // Set after Probe has finished its steps, so no physics step can change the speed before the
    // callback reads it.
    chartest::bodyOf(*p.character).setVelocity({0, k.vy});
    p.character->onContactPersist(contactWith(*p.other, k.touch));
    EXPECT_FALSE(p.character->ground);  // persists never changes ground
    auto hs = chartest::fieldOf(*p.character, "hs");
    // The recorded point lies one unit above the first contact point: for dy = -0.6 that is 10 -
    // 0.6 + 1 = 10.4. Zero can mean "not recorded" because kY keeps real values far from it.
    float expectedY = k.recordsRevivalPoint ? kY + k.touch.points[0].dy + 1 : 0;
    EXPECT_FLOAT_EQ(hs[0].get<float>(), 0);
    EXPECT_FLOAT_EQ(hs[1].get<float>(), expectedY);
    EXPECT_FLOAT_EQ(hs[2].get<float>(), 0);
    EXPECT_EQ(moveDirection(*p.character), k.direction);
    EXPECT_EQ(p.character->ObjCan.get() == p.other, k.blocking);
    EXPECT_EQ(p.character->object().parent() == p.other, k.attached);
}

INSTANTIATE_TEST_SUITE_P(Table, ContactPersists, ::testing::ValuesIn(kPersist),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(ContactEnds, ReleaseTheParentOnlyWhenEnabled) {
    for (bool enabled : {true, false}) {
        // A fresh Probe for each pass, so the parent released in the first cannot affect the
        // second.
        Probe p(false, "Untagged");
        p.character->object().setParent(p.other);
        // The point list is empty, so only the enabled flag differs between the two passes.
        ef::Contact c = contactWith(*p.other, {"Untagged", enabled, {}});
        p.character->onContactEnd(c);
        // The expected value is the flag itself: an enabled contact must leave no parent, a
        // disabled one must keep it.
        EXPECT_EQ(p.character->object().parent() == nullptr, enabled) << enabled;
        EXPECT_EQ(p.character->object().position(), (ef::Vec3{0, kY, 0}));
    }
}

TEST(ContactEnds, ClearTheBlockingObjectButNoOtherOne) {
    Probe p(true, "Untagged");
    auto& stranger = p.stage.world.createObject("Stranger");
    p.character->ObjCan = p.other;
    // The stranger has to go first: once the real blocking object has ended its contact, ObjCan is
    // empty and a wrong clear could no longer be seen.
    p.character->onContactEnd(contactWith(stranger, {}));
    EXPECT_EQ(p.character->ObjCan.get(), p.other);
    p.character->onContactEnd(contactWith(*p.other, {}));
    EXPECT_FALSE(p.character->ObjCan);
}

struct SnowCase {
    const char* tag;
    bool ice;
    bool rearms;
};

class SnowContactEnds : public ::testing::TestWithParam<SnowCase> {};

TEST_P(SnowContactEnds, AllowTheIceCharacterToJumpAgain) {
    const SnowCase& k = GetParam();
    Probe p(k.ice, k.tag);
    // These flags are static and outlive a Probe, so both are lowered first; otherwise a value
    // left by an earlier test could pass for a rearm.
    IceController::canJump = FireController::canJump = false;
    p.character->onContactEnd(contactWith(*p.other, {}));
    // Only the flag of the character under test is checked, so the fire rows show that snow and
    // freeze do not rearm fire.
    EXPECT_EQ(k.ice ? IceController::canJump : FireController::canJump, k.rearms);
    // Holds in every row, whether or not the tag rearms the jump.
    EXPECT_EQ(chartest::fieldOf(*p.character, "playerSpeed"), 3.0);
}

INSTANTIATE_TEST_SUITE_P(Table, SnowContactEnds,
                         ::testing::Values(SnowCase{"snow", true, true}, SnowCase{"freeze", true, true},
                                           SnowCase{"Untagged", true, false}, SnowCase{"snow", false, false},
                                           SnowCase{"freeze", false, false}),
                         [](const auto& c) {
                             // Snow and freeze appear once per character, so the tag alone would
                             // give duplicate test names; the suffix yields snowIce and snowFire.
                             return std::string(c.param.tag) + (c.param.ice ? "Ice" : "Fire");
                         });

struct BlockCase {
    const char* name;
    // Only its side matters: 1 is to the right, -1 to the left, and 0 is treated as right, so
    // Right is stopped there and Left runs free.
    float wallX;  // relative to the character
    ef::Key input;
    bool moves;
};

class BlockingObject : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockingObject, StopsInputTowardsItAndIsClearedByMovingAway) {
    const BlockCase& k = GetParam();
    Probe p(false, "Untagged");
    p.other->setPosition({k.wallX, kY, 0});
    // Assigned by hand with no real contact behind it, so a character that stays put is held by
    // the ObjCan check and not by the physics solver.
    p.character->ObjCan = p.other;
    // A static switch that lets the keys drive the fire character, the one this Probe builds.
    InputManager::fire = true;
    p.stage.key(k.input, true);
    p.stage.run(6);
    float x = p.character->object().position().x;
    if (k.moves) {
        // Checks only that the character moved, not which way; the cleared ObjCan is the other
        // half of running away.
        EXPECT_NE(x, 0);
        EXPECT_FALSE(p.character->ObjCan);
    } else {
        // Exact equality is intended: pushing towards the blocking object must not move the
        // character at all during the six ticks.
        EXPECT_EQ(x, 0);
        EXPECT_EQ(p.character->ObjCan.get(), p.other);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BlockingObject,
                         ::testing::Values(BlockCase{"RightPushingIn", 1, ef::Key::Right, false},
                                           BlockCase{"RightRunningAway", 1, ef::Key::Left, true},
                                           BlockCase{"LeftPushingIn", -1, ef::Key::Left, false},
                                           BlockCase{"LeftRunningAway", -1, ef::Key::Right, true},
                                           BlockCase{"SameXCountsAsRight", 0, ef::Key::Right, false},
                                           BlockCase{"SameXRunningLeft", 0, ef::Key::Left, true}),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
