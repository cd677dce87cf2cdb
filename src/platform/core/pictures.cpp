/*
 * Stores pictures and picture looks by name, with counters that let a reader notice changes
 * without comparing contents.
 */
#include "platform/core/pictures.h"

#include <utility>

namespace ef {

void Pictures::put(const std::string& name, Picture picture) {
    // A new entry starts at version 0, so its first put yields 1 and stays distinct from an absent
    // name.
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

void PictureLooks::put(const std::string& name, PictureLook look) {
    auto [it, added] = looks_.try_emplace(name, look);
    // Putting an identical look again leaves the generation alone.
    if (!added && it->second == look) return;
    it->second = std::move(look);
    ++generation_;
}

const PictureLook* PictureLooks::find(const std::string& name) const {
    auto it = looks_.find(name);
    return it == looks_.end() ? nullptr : &it->second;
}

}  // namespace ef
