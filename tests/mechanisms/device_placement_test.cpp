// Placing the laser, lever and button prefabs in a scene or a Tiled map: the references each needs
// refuse the scene when they are left out, naming the object and the field; a full placement loads
// and is wired as written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "characters/tia_laze.h"
#include "mechanisms/controller_rope2.h"
#include "mechanisms/gat_can.h"
#include "platform/core/world.h"
#include "platform/scene/scenes.h"

namespace {

namespace fs = std::filesystem;

// A throw-away asset root whose prefabs are the game's own.
class Assets {
  public:
    // The process id keeps test processes running side by side apart, and the serial keeps the
    // roots made within one process apart, so no two instances share a directory that one of them
    // deletes on destruction.
    Assets() {
        static int serial = 0;
        root_ = fs::temp_directory_path() /
                ("ef_device_placement_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        fs::create_directories(root_);
        // The prefabs are linked, not copied, so the scenes load the ones in the source tree. The
        // remove_all in the destructor deletes the link itself and does not follow it.
        fs::create_directory_symlink(fs::path(EF_SOURCE_DIR) / "assets" / "prefabs", root_ / "prefabs");
    }
    ~Assets() { fs::remove_all(root_); }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // load reads it. Writing the same name again replaces the earlier content.
    void write(const std::string& name, const std::string& text) const { std::ofstream(root_ / name) << text; }
    std::string root() const { return root_.string(); }

  private:
    fs::path root_;
};

// A scene with a laser "Beam1", a platform "Lift", two markers and the object under test.
std::string sceneWith(const std::string& object) {
    // The object is spliced in as the last array element after a trailing comma, so it must be
    // exactly one JSON object; an empty string would leave invalid JSON.
    return R"({"objects": [
  {"prefab": "prefabs/laser.json", "name": "Beam1"},
  {"prefab": "prefabs/platform.json", "name": "Lift"},
  {"name": "Low"}, {"name": "High", "position": [0, 2]},
  )" + object + "]}";
}

// One row of the table below: a label for failure output, the scene object to splice in, and the
// expected outcome.
struct Placement {
    const char* what;
    std::string object;
    const char* missing;  // the field the error names, or "" when the scene loads
};

TEST(DevicePlacement, WhatEachPrefabNeedsIsCheckedWhenTheSceneLoads) {
    // A refused row omits a reference or sets it to null, which takes away one the prefab would
    // otherwise supply, as with timeSlider and the laser's pos1. Override keys name a child such
    // as Handle, or "." for the prefab's root. Where several references are absent, the row names
    // just one: the lever with neither kind of target expects gatCan.tia, and the button without
    // markers expects pos1.
    const std::vector<Placement> cases = {
        {"lever moving an object", R"({"prefab": "prefabs/lever.json", "override": {"Handle": {"gatCan":
            {"Rope": "Lift", "pos1": "Low", "pos2": "High"}}}})", ""},
        {"lever moving an object without its second marker", R"({"prefab": "prefabs/lever.json",
            "override": {"Handle": {"gatCan": {"Rope": "Lift", "pos1": "Low"}}}})", "gatCan.pos2"},
        {"lever switching beams", R"({"prefab": "prefabs/lever.json", "override": {"Handle": {"gatCan":
            {"tia": "Beam1/Beam", "tia2": "Beam1/Beam", "tiaMore": ["Beam1/Beam"]}}}})", ""},
        {"lever with neither", R"({"prefab": "prefabs/lever.json"})", "gatCan.tia"},
        {"lever switching one beam of two", R"({"prefab": "prefabs/lever.json", "override": {"Handle":
            {"gatCan": {"tia": "Beam1/Beam"}}}})", "gatCan.tia2"},
        {"button", R"({"prefab": "prefabs/button.json", "override": {".": {"controllerRope":
            {"Rope": "Lift", "pos1": "Low", "pos2": "High"}}}})", ""},
        {"button without its platform", R"({"prefab": "prefabs/button_group2.json", "override": {".":
            {"ControllRope3": {"pos1": "Low", "pos2": "High"}}}})", "ControllRope3.Rope"},
        {"button without its markers", R"({"prefab": "prefabs/button_solo.json", "override": {".":
            {"controllerRope2": {"Rope": "Lift"}}}})", "controllerRope2.pos1"},
        {"timed button without its bar", R"({"prefab": "prefabs/button_timed.json", "override": {".":
            {"controllerRope2": {"Rope": "Lift", "pos1": "Low", "pos2": "High", "timeSlider": null}}}})",
         "controllerRope2.timeSlider"},
        {"plain button needs no bar", R"({"prefab": "prefabs/button_solo.json", "override": {".":
            {"controllerRope2": {"Rope": "Lift", "pos1": "Low", "pos2": "High"}}}})", ""},
        {"laser without its aim", R"({"prefab": "prefabs/laser.json", "name": "Beam2", "override":
            {"Beam": {"tiaLaze": {"pos1": null}}}})", "tiaLaze.pos1"},
    };
    // Each case gets its own asset root and world, so nothing left by a refused scene can reach
    // the next case.
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.what);
        Assets assets;
        assets.write("level.json", sceneWith(c.object));
        ef::World w({.assetRoot = assets.root()});
        std::string err = w.scenes().loadNow("level.json");
        // An empty field name means the load must return no error at all; the substring checks
        // below apply to refusals.
        if (!*c.missing) {
            EXPECT_EQ(err, "");
            continue;
        }
        // Matching the field and the word "required" separately leaves the rest of the wording
        // free to change.
        EXPECT_NE(err.find(c.missing), std::string::npos) << err;
        EXPECT_NE(err.find("required"), std::string::npos) << err;
    }
}

