#pragma once
// Times and medals: each level's par (whole seconds, from the build's scene list), the medal a time
// earns against it, and the best time per level, kept in the settings store under "bestTime.<level>"
// in milliseconds. The progress keys are not touched here.

#include <string>
#include <string_view>

namespace ef {
class Settings;
class Scenes;
}  // namespace ef

namespace medals {

enum class Medal { None, Bronze, Silver, Gold };

/// Gold at or under par, silver within 1.5 x par, bronze above; none when the level has no par.
Medal medalFor(int timeMs, int parSeconds);
/// "medal_gold", "medal_silver", "medal_bronze"; empty for none.
std::string_view medalPicture(Medal m);
/// The catalogue key of the medal's name ("medal.gold"); empty for none.
std::string_view medalName(Medal m);

/// The settings key of a level's best time: "bestTime." + the level's scene name.
std::string bestKey(std::string_view level);
/// The best time of a level in milliseconds, 0 when it has none.
int bestTime(const ef::Settings& settings, std::string_view level);
/// Records a winning time: keeps it when the level has no best yet or it beats the best (the caller
/// flushes). Returns true when it is a new best.
bool recordTime(ef::Settings& settings, std::string_view level, int timeMs);
/// The medal of a level's best time against its par in the scene list (none when never timed).
Medal bestMedal(const ef::Settings& settings, const ef::Scenes& scenes, int build);

/// "0:42.5": minutes, seconds and tenths (rounded down, so a shown time never beats the real one).
std::string formatTime(int timeMs);
/// "0:45" for a par.
std::string formatPar(int parSeconds);

}  // namespace medals
