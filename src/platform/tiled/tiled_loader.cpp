/*
 * Builds a Tiled map into world objects and reports faults as text. buildTiledScene, registered
 * for ".tmj" scenes, parses the map and runs a LevelBuilder, whose helpers throw BuildFault from
 * any depth. Building has two halves: first the units, the kit, the terrain and the objects are
 * made, then links, map properties and object properties fill in the fields, so a reference can
 * name an object that comes later in the map. Roots are made hidden and listed in the result, with
 * those meant to be seen listed a second time. The records of placed objects serve both the id
 * lookup and the later passes.
 */
#include "platform/tiled/tiled_loader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/core/pictures.h"
#include "platform/core/registry.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/physics/shape_colliders.h"
#include "platform/scene/asset_cache.h"
#include "platform/scene/scene_loader.h"
#include "platform/tiled/tiled_level.h"
#include "platform/tiled/tiled_member_types.h"
#include "platform/tiled/tiled_terrain.h"

namespace ef {

namespace tiled {

namespace {

using nlohmann::json;

std::string inQuotes(std::string_view s) {
    return "'" + std::string(s) + "'";
}

json vec(Vec2 v) {
    return json::array({v.x, v.y});
}

// A field reader context for loader-made fields, which hold no references.
class NoPaths : public FieldContext {
  public:
    // Reports an error instead of a bare null, so a reference among loader-made fields fails the
    // level with a reason.
    GameObject* resolve(std::string_view path, std::string& error) const override {
        error = "no path expected here: '" + std::string(path) + "'";
        return nullptr;
    }
};

// Gives the first part of a terrain object's name, as in "solid_12".
const char* kindName(TileKind k) {
    switch (k) {
        case TileKind::Solid:
            return "solid";
        case TileKind::Slope:
            return "slope";
        case TileKind::Ledge:
            return "ledge";
        case TileKind::Hazard:
            return "hazard";
    }
    return "piece";
}

// Slashes are allowed, so a type may name a prefab in a subfolder; dots are not, so a type cannot
// hold "..".
bool validType(const std::string& t) {
    return !t.empty() &&
           t.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-/") ==
               std::string::npos;
}

bool fileExists(const std::string& path) {
    return static_cast<bool>(std::ifstream(path));
}

// Tiled's flips of a placed tile (diagonal first, then horizontal, then vertical) as what a sprite
// does: a mirror left to right, then a turn clockwise on screen by quarter turns.
void tileTurn(const PlacedTile& t, int& quarters, bool& mirror) {
    // A 2 by 2 matrix acting on column vectors: in a * b, b is applied first.
    struct M {
        int a, b, c, d;  // [[a b] [c d]], y pointing down
        M operator*(const M& o) const {
            return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d};
        }
        bool operator==(const M&) const = default;
    };
    // `quarter` sends right (1, 0) to (0, 1), which is down on screen as y points down: a
    // clockwise turn.
    const M id{1, 0, 0, 1}, h{-1, 0, 0, 1}, v{1, 0, 0, -1}, diag{0, 1, 1, 0}, quarter{0, -1, 1, 0};
    // Read from right to left: diagonal, horizontal, vertical. With D and H set this gives h *
    // diag = [[0 -1] [1 0]], which is `quarter` itself: one turn, no mirror.
    M want = (t.flipV ? v : id) * (t.flipH ? h : id) * (t.flipD ? diag : id);
    M turn = id;
    // Four turns with and without a mirror are eight different matrices, one for each combination
    // of the three flips. A vertical flip alone comes out as two quarter turns plus the mirror, a
    // diagonal one as three plus the mirror.
    for (quarters = 0; quarters < 4; ++quarters, turn = quarter * turn)
        for (bool m : {false, true})
            if (turn * (m ? h : id) == want) {
                mirror = m;
                return;
            }
    quarters = 0;
    mirror = false;
}

}  // namespace

// For a map 20 by 10 units at 32 pixels per unit, pixel (0, 0) becomes (-10, 5) and pixel (320,
// 160) becomes (0, 0).
Vec2 Units::point(double px, double py) const {
    return {static_cast<float>(px / ppu) - halfW, halfH - static_cast<float>(py / ppu)};
}

// Never returns, which is why callers use a pointer right after the check that fails on null.
void LevelBuilder::fail(const std::string& where, const std::string& problem) const {
    throw BuildFault{where + ": " + problem};
}

std::string LevelBuilder::objectWhere(const MapObject& o) const {
    return map_.file + ": object " + (o.name.empty() ? "" : inQuotes(o.name) + " ") + "(id " +
           std::to_string(o.id) + ")";
}

// The object stays hidden while the level is being built; `shown` just records it among the roots
// to be shown.
GameObject& LevelBuilder::newRoot(const std::string& name, bool shown) {
    GameObject& obj = world_.createObject(name);
    obj.setShown(false);
    out_.roots.push_back(&obj);
    if (shown) out_.shownRoots.push_back(&obj);
    return obj;
}

// For components whose values the loader makes itself, given as field name to value. An unknown
// class, an unknown field or a refused value ends the build.
Component& LevelBuilder::addComponent(GameObject& obj, const std::string& cls, const json& fields,
                                      const std::string& where) {
    const ClassInfo* info = Registry::instance().find(cls);
    if (!info) fail(where, "the engine has no component class " + inQuotes(cls));
    Component& c = obj.add(*info);
    NoPaths ctx;
    for (auto& [name, value] : fields.items()) {
        const FieldInfo* f = info->field(name);
        if (!f) fail(where, cls + " has no field " + inQuotes(name));
        if (std::string err = f->read(c, value, ctx); !err.empty())
            fail(where, cls + "." + name + ": " + err);
    }
    return c;
}

// Must run before anything is placed, since all conversions use `units_`.
void LevelBuilder::readUnits() {
    units_.ppu = kDefaultPixelsPerUnit;
    if (const Property* p = findProperty(map_.properties, "pixelsPerUnit")) {
        // The type is checked first, because get<double>() would throw on a text.
        if (p->type != "float" && p->type != "int")
            fail(map_.file + ": map property 'pixelsPerUnit'",
                 "expected a float, got a " + p->type + " property");
        // Within this range every pixel coordinate a map may hold lands within the scene number
        // limit, far from where float sums overflow.
        double ppu = p->value.get<double>();
        // Written as a negated range, so a value that compares false with everything is refused as
        // well.
        if (!(ppu >= 1 && ppu <= 10000))
            fail(map_.file + ": map property 'pixelsPerUnit'",
                 "must lie between 1 and 10000, got " + detail::describeJson(p->value));
        units_.ppu = static_cast<float>(ppu);
    }
    // With 32-pixel tiles at 64 pixels per unit a column is 0.5 units wide, and 40 columns give a
    // half width of 10.
    units_.tileW = map_.tileWidth / units_.ppu;
    units_.tileH = map_.tileHeight / units_.ppu;
    units_.halfW = map_.width * units_.tileW / 2;
    units_.halfH = map_.height * units_.tileH / 2;
}

// Makes one root per layer and a child for each piece that mergeLayer returns. Pieces are measured
// in tiles from the map's bottom left and converted here.
void LevelBuilder::buildTerrain(const TileLayer& layer) {
    std::string where = map_.file + ": layer " + inQuotes(layer.name);
    // Refused rather than ignored, so a designer does not set something that has no effect.
    if (!layer.properties.empty())
        fail(where + ": property " + inQuotes(layer.properties.front().name),
             "tile layers take no properties");
    std::vector<TerrainPiece> pieces;
    if (std::string err = mergeLayer(map_, layer, pieces); !err.empty()) throw BuildFault{err};
    GameObject& root = newRoot(layer.name.empty() ? "tiles" : layer.name, true);
    // Tiled's layer offset is in pixels with y down, hence the sign change. It sits on the root,
    // so it moves the pieces and the picture tiles alike.
    root.setPosition({layer.offset.x / units_.ppu, -layer.offset.y / units_.ppu, 0});
    for (const TerrainPiece& p : pieces) {
        const TileDef& s = p.def;
        Vec2 lo = units_.tile(p.min);
        Vec2 size{p.size.x * units_.tileW, p.size.y * units_.tileH};
        // Colliders and sprites are centred on their object, so the object stands in the middle of
        // its piece: from x = 2 with width 3, at 3.5.
        Vec2 centre = lo + size * 0.5f;
        // The counter runs on across layers and is shared with the picture tiles, so the generated
        // numbers do not repeat within a level.
        GameObject& obj =
            world_.createObject(std::string(kindName(s.kind)) + "_" + std::to_string(pieceCount_++), &root);
        obj.setLocalPosition({centre, 0});
        if (!s.tag.empty()) obj.setTag(s.tag);
        std::string at = where + ": " + obj.name();
        // Hazards draw in front of the ground they lie in; everything here is static.
        json sprite = {{"look", s.look},
                       {"size", vec(size)},
                       {"sortingLayer", "terrain"},
                       {"order", s.kind == TileKind::Hazard ? 1 : 0}};
        if (s.kind == TileKind::Slope) {
            json pts = json::array();
            // Outline points are converted to world units and then taken relative to the centre,
            // as the collider belongs to an object placed there.
            for (Vec2 t : p.outline) pts.push_back(vec(units_.tile(t) - centre));
            json poly = {{"points", pts}};
            // A negative friction means the tile names none, so the collider keeps its default.
            if (s.friction >= 0) poly["friction"] = s.friction;
            addComponent(obj, "PolygonCollider", poly, at);
            // The collider is already made; without a look there is nothing to draw.
            if (s.look.empty()) continue;
            // The ramp is a triangle rising towards its high side over a block as high as its low side.
            float low = std::min(s.left, s.right) * units_.tileH,
                  rise = std::fabs(s.right - s.left) * units_.tileH;
            GameObject& ramp = world_.createObject("ramp", &obj);
            // With heights 0.5 and 1, tiles 1 unit high and a piece 1 unit high, low and rise are
            // both 0.5: the ramp's centre lies at -0.5 + 0.5 + 0.25 = 0.25, the base's at -0.5 +
            // 0.25 = -0.25.
            ramp.setLocalPosition({0, -size.y / 2 + low + rise / 2, 0});
            sprite["size"] = vec({size.x, rise});
            // The look is taken to rise to the right, so a slope that is higher on its left is
            // mirrored.
            sprite["flipX"] = s.left > s.right;
            addComponent(ramp, "Sprite", sprite, at);
            // A slope that starts at the bottom of its tile has no block below it.
            if (low > 0 && !s.baseLook.empty()) {
                GameObject& base = world_.createObject("base", &obj);
                base.setLocalPosition({0, -size.y / 2 + low / 2, 0});
                addComponent(
                    base, "Sprite",
                    {{"look", s.baseLook}, {"size", vec({size.x, low})}, {"sortingLayer", "terrain"}}, at);
            }
            continue;
        }
        json box = {{"size", vec(size)}};
        if (s.kind == TileKind::Ledge) box["oneWay"] = true;
        // A hazard is a trigger: it reports contact but does not hold bodies up.
        if (s.kind == TileKind::Hazard) box["isTrigger"] = true;
        if (s.friction >= 0) box["friction"] = s.friction;
        addComponent(obj, "BoxCollider", box, at);
        if (!s.look.empty()) addComponent(obj, "Sprite", sprite, at);
    }
    // Under the same root, so these tiles share the layer's offset and visibility.
    buildPictureTiles(layer, root);
}

// The path and the rectangle make up the name, as in "picture:a.png#0,32,32,32", so equal cuts of
// a picture share a name and different ones cannot overwrite each other.
std::string LevelBuilder::pictureLook(const PictureFile& picture, int x, int y, int w, int h) {
    std::string name = "picture:" + picture.path + "#" + std::to_string(x) + "," + std::to_string(y) + "," +
                       std::to_string(w) + "," + std::to_string(h);
    world_.services().pictureLooks().put(name, PictureLook{picture.path, x, y, w, h, picture.stamp});
    return name;
}

std::string LevelBuilder::filePictureLook(const Property& p, const std::string& where) {
    std::string file = p.value.get<std::string>();
    if (file.empty()) fail(where, "names no picture");
    PictureFile picture;
    std::string err = readNamedPicture(map_, map_.file, file, picture);
    // Listed before the error is raised, so the scene's file list includes the picture even when
    // reading it fails.
    if (!picture.path.empty()) out_.files.push_back(picture.path);
    if (!err.empty()) fail(where, "picture " + inQuotes(file) + ": " + err);
    return pictureLook(picture, 0, 0, static_cast<int>(picture.width), static_cast<int>(picture.height));
}

// Tiles are drawn one by one, unlike the merged pieces, because each cell may show a different
// part of the picture and carry its own flips.
void LevelBuilder::buildPictureTiles(const TileLayer& layer, GameObject& root) {
    for (int r = 0; r < layer.height; ++r)
        for (int c = 0; c < layer.width; ++c) {
            std::string err;
            PlacedTile t = map_.tile(layer.gids[static_cast<size_t>(r) * layer.width + c], err);
            // An empty cell has no tileset, and a tileset without an image gives nothing to draw.
            if (!t.tileset || t.tileset->image.empty()) continue;
            // A tile with a look of its own shows that look over its piece instead.
            if (t.info && findProperty(t.info->properties, "look")) continue;
            const Tileset& ts = *t.tileset;
            int px = 0, py = 0;
            ts.tileOrigin(t.id, px, py);
            int quarters = 0;
            bool mirror = false;
            tileTurn(t, quarters, mirror);
            // A tile larger than the map's cells stands on the cell's bottom left corner, as in Tiled.
            Vec2 size{ts.tileWidth / units_.ppu, ts.tileHeight / units_.ppu};
            // Rows count from the top but units_.tile() from the bottom: in a layer 10 high, row 0
            // becomes 9. Adding half the tile's own size puts its bottom left corner on the
            // cell's.
            Vec2 centre =
                units_.tile({static_cast<float>(c), static_cast<float>(layer.height - 1 - r)}) + size * 0.5f;
            // After a quarter turn the sprite's width runs up the screen. A 1 by 2 tile is
            // therefore sized 2 by 1, so that once turned it again covers the 1 by 2 area the
            // centre was worked out for.
            if (quarters % 2) std::swap(size.x, size.y);
            GameObject& obj = world_.createObject("picture_" + std::to_string(pieceCount_++), &root);
            obj.setLocalPosition({centre, 0});
            // `quarters` counts clockwise turns, while positive angles turn counterclockwise with
            // y up.
            obj.setLocalRotation(-90.0f * static_cast<float>(quarters));
            // Hazard pictures get the same order as hazard pieces, in front of the ground.
            bool hazard = t.info && t.info->type == "hazard";
            addComponent(obj, "Sprite",
                         {{"look", pictureLook(ts.picture, px, py, ts.tileWidth, ts.tileHeight)},
                          {"size", vec(size)},
                          {"sortingLayer", "terrain"},
                          {"order", hazard ? 1 : 0},
                          {"flipX", mirror}},
                         map_.file + ": layer " + inQuotes(layer.name));
        }
}

// Creates the object and places it, but leaves its custom properties alone: they may refer to
// objects not made yet, so applyObjectProperties sets them once the map is complete.
void LevelBuilder::buildObject(const MapObject& o) {
    const std::string where = objectWhere(o);
    std::string type = o.type;
    // A tile object without a type of its own takes the one its tile has in the tileset.
    if (type.empty() && o.shape == Shape::Tile) {
        std::string err;
        PlacedTile t = map_.tile(o.gid, err);
        if (!err.empty()) fail(where, err);
        if (t.info) type = t.info->type;
    }
    if (type.empty()) fail(where, "the object has no type: give it the name of a prefab or a built-in kind");
    if (o.shape == Shape::Text) fail(where, "text objects are not supported");

    // The anchor: a rectangle's or a tile's centre, else the object's own point; Tiled rotates
    // clockwise about (x, y), y pointing down.
    double dx = 0, dy = 0;
    if (o.shape == Shape::Rectangle || o.shape == Shape::Ellipse) dx = o.width / 2, dy = o.height / 2;
    // Tile objects hang from their bottom left corner in Tiled, so the centre lies above (x, y),
    // at a smaller y.
    if (o.shape == Shape::Tile) dx = o.width / 2, dy = -o.height / 2;
    double r = o.rotation * 3.14159265358979 / 180;
    // A 40 by 20 rectangle at (100, 50) turned by 90 degrees has dx = 20, dy = 10, and its centre
    // lands at (100 - 10, 50 + 20) = (90, 70).
    double ax = o.x + dx * std::cos(r) - dy * std::sin(r), ay = o.y + dx * std::sin(r) + dy * std::cos(r);
    Vec2 anchor = units_.point(ax, ay);
    std::string name = o.name.empty() ? type + "_" + std::to_string(o.id) : o.name;
    // The slash separates the steps of a scene path, so byPath could not find a root whose name
    // holds one.
    if (name.find('/') != std::string::npos) fail(where, "an object name cannot hold '/'");

    GameObject* obj = nullptr;
    if (type == "collider" || type == "outline" || type == "marker") {
        obj = &newRoot(name, o.visible);
        buildBuiltIn(o, *obj);
    } else {
        // The type "enemies/bat" leads to "prefabs/enemies/bat.json".
        std::string prefab = "prefabs/" + type + ".json";
        if (!validType(type) || !checkAssetPath(prefab).empty())
            fail(where, "the type " + inQuotes(type) + " cannot name a prefab (letters, digits, _ - / only)");
        // Asked before loading, so a mistyped type gets its own message instead of a file error
        // from the asset cache.
        if (!fileExists(world_.assetPath(prefab)))
            fail(where,
                 "unknown object type " + inQuotes(type) + ": no built-in kind and no prefab " + prefab);
        std::string err;
        GameObject* tmpl = world_.assets().prefab(prefab, err);
        if (!tmpl) fail(where, "prefab " + prefab + ": " + err);
        obj = &world_.spawnHidden(*tmpl);
        obj->setName(name);
        out_.roots.push_back(obj);
        // Shown only when neither the map object nor the prefab is hidden.
        if (o.visible && tmpl->shownSelf()) out_.shownRoots.push_back(obj);
    }
    // x and y come from the map; z stays as the prefab has it.
    obj->setPosition({anchor, obj->position().z});
    // Tiled's angles run clockwise and the world's counterclockwise.
    obj->setRotation(static_cast<float>(-o.rotation));
    byId_[o.id] = obj;
    // Keeps the map's order and points into the map, which must therefore outlive the builder.
    placed_.emplace_back(&o, obj);
}

// Gives a "collider", "outline" or "marker" object its component, chosen by shape. Sizes and
// points are in the object's own frame: buildObject applies the position and rotation afterwards.
void LevelBuilder::buildBuiltIn(const MapObject& o, GameObject& obj) {
    const std::string where = objectWhere(o);
    const float ppu = units_.ppu;
    Vec2 size{static_cast<float>(o.width / ppu), static_cast<float>(o.height / ppu)};
    std::vector<Vec2> pts;
    // Polygon and polyline points are relative to the object's own point, so they need the scale
    // and the y flip but no offset.
    for (Vec2 p : o.points) pts.push_back({p.x / ppu, -p.y / ppu});
    // A rectangle has no points in the map; its corners are made around the centre, which is where
    // buildObject anchors it.
    if (o.shape == Shape::Rectangle && o.type == "outline") {
        Vec2 h = size * 0.5f;
        pts = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    }
    auto points = [](const std::vector<Vec2>& v) {
        json a = json::array();
        for (Vec2 p : v) a.push_back(vec(p));
        return a;
    };
    // A marker gets no collider. It is a named place for links and references to point at.
    if (o.type == "marker") {
        if (o.shape != Shape::Point && o.shape != Shape::Rectangle)
            fail(where, "a marker is a point or a rectangle");
    } else if (o.type == "outline") {
        // A polyline stays open, while a polygon or rectangle closes back to its first point.
        bool loop = o.shape != Shape::Polyline;
        if (o.shape != Shape::Polygon && o.shape != Shape::Polyline && o.shape != Shape::Rectangle)
            fail(where, "an outline is a polygon, a polyline or a rectangle");
        addComponent(obj, "ChainCollider", {{"points", points(pts)}, {"loop", loop}}, where);
    } else if (o.shape == Shape::Rectangle) {
        addComponent(obj, "BoxCollider", {{"size", vec(size)}}, where);
    } else if (o.shape == Shape::Ellipse) {
        // The pixel sizes are compared exactly, so even a slightly oval ellipse is refused.
        if (o.width != o.height) fail(where, "an ellipse collider must be a circle (equal width and height)");
        // A circle 64 pixels wide at 32 pixels per unit has size 2 and radius 1.
        addComponent(obj, "CircleCollider", {{"radius", size.x / 2}}, where);
    } else if (o.shape == Shape::Polygon) {
        // A PolygonCollider takes convex shapes; a chain has no such limit, hence the advice in
        // the message.
        if (std::string err = convexFault(pts); !err.empty())
            fail(where, "polygon: " + err + "; use the type 'outline' for a terrain outline");
        addComponent(obj, "PolygonCollider", {{"points", points(pts)}}, where);
    } else if (o.shape == Shape::Polyline) {
        addComponent(obj, "ChainCollider", {{"points", points(pts)}, {"loop", false}}, where);
    } else {
        fail(where, "a collider is a rectangle, a circle, a polygon or a polyline");
    }
    if (const Property* look = findProperty(o.properties, "look")) {
        const std::string at = where + ": property 'look'";
        if (look->type != "string" && look->type != "file")
            fail(at, "expected a string (a look's name) or a file (a picture)");
        // The sprite is sized from the object's width and height, so only the two shapes measured
        // that way qualify.
        if (o.shape != Shape::Rectangle && o.shape != Shape::Ellipse)
            fail(at, "only rectangles and circles draw a look");
        json name = look->type == "file" ? json(filePictureLook(*look, at)) : look->value;
        addComponent(obj, "Sprite", {{"look", name}, {"size", vec(size)}, {"sortingLayer", "terrain"}},
                     where);
    }
}

// Goes from name to child, component and field, and fails at the first step that finds nothing, so
// a normal return means that `component` is set.
const FieldInfo& LevelBuilder::fieldFor(GameObject& obj, const std::string& name, const std::string& where,
                                        Component*& component) const {
    FieldName fn;
    if (!splitFieldName(name, fn))
        fail(where, "unknown property: name a field as \"Class.field\" (or \"child/path/Class.field\")");
    GameObject* target = fn.child.empty() ? &obj : obj.find(fn.child);
    if (!target) fail(where, "the object has no child " + inQuotes(fn.child));
    std::string err;
    component = componentFor(*target, fn.cls, err);
    if (!component) fail(where, err);
    const FieldInfo* f = component->classInfo().field(fn.field);
    if (!f) fail(where, fn.cls + " has no field " + inQuotes(fn.field));
    return *f;
}

// "arm/Sprite" with the member "order": 3 becomes the int property "arm/Sprite.order" of value 3.
// The passes that follow then need to know just one form.
Properties LevelBuilder::expandClassProperties(const Properties& in, const std::string& objectWhere) const {
    Properties out;
    for (const Property& p : in) {
        size_t slash = p.name.rfind('/');
        std::string last = slash == std::string::npos ? p.name : p.name.substr(slash + 1);
        // Named after its class; Tiled leaves the type out when it saves without the project.
        const ClassInfo* cls = p.type == "class" && (p.propertyType.empty() || last == p.propertyType)
                                   ? Registry::instance().find(last)
                                   : nullptr;
        if (!cls) {
            // An empty class property saved by a Tiled that had not the project open: it cannot know
            // the class and writes an empty text. It sets nothing, as the empty class property would.
            bool emptyClass = p.type == "string" && p.value == "" && last.find('.') == std::string::npos &&
                              Registry::instance().find(last);
            // Passes on what is not a component's class property, such as "Class.field" itself,
            // even when its value is a vector class.
            if (!emptyClass) out.push_back(p);
            continue;
        }
        // A component's class property: each member Tiled saved sets the field of its name.
        for (auto& [member, value] : p.value.items()) {
            std::string where = objectWhere + ": property " + inQuotes(p.name) + ", member " + inQuotes(member);
            // Preset to the whole member name, because splitIndex leaves `base` alone when there
            // is no index. Below, `base != member` thus tells that an index was given.
            std::string base = member, err;
            int index = 0;
            if (splitIndex(member, base, index, err) && !err.empty()) fail(where, err);
            const FieldInfo* f = cls->field(base);
            if (!f) fail(where, cls->name + " has no field " + inQuotes(base));
            MemberType t = memberType(f->typeName, "");
            // An index and a list field must come together: an index on a plain field and a list
            // without one are both faults.
            if (t.list != (base != member))
                fail(where, t.list ? "a list field takes numbered members: " + base + "[0], " + base + "[1], ..."
                                   : base + " is no list: it takes no [index]");
            std::string type = t.tiledType();
            // A float such as 2.0 may be saved as 2; calling it an int keeps type and value in
            // step, and toFieldJson takes an int for a float field.
            if (type == "float" && value.is_number_integer()) type = "int";
            bool ok = (type == "bool" && value.is_boolean()) || (type == "int" && value.is_number_integer()) ||
                      (type == "float" && value.is_number()) || (type == "string" && value.is_string()) ||
                      (type == "color" && value.is_string()) || (type == "class" && value.is_object()) ||
                      (type == "object" && value.is_number_integer() && value.get<long long>() >= 0);
            // Asked before the value's fit, so a field that cannot be set at all is not blamed on
            // its value.
            if (t.kind == MemberType::None) fail(where, "a field of type " + f->typeName + " cannot be set from Tiled");
            if (!ok) fail(where, "the value " + value.dump() + " does not suit a field of type " + f->typeName);
            out.push_back(Property{p.name + "." + member, type, value});
        }
    }
    return out;
}

// Runs after links and map properties, so what is set on the object itself has the last word.
// Plain properties are set in turn; numbered ones wait until their list is complete.
void LevelBuilder::applyObjectProperties(const MapObject& o, GameObject& obj) {
    bool builtIn = o.type == "collider" || o.type == "outline" || o.type == "marker";
    // Numbered properties "Class.field[i]" gather into one list per field, set after the rest.
    std::vector<std::pair<std::string, std::vector<Numbered>>> lists;
    // The lists below keep pointers to these properties, so the container must stay alive and
    // unchanged until the end.
    const Properties props = expandClassProperties(o.properties, objectWhere(o));
    for (const Property& p : props) {
        std::string where = objectWhere(o) + ": property " + inQuotes(p.name);
        if (p.name == "look" && builtIn) continue;  // made with the object
        if (p.name == "tag") {
            if (p.type != "string") fail(where, "expected a string, got a " + p.type + " property");
            obj.setTag(p.value.get<std::string>());
            continue;
        }
        if (p.name == "layer") {
            // The type test comes first, so get<int>() is not called on a text.
            if (p.type != "int" || p.value.get<int>() < 0 || p.value.get<int>() > 31)
                fail(where, "expected an int from 0 to 31");
            obj.setLayer(p.value.get<int>());
            continue;
        }
        std::string base, err;
        int index = 0;
        // True with an error means a malformed index, so both must be checked.
        if (splitIndex(p.name, base, index, err)) {
            if (!err.empty()) fail(where, err);
            // A linear search in a vector keeps the lists in the order in which they first appear,
            // and they are set in that order.
            auto it = std::find_if(lists.begin(), lists.end(), [&](auto& l) { return l.first == base; });
            if (it == lists.end()) it = lists.insert(lists.end(), {base, {}});
            it->second.push_back({&p, index});
            continue;
        }
        Component* c = nullptr;
        const FieldInfo& f = fieldFor(obj, p.name, where, c);
        // setField knows nothing of pictures, so the file is registered first and the resulting
        // look name is set as if it were a string.
        if (p.type == "file" && f.name == "look" && c->classInfo().name == "Sprite") {
            // A picture as the sprite's look.
            Property named{p.name, "string", filePictureLook(p, where)};
            if (err = setField(*c, f, named, *this, &obj); !err.empty()) fail(where, err);
            continue;
        }
        if (err = setField(*c, f, p, *this, &obj); !err.empty()) fail(where, err);
    }
    for (auto& [base, items] : lists) {
        std::string where = objectWhere(o) + ": property " + inQuotes(base + "[...]");
        Component* c = nullptr;
        const FieldInfo& f = fieldFor(obj, base, where, c);
        // Must come before setListField, which uses the indexes as positions.
        if (std::string err = checkNumbering(items); !err.empty()) fail(where, err);
        if (std::string err = setListField(*c, f, items, *this, &obj); !err.empty()) fail(where, err);
    }
}

// Comes last, since links, map properties or object properties may each supply a required field.
// Map objects are searched first so the message can name their id; the pass over the roots then
// covers the kit and the terrain.
void LevelBuilder::checkRequired() const {
    const GameObject* obj = nullptr;
    std::string field;
    for (auto& [o, made] : placed_)
        if (findUnsetRequired(*made, obj, field)) {
            // For the object "door" and a gap in "door/lock", the path is cut after 4 + 1
            // characters, leaving "lock/", so the message shows the property name to type in
            // Tiled.
            std::string child = obj == made ? "" : obj->path().substr(made->path().size() + 1) + "/";
            fail(objectWhere(*o), "the field " + inQuotes(child + field) +
                                      " is required: set it with the property " + inQuotes(child + field));
        }
    for (GameObject* r : out_.roots)
        if (findUnsetRequired(*r, obj, field))
            fail(map_.file + ": object " + inQuotes(obj->path()),
                 "the field " + inQuotes(field) + " is required, but not set");
}

// Knows only objects placed from this map; kit and terrain objects have no Tiled id and are
// reached by path.
GameObject* LevelBuilder::byId(int id, std::string& error) const {
    auto it = byId_.find(id);
    if (it != byId_.end()) return it->second;
    error = "dangling object reference: the map has no object with id " + std::to_string(id);
    return nullptr;
}

// Searches from near to far: below `scope`, then the level's roots, then the whole world. A nearer
// object hides one of the same path further out.
GameObject* LevelBuilder::byPath(std::string_view path, GameObject* scope, std::string& error) const {
    if (scope)
        if (GameObject* o = scope->find(path)) return o;
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : out_.roots) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r;
        // No early failure here: a later root of the same name may have the child that this one
        // lacks.
        if (GameObject* o = r->find(path.substr(slash + 1))) return o;
    }
    if (GameObject* o = world_.find(path)) return o;
    error = "no object at path " + inQuotes(path);
    return nullptr;
}

