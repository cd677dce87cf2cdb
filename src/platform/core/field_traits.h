/*
 * Gives each supported field type the same four static functions: typeName, read, write and copy.
 * Code that handles fields picks the FieldTraits specialisation by the C++ type, and the vector
 * version builds on that of its element. read returns an empty text on success and an error
 * message otherwise; references are resolved through FieldContext while reading and redirected
 * through CopyMap while copying. Object references are saved as scene paths, so what they point to
 * must exist before the field is read.
 */
#pragma once
// How each kind of component field is read from scene JSON, written to the dump and copied.

#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ef {

class GameObject;
class Component;

/// What a field reader may ask of the loader.
class FieldContext {
  public:
    virtual ~FieldContext() = default;
    /// The object at a scene path; nullptr and an error text when there is none.
    virtual GameObject* resolve(std::string_view path, std::string& error) const = 0;
};

/// Maps objects of a copied template tree to their copies.
class CopyMap {
  public:
    virtual ~CopyMap() = default;
    /// The copy of `original` if it lies in the copied tree, else `original` itself.
    virtual GameObject* map(GameObject* original) const = 0;
};

/// Binding of a UI or animation event to an operation of a component: object, component class,
/// operation name and an optional int or text argument. Scene data, never game code.
struct Binding {
    // A slot and generation handle, not a pointer, so it turns null once the object is destroyed.
    ObjectRef target;
    // Component and operation stay as text and are looked up at each invoke.
    std::string component;
    std::string operation;
    // Tells an argument of 0 apart from no argument when the binding is written back.
    bool hasArg = false;
    int intArg = 0;
    std::string textArg;
    /// Calls the operation; does nothing when the target is gone or lacks the component.
    void invoke() const;
};

// Declared without a body, so a field of an unsupported type fails to compile. `Enable` exists for
// partial specialisations chosen by a condition, such as the one for enums.
template <class T, class Enable = void>
struct FieldTraits;

namespace detail {
/// Numbers read into float fields, positions and sizes lie within +-kMaxSceneNumber: far beyond any
/// level, and small enough that physics sums over them stay finite.
inline constexpr double kMaxSceneNumber = 1e6;
/// At most 60 characters of a value for an error message (never the whole of a large value).
std::string describeJson(const nlohmann::json& j);
bool readFloat(const nlohmann::json& j, float& out);
nlohmann::ordered_json writeFloat(float v);
std::string objectPath(const GameObject* obj);
}  // namespace detail

template <>
struct FieldTraits<bool> {
    static std::string typeName() { return "bool"; }
    static std::string read(const nlohmann::json& j, bool& v, const FieldContext&) {
        // Strict: the numbers 0 and 1 are not taken as bools.
        if (!j.is_boolean()) return "expected a bool, got " + detail::describeJson(j);
        v = j.get<bool>();
        return {};
    }
    static nlohmann::ordered_json write(bool v) { return v; }
    static void copy(bool& d, const bool& s, const CopyMap&) { d = s; }
};

template <>
struct FieldTraits<int> {
    static std::string typeName() { return "int"; }
    static std::string read(const nlohmann::json& j, int& v, const FieldContext&) {
        // 3.0 is refused as well, since the parser stores it as a floating-point number.
        if (!j.is_number_integer()) return "expected an integer, got " + detail::describeJson(j);
        // Unsigned values are tested on their own first. 18446744073709551615 would turn into -1
        // as a long long and slip through the range test below.
        if (j.is_number_unsigned() && j.get<unsigned long long>() > INT32_MAX)
            return "integer out of range: " + detail::describeJson(j);
        auto x = j.get<long long>();
        if (x < INT32_MIN || x > INT32_MAX) return "integer out of range: " + detail::describeJson(j);
        v = static_cast<int>(x);
        return {};
    }
    static nlohmann::ordered_json write(int v) { return v; }
    static void copy(int& d, const int& s, const CopyMap&) { d = s; }
};

// Enums are stored as plain numbers, so renumbering the enumerators changes the meaning of
// existing scenes. `v` keeps its value when the integer reader reports an error.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string typeName() { return "int"; }
    static std::string read(const nlohmann::json& j, E& v, const FieldContext& ctx) {
        int i = 0;
        auto err = FieldTraits<int>::read(j, i, ctx);
        if (err.empty()) v = static_cast<E>(i);
        return err;
    }
    static nlohmann::ordered_json write(E v) { return static_cast<int>(v); }
    static void copy(E& d, const E& s, const CopyMap&) { d = s; }
};

