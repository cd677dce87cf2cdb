#include "platform/run/dump.h"

#include <fstream>
#include <typeinfo>

#include "platform/core/registry.h"
#include "platform/media/animator.h"
#include "platform/scene/scenes.h"
#include "platform/scene/settings.h"
#include "platform/core/world.h"

namespace ef {

using nlohmann::ordered_json;

namespace {

ordered_json vec3(Vec3 v) {
    return {detail::writeFloat(v.x), detail::writeFloat(v.y), detail::writeFloat(v.z)};
}

// What an animator is doing, beside its scene data: the state playing, how far into it, and every
// parameter's value (bools and set triggers as true / false, floats as numbers).
void animatorState(const Animator& a, ordered_json& fields) {
    fields["state"] = a.currentState();
    fields["stateTime"] = detail::writeFloat(a.stateTime());
    ordered_json params = ordered_json::object();
    for (const AnimParameter& p : a.controller.parameters) {
        if (p.type == AnimParameter::Type::Float)
            params[p.name] = detail::writeFloat(a.getFloat(p.name));
        else
            params[p.name] = a.getBool(p.name);
    }
    fields["parameters"] = std::move(params);
}

ordered_json components(const GameObject& obj) {
    ordered_json out = ordered_json::object();
    for (auto& c : obj.components()) {
        const Component& comp = *c;
        const ClassInfo* cls = Registry::instance().find(std::type_index(typeid(comp)));
        std::string base = cls ? cls->name : typeid(comp).name();
        // A second component of one class on the object is "Class#2", a third "Class#3".
        std::string key = base;
        for (int n = 2; out.contains(key); ++n) key = base + "#" + std::to_string(n);
        ordered_json fields;
        fields["enabled"] = c->enabled();
        if (cls)
            for (auto& f : cls->fields) fields[f.name] = f.write(*c);
        if (const auto* anim = dynamic_cast<const Animator*>(c.get())) animatorState(*anim, fields);
        out[key] = std::move(fields);
    }
    return out;
}

}  // namespace

ordered_json makeDump(World& world) {
    ordered_json d;
    d["frame"] = world.frameCount();
    d["build"] = world.scenes().currentBuild();
    d["scene"] = world.scenes().currentName();
    d["clockRate"] = detail::writeFloat(world.time().clockRate());
    ordered_json objects = ordered_json::array();
    for (GameObject* o : world.objects()) {
        if (o->removing()) continue;
        ordered_json j;
        j["path"] = o->path();
        j["tag"] = o->tag();
        j["layer"] = o->layer();
        j["shown"] = o->shown();
        j["position"] = vec3(o->position());
        j["rotation"] = detail::writeFloat(o->rotation());
        j["scale"] = vec3(o->localScale());
        j["components"] = components(*o);
        objects.push_back(std::move(j));
    }
    d["objects"] = std::move(objects);
    ordered_json statics = ordered_json::object();
    for (auto& [name, info] : Registry::instance().statics()) statics[name] = info.write();
    d["statics"] = std::move(statics);
    ordered_json settings = ordered_json::object();
    for (auto& [key, value] : world.settings().values()) settings[key] = value;
    d["settings"] = std::move(settings);
    d["log"] = world.log().lines();
    return d;
}

std::string writeDump(World& world, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return path + ": cannot write the dump";
    // Log lines may quote damaged files byte for byte: bytes that are not UTF-8 are written as
    // U+FFFD so that the dump stays valid JSON.
    out << makeDump(world).dump(2, ' ', false, ordered_json::error_handler_t::replace) << '\n';
    out.flush();
    if (!out) return path + ": cannot write the dump";
    return {};
}

}  // namespace ef
