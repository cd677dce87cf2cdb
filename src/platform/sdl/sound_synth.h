#pragma once
// The game's sounds, synthesized at start-up from oscillators and envelopes: mono float samples.

#include <string>
#include <vector>

namespace ef {

/// Names of every sound the game plays ("jump", "death", "win", "click", "door", "pickup", "pop",
/// "throw", "music").
const std::vector<std::string>& soundNames();

/// Mono samples in -1..1 at `rate` Hz for a named sound; empty for an unknown name. "music" is a
/// loop: its end joins its start without a click.
std::vector<float> synthesize(const std::string& name, int rate);

}  // namespace ef
