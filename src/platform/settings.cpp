// Placeholder until the settings store lands.
#include "platform/settings.h"

namespace ef {
void Settings::open(const std::string& path, Log* log) {
    path_ = path;
    log_ = log;
}
bool Settings::hasKey(std::string_view key) const {
    // The map's std::less<> comparator lets find() take the string_view directly, without building
    // a std::string.
    return values_.find(key) != values_.end();
}
int Settings::getInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}
void Settings::setInt(std::string_view key, int value) {
    // Unlike find(), operator[] needs a real std::string key. It adds a new key or overwrites the
    // old value.
    values_[std::string(key)] = value;
}
void Settings::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}
bool Settings::flush() {
    return true;
}
}  // namespace ef