template <>
struct FieldTraits<float> {
    static std::string typeName() { return "float"; }
    static std::string read(const nlohmann::json& j, float& v, const FieldContext&) {
        if (!detail::readFloat(j, v)) return "expected a number within +-1000000, got " + detail::describeJson(j);
        return {};
    }
    static nlohmann::ordered_json write(float v) { return detail::writeFloat(v); }
    static void copy(float& d, const float& s, const CopyMap&) { d = s; }
};

template <>
struct FieldTraits<std::string> {
    static std::string typeName() { return "text"; }
    static std::string read(const nlohmann::json& j, std::string& v, const FieldContext&) {
        if (!j.is_string()) return "expected a text, got " + detail::describeJson(j);
        v = j.get<std::string>();
        return {};
    }
    static nlohmann::ordered_json write(const std::string& v) { return v; }
    static void copy(std::string& d, const std::string& s, const CopyMap&) { d = s; }
};

template <>
struct FieldTraits<Vec2> {
    static std::string typeName() { return "vector [x, y]"; }
    static std::string read(const nlohmann::json& j, Vec2& v, const FieldContext&) {
        // The order of the tests matters: type and size are settled before j[0] and j[1] are
        // touched. `v.x` may already be changed when the second number fails, so use `v` only
        // after an empty result.
        if (!j.is_array() || j.size() != 2 || !detail::readFloat(j[0], v.x) || !detail::readFloat(j[1], v.y))
            return "expected [x, y], got " + detail::describeJson(j);
        return {};
    }
    static nlohmann::ordered_json write(Vec2 v) { return {detail::writeFloat(v.x), detail::writeFloat(v.y)}; }
    static void copy(Vec2& d, const Vec2& s, const CopyMap&) { d = s; }
};

template <>
struct FieldTraits<Vec3> {
    static std::string typeName() { return "vector [x, y, z]"; }
    static std::string read(const nlohmann::json& j, Vec3& v, const FieldContext&) {
        if (!j.is_array() || (j.size() != 3 && j.size() != 2) || !detail::readFloat(j[0], v.x) ||
            !detail::readFloat(j[1], v.y))
            return "expected [x, y, z], got " + detail::describeJson(j);
        // Two numbers are enough, and z is then reset to 0 whatever `v` held before: [3, 4] reads
        // as (3, 4, 0).
        v.z = 0;
        if (j.size() == 3 && !detail::readFloat(j[2], v.z))
            return "expected [x, y, z], got " + detail::describeJson(j);
        return {};
    }
    static nlohmann::ordered_json write(Vec3 v) {
        return {detail::writeFloat(v.x), detail::writeFloat(v.y), detail::writeFloat(v.z)};
    }
    static void copy(Vec3& d, const Vec3& s, const CopyMap&) { d = s; }
};

template <>
struct FieldTraits<Color> {
    static std::string typeName() { return "colour [r, g, b, a] or \"#RRGGBB[AA]\""; }
    static std::string read(const nlohmann::json& j, Color& v, const FieldContext& ctx);
    static nlohmann::ordered_json write(Color v) {
        return {detail::writeFloat(v.r), detail::writeFloat(v.g), detail::writeFloat(v.b),
                detail::writeFloat(v.a)};
    }
    static void copy(Color& d, const Color& s, const CopyMap&) { d = s; }
};

template <>
struct FieldTraits<ObjectRef> {
    static std::string typeName() { return "object path"; }
    static std::string read(const nlohmann::json& j, ObjectRef& v, const FieldContext& ctx) {
        // null is a valid value that clears the reference; a path that does not resolve is an
        // error.
        if (j.is_null()) {
            v.reset();
            return {};
        }
        if (!j.is_string()) return "expected an object path or null, got " + detail::describeJson(j);
        std::string err;
        GameObject* obj = ctx.resolve(j.get<std::string>(), err);
        if (!obj) return err;
        v = ObjectRef(obj);
        return {};
    }
    static nlohmann::ordered_json write(const ObjectRef& v) {
        if (!v) return nullptr;
        return detail::objectPath(v.get());
    }
    // A reference to an object inside the copied tree moves to that object's copy, while one that
    // points outside keeps its target.
    static void copy(ObjectRef& d, const ObjectRef& s, const CopyMap& map) {
        d = ObjectRef(map.map(s.get()));
    }
};

