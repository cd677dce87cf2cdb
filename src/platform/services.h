#pragma once
// Outside services: random integers, local date, web addresses, package id, quit, image download.

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ef {

class World;

struct LocalDate {
    int year, month, day;
};

class Services {
  public:
    Services(World& world, uint64_t seed);
    ~Services();
    /// Uniform random integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int randomInt(int minInclusive, int maxExclusive);
    /// Seeds the game-rule generator again.
    void seed(uint64_t s);
    /// The device's local date (tests may fix it).
    LocalDate localDate() const;
    void setFixedDate(LocalDate d);
    /// Opens a web address in the user's browser, never through a shell. Only http(s) addresses.
    bool openUrl(const std::string& url);
    /// Addresses asked to open so far (headless runs record instead of opening).
    const std::vector<std::string>& openedUrls() const { return opened_; }
    void setOpenUrlsForReal(bool real) { realOpen_ = real; }
    /// The application's package identifier (build setting).
    std::string packageId() const;
    /// Asks the application to quit at the end of the frame.
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

  private:
    World& world_;
    std::mt19937_64 rng_;
    bool hasFixedDate_ = false;
    LocalDate fixedDate_{};
    std::vector<std::string> opened_;
    bool realOpen_ = false;
    bool quitRequested_ = false;
};

}  // namespace ef
