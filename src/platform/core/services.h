#pragma once
// Outside services: random integers, local date, web addresses, package id, quit.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ef {

class World;
class ImageDownloads;
class Pictures;
class PictureLooks;

struct LocalDate {
    /// Calendar year, month 1..12, day 1..31.
    int year, month, day;
};

class Services {
  public:
    Services(World& world, uint64_t seed);
    ~Services();
    /// Uniform random integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    /// The same seed gives the same numbers with any standard library (mt19937_64, own mapping).
    int randomInt(int minInclusive, int maxExclusive);
    /// Seeds the game-rule generator again.
    void seed(uint64_t s);
    /// The device's local date (tests may fix it).
    LocalDate localDate() const;
    /// Fixes the date answered from now on (tests, replays).
    void setFixedDate(LocalDate d);
    /// Opens a web address in the user's browser, never through a shell. Only http(s) addresses
    /// without spaces or control characters; others are refused (false) and logged.
    bool openUrl(const std::string& url);
    /// Addresses asked to open so far (headless runs record instead of opening).
    const std::vector<std::string>& openedUrls() const { return opened_; }
    /// Off (the default: tests, headless): record only. On (desktop): also start xdg-open.
    void setOpenUrlsForReal(bool real) { realOpen_ = real; }
    /// Downloads pictures from web addresses (time-out, size cap, http and https only).
    ImageDownloads& downloads() { return *downloads_; }
    /// Pictures made at run time (downloads), drawn by name like any look.
    Pictures& pictures();
    /// Looks cut from the pictures of the levels loaded (a level pack's tilesets and pictures).
    PictureLooks& pictureLooks() { return *pictureLooks_; }
    /// The application's package identifier (build setting).
    std::string packageId() const;
    /// Full screen wanted (the window follows at the end of the frame; headless runs only keep it).
    void setFullscreen(bool on) { fullscreen_ = on; }
    bool fullscreen() const { return fullscreen_; }
    /// The system's language preference ("fr_CA.UTF-8", "pt-BR"): set by the desktop runner from the
    /// environment, empty in headless runs and tests so their texts never depend on the machine.
    void setSystemLocale(std::string locale) { systemLocale_ = std::move(locale); }
    const std::string& systemLocale() const { return systemLocale_; }
    /// Asks the application to quit at the end of the frame.
    void quit() { quitRequested_ = true; }
    /// quit was asked for.
    bool quitRequested() const { return quitRequested_; }
    /// Whether the application can quit at all (a web page cannot, so it offers no way to).
    static constexpr bool canQuit() {
#ifdef __EMSCRIPTEN__
        return false;
#else
        return true;
#endif
    }

  private:
    void reapChildren();

    World& world_;
    std::mt19937_64 rng_;
    bool hasFixedDate_ = false;
    LocalDate fixedDate_{};
    std::vector<std::string> opened_;
    std::vector<pid_t> children_;  // browser launchers not yet reaped
    bool realOpen_ = false;
    bool quitRequested_ = false;
    bool fullscreen_ = false;
    std::string systemLocale_;
    std::unique_ptr<ImageDownloads> downloads_;
    std::unique_ptr<PictureLooks> pictureLooks_;
};

/// Whether openUrl accepts an address: "http://" or "https://" (any case) then a non-empty rest
/// without spaces or control characters.
bool isOpenableUrl(const std::string& url);

}  // namespace ef
