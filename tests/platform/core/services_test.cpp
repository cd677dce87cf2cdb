// Outside services: random integers, dates, web addresses.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/scene/scenes.h"

namespace {

// Equal seeds must give equal sequences in separate worlds, so the generator cannot be shared
// between them: the draws are interleaved, and a common one would pull the sequences apart.
TEST(Services, RandomIntIsReproducibleForASeed) {
    ef::World a(ef::WorldOptions{.seed = 7});
    ef::World b(ef::WorldOptions{.seed = 7});
    ef::World c(ef::WorldOptions{.seed = 8});
    std::vector<int> sa, sb, sc;
    for (int i = 0; i < 50; ++i) {
        sa.push_back(a.services().randomInt(0, 100));
        sb.push_back(b.services().randomInt(0, 100));
        sc.push_back(c.services().randomInt(0, 100));
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    // Seeding again restarts the sequence from its first number, however many were drawn before.
    a.services().seed(7);
    EXPECT_EQ(a.services().randomInt(0, 100), sa[0]);
}

TEST(Services, RandomIntStaysInRangeAndCoversIt) {
    struct Case {
        int lo, hi;
    };
    // The upper bound is excluded, so 10..11 can only give 10. The INT_MIN..INT_MAX case has a
    // width that does not fit an int, which catches overflow in the range arithmetic.
    const Case cases[] = {{0, 2}, {0, 100}, {-5, 5}, {10, 11}, {INT_MIN, INT_MAX}, {-3, -1}};
    ef::World world;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        int seenLo = INT_MAX, seenHi = INT_MIN;
        for (int i = 0; i < 2000; ++i) {
            int v = world.services().randomInt(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
        }
        // Both ends are expected only of narrow ranges. With 100 values, 2000 even draws miss a
        // given one with a chance of about two in a billion, while the full int range would
        // practically never hit its ends. The widening to long long keeps this subtraction from
        // overflowing.
        if (static_cast<long long>(c.hi) - c.lo <= 100) {
            EXPECT_EQ(seenLo, c.lo);
            EXPECT_EQ(seenHi, c.hi - 1);
        }
    }
    EXPECT_EQ(world.services().randomInt(4, 4), 4);  // empty range
    // A reversed range is treated like an empty one and gives the lower bound argument.
    EXPECT_EQ(world.services().randomInt(4, 1), 4);
}

TEST(Services, RandomIntIsUniform) {
    ef::World world(ef::WorldOptions{.seed = 123});
    int counts[10] = {};
    constexpr int kDraws = 100000;
    for (int i = 0; i < kDraws; ++i) ++counts[world.services().randomInt(0, 10)];
    // The spread of each count is about 95 around 10000, so a tolerance of 1000 leaves chance
    // little room to fail an even generator.
    for (int n : counts) EXPECT_NEAR(n, kDraws / 10, kDraws / 100);  // within 10 % of the mean
    // Half-and-half draws (the rating gate) split evenly too.
    int below = 0;
    for (int i = 0; i < kDraws; ++i) below += world.services().randomInt(0, 100) < 50;
    EXPECT_NEAR(below, kDraws / 2, kDraws / 100);
}

TEST(Services, OpenUrlAcceptsOnlyWebAddresses) {
    struct Case {
        const char* url;
        bool ok;
    };
    // An upper-case scheme counts as a web address. Refused are other schemes, a scheme with
    // nothing after it, and addresses that contain a space or a line break.
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.emberfrost.game", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/a", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"https://", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--version", false},
        {"$(reboot)", false},
        {"", false},
    };
    ef::World world;
    std::vector<std::string> opened;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(world.services().openUrl(c.url), c.ok);
        if (c.ok) opened.push_back(c.url);
    }
    // The whole list is compared, so a refused address must leave no entry, and accepted ones must
    // appear unchanged and in call order.
    EXPECT_EQ(world.services().openedUrls(), opened);
    EXPECT_TRUE(
        world.log().contains("openUrl: refused 'file:///etc/passwd' (only http and https addresses open)"));
}

TEST(Services, LocalDateCanBeFixed) {
    ef::World world;
    // Read before setFixedDate, as the fixed date replaces the clock for later calls on this
    // world.
    ef::LocalDate now = world.services().localDate();
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    world.services().setFixedDate({2025, 2, 14});
    ef::LocalDate d = world.services().localDate();
    EXPECT_EQ(d.year, 2025);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.day, 14);
}

// Unfixed, the date is the device's local one: the same instant gives another day (and month, on
// the last and first of one) in a zone fourteen hours ahead of one twelve hours behind.
TEST(Services, LocalDateIsTheDevicesOwn) {
    const char* saved = std::getenv("TZ");
    // Copied because setenv may invalidate the text getenv pointed to. The pointer itself is later
    // used only to tell an unset variable from an empty one.
    const std::string was = saved ? saved : "";
    struct Zone {
        const char* tz;
        long offset;  // seconds ahead of UTC
    };
    // POSIX zone strings count hours behind UTC, so "EFT-14" is 14 hours ahead and its offset is
    // positive. The first two zones lie 26 hours apart, more than a day, so their dates differ at
    // whatever time the test runs.
    for (Zone z : {Zone{"EFT-14", 14 * 3600}, Zone{"EFT+12", -12 * 3600}, Zone{"UTC0", 0}}) {
        SCOPED_TRACE(z.tz);
        ::setenv("TZ", z.tz, 1);
        ::tzset();
        ef::World world;
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::time_t before = std::time(nullptr);
            ef::LocalDate d = world.services().localDate();
            // The same second before and after proves the date was read within it. Otherwise
            // midnight could fall between the two readings and the expected day would be wrong.
            if (std::time(nullptr) != before) continue;  // a second went by: look again
            // Adding the offset and then converting as UTC gives the zone's wall clock without
            // relying on TZ, the setting under test.
            std::time_t shifted = before + z.offset;
            std::tm there{};
            ASSERT_NE(::gmtime_r(&shifted, &there), nullptr);
            EXPECT_EQ(d.year, there.tm_year + 1900);
            EXPECT_EQ(d.month, there.tm_mon + 1);
            EXPECT_EQ(d.day, there.tm_mday);
            break;
        }
    }
    // TZ belongs to the whole process, so it is put back for the tests that run after this one,
    // and removed if it was not set.
    if (saved)
        ::setenv("TZ", was.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

// The menu reads the month on its first start from that clock (tests elsewhere fix the date).
TEST(Services, TheMenuReadsTheRealMonth) {
    ef::World world({.assetRoot = EF_SOURCE_DIR "/assets"});
    // loadNow reports problems as text, and an empty string means the scene loaded.
    ASSERT_EQ(world.scenes().loadNow(1), "");
    world.runFrame(1.0 / 60);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ASSERT_NE(::localtime_r(&now, &local), nullptr);
    // tm_mon counts from 0, so February is 1 there and 2 in the log.
    EXPECT_TRUE(world.log().contains(std::to_string(local.tm_mon + 1)));
}

}  // namespace
