#pragma once
// One registration per component class: its name, fields, static flags and operations. The scene
// loader, UI / animation bindings, template copies and the headless dump all read it.
//
//   class Door : public ef::Component {
//   public:
//       static void describe(ef::ClassBuilder<Door>& c) {
//           c.field("speed", &Door::speed);
//           c.staticField("opened", &Door::opened);
//           c.operation("open", &Door::open);
//       }
//       ...
//   };
//   EF_COMPONENT(Door)            // in door.cpp

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/component.h"
#include "platform/core/field_traits.h"

namespace ef {

struct FieldInfo {
    std::string name;
    std::string typeName;
    /// Reads a JSON value into the field of c; returns an error text, empty on success.
    std::function<std::string(Component& c, const nlohmann::json& j, const FieldContext& ctx)> read;
    /// The field's value as JSON (references as object paths, or null).
    std::function<nlohmann::ordered_json(const Component& c)> write;
    /// Copies the field from src to dst, mapping references inside a copied tree.
    std::function<void(Component& dst, const Component& src, const CopyMap& map)> copy;
    /// The scene must set this field: a scene or level that leaves it empty is refused when it loads.
    bool required = false;
    /// Required only while this holds for the component (after its fields are set); empty: see above.
    std::function<bool(const Component& c)> requiredIf;
    /// Whether the field holds a value: a reference to an object, a non-empty list of such.
    std::function<bool(const Component& c)> isSet;
};

struct StaticInfo {
    std::string name;  // "Class.field"
    std::function<nlohmann::ordered_json()> write;
};

enum class ArgKind { None, Int, Text };

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component& c, int i, const std::string& s)> call;
};

struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> make;
    /// The handlers the class overrides (Handles bits).
    uint16_t handlers = Handles::All;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* field(std::string_view n) const;
    const OperationInfo* operation(std::string_view n) const;
};

/// The first required field left unset on `root` or below, in tree order (the object itself first):
/// fills `object` and `field` ("Class.field") and returns true; false when every one is set.
bool findUnsetRequired(const GameObject& root, const GameObject*& object, std::string& field);

class Registry {
  public:
    static Registry& instance();
    ClassInfo& add(std::string name, std::type_index type);
    const ClassInfo* find(std::string_view name) const;
    const ClassInfo* find(std::type_index type) const;
    /// Every class, sorted by name.
    const std::map<std::string, ClassInfo, std::less<>>& classes() const { return classes_; }
    /// Every static flag, sorted by "Class.field".
    const std::map<std::string, StaticInfo, std::less<>>& statics() const { return statics_; }
    void addStatic(StaticInfo s);

  private:
    std::map<std::string, ClassInfo, std::less<>> classes_;
    std::map<std::type_index, std::string> byType_;
    std::map<std::string, StaticInfo, std::less<>> statics_;
};

template <class T>
class ClassBuilder {
  public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    /// A field loaded from scenes, copied with templates and shown in the dump.
    template <class V>
    ClassBuilder& field(std::string name, V T::*member) {
        FieldInfo f;
        f.name = name;
        f.typeName = FieldTraits<V>::typeName();
        f.read = [member](Component& c, const nlohmann::json& j, const FieldContext& ctx) {
            return FieldTraits<V>::read(j, static_cast<T&>(c).*member, ctx);
        };
        f.write = [member](const Component& c) {
            return FieldTraits<V>::write(static_cast<const T&>(c).*member);
        };
        f.copy = [member](Component& dst, const Component& src, const CopyMap& map) {
            FieldTraits<V>::copy(static_cast<T&>(dst).*member, static_cast<const T&>(src).*member, map);
        };
        f.isSet = [member](const Component& c) { return detail::fieldSet(static_cast<const T&>(c).*member); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    /// Marks the field registered last as one the scene must set (a reference, a binding or a list
    /// of references): `c.field("target", &Lever::target).required();`. A scene, prefab instance or
    /// level leaving it empty is refused when it loads, naming the object and the field.
    ClassBuilder& required() {
        info_.fields.back().required = true;
        return *this;
    }

    /// Like required(), but only for a component whose other fields make this one needed:
    /// `c.field("pos1", &Lever::pos1).requiredIf([](const Lever& l) { return bool(l.target); });`.
    ClassBuilder& requiredIf(std::function<bool(const T&)> when) {
        info_.fields.back().requiredIf = [when = std::move(when)](const Component& c) {
            return when(static_cast<const T&>(c));
        };
        return *this;
    }

    /// A static play flag, shown in the dump under "Class.name".
    template <class V>
    ClassBuilder& staticField(std::string name, V* var) {
        Registry::instance().addStatic(
            StaticInfo{info_.name + "." + name, [var] { return FieldTraits<V>::write(*var); }});
        return *this;
    }

    ClassBuilder& operation(std::string name, void (T::*fn)()) {
        info_.operations.push_back(
            {std::move(name), ArgKind::None,
             [fn](Component& c, int, const std::string&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    ClassBuilder& operation(std::string name, void (T::*fn)(int)) {
        info_.operations.push_back(
            {std::move(name), ArgKind::Int,
             [fn](Component& c, int i, const std::string&) { (static_cast<T&>(c).*fn)(i); }});
        return *this;
    }
    ClassBuilder& operation(std::string name, void (T::*fn)(const std::string&)) {
        info_.operations.push_back(
            {std::move(name), ArgKind::Text,
             [fn](Component& c, int, const std::string& s) { (static_cast<T&>(c).*fn)(s); }});
        return *this;
    }

  private:
    ClassInfo& info_;
};

/// Registers T (and, through T::describe, its fields and operations) under a name.
template <class T>
struct Registrar {
    explicit Registrar(const char* name) {
        ClassInfo& info = Registry::instance().add(name, typeid(T));
        info.make = [] { return std::unique_ptr<Component>(new T()); };
        info.handlers = handlersOf<T>();
        ClassBuilder<T> b(info);
        T::describe(b);
    }
};

#define EF_CONCAT_INNER(a, b) a##b
#define EF_CONCAT(a, b) EF_CONCAT_INNER(a, b)
/// Registers a component class under its own C++ name. Put it in the class's .cpp file.
#define EF_COMPONENT(T) static const ::ef::Registrar<T> EF_CONCAT(efRegistrar_, __LINE__)(#T)
/// Registers a component class under a given name.
#define EF_COMPONENT_NAMED(T, NAME) static const ::ef::Registrar<T> EF_CONCAT(efRegistrar_, __LINE__)(NAME)

}  // namespace ef
