/*
 * Grades a finishing time against a level's par, keeps the smallest time per level in the settings
 * store, and formats both for display. recordTime and bestMedal both read the store through
 * bestTime. Only the time is stored, so bestMedal grades it afresh on each call and a changed par
 * changes the medal.
 */
#include "play/medals.h"

#include <cstdio>

#include "platform/scene/scenes.h"
#include "platform/scene/settings.h"

namespace medals {

Medal medalFor(int timeMs, int parSeconds) {
    if (parSeconds <= 0 || timeMs <= 0) return Medal::None;
    long long par = static_cast<long long>(parSeconds) * 1000;
    if (timeMs <= par) return Medal::Gold;
    // Doubling the time and tripling the par keeps the 1.5 factor in whole numbers. A par of 45 s
    // is 45000, so 67500 ms is still silver (135000 <= 135000) and 67501 ms is bronze.
    if (static_cast<long long>(timeMs) * 2 <= par * 3) return Medal::Silver;
    return Medal::Bronze;
}

std::string_view medalPicture(Medal m) {
    switch (m) {
        case Medal::Gold: return "medal_gold";
        case Medal::Silver: return "medal_silver";
        case Medal::Bronze: return "medal_bronze";
        case Medal::None: break;
    }
    return {};
}

std::string_view medalName(Medal m) {
    switch (m) {
        case Medal::Gold: return "medal.gold";
        case Medal::Silver: return "medal.silver";
        case Medal::Bronze: return "medal.bronze";
        case Medal::None: break;
    }
    return {};
}

std::string bestKey(std::string_view level) {
    return "bestTime." + std::string(level);
}

int bestTime(const ef::Settings& settings, std::string_view level) {
    int best = settings.getInt(bestKey(level), 0);
    // A negative stored value reads as no best, so the next winning time replaces it.
    return best > 0 ? best : 0;
}

bool recordTime(ef::Settings& settings, std::string_view level, int timeMs) {
    if (timeMs <= 0) return false;
    int best = bestTime(settings, level);
    // Equalling the best is not a new best and writes nothing.
    if (best > 0 && timeMs >= best) return false;
    settings.setInt(bestKey(level), timeMs);
    return true;
}

Medal bestMedal(const ef::Settings& settings, const ef::Scenes& scenes, int build) {
    const ef::SceneEntry* e = scenes.byBuild(build);
    if (!e) return Medal::None;
    return medalFor(bestTime(settings, e->name), e->par);
}

std::string formatTime(int timeMs) {
    if (timeMs < 0) timeMs = 0;
    int tenths = timeMs / 100;
    char buf[32];
    // A minute has 600 tenths: 42567 ms is 425 tenths, which gives "0:42.5".
    std::snprintf(buf, sizeof buf, "%d:%02d.%d", tenths / 600, (tenths / 10) % 60, tenths % 10);
    return buf;
}

std::string formatPar(int parSeconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", parSeconds / 60, parSeconds % 60);
    return buf;
}

}  // namespace medals
