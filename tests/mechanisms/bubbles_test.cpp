// Bubbles: a source releasing one bubble at a drawn point or a burst at the first points, on game
// time; bubbles drifting a fixed step per frame and bursting on characters, boxes and burst points.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "characters/character_stage.h"
#include "mechanisms/bong_bong_no.h"
#include "mechanisms/init_bong_bong.h"
#include "mechanisms/trigger_entry.h"
#include "platform/core/world.h"
#include "platform/media/audio.h"
#include "platform/media/audio_source.h"

namespace {

// Drives bubble sources and single bubbles frame by frame in small worlds, and reads the results
// back from the world's object list, its log and the requests kept by its silent audio backend.
// Most tests set the public fields of one source, run some frames and look at where and when
// bubbles appeared. Intervals are given in seconds and checked in frames, with one frame of slack
// because summed frame times need not hit the interval exactly. The last test uses the real prefab
// and characters on a stage.
constexpr double kFrame = 1.0 / 60;

// A source with `points` spawn points 2 units apart along x, and a bubble template with an effect.
struct Source {
    // Owns the objects; `source` and `points` only point into it.
    ef::World world;
    InitBongBong* source = nullptr;
    std::vector<ef::GameObject*> points;

    explicit Source(int count) {
        auto& bubble = world.createTemplate("Bubble");
        auto& fx = world.createTemplate("Burst", &bubble);
        auto& b = bubble.add<bongBongNo>();
        b.Effect = fx;
        auto& obj = world.createObject("Source");
        obj.add<ef::AudioSource>().clip = "bubble";
        source = &obj.add<InitBongBong>();
        source->bongBong = bubble;
        for (int i = 0; i < count; ++i) {
            auto& p = world.createObject("P" + std::to_string(i), &obj);
            p.setLocalPosition({2.0f * i, 0, 0});
            points.push_back(&p);
            // Kept in the same order as `points`, so an index found by run() is also an index into
            // the source's own list.
            source->pos.emplace_back(p);
        }
    }

