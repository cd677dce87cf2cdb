#include "platform/core/pictures.h"

#include <utility>

namespace ef {

void Pictures::put(const std::string& name, Picture picture) {
    Entry& e = entries_[name];
    e.picture = std::move(picture);
    ++e.version;
}

const Picture* Pictures::find(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second.picture;
}

uint64_t Pictures::version(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? 0 : it->second.version;
}

}  // namespace ef
