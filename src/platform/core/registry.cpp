/*
 * Holds the registered component classes and static flags, and uses their field descriptions to
 * check an object tree for missing required values. Lookup by type goes through the class name.
 */
#include "platform/core/registry.h"

#include <cstdio>
#include <exception>

#include "platform/core/game_object.h"

namespace ef {

const FieldInfo* ClassInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* ClassInfo::operation(std::string_view n) const {
    for (auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

Registry& Registry::instance() {
    // Built on first use, so registrars running during static initialisation in other source files
    // find it ready.
    static Registry r;
    return r;
}

ClassInfo& Registry::add(std::string name, std::type_index type) {
    if (classes_.count(name)) {
        std::fprintf(stderr, "emberfrost: component class '%s' registered twice\n", name.c_str());
        std::terminate();
    }
    auto& info = classes_[name];
    info.name = name;
    info.type = type;
    // A type registered under two names resolves to the later one, while both names stay findable.
    byType_[type] = name;
    return info;
}

const ClassInfo* Registry::find(std::string_view name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : &it->second;
}

const ClassInfo* Registry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : find(it->second);
}

// Depth-first search that stops at the first hit; the outputs are untouched when it returns false.
bool findUnsetRequired(const GameObject& root, const GameObject*& object, std::string& field) {
    for (auto& c : root.components())
        for (const FieldInfo& f : c->classInfo().fields)
            if ((f.required || (f.requiredIf && f.requiredIf(*c))) && !f.isSet(*c)) {
                object = &root;
                field = c->classInfo().name + "." + f.name;
                return true;
            }
    for (const GameObject* child : root.children())
        if (findUnsetRequired(*child, object, field)) return true;
    return false;
}

void Registry::addStatic(StaticInfo s) {
    // The key is copied first because the move below empties s.name.
    std::string key = s.name;
    statics_[key] = std::move(s);
}

}  // namespace ef