    // Matches by name. The counts rely on the world not listing the template here, so one release
    // is one entry.
    std::vector<ef::GameObject*> bubbles() const {
        std::vector<ef::GameObject*> out;
        for (auto* o : world.objects())
            if (o->name() == "Bubble") out.push_back(o);
        return out;
    }
    /// Frames in which bubbles appeared, and where (spawn point index) each one did.
    struct Release {
        // Counted from 1 within one call of run(), not from the start of the world.
        int frame;
        std::vector<int> at;
    };
    // Looks after each frame for bubbles not seen before and matches them to a spawn point by
    // exact position, so a bubble has to be caught where it was released, before it drifts. `seen`
    // starts empty on every call: a bubble left from an earlier run counts as new if it still
    // stands on a point.
    std::vector<Release> run(int frames) {
        std::vector<Release> out;
        std::set<const ef::GameObject*> seen;
        for (int f = 1; f <= frames; ++f) {
            world.runFrame(kFrame);
            Release r{f, {}};
            for (auto* b : bubbles()) {
                if (!seen.insert(b).second) continue;
                for (size_t i = 0; i < points.size(); ++i)
                    if (b->position() == points[i]->position()) r.at.push_back(static_cast<int>(i));
            }
            if (!r.at.empty()) out.push_back(r);
        }
        return out;
    }
    int releaseSounds() {
        // The cast is unchecked: it holds only while the world keeps the silent backend.
        auto& backend = static_cast<ef::NullAudioBackend&>(world.audio().backend());
        int n = 0;
        for (auto& r : backend.requests) n += r.clip == "bubble";
        return n;
    }
};

TEST(Bubbles, SingleModeWithOneCandidateAlwaysUsesTheFirstPoint) {
    Source s(3);
    s.source->index2 = 1;
    s.source->timeLienTuc = 1;
    auto releases = s.run(600);
    // 600 frames are ten seconds, but at 61 frames a gap the ninth release comes by frame 549 and
    // a tenth would need 610.
    ASSERT_EQ(releases.size(), 9u);  // one a second plus up to one frame
    for (size_t i = 0; i < releases.size(); ++i) {
        EXPECT_EQ(releases[i].at, std::vector<int>{0}) << i;
        if (i > 0) {
            int gap = releases[i].frame - releases[i - 1].frame;
            EXPECT_GE(gap, 60) << i;
            EXPECT_LE(gap, 61) << i;
        }
    }
    EXPECT_EQ(s.releaseSounds(), 9);
}

TEST(Bubbles, SingleModeDrawsAmongTheFirstIndex2Points) {
    // One point more than index2, so that a draw including index2 itself would show up as a 4 in
    // the set.
    Source s(5);
    s.source->index2 = 4;
    s.source->timeLienTuc = 0.25f;
    std::set<int> used;
    // A minute at four releases a second gives over 200 draws, enough that missing one of four
    // points by chance is negligible.
    for (auto& r : s.run(3600)) used.insert(r.at.begin(), r.at.end());
    EXPECT_EQ(used, (std::set<int>{0, 1, 2, 3}));  // index2 itself is never drawn
}

TEST(Bubbles, BurstModeReleasesOneAtEachOfTheFirstPointsInOneFrame) {
    Source s(4);
    s.source->lienTuc = true;
    // Unlike index2, `index` is itself included: 2 means points 0, 1 and 2, and the fourth point
    // stays unused.
    s.source->index = 2;
    s.source->timeXuathien = 2;
    auto releases = s.run(500);
    // Bursts are 120 or 121 frames apart: four fit by frame 484, and a fifth would need at least
    // 600.
    ASSERT_EQ(releases.size(), 4u);
    for (size_t i = 0; i < releases.size(); ++i) {
        EXPECT_EQ(releases[i].at, (std::vector<int>{0, 1, 2})) << i;
        if (i > 0) {
            int gap = releases[i].frame - releases[i - 1].frame;
            EXPECT_GE(gap, 120) << i;
            EXPECT_LE(gap, 121) << i;
        }
    }
    EXPECT_EQ(s.releaseSounds(), 12);  // the sound plays for each bubble
}

TEST(Bubbles, TooFewSpawnPointsAreReportedOnceAndSkipped) {
    Source s(2);
    s.source->lienTuc = true;
    s.source->index = 3;  // needs four points
    s.source->timeXuathien = 0.5f;
    // Long enough for several bursts at about 31 frames each, so the single report below shows
    // that later bursts don't repeat it.
    auto releases = s.run(200);
    ASSERT_FALSE(releases.empty());
    EXPECT_EQ(releases[0].at, (std::vector<int>{0, 1}));
    int reports = 0;
    for (const auto& line : s.world.log().lines())
        reports += line == "Source: InitBongBong.pos has no spawn point 2";
    EXPECT_EQ(reports, 1);
}

TEST(Bubbles, NoReleaseWhileTheClockIsFrozen) {
    for (bool burst : {false, true}) {
        Source s(2);
        s.source->lienTuc = burst;
        // Each mode has its own interval; both are set so that the loop can switch modes.
        s.source->timeLienTuc = 0.5f;
        s.source->timeXuathien = 0.5f;
        s.source->index2 = 2;
        s.world.time().setClockRate(0);
        EXPECT_TRUE(s.run(300).empty()) << burst;
        s.world.time().setClockRate(1);
        // The interval is 30 frames of game time, so 40 are enough once the clock runs again: the
        // source was only held up, not stopped.
        EXPECT_FALSE(s.run(40).empty()) << burst;
    }
}

TEST(Bubbles, DriftAFixedStepEveryFrame) {
    struct Case {
        const char* name;
        double frame;
        float clock;
        int frames;
        // Expected climb. V3 is subtracted once per frame, whatever the frame's length or the
        // clock rate: 60 frames of -0.02 climb 1.2, and 30 longer frames over the same second only
        // 0.6.
        float rise;
    };
    const Case cases[] = {
        {"a second at 60 frames", 1.0 / 60, 1, 60, 1.2f},
        {"a second at 30 frames", 1.0 / 30, 1, 30, 0.6f},
        {"clock frozen", 1.0 / 60, 0, 60, 1.2f},
    };
    for (const Case& c : cases) {
        ef::World world;
        world.time().setClockRate(c.clock);
        auto& obj = world.createObject("Bubble");
        obj.setPosition({1, 2, 3});
        obj.add<bongBongNo>().V3 = {0.01f, -0.02f, 0};
        for (int i = 0; i < c.frames; ++i) world.runFrame(c.frame);
        EXPECT_NEAR(obj.position().y, 2 + c.rise, 1e-4f) << c.name;
        // The x part of V3 is half the y part with the opposite sign, so x falls by half of the
        // climb.
        EXPECT_NEAR(obj.position().x, 1 - c.rise / 2, 1e-4f) << c.name;
        EXPECT_EQ(obj.position().z, 3) << c.name;
    }
}

TEST(Bubbles, BurstOnCharactersBoxesAndBurstPointsOnly) {
    struct Case {
        const char* tag;
        bool bursts;
    };
    for (const Case& c :
         {Case{"pos", true}, Case{"box", true}, Case{"Player", true}, Case{"PlayerIce", true},
          Case{"Ground", false}, Case{"Untagged", false}, Case{"Fire", false}, Case{"watter", false}}) {
        Source s(1);
        s.source->timeLienTuc = 0.1f;
        s.source->index2 = 1;
        // At 0.1 s the first bubble comes around frame 6 or 7 and the second not before frame 12,
        // so ten frames leave exactly one.
        s.run(10);
        ASSERT_EQ(s.bubbles().size(), 1u) << c.tag;
        ef::GameObject* b = s.bubbles()[0];
        // Away from the spawn point, so the effect's position shows that it appears where the
        // bubble is and not where it was released.
        b->setPosition({4, 5, 0});
        auto& other = s.world.createObject("Other");
        other.setTag(c.tag);
        // Calls the trigger handler directly, with no physics step. Both calls go through `b`, so
        // the bubble has to survive the first one, and the pair must still leave a single effect.
        enter(*b->get<bongBongNo>(), other);
        enter(*b->get<bongBongNo>(), other);  // a second collider in the same step
        // Keeps the next frame from releasing a new bubble, which would make the emptiness check
        // below fail.
        s.source->timeLienTuc = 100;
        s.world.runFrame(kFrame);
        std::vector<ef::GameObject*> fx;
        for (auto* o : s.world.objects())
            if (o->name() == "Burst" && !o->parent()) fx.push_back(o);  // not the one in the bubble
        EXPECT_EQ(s.bubbles().empty(), c.bursts) << c.tag;
        ASSERT_EQ(fx.size(), c.bursts ? 1u : 0u) << c.tag;
        if (c.bursts) {
            EXPECT_EQ(fx[0]->position(), (ef::Vec3{4, 5, 0})) << c.tag;
            EXPECT_TRUE(fx[0]->shown()) << c.tag;
        }
    }
}

TEST(Bubbles, FireBubblesKillTheIceCharacterAndPopOnTheFireCharacter) {
    // The source prefab's bubbles carry "Fire": the fire character stands in them unharmed.
    for (bool fire : {true, false}) {
        chartest::Stage stage;
        stage.floor();
        ef::GameObject* prefab = stage.world.prefab("prefabs/bubble_source.json");
        ASSERT_NE(prefab, nullptr);
        ef::GameObject& src = stage.world.spawn(*prefab, {0, 0, 0}, 0);
        src.get<InitBongBong>()->index2 = 1;  // always the first point, at x = -1.5
        if (fire)
            stage.fire({-1.5f, 0.6f});
        else
            stage.ice({-1.5f, 0.6f});
        // 200 frames are about 3.3 s: time for the first bubble to meet the character, but not for
        // a second one at 6 s.
        stage.run(200);  // the first bubble comes after 3 s
        bool bubbleLeft = false;
        int bursts = 0;
        for (auto* o : stage.world.objects()) {
            // Hidden objects with these names don't count, only what can be seen on the stage.
            if (o->name() == "Bubble" && o->shown()) bubbleLeft = true;
            if (o->name() == "Burst" && o->shown()) ++bursts;
        }
        EXPECT_FALSE(bubbleLeft) << (fire ? "fire" : "ice");
        EXPECT_EQ(bursts, 1) << (fire ? "fire" : "ice");
        EXPECT_FALSE(FireController::Die);
        // Only the ice pass has a character that dies of it; in both passes the bubble itself is
        // gone and leaves one burst.
        EXPECT_EQ(IceController::Die, !fire);
    }
}

}  // namespace