// A component reference is stored as the path of the owning object only. Reading finds the
// component again by the field's type `T`, so the path needs no component name.
template <class T>
struct FieldTraits<Ref<T>> {
    static std::string typeName() { return "component path"; }
    static std::string read(const nlohmann::json& j, Ref<T>& v, const FieldContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return {};
        }
        if (!j.is_string()) return "expected an object path or null, got " + detail::describeJson(j);
        std::string err;
        GameObject* obj = ctx.resolve(j.get<std::string>(), err);
        if (!obj) return err;
        // The owner must already have its components at this point, or the read fails.
        T* c = obj->template get<T>();
        if (!c) return "object '" + j.get<std::string>() + "' has no component of the field's type";
        v = Ref<T>(c);
        return {};
    }
    static nlohmann::ordered_json write(const Ref<T>& v) {
        if (!v) return nullptr;
        return detail::objectPath(v.owner().get());
    }
    static void copy(Ref<T>& d, const Ref<T>& s, const CopyMap& map) {
        // Cleared first, so an empty source leaves the destination empty rather than with its old
        // target.
        d.reset();
        if (!s) return;
        GameObject* o = map.map(s.owner().get());
        // An unchanged owner means it lies outside the copied tree, so the reference is taken over
        // exactly, without a new search by type.
        if (o == s.owner().get()) {
            d = s;
            return;
        }
        // Same position among the copied object's components.
        d = Ref<T>(o ? o->template get<T>() : nullptr);
    }
};

template <>
struct FieldTraits<Binding> {
    static std::string typeName() { return "binding {target, component, operation[, arg]}"; }
    static std::string read(const nlohmann::json& j, Binding& v, const FieldContext& ctx);
    static nlohmann::ordered_json write(const Binding& v);
    static void copy(Binding& d, const Binding& s, const CopyMap& map) {
        // The names and the argument are the same for the copy; only the target has to be
        // redirected.
        d = s;
        d.target = ObjectRef(map.map(s.target.get()));
    }
};

namespace detail {
// Whether a field holds a value, for fields the scene must set. Plain values always do.
template <class V>
bool fieldSet(const V&) {
    // Even 0, false and an empty text count as set.
    return true;
}
inline bool fieldSet(const ObjectRef& r) {
    return static_cast<bool>(r);
}
template <class T>
bool fieldSet(const Ref<T>& r) {
    return static_cast<bool>(r);
}
inline bool fieldSet(const Binding& b) {
    // A default-constructed binding is unset, and so is one whose target has been destroyed.
    return static_cast<bool>(b.target) && !b.operation.empty();
}
// A list counts as set only if it has elements and each of them is set, so a single null reference
// makes it unset. Overloads for element types in ef must be declared above this one:
// argument-dependent lookup does not search `detail`, and a later overload would lose to the
// generic version that returns true.
template <class T>
bool fieldSet(const std::vector<T>& v) {
    if (v.empty()) return false;
    for (auto& x : v)
        if (!fieldSet(x)) return false;
    return true;
}
}  // namespace detail

template <class T>
struct FieldTraits<std::vector<T>> {
    static std::string typeName() { return "array of " + FieldTraits<T>::typeName(); }
    static std::string read(const nlohmann::json& j, std::vector<T>& v, const FieldContext& ctx) {
        if (!j.is_array()) return "expected an array, got " + detail::describeJson(j);
        // Elements are read into a fresh array, so old contents never mix with new ones and `v`
        // stays untouched if one element fails.
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            auto err = FieldTraits<T>::read(j[i], out[i], ctx);
            // The index is put in front at each level, so a bad value in a nested array reads like
            // "[1]: [0]: expected an integer, got true".
            if (!err.empty()) return "[" + std::to_string(i) + "]: " + err;
        }
        v = std::move(out);
        return {};
    }
    static nlohmann::ordered_json write(const std::vector<T>& v) {
        auto a = nlohmann::ordered_json::array();
        for (auto& x : v) a.push_back(FieldTraits<T>::write(x));
        return a;
    }
    static void copy(std::vector<T>& d, const std::vector<T>& s, const CopyMap& map) {
        // Copied element by element rather than by vector assignment, so that references inside
        // the list are redirected too.
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldTraits<T>::copy(d[i], s[i], map);
    }
};

}  // namespace ef