// The same from Tiled: a lever switching three beams, the third through a numbered property, and a
// timed button lifting a platform between two markers.
TEST(DevicePlacement, TiledObjectsWireTheDevices) {
    using nlohmann::json;
    // Builds one Tiled custom property. The type decides how the value refers to something:
    // "string" carries an object path such as LaserA/Beam, "object" carries the numeric id of
    // another map object.
    auto prop = [](const std::string& name, const std::string& type, json value) {
        return json{{"name", name}, {"type", type}, {"value", value}};
    };
    // Builds a Tiled point object. All of them get y 160, so a test that needs another height must
    // change it afterwards.
    auto object = [](int id, const std::string& name, const std::string& type, double x, json props) {
        return json{{"id", id}, {"name", name}, {"type", type}, {"x", x}, {"y", 160}, {"point", true},
                    {"width", 0}, {"height", 0}, {"rotation", 0}, {"visible", true}, {"properties", props}};
    };
    // Ids run from 1 in array order, so the object at index n has id n + 1. The "object"
    // properties of Timed (5, 6, 7) and the index edits below depend on that order; inserting an
    // entry means renumbering both.
    json objects = json::array({
        object(1, "LaserA", "laser", 32, json::array()),
        object(2, "LaserB", "laser", 64, json::array()),
        object(3, "LaserC", "laser", 96, json::array()),
        object(4, "Lever", "lever", 128,
               json::array({prop("Handle/gatCan.tia", "string", "LaserA/Beam"),
                            prop("Handle/gatCan.tia2", "string", "LaserB/Beam"),
                            prop("Handle/gatCan.tiaMore[0]", "string", "LaserC/Beam")})),
        object(5, "Lift", "platform", 160, json::array()),
        object(6, "LiftDown", "marker", 160, json::array()),
        object(7, "LiftUp", "marker", 160, json::array()),
        object(8, "Timed", "button_timed", 224,
               json::array({prop("controllerRope2.Rope", "object", 5), prop("controllerRope2.pos1", "object", 6),
                            prop("controllerRope2.pos2", "object", 7), prop("controllerRope2.timeOpen", "float", 5)})),
    });
    // Index 6 is LiftUp. Tiled's y grows downwards, so 96 lies above 160: 64 pixels, or two
    // 32-pixel tiles, which is the 2.0 world units of height difference checked at the end.
    objects[6]["y"] = 96;
    json map = {{"type", "map"}, {"version", "1.8"}, {"orientation", "orthogonal"}, {"renderorder", "right-down"},
                {"infinite", false}, {"width", 10}, {"height", 6}, {"tilewidth", 32}, {"tileheight", 32},
                {"nextlayerid", 2}, {"nextobjectid", 9}, {"tilesets", json::array()},
                {"properties", json::array({prop("rig", "bool", false)})},
                {"layers", json::array({{{"type", "objectgroup"}, {"name", "Objects"}, {"id", 1}, {"visible", true},
                                         {"opacity", 1}, {"x", 0}, {"y", 0}, {"objects", objects}}})}};
    Assets assets;
    assets.write("devices.tmj", map.dump());
    ef::World w({.assetRoot = assets.root()});
    // Must stop the test on failure, since the lookups below dereference what they find without
    // checking.
    ASSERT_EQ(w.scenes().loadNow("devices.tmj"), "");

    // The component sits on the Handle child, not on the lever's root, which is why the map
    // properties carry the Handle/ prefix.
    auto* can = w.find("Lever/Handle")->get<gatCan>();
    EXPECT_EQ(can->tia.get(), w.find("LaserA/Beam"));
    EXPECT_EQ(can->tia2.get(), w.find("LaserB/Beam"));
    // The size is asserted first because indexing an empty list would be undefined; tiaMore[0] in
    // the map has to produce exactly one entry.
    ASSERT_EQ(can->tiaMore.size(), 1u);
    EXPECT_EQ(can->tiaMore[0].get(), w.find("LaserC/Beam"));
    auto* timed = w.find("Timed")->get<controllerRope2>();
    EXPECT_EQ(timed->Rope.get(), w.find("Lift"));
    EXPECT_EQ(timed->pos2.get(), w.find("LiftUp"));
    EXPECT_EQ(timed->timeOpen, 5.0f);
    EXPECT_EQ(w.find("LiftUp")->position().y - w.find("LiftDown")->position().y, 2.0f);

    // Leaving the bar out of a timed button refuses the map, naming object and field.
    objects[7]["properties"].push_back(prop("controllerRope2.timeSlider", "object", 0));
    // The map holds its own copy of the objects, so the edit reaches the file only after they are
    // put back and dumped again. Object id 0 is Tiled's value for an unset object property.
    map["layers"][0]["objects"] = objects;
    assets.write("devices.tmj", map.dump());
    // A second world loads the rewritten file, so the devices already wired in the first cannot
    // satisfy the check.
    ef::World w2({.assetRoot = assets.root()});
    std::string err = w2.scenes().loadNow("devices.tmj");
    EXPECT_NE(err.find("'Timed' (id 8)"), std::string::npos) << err;
    EXPECT_NE(err.find("controllerRope2.timeSlider"), std::string::npos) << err;
}

}  // namespace
