/*
 * Turns wins into two stored numbers, one per track, and answers from them which levels are won or
 * unlocked and where the next button leads. createKeys has to run before the first win, because
 * storeWin refuses to store while the easy key is absent. The easy number is the build of the
 * furthest level won; the normal one is that build plus an offset. The rating gate is a separate
 * flag that diverts the step from build 11 to 12, both in the menu and in nextLevel.
 */
#include "play/progress.h"

#include <functional>

#include "platform/core/services.h"
#include "platform/core/start_hooks.h"
#include "platform/core/world.h"
#include "platform/scene/settings.h"

namespace progress {

namespace {
// Every write of progress goes to the device at once.
void write(ef::Settings& settings, std::string_view key, int value) {
    settings.setInt(key, value);
    settings.flush();
}
}  // namespace

void keepProgressRising(ef::Settings& settings) {
    settings.keepLarger(kSaveEasy);
    settings.keepLarger(kSaveNormal);
}

void createKeys(ef::Settings& settings, ef::Services& services) {
    keepProgressRising(settings);
    if (!settings.hasKey(kRateOpenMap))
        write(settings, kRateOpenMap, services.randomInt(0, 100) < 50 ? 1 : 0);
    if (!settings.hasKey(kItemSkip)) write(settings, kItemSkip, kStartSkipItems);
    if (!settings.hasKey(kSaveEasy)) write(settings, kSaveEasy, kEasyNoneWon);
    if (!settings.hasKey(kSaveNormal)) write(settings, kSaveNormal, kNormalNoneWon);
    if (!settings.hasKey(kOpenNormal)) write(settings, kOpenNormal, 0);
    // This runs on each call, not only for a missing key: once easy level 20 is won (value 21),
    // the track is opened even if the key already held 0.
    if (settings.getInt(kSaveEasy) >= kLastEasyBuild) write(settings, kOpenNormal, 1);
}

std::optional<Candidate> winCandidate(int build) {
    if (build <= kLastEasyBuild) return Candidate{kSaveEasy, build};
    // Build 22 is stored as 102, just past the 100 that stands for no normal win.
    if (build <= kLastNormalBuild) return Candidate{kSaveNormal, build + kNormalStoredOffset};
    return std::nullopt;
}

bool storeWin(ef::Settings& settings, int build, const std::function<void(ef::Settings&)>& alongside) {
    keepProgressRising(settings);
    settings.flush();
    // The menu creates this key on its first start; without it a win is not handled at all.
    if (!settings.hasKey(kSaveEasy)) return false;
    if (alongside) alongside(settings);
    // Both branches flush, so what `alongside` set is saved even when an older level is won again
    // and the progress value stays.
    if (auto c = winCandidate(build); c && c->value >= settings.getInt(c->key))
        write(settings, c->key, c->value);
    else
        settings.flush();
    return true;
}

bool easyUnlocked(const ef::Settings& settings, int level) {
    if (level == 1) return true;
    // Builds run one ahead of levels, so the stored build is also the next level's number: winning
    // level 1 stores 2, which unlocks level 2.
    return level >= 2 && level <= kEasyLevels && level <= settings.getInt(kSaveEasy);
}

bool normalUnlocked(const ef::Settings& settings, int level) {
    if (level == 1) return true;
    // Winning normal level 1 stores 102, and 2 + 100 <= 102 unlocks level 2.
    return level >= 2 && level <= kNormalButtons && level + kNormalNoneWon <= settings.getInt(kSaveNormal);
}

bool levelWon(const ef::Settings& settings, int build) {
    // Without the lower bound, builds 0 and 1 would count as won on a fresh store, whose value is
    // 1.
    if (build >= kFirstEasyBuild && build <= kLastEasyBuild) return build <= settings.getInt(kSaveEasy);
    if (build >= kFirstNormalBuild && build <= kLastNormalBuild)
        return build + kNormalStoredOffset <= settings.getInt(kSaveNormal);
    return false;
}

namespace {
int pageOf(int level, int levels) {
    if (level < 1) level = 1;
    if (level > levels) level = levels;
    // Levels 1 to 10 give page 1 and level 11 gives page 2; the clamps above keep the page within
    // the list.
    return (level - 1) / 10 + 1;
}
}  // namespace

int newestEasyPage(const ef::Settings& settings) {
    int newest = 1;
    // The loop stops at the last button, so with all easy levels won (value 21) the newest is 20,
    // on page 2.
    for (int n = 2; n <= kEasyLevels; ++n)
        if (easyUnlocked(settings, n)) newest = n;
    return pageOf(newest, kEasyLevels);
}

int newestNormalPage(const ef::Settings& settings) {
    int newest = 1;
    for (int n = 2; n <= kNormalButtons; ++n)
        if (normalUnlocked(settings, n)) newest = n;
    return pageOf(newest, kNormalButtons);
}

bool normalTrackOpen(const ef::Settings& settings) {
    return settings.getInt(kOpenNormal) == 1;
}

bool ratingGateActive(const ef::Settings& settings) {
    return settings.getInt(kRateOpenMap) == 1;
}

bool ratingGateHoldsLevelButton(const ef::Settings& settings, int build) {
    return build == kRatingGateBuild + 1 && ratingGateActive(settings);
}

bool ratingGateShowsTips(const ef::Settings& settings, const ef::LocalDate& today) {
    return ratingGateActive(settings) && today.month != 2;
}

int skipItems(const ef::Settings& settings) {
    return settings.getInt(kItemSkip);
}

Next nextLevel(const ef::Settings& settings, int build) {
    // Only build 11 is diverted. Elsewhere the next build follows directly, so the last easy level
    // (21) leads to the first normal one (22).
    if (build == kRatingGateBuild && ratingGateActive(settings)) return {kMenuBuild, true};
    return {build + 1, false};
}

}  // namespace progress

namespace {
// A level started directly on a fresh store (no menu run yet) must still find the keys a win needs,
// so the menu's keys are created, where absent, as soon as the game starts.
void createKeysAtStart(ef::World& world) {
    progress::createKeys(world.settings(), world.services());
}
EF_GAME_START(createKeysAtStart);
}  // namespace
