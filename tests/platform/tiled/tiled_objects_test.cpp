// Object layers of a Tiled map: prefabs named by type, property overrides, object references, the
// level kit and map properties; and the faults that refuse a map, each named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/core/registry.h"
#include "platform/scene/scenes.h"
#include "platform/physics/shape_colliders.h"
#include "platform/core/world.h"

namespace {

// Loads Tiled maps from the test data into a world and checks the objects, fields and references
// that come out. Small probe components offer one field of each kind a map can set, and the
// fixtures' prefabs, kit and maps name them by class and field. The first half reads sound maps
// through Loaded, which loads at construction and keeps the error text. The second half is a table
// of faults: each entry edits the JSON of the good map, loadChanged writes the result to a scratch
// copy of the assets and loads it, and the test looks for the expected parts of the error and an
// empty world.
class TiledProbe : public ef::Component {
  public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    ef::Color tint;
    ef::Vec2 offset;
    ef::ObjectRef target;
    std::vector<ef::ObjectRef> targets;
    std::vector<float> weights;
    // The strings given here are the names that maps, prefabs and the fault table use, as in
    // TiledProbe.count. A renamed field has to be renamed in the fixtures and in the expected
    // errors too.
    static void describe(ef::ClassBuilder<TiledProbe>& c) {
        c.field("flag", &TiledProbe::flag);
        c.field("count", &TiledProbe::count);
        c.field("speed", &TiledProbe::speed);
        c.field("label", &TiledProbe::label);
        c.field("tint", &TiledProbe::tint);
        c.field("offset", &TiledProbe::offset);
        c.field("target", &TiledProbe::target);
        c.field("targets", &TiledProbe::targets);
        c.field("weights", &TiledProbe::weights);
    }
};
EF_COMPONENT(TiledProbe);

// A reference the level must supply.
class TiledNeeds : public ef::Component {
  public:
    ef::ObjectRef aim;
    // A required field left unset makes the whole load fail, which the two RequiredReference cases
    // below depend on.
    static void describe(ef::ClassBuilder<TiledNeeds>& c) { c.field("aim", &TiledNeeds::aim).required(); }
};
EF_COMPONENT(TiledNeeds);

// Sits on child objects such as Hero/Point, so the tests can tell whether a property reaches a
// child by its path and whether a map property reaches every component of a class.
class TiledMark : public ef::Component {
  public:
    int n = 0;
    static void describe(ef::ClassBuilder<TiledMark>& c) { c.field("n", &TiledMark::n); }
};
EF_COMPONENT(TiledMark);

// Belongs to the Rig object that the level kit adds. Its fields are set from outside the object:
// lowX by a map property, door by a link of the kit.
class TiledRig : public ef::Component {
  public:
    float lowX = 0;
    bool lasers = false;
    ef::ObjectRef door;
    static void describe(ef::ClassBuilder<TiledRig>& c) {
        c.field("lowX", &TiledRig::lowX);
        c.field("lasers", &TiledRig::lasers);
        c.field("door", &TiledRig::door);
    }
};
EF_COMPONENT(TiledRig);

// The two literals are joined at compile time, so EF_TEST_DATA has to be defined as a string
// literal, not as a variable.
const std::string kRoot = EF_TEST_DATA "/platform/data/tiled";

// Holds the world together with the result of loading one map into it. Tests assert that error is
// empty before they look at objects; a refused map gives the reason in error instead.
struct Loaded {
    ef::World world{{.assetRoot = kRoot}};
    std::string error;
    explicit Loaded(const std::string& file) { error = world.scenes().loadNow(file); }
    // Throws for an unknown path instead of returning null, so a missing object fails its own test
    // with the path in the message and callers can use the reference unchecked.
    ef::GameObject& at(const std::string& path) {
        ef::GameObject* o = world.find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
};

TEST(TiledObjects, TypeNamesThePrefabAndPropertiesOverrideItsFields) {
    Loaded l("maps/objects.tmj");
    ASSERT_EQ(l.error, "");
    ef::GameObject& hero = l.at("Hero");
    // The prefab named by the object's type brings the component; the map's properties then
    // replace single fields of it.
    auto* p = hero.get<TiledProbe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(hero.tag(), "Player");
    EXPECT_EQ(p->count, 7);
    EXPECT_EQ(p->speed, 2);  // an int property sets a float field
    EXPECT_EQ(p->label, "hi");
    EXPECT_FLOAT_EQ(p->tint.r, 1);
    EXPECT_FLOAT_EQ(p->tint.g, 0);
    // Tiled writes alpha first, so the leading byte, 128 here, has to end up in a and not in r.
    EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);  // #AARRGGBB
    EXPECT_EQ(p->offset, ef::Vec2(1, 2));
    EXPECT_EQ(l.at("Hero/Point").get<TiledMark>()->n, 3);  // child/path/Class.field
}

TEST(TiledObjects, PositionsConvertToWorldUnitsWithYUp) {
    Loaded l("maps/objects.tmj");
    ASSERT_EQ(l.error, "");
    // 10 x 6 tiles of 32 pixels: x from -5 to 5, y from -3 to 3.
    struct Want {
        // A path from the root of the scene, as find takes it.
        std::string path;
        ef::Vec3 position;
        float rotation;
    };
    // A pixel (px, py) becomes (px / 32 - 5, 3 - py / 32), so Goal at (4, 2) comes from pixel
    // (288, 32). Tilted is 2 x 1 with its top left corner at (0, 0): unturned, its centre would be
    // (1, -0.5), and a quarter turn clockwise about the corner takes that to (-0.5, -1). Clockwise
    // is a negative rotation in the world.
    const std::vector<Want> want = {
        {"Hero", {-3.5f, 0, 0}, 0},         // rectangle: its centre
        {"Goal", {4, 2, 0}, 0},             // point
        {"thing_3", {-2.5f, -2.5f, 0}, 0},  // tile object: origin bottom left
        {"Tilted", {-0.5f, -1, 0}, -90},    // turned 90 degrees clockwise about its top left corner
        {"Wedge", {-5, -3, 0}, 0},          // polygon: its origin
    };
    for (const Want& w : want) {
        // Adds the path to each failure message inside the loop, which otherwise would not tell
        // the entries apart.
        SCOPED_TRACE(w.path);
        ef::GameObject& o = l.at(w.path);
        EXPECT_NEAR(o.position().x, w.position.x, 1e-5);
        EXPECT_NEAR(o.position().y, w.position.y, 1e-5);
        EXPECT_NEAR(o.rotation(), w.rotation, 1e-5);
    }
}

TEST(TiledObjects, BuiltInKindsMakeColliders) {
    Loaded l("maps/objects.tmj");
    ASSERT_EQ(l.error, "");
    auto* box = l.at("Tilted").get<ef::BoxCollider>();
    ASSERT_NE(box, nullptr);
    // The size is that of the unturned rectangle; the turn is on the object, not in the collider.
    EXPECT_EQ(box->size, ef::Vec2(2, 1));
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(l.at("Tilted").tag(), "black");
    auto* wedge = l.at("Wedge").get<ef::PolygonCollider>();
    ASSERT_NE(wedge, nullptr);
    // Points are relative to the object's origin, in units and with y up. They are copied into a
    // vector so that the comparison does not depend on the container the collider uses.
    EXPECT_EQ(std::vector<ef::Vec2>(wedge->points.begin(), wedge->points.end()),
              (std::vector<ef::Vec2>{{0, 0}, {2, 0}, {0, 2}}));
    auto* rim = l.at("Rim").get<ef::ChainCollider>();
    ASSERT_NE(rim, nullptr);
    // The outline runs the full width of the map, 10 tiles. Being an open line, it must not be
    // closed into a loop.
    EXPECT_EQ(rim->points, (std::vector<ef::Vec2>{{0, 0}, {10, 0}}));
    EXPECT_FALSE(rim->loop);
}

// References are compared by address: it has to be the very object of this world, not one that
// merely looks the same.
TEST(TiledObjects, ObjectReferencesAndKitLinksWireFields) {
    Loaded l("maps/objects.tmj");
    ASSERT_EQ(l.error, "");
    // The object's own property beats the kit's link; the other thing keeps the link.
    EXPECT_EQ(l.at("Hero").get<TiledProbe>()->target.get(), &l.at("Goal"));
    EXPECT_EQ(l.at("thing_3").get<TiledProbe>()->target.get(), &l.at("Rig/Button"));
    // "type:marker" names the map's one marker.
    EXPECT_EQ(l.at("Rig").get<TiledRig>()->door.get(), &l.at("Goal"));
}

TEST(TiledObjects, NumberedPropertiesFillAList) {
    Loaded l("maps/objects.tmj");
    ASSERT_EQ(l.error, "");
    auto* p = l.at("Hero").get<TiledProbe>();
    // The size is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(p->targets.size(), 3u);
    EXPECT_EQ(p->targets[0].get(), &l.at("Goal"));        // by object id
    EXPECT_EQ(p->targets[1].get(), &l.at("Tilted"));
    EXPECT_EQ(p->targets[2].get(), &l.at("Rig/Button"));  // by scene path
    // The second weight is a whole number, and it still lands in the list of floats.
    EXPECT_EQ(p->weights, (std::vector<float>{0.5f, 2}));
    EXPECT_EQ(l.at("Needy").get<TiledNeeds>()->aim.get(), &l.at("Goal"));
}

TEST(TiledObjects, MapPropertiesSetFieldsAcrossTheLevel) {
    Loaded l("maps/objects.tmj");
    ASSERT_EQ(l.error, "");
    EXPECT_EQ(l.at("Rig").get<TiledRig>()->lowX, 1.5f);       // the kit's friendly name
    EXPECT_EQ(l.at("thing_3/Point").get<TiledMark>()->n, 9);  // "Class.field" on every such component
    // Shows the order of precedence: the map property gives 9 to the marks in general, but a value
    // set on the object itself wins and stays 3.
    EXPECT_EQ(l.at("Hero/Point").get<TiledMark>()->n, 3);     // ... unless the object sets its own
}

TEST(TiledObjects, HiddenObjectsStayHiddenAndTheRestStarts) {
    Loaded l("maps/objects.tmj");
    ASSERT_EQ(l.error, "");
    // Components are checked after one frame has run, so created() tells whether the object really
    // started.
    l.world.runFrame(1.0 / 60);
    EXPECT_TRUE(l.at("Hero").shown());
    EXPECT_TRUE(l.at("Hero").get<TiledProbe>()->created());
    // A hidden object is still part of the world: at() finds it, and only its shown state differs.
    EXPECT_FALSE(l.at("thing_3").shown());
    EXPECT_TRUE(l.at("Rig").shown());
}

TEST(TiledObjects, TemplatesAndClassPropertiesSetFields) {
    Loaded l("maps/templated.tmj");
    ASSERT_EQ(l.error, "");
    // B is the template as it is: its type, its tag, its preset members and its rectangle's centre.
    ef::GameObject& b = l.at("B");
    ASSERT_NE(b.get<TiledProbe>(), nullptr);
    EXPECT_EQ(b.tag(), "Player");
    EXPECT_EQ(b.get<TiledProbe>()->count, 4);
    EXPECT_EQ(b.get<TiledProbe>()->label, "a & b");
    EXPECT_EQ(l.at("B/Point").get<TiledMark>()->n, 6);
    // The rectangle's centre is pixel (192, 112): 192 / 32 - 5 = 1 and 3 - 112 / 32 = -0.5.
    EXPECT_NEAR(b.position().x, 1, 1e-5);  // (160 + 32, 96 + 16) pixels in a 320 x 192 map
    EXPECT_NEAR(b.position().y, -0.5f, 1e-5);
    // A's own class property replaces the template's: its members, a reference, a list, a vector.
    auto* a = l.at("A").get<TiledProbe>();
    EXPECT_EQ(a->count, 5);
    // The template's label must not come through. A class property on the object replaces the
    // template's property of the same name as a whole, so members it does not give fall back to
    // the prefab's values.
    EXPECT_EQ(a->label, "");
    EXPECT_EQ(a->target.get(), &b);
    ASSERT_EQ(a->targets.size(), 2u);
    EXPECT_EQ(a->targets[1].get(), &l.at("Spot"));
    EXPECT_EQ(a->offset, ef::Vec2(1, 2));
    EXPECT_NEAR(a->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(a->weights, std::vector<float>{0.5f});
    // Replacement goes property by property: A overrides TiledProbe, and the template's property
    // for the child's TiledMark still applies.
    EXPECT_EQ(l.at("A/Point").get<TiledMark>()->n, 6);  // the template's other class property holds
}

// --- Faults ----------------------------------------------------------------------------------

using nlohmann::json;

// Returns a reference into the map, so the fault edits change the document in place. It searches
// the first layer only, which therefore has to be the object layer in the fixture, and throws when
// a name is gone so that a changed fixture is noticed.
json& objectNamed(json& map, const std::string& name) {
    for (json& o : map["layers"][0]["objects"])
        if (o["name"] == name) return o;
    throw std::runtime_error("no object " + name);
}

// Builds one entry in the form Tiled saves: name, type and value. A nested list of pairs that each
// start with a string becomes a JSON object, not an array.
json prop(const std::string& name, const std::string& type, json value) {
    return {{"name", name}, {"type", type}, {"value", std::move(value)}};
}

// One row of the table: an edit to the good map and the error it has to cause.
struct Fault {
    // Used both as the name of the test and in the name of its scratch folder, so it has to be
    // unique and made of letters and digits.
    std::string name;
    std::function<void(json&)> change;
    std::vector<std::string> expected;  // parts of the error, in order
};

// GoogleTest finds this by its name and argument type and prints the fault's name; without it a
// failure would show the bytes of the struct.
void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.name;
}

// Carries nothing but the parameter; each test builds its own world.
class TiledFaults : public ::testing::TestWithParam<Fault> {};

// Copies the fixtures to a scratch asset folder, writes the changed map there and loads it.
std::string loadChanged(const Fault& f, ef::World*& world, std::unique_ptr<ef::World>& holder) {
    namespace fs = std::filesystem;
    // A folder for each fault keeps tests that run at the same time from writing over each other's
    // map.
    fs::path root = fs::path(::testing::TempDir()) / ("tiled_fault_" + f.name);
    // Clears what an earlier run left behind, since the copy below does not overwrite existing
    // files and would fail on them.
    fs::remove_all(root);
    // The whole tree is copied, not just the map, because the map refers to its tilesets and
    // templates by relative paths.
    fs::copy(kRoot, root, fs::copy_options::recursive);
    std::ifstream in(root / "maps/objects.tmj");
    json map = json::parse(in);
    f.change(map);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(root / "maps/changed.tmj") << map.dump(1);
    // The caller's holder owns the world; the plain pointer is only a shorter way to reach it and
    // is valid as long as the holder keeps it.
    holder = std::make_unique<ef::World>(ef::WorldOptions{.assetRoot = root.string()});
    world = holder.get();
    return world->scenes().loadNow("maps/changed.tmj");
}

TEST_P(TiledFaults, AreNamedAndRefuseTheMap) {
    const Fault& f = GetParam();
    ef::World* world = nullptr;
    std::unique_ptr<ef::World> holder;
    std::string err = loadChanged(f, world, holder);
    // The parts have to appear in this order: each search starts behind the previous match. After
    // a missing part the position stays, so the remaining parts are still checked and reported.
    size_t from = 0;
    for (const std::string& part : f.expected) {
        size_t at = err.find(part, from);
        EXPECT_NE(at, std::string::npos) << "'" << part << "' missing from: " << err;
        if (at != std::string::npos) from = at + part.size();
    }
    // A frame is run before counting, so the check also shows that the world can go on after a
    // refusal and that nothing turns up late.
    world->runFrame(1.0 / 60);
    EXPECT_EQ(world->objectCount(), 0u) << "a refused map leaves nothing behind";
}

// Appends, so the positions of the properties already there stay valid. If the object has no
// properties yet, the missing key starts as null and push_back turns it into an array.
void addProp(json& o, json p) {
    o["properties"].push_back(std::move(p));
}

// The numbers in square brackets count on the order of Hero's properties in the fixture: 0 is
// count, 3 tint, 4 target, 8 to 10 the elements of targets, and 11 the first of weights. Moving a
// property there makes several cases edit the wrong one. The function at the end names each test
// after its fault.
INSTANTIATE_TEST_SUITE_P(
    Table, TiledFaults,
    ::testing::Values(
        Fault{"UnknownObjectType",
              [](json& m) { objectNamed(m, "Hero")["type"] = "nosuch"; },
              {"maps/changed.tmj", "object 'Hero' (id 1)", "unknown object type 'nosuch'"}},
        Fault{"ObjectWithoutType",
              [](json& m) { objectNamed(m, "Goal")["type"] = ""; },
              {"object 'Goal' (id 2)", "no type"}},
        Fault{"TypeLeavingTheAssets",
              [](json& m) { objectNamed(m, "Hero")["type"] = "../../thing"; },
              {"object 'Hero'", "cannot name a prefab"}},
        Fault{"UnknownProperty",
              [](json& m) { addProp(objectNamed(m, "Hero"), prop("speed", "float", 2)); },
              {"object 'Hero'", "property 'speed'", "unknown property"}},
        Fault{"UnknownField",
              [](json& m) { addProp(objectNamed(m, "Hero"), prop("TiledProbe.nope", "int", 1)); },
              {"object 'Hero'", "property 'TiledProbe.nope'", "no field 'nope'"}},
        Fault{"UnknownClass",
              [](json& m) { addProp(objectNamed(m, "Hero"), prop("Nope.x", "int", 1)); },
              {"property 'Nope.x'", "unknown component class 'Nope'"}},
        Fault{"ComponentTheObjectLacks",
              [](json& m) { addProp(objectNamed(m, "Hero"), prop("TiledMark.n", "int", 1)); },
              {"property 'TiledMark.n'", "has no TiledMark component"}},
        Fault{"WrongPropertyType",
              [](json& m) {
                  // The text would read as a valid number, yet the declared type decides: a string
                  // property is refused for an int field.
                  objectNamed(m, "Hero")["properties"][0] = prop("TiledProbe.count", "string", "7");
              },
              {"object 'Hero'", "property 'TiledProbe.count'",
               "a string property cannot set a field of type int"}},
        Fault{
            "FloatOnAnInt",
            [](json& m) { objectNamed(m, "Hero")["properties"][0] = prop("TiledProbe.count", "float", 1.5); },
            {"property 'TiledProbe.count'", "a float property cannot set"}},
        Fault{"ValueNotOfItsType",
              [](json& m) { objectNamed(m, "Hero")["properties"][0] = prop("TiledProbe.count", "int", "x"); },
              {"object 'Hero'", "property 'TiledProbe.count'", "the value \"x\" is no int"}},
        Fault{"BadColour",
              [](json& m) {
                  objectNamed(m, "Hero")["properties"][3] = prop("TiledProbe.tint", "color", "red");
              },
              {"property 'TiledProbe.tint'", "expected a colour"}},
        Fault{"DanglingObjectReference",
              [](json& m) {
                  // Has the right type for the field, so the load gets as far as looking up the
                  // id, and no object of the map has 99.
                  objectNamed(m, "Hero")["properties"][4] = prop("TiledProbe.target", "object", 99);
              },
              {"object 'Hero'", "property 'TiledProbe.target'", "no object with id 99"}},
        Fault{"NonConvexPolygon",
              [](json& m) {
                  // The third point makes a dent: the edge from (64, 0) to (0, -64) has x - y = 64
                  // along its length, while (16, -16) gives only 32 and so lies inside it.
                  objectNamed(m, "Wedge")["polygon"] =
                      json::parse(R"([{"x":0,"y":0},{"x":64,"y":0},{"x":16,"y":-16},{"x":0,"y":-64}])");
              },
              {"object 'Wedge' (id 5)", "polygon:", "outline"}},
        Fault{"EllipseThatIsNoCircle",
              [](json& m) {
                  // The object stays 2 x 1 units, so marking it as an ellipse gives it unequal
                  // axes.
                  json& o = objectNamed(m, "Tilted");
                  o["ellipse"] = true;
              },
              {"object 'Tilted'", "must be a circle"}},
        Fault{"UnknownMapProperty",
              [](json& m) { m["properties"].push_back(prop("gravity", "float", 1)); },
              {"map property 'gravity'", "unknown map property"}},
        Fault{"MapPropertyOfAMissingClass",
              [](json& m) { m["properties"].push_back(prop("CircleCollider.isTrigger", "bool", true)); },
              {"map property 'CircleCollider.isTrigger'", "no object of the level has a CircleCollider"}},
        Fault{"TilesetOutsideTheAssets",
              [](json& m) { m["tilesets"][0]["source"] = "../../../../etc/test.tsj"; },
              {"tileset", "leads out of the asset folder"}},
        Fault{"AbsoluteTilesetPath",
              [](json& m) { m["tilesets"][0]["source"] = "/etc/test.tsj"; },
              {"tileset", "must be relative"}},
        Fault{"TileWithoutKind",
              [](json& m) {
                  // (A tileset without a picture: a tile of a picture without a kind only draws.)
                  m["tilesets"].push_back(json::parse(R"({"firstgid": 20, "name": "plain", "tilecount": 1,
                      "tilewidth": 32, "tileheight": 32})"));
                  // The layer starts with an empty data array and is filled below with 60 cells,
                  // 10 x 6, to match its declared size.
                  m["layers"].push_back({{"type", "tilelayer"},
                                         {"name", "Ground"},
                                         {"width", 10},
                                         {"height", 6},
                                         {"data", json::array()}});
                  // Cells run row by row, so index 13 in a layer 10 wide is column 3, row 1, both
                  // counted from zero. The cell value 20 less the tileset's firstgid of 20 is tile
                  // 0; a cell of 0 is empty.
                  for (int i = 0; i < 60; ++i) m["layers"].back()["data"].push_back(i == 13 ? 20 : 0);
              },
              {"layer 'Ground', column 3, row 1", "tileset 'plain' tile 0", "no kind"}},
        Fault{"HazardWithoutTag",
              [](json& m) {
                  // This tile does have a kind, hazard, but not the tag property that kind
                  // requires, so the error has to name the property.
                  m["tilesets"].push_back(json::parse(R"({"firstgid": 20, "name": "inline", "tilecount": 1,
                      "tilewidth": 32, "tileheight": 32, "tiles": [{"id": 0, "type": "hazard"}]})"));
                  m["layers"].push_back({{"type", "tilelayer"},
                                         {"name", "Pools"},
                                         {"width", 10},
                                         {"height", 6},
                                         {"data", json::array()}});
                  // A single filled cell in the first place is enough to make the loader look at
                  // the tile.
                  for (int i = 0; i < 60; ++i) m["layers"].back()["data"].push_back(i == 0 ? 20 : 0);
              },
              {"layer 'Pools'", "tileset 'inline' tile 0", "property 'tag'"}},
        Fault{"CompressedLayer",
              [](json& m) {
                  // The declared compression is what gets the layer refused; the expected error
                  // speaks of that and not of the data.
                  m["layers"].push_back({{"type", "tilelayer"},
                                         {"name", "Packed"},
                                         {"width", 10},
                                         {"height", 6},
                                         {"encoding", "base64"},
                                         {"compression", "zlib"},
                                         {"data", "eJw="}});
              },
              {"layer 'Packed'", "compressed"}},
        Fault{"ListIndexMissing",
              [](json& m) { objectNamed(m, "Hero")["properties"][10]["name"] = "TiledProbe.targets[3]"; },
              {"object 'Hero' (id 1)", "property 'TiledProbe.targets[...]'", "index [2] is missing"}},
        Fault{"ListIndexTwice",
              [](json& m) { objectNamed(m, "Hero")["properties"][9]["name"] = "TiledProbe.targets[0]"; },
              {"object 'Hero'", "property 'TiledProbe.targets[0]'", "given twice"}},
        Fault{"ListOutOfOrder",
              [](json& m) {
                  json& ps = objectNamed(m, "Hero")["properties"];
                  // Swaps whole entries, name and value together, so the list is still complete
                  // and has no duplicates; only the order in which the numbers come is wrong.
                  std::swap(ps[9], ps[10]);  // [0] [2] [1]: neither by number nor by name
              },
              {"object 'Hero'", "TiledProbe.targets[...]", "out of order: [1] comes after [2]"}},
        Fault{"ListIndexNotANumber",
              [](json& m) { objectNamed(m, "Hero")["properties"][9]["name"] = "TiledProbe.targets[01]"; },
              {"property 'TiledProbe.targets[01]'", "no element number"}},
        Fault{"ListElementOfTheWrongType",
              [](json& m) {
                  // The entry keeps its place and its index in the list and changes only its type,
                  // so the complaint is about element [0] and not about the numbering.
                  objectNamed(m, "Hero")["properties"][11] = prop("TiledProbe.weights[0]", "bool", true);
              },
              {"TiledProbe.weights[...]", "[0]: a bool property cannot set a field of type float"}},
        Fault{"ListElementDangling",
              [](json& m) { objectNamed(m, "Hero")["properties"][9]["value"] = 99; },
              {"TiledProbe.targets[...]", "[1]: ", "no object with id 99"}},
        Fault{"IndexOnAPlainField",
              [](json& m) { addProp(objectNamed(m, "Hero"), prop("TiledProbe.count[0]", "int", 1)); },
              {"TiledProbe.count[...]", "no list"}},
        Fault{"ListWithoutIndex",
              [](json& m) { addProp(objectNamed(m, "Hero"), prop("TiledProbe.targets", "object", 2)); },
              {"property 'TiledProbe.targets'", "numbered properties", "name[0], name[1]"}},
        Fault{"RequiredReferenceMissing",
              [](json& m) { objectNamed(m, "Needy")["properties"].erase(0); },
              {"maps/changed.tmj: object 'Needy' (id 7)", "the field 'TiledNeeds.aim' is required"}},
        Fault{"RequiredReferenceOfAChildMissing",
              [](json& m) { objectNamed(m, "Needy")["properties"][1]["value"] = 0; },
              {"object 'Needy' (id 7)", "'Tip/TiledNeeds.aim' is required"}},
        Fault{"KitLinkToNothing",
              [](json& m) { objectNamed(m, "Goal")["type"] = "thing"; },
              {"kit.json: links[1]", "no object of type 'marker'"}},
        // A component's class property, as the Tiled project types it.
        Fault{"ClassPropertyMemberNoField",
              [](json& m) {
                  // A class property holds its members as an object in value, and each member is
                  // checked like a property of its own. The error has to name both the property
                  // and the member.
                  addProp(objectNamed(m, "Hero"), {{"name", "TiledProbe"}, {"type", "class"},
                                                   {"propertytype", "TiledProbe"}, {"value", {{"nope", 1}}}});
              },
              {"object 'Hero' (id 1)", "property 'TiledProbe', member 'nope'", "no field 'nope'"}},
        Fault{"ClassPropertyMemberOfTheWrongKind",
              [](json& m) {
                  // The name carries a path, so the members go to the component on the child
                  // Point. No propertytype is given here; the name alone says which component is
                  // meant.
                  addProp(objectNamed(m, "Hero"), {{"name", "Point/TiledMark"}, {"type", "class"},
                                                   {"value", {{"n", "three"}}}});
              },
              {"property 'Point/TiledMark', member 'n'", "does not suit a field of type int"}},
        Fault{"ClassPropertyListWithoutIndex",
              [](json& m) {
                  // A list cannot be set by its bare name inside a class property either; the
                  // error shows the numbered form to use.
                  addProp(objectNamed(m, "Hero"), {{"name", "TiledProbe"}, {"type", "class"},
                                                   {"value", {{"targets", 2}}}});
              },
              {"member 'targets'", "numbered members: targets[0]"}},
        Fault{"ClassPropertyListWithAGap",
              [](json& m) {
                  // Index 5 leaves lower numbers without an element. The expected text leaves open
                  // which index the error names first.
                  addProp(objectNamed(m, "Hero"), {{"name", "TiledProbe"}, {"type", "class"},
                                                   {"value", {{"weights[5]", 2}}}});
              },
              {"property 'TiledProbe.weights[...]'", "is missing"}},
        Fault{"TemplateMissing",
              [](json& m) { objectNamed(m, "Goal")["template"] = "../templates/nosuch.tx"; },
              {"object 'Goal' (id 2)", "template templates/nosuch.tx"}},
        Fault{"TemplateLeavingTheAssets",
              [](json& m) { objectNamed(m, "Goal")["template"] = "../../../../etc/passwd"; },
              {"object 'Goal' (id 2)", "template '../../../../etc/passwd'"}},
        Fault{"TemplateMalformed",
              [](json& m) { objectNamed(m, "Goal")["template"] = "../templates/broken.tx"; },
              {"object 'Goal' (id 2)", "templates/broken.tx:6", "</properties> expected"}},
        Fault{"TemplateOfATile",
              [](json& m) { objectNamed(m, "Goal")["template"] = "../tilesets/test.tsj"; },
              {"object 'Goal' (id 2)", "tilesets/test.tsj:1"}}),
    [](const ::testing::TestParamInfo<Fault>& p) { return p.param.name; });

// The counterpart to the dangling id above: 0 is how Tiled stores an object property that points
// to nothing, so it has to load without an error and leave the reference empty.
TEST(TiledObjects, ObjectIdZeroClearsAReferenceTheKitSet) {
    // Borrows the fault helper for an edit that should succeed, so the list of expected error
    // parts is empty and is not looked at.
    Fault zero{
        "ObjectIdZero",
        [](json& m) { objectNamed(m, "Hero")["properties"][4] = prop("TiledProbe.target", "object", 0); },
        {}};
    ef::World* world = nullptr;
    std::unique_ptr<ef::World> holder;
    ASSERT_EQ(loadChanged(zero, world, holder), "");
    EXPECT_FALSE(world->find("Hero")->get<TiledProbe>()->target);
    // The other thing has no such property and keeps the link of the kit, which shows that the
    // empty reference on Hero comes from the 0 and not from a missing link.
    EXPECT_TRUE(world->find("thing_3")->get<TiledProbe>()->target);
}

// Uses a broken file from the fixtures rather than an edit, because the table changes parsed JSON
// and can only write valid JSON back.
TEST(TiledFaultsOnDisk, BadJsonNamesTheLineAndColumn) {
    Loaded l("maps/bad_json.tmj");
    EXPECT_NE(l.error.find("maps/bad_json.tmj"), std::string::npos) << l.error;
    EXPECT_NE(l.error.find("line 3"), std::string::npos) << l.error;
    // Parsing fails before there is a map to build from, and the world has to be as empty as after
    // the other refusals.
    EXPECT_EQ(l.world.objectCount(), 0u);
}

}  // namespace
