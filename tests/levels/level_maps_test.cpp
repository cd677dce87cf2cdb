// The shipped levels as data: each loads from the build's scene list, holds what a level needs and
// fits one screen, with its terrain merged into few pieces.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/collider.h"
#include "platform/scene/scenes.h"
#include "platform/core/world.h"

namespace {

class ShippedLevel : public ::testing::TestWithParam<int> {};

int count(ef::World& w, const std::string& tag) {
    int n = 0;
    for (ef::GameObject* o : w.allWithTag(tag)) n += !o->removing();
    return n;
}

TEST_P(ShippedLevel, LoadsWithBothCharactersADoorAndDiamondsOnOneScreen) {
    ef::World world({.assetRoot = EF_SOURCE_DIR "/assets"});
    ASSERT_EQ(world.scenes().loadNow(GetParam()), "");
    EXPECT_EQ(count(world, "Player"), 1);
    EXPECT_EQ(count(world, "PlayerIce"), 1);
    ASSERT_NE(world.find("Door"), nullptr);
    EXPECT_NE(world.find("RedDiamond"), nullptr);
    EXPECT_NE(world.find("BlueDiamond"), nullptr);
    EXPECT_NE(world.find("LevelRig"), nullptr);
    // The camera shows 17.8 x 10 units around the origin and does not pan.
    for (ef::GameObject* o : world.roots()) {
        EXPECT_LE(std::fabs(o->position().x), 8.9f) << o->path();
        EXPECT_LE(std::fabs(o->position().y), 5.0f) << o->path();
    }
}

TEST_P(ShippedLevel, TerrainMergesIntoFewColliders) {
    ef::World world({.assetRoot = EF_SOURCE_DIR "/assets"});
    ASSERT_EQ(world.scenes().loadNow(GetParam()), "");
    ef::GameObject* terrain = world.find("Terrain");
    ASSERT_NE(terrain, nullptr);
    int colliders = 0;
    for (ef::GameObject* piece : terrain->children()) colliders += piece->get<ef::Collider>() != nullptr;
    // 720 cells, of which a few hundred are filled.
    EXPECT_GT(colliders, 5);
    EXPECT_LT(colliders, 40);
}

INSTANTIATE_TEST_SUITE_P(EasyTrack, ShippedLevel, ::testing::Values(2, 3, 4));

}  // namespace
