// Placeholder until services land.
#include "platform/services.h"

namespace ef {
Services::Services(World& world, uint64_t s) : world_(world), rng_(s) {}
Services::~Services() = default;
int Services::randomInt(int lo, int hi) {
    // An empty or reversed range returns before the generator is touched, so it does not advance
    // the random sequence.
    if (hi <= lo) return lo;
    // The distribution includes both ends, hence hi - 1: a call with 0 and 3 yields 0, 1 or 2.
    return std::uniform_int_distribution<int>(lo, hi - 1)(rng_);
}
void Services::seed(uint64_t s) {
    rng_.seed(s);
}
LocalDate Services::localDate() const {
    return fixedDate_;
}
void Services::setFixedDate(LocalDate d) {
    fixedDate_ = d;
    hasFixedDate_ = true;
}
bool Services::openUrl(const std::string& url) {
    opened_.push_back(url);
    return true;
}
std::string Services::packageId() const {
    return EF_PACKAGE_ID;
}
}  // namespace ef
