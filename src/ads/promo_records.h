#pragma once
// Records of the cross-promotion panels: the promotion entries (`Obj`, `Obj1`, `Obj2`), read from the
// scene as {"_package": "com.example.app", "_sprite": "look_name"}, and the two text-only records
// `MoreAppObject` and `RewardedInfor`, which nothing in the game fills or reads.

#include <string>
#include <type_traits>

#include "platform/core/field_traits.h"

/// A promoted application's picture, by name: a look from the scene, or a picture downloaded at run
/// time (in the picture store; its size kept here, its pivot at the lower left corner).
struct PromoPicture {
    std::string look;
    int width = 0;
    int height = 0;
    /// Pivot as a fraction of the size; (0, 0) is the lower left corner.
    float pivotX = 0, pivotY = 0;
    /// Made by a download (the dump says so).
    bool downloaded = false;
};

/// One promotion entry.
struct PromoEntry {
    /// The promoted application's package identifier.
    std::string _package;
    /// The name players see on the item ("Ember Tides"); the package is shown only when it is empty.
    std::string _title;
    /// Its picture.
    PromoPicture _sprite;
};

struct Obj : PromoEntry {};
struct Obj1 : PromoEntry {};
struct Obj2 : PromoEntry {};

struct MoreAppObject {
    std::string icon, info, id, name, package_name, status, url;
};

struct RewardedInfor {
    std::string main_type, main_id, default_type, default_id;
};

namespace ef {

/// Promotion entries in scenes: {"_package": text, "_title": text, "_sprite": look name}; every key
/// optional.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_base_of_v<PromoEntry, T>>> {
    static std::string typeName() { return "promotion entry {\"_package\": text, \"_title\": text, \"_sprite\": look}"; }
    static std::string read(const nlohmann::json& j, T& v, const FieldContext&) {
        if (!j.is_object()) return "expected {\"_package\": ..., \"_sprite\": ...}, got " + detail::describeJson(j);
        T out;
        for (auto& [key, value] : j.items()) {
            if (!value.is_string()) return key + ": expected a text, got " + detail::describeJson(value);
            if (key == "_package")
                out._package = value.template get<std::string>();
            else if (key == "_title")
                out._title = value.template get<std::string>();
            else if (key == "_sprite")
                out._sprite.look = value.template get<std::string>();
            else
                return "unknown key '" + key + "' (known: _package, _title, _sprite)";
        }
        v = std::move(out);
        return {};
    }
    static nlohmann::ordered_json write(const T& v) {
        nlohmann::ordered_json j;
        j["_package"] = v._package;
        if (!v._title.empty()) j["_title"] = v._title;
        if (v._sprite.downloaded)
            j["_sprite"] = v._sprite.look + " (" + std::to_string(v._sprite.width) + "x" +
                           std::to_string(v._sprite.height) + ")";
        else
            j["_sprite"] = v._sprite.look;
        return j;
    }
    static void copy(T& d, const T& s, const CopyMap&) { d = s; }
};

}  // namespace ef
