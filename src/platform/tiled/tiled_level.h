#pragma once
// Internal to the Tiled loader: builds one map into the world. tiled_loader.cpp makes the terrain and
// the objects; tiled_kit.cpp reads the level kit and applies links and properties.

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"
#include "platform/tiled/tiled_fields.h"
#include "platform/tiled/tiled_map.h"

namespace ef {
class World;
class GameObject;
class Component;
struct BuiltScene;
}  // namespace ef

namespace ef::tiled {

/// A fault while building; caught by the entry point and returned as text.
struct BuildFault {
    std::string message;
};

/// Tiled pixels (y down, origin top left) to world units (y up, the map's centre at the origin).
struct Units {
    float ppu = 32;
    float tileW = 1;  // world units per tile column
    float tileH = 1;
    float halfW = 0;  // half the map, world units
    float halfH = 0;
    Vec2 point(double px, double py) const;
    /// A point in tile units (y up from the map's bottom left) to world units.
    Vec2 tile(Vec2 t) const { return {t.x * tileW - halfW, t.y * tileH - halfH}; }
};

/// The level kit: prefabs every level of a kind shares, friendly map properties and links.
struct Kit {
    std::string file;
    std::vector<std::string> prefabs;
    /// Map property name -> "Class.field" names it sets on every object of the level with that class.
    std::map<std::string, std::vector<std::string>> properties;
    struct Link {
        std::string field;  // "Class.field"
        std::string to;     // scene path, or "type:<type>[/child/path]"
    };
    std::vector<Link> links;
};

class LevelBuilder : public ObjectLookup {
  public:
    LevelBuilder(World& world, const Map& map, BuiltScene& out) : world_(world), map_(map), out_(out) {}
    /// Builds everything; throws BuildFault.
    void build();

    GameObject* byId(int id, std::string& error) const override;
    GameObject* byPath(std::string_view path, GameObject* scope, std::string& error) const override;

  private:
    [[noreturn]] void fail(const std::string& where, const std::string& problem) const;
    std::string objectWhere(const MapObject& o) const;
    GameObject& newRoot(const std::string& name, bool shown);
    Component& addComponent(GameObject& obj, const std::string& cls, const nlohmann::json& fields,
                            const std::string& where);

    // tiled_loader.cpp
    void readUnits();
    void buildTerrain(const TileLayer& layer);
    /// One sprite per tile drawn from its tileset's picture (tiles without a look of their own).
    void buildPictureTiles(const TileLayer& layer, GameObject& root);
    /// The look name of a rectangle of a picture, registered with the world's picture looks.
    std::string pictureLook(const PictureFile& picture, int x, int y, int w, int h);
    /// The look a `file` property names: the whole picture, checked; fails naming `where`.
    std::string filePictureLook(const Property& p, const std::string& where);
    void buildObject(const MapObject& o);
    void buildBuiltIn(const MapObject& o, GameObject& obj);
    void applyObjectProperties(const MapObject& o, GameObject& obj);
    /// Class properties "[child/path/]Class" of a component class, as the "...Class.field" properties
    /// their members stand for (typed by the fields); other properties as they are.
    Properties expandClassProperties(const Properties& in, const std::string& objectWhere) const;
    /// The field a property "[child/path/]Class.field" names on `obj`, and its component; fails when
    /// there is none.
    const FieldInfo& fieldFor(GameObject& obj, const std::string& name, const std::string& where,
                              Component*& component) const;
    /// Refuses the level when a required field is still empty, naming the map object.
    void checkRequired() const;

    // tiled_kit.cpp
    void readKit(const std::string& file);
    void buildKit();
    void applyLinks();
    void applyMapProperties();
    std::vector<Component*> componentsOfClass(const std::string& cls) const;
    void setEverywhere(const std::string& fieldName, const Property& p, const std::string& where);
    GameObject* linkTarget(const std::string& to, std::string& error) const;

    World& world_;
    const Map& map_;
    BuiltScene& out_;
    Units units_;
    Kit kit_;
    bool hasKit_ = false;
    std::map<int, GameObject*> byId_;
    std::vector<std::pair<const MapObject*, GameObject*>> placed_;
    int pieceCount_ = 0;
};

}  // namespace ef::tiled
