#pragma once
// Internal to the scene loader: builds object trees from JSON object specs in two passes. Pass 1
// makes the objects and adds their components; pass 2 sets the fields, once every object exists, so
// that any path resolves. Nothing is shown here: the caller keeps the roots hidden until it starts them.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ef {

class World;
class GameObject;
class Component;
struct FieldInfo;

class SceneBuilder {
  public:
    /// `file` names the data file in errors. Templates: build prefab templates instead of scene objects.
    SceneBuilder(World& world, std::string file, bool templates);

    /// Pass 1: an object (plain or prefab instance) and its children under `parent`. `label` names it in
    /// errors until it has a name. Returns nullptr on error. A root is made hidden; `shown` receives the
    /// shown flag it declares.
    GameObject* build(const nlohmann::json& spec, GameObject* parent, const std::string& label, bool& shown);
    /// Pass 2: sets every field read in pass 1. False on error.
    bool setFields();

    /// Roots made so far (scene: passed as the scene's roots when resolving paths).
    const std::vector<GameObject*>& roots() const { return roots_; }
    const std::string& error() const { return error_; }

  private:
    struct Pending {
        Component* component;
        const FieldInfo* field;
        const nlohmann::json* value;
        GameObject* scope;  // paths resolve from here first (prefab or instance root); may be null
    };
    bool fail(const std::string& where, const std::string& problem);
    GameObject* buildPlain(const nlohmann::json& spec, GameObject* parent, const std::string& label,
                           bool& shown);
    GameObject* buildInstance(const nlohmann::json& spec, GameObject* parent, const std::string& label,
                              bool& shown);
    bool readTransform(GameObject& obj, const nlohmann::json& spec, bool& shown);
    bool addComponents(GameObject& obj, const nlohmann::json& list, GameObject* scope);
    bool readComponentFields(Component& c, const nlohmann::json& spec, GameObject* scope, bool isOverride);
    bool applyOverrides(GameObject& instance, const nlohmann::json& overrides);
    bool buildChildren(GameObject& obj, const nlohmann::json& list);
    GameObject* resolve(const std::string& path, GameObject* scope, std::string& error) const;
    friend class BuilderResolver;

    World& world_;
    std::string file_;
    bool templates_;
    std::vector<GameObject*> roots_;
    std::vector<Pending> pending_;
    std::string error_;
};

}  // namespace ef
