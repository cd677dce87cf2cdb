// Timed self-removal.
#include <gtest/gtest.h>

#include "mechanisms/destroy_lv.h"
#include "platform/core/world.h"

namespace {
constexpr double kFrame = 1.0 / 60;

TEST(DestroyLv, RemovesItselfAfterItsGameTimeAndLeavesTheEffect) {
    ef::World world;
    auto& fxTemplate = world.createTemplate("Burst");
    fxTemplate.setTag("burst");
    auto& obj = world.createObject("Spark");
    obj.setPosition({3, 1, 0});
    auto& d = obj.add<DestroyLv>();
    d.aliveTime = 1;
    d.Effect = ef::ObjectRef(&fxTemplate);
    // Held as a reference because obj would dangle once the object is removed; this one then reads
    // false, which the last checks rely on.
    ef::ObjectRef spark = obj;

    world.time().setClockRate(0);  // frozen: game time does not pass
    for (int i = 0; i < 120; ++i) world.runFrame(kFrame);
    EXPECT_TRUE(spark);
    world.time().setClockRate(1);
    // 58 frames are about 0.967 s of game time, just short of aliveTime; the four below make 62,
    // about 1.033 s.
    for (int i = 0; i < 58; ++i) world.runFrame(kFrame);
    EXPECT_TRUE(spark);
    for (int i = 0; i < 4; ++i) world.runFrame(kFrame);
    EXPECT_FALSE(spark);
    ef::GameObject* burst = world.findWithTag("burst");
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->position(), (ef::Vec3{3, 1, 0}));
}
}  // namespace
