#pragma once
// A label showing the level's name as the player knows it: its track and number from the build
// number ("Easy 12", "Normal 3") and its title from the build's scene list ("Easy 12 — The long way").

#include <string>

#include "platform/core/registry.h"

namespace ef {
class Catalogue;
}

class LevelName : public ef::Component {
  public:
    static void describe(ef::ClassBuilder<LevelName>& c);
    /// Writes the name into the Text on the same object each time the label is shown, and again
    /// when the shown language changes.
    void onEnable() override;
    void onFrame() override;

  private:
    void show();
    unsigned shownGeneration_ = 0;
};

namespace progress {
/// "Easy n" for builds 2 to 21, "Normal n" for builds 22 and above, then " — title" when there is a
/// title; other scenes show their title alone. In the catalogue's shown language.
std::string levelName(const ef::Catalogue& texts, int build, const std::string& title);
/// A level's title in the shown language: the catalogue's "title.<scene name>" where the language
/// has one, else the scene list's title (which is English).
std::string levelTitle(const ef::Catalogue& texts, const std::string& scene, const std::string& title);
}  // namespace progress