void LevelBuilder::build() {
    readUnits();
    std::string kit;
    // Maps under "levels/" get the default kit unless "rig" says otherwise; other maps start
    // without one.
    if (map_.file.rfind("levels/", 0) == 0) kit = kDefaultLevelKit;
    if (const Property* rig = findProperty(map_.properties, "rig")) {
        std::string where = map_.file + ": map property 'rig'";
        // True asks for the default kit, even outside "levels/", and false turns it off.
        if (rig->type == "bool")
            kit = rig->value.get<bool>() ? kDefaultLevelKit : "";
        else if (rig->type == "file" || rig->type == "string")
            kit = rig->value.get<std::string>();
        else
            fail(where, "expected a bool or the kit's file, got a " + rig->type + " property");
        // Checked before readKit opens the file; an empty name means no kit.
        if (!kit.empty() && !checkAssetPath(kit).empty()) fail(where, checkAssetPath(kit));
    }
    if (!kit.empty()) {
        readKit(kit);
        buildKit();
    }
    for (const TileLayer& l : map_.tileLayers) buildTerrain(l);
    for (const ObjectLayer& l : map_.objectLayers) {
        if (!l.properties.empty())
            fail(map_.file + ": layer " + inQuotes(l.name) + ": property " +
                     inQuotes(l.properties.front().name),
                 "object layers take no properties");
        for (const MapObject& o : l.objects) buildObject(o);
    }
    // Defaults first, the map's next, each object's own last.
    applyLinks();
    applyMapProperties();
    // By now all objects exist, so a property may refer to one that stands later in the map.
    for (auto& [o, obj] : placed_) applyObjectProperties(*o, *obj);
    checkRequired();
}

}  // namespace tiled

// Returns the fault, or an empty text on success. After a fault `out` still lists the roots made
// up to that point; nothing is destroyed here.
std::string buildTiledScene(World& world, const std::string& file, const std::string& fullPath,
                            BuiltScene& out) {
    tiled::Map map;
    nlohmann::json doc;
    if (std::string err = readJsonFile(fullPath, file, doc); !err.empty()) return err;
    tiled::FullPath onDisk = [&world](const std::string& p) { return world.assetPath(p); };
    // A level pack's map: its pictures stay in the pack, and its faults name the pack.
    const std::string& packRoot = world.options().packRoot;
    bool pack = !packRoot.empty() && file.rfind("levels/", 0) == 0;
    auto named = [&](const std::string& err) {
        // With a pack root ending in "icecave", a fault reads "pack 'icecave': ...".
        return pack ? "pack '" + std::filesystem::path(packRoot).filename().string() + "': " + err : err;
    };
    std::string err = tiled::readMapFrom(doc, onDisk, file, map, pack);
    // Copied before the error is looked at, so the caller learns which files were involved even
    // when the map is refused.
    out.files = map.files;
    if (!err.empty()) return named(err);
    size_t slash = file.rfind('/');
    // "levels/cave.tmj" is first cut to "cave.tmj", then to "cave". A name without a slash is
    // taken from its start.
    out.name = file.substr(slash == std::string::npos ? 0 : slash + 1);
    out.name = out.name.substr(0, out.name.rfind('.'));
    try {
        // The builder is a temporary that refers to `map`, `world` and `out`, and it is gone
        // before any of them.
        tiled::LevelBuilder(world, map, out).build();
    } catch (const tiled::BuildFault& f) {
        return named(f.message);
    }
    return {};
}

namespace {
// The initialiser registers the format during static initialisation; the constant exists just to
// run it, hence maybe_unused.
[[maybe_unused]] const bool kRegistered = [] {
    registerSceneFormat(".tmj", buildTiledScene);
    return true;
}();
}  // namespace

}  // namespace ef
