// A faulty scene is refused whole, with an error naming the file, the object and the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/scene/scenes.h"
#include "platform/scene/scene_probe.h"

namespace {

namespace fs = std::filesystem;
using eftest::SceneProbe;

// A component whose scene must give it something to aim at and a list of stops.
class SceneNeeds : public ef::Component {
  public:
    ef::ObjectRef aim;
    std::vector<ef::ObjectRef> stops;
    static void describe(ef::ClassBuilder<SceneNeeds>& c) {
        // An aim left out of the scene refuses the load with "required, but not set", whether the
        // component stands in the scene itself or comes from a prefab.
        c.field("aim", &SceneNeeds::aim).required();
        // For a list, being present is not enough: both an empty list and a list with a null
        // entry, such as ["Other", null], count as not set.
        c.field("stops", &SceneNeeds::stops).required();
    }
};
// Scenes and prefabs pick components by class name as text, so the JSON type "SceneNeeds" has to
// match the class registered here.
EF_COMPONENT(SceneNeeds);

// A component that needs an aim only once it has been given a target to move.
class SceneNeedsIf : public ef::Component {
  public:
    ef::ObjectRef target;
    ef::ObjectRef aim;
    static void describe(ef::ClassBuilder<SceneNeedsIf>& c) {
        c.field("target", &SceneNeedsIf::target);
        // The condition reads the same component's target, so it depends on what the scene gave
        // that field. With target "Other" and no aim the load is refused; with neither of them it
        // succeeds.
        c.field("aim", &SceneNeedsIf::aim).requiredIf([](const SceneNeedsIf& n) { return bool(n.target); });
    }
};
EF_COMPONENT(SceneNeedsIf);

// A throw-away asset root with the scene under test and a small prefab.
class TempAssets {
  public:
    // The process id keeps test processes running at the same time apart, and the serial keeps
    // apart the folders made within one process, as the table test makes one for each case.
    TempAssets() {
        static int serial = 0;
        root_ = fs::temp_directory_path() /
                ("ef_scene_refusal_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        // This creates the root along with its subfolder. It has to come before the writes,
        // because an ofstream does not create missing folders.
        fs::create_directories(root_ / "prefabs");
        // The override cases rely on this shape: the root Lamp has a SceneProbe, while its child
        // Bulb has no components, and there is no object called Shade.
        write("prefabs/lamp.json",
              R"({"name": "Lamp", "components": [{"type": "SceneProbe"}], "children": [{"name": "Bulb"}]})");
        // Both required fields are left empty here, so an instance loads only if its override
        // fills them in.
        write("prefabs/needs.json", R"({"name": "Needs", "components": [{"type": "SceneNeeds"}]})");
        // The misspelt "cuont" is deliberate: it puts a fault inside a prefab, to check that the
        // error names the prefab file as well as the scene.
        write("prefabs/broken.json",
              R"({"name": "Broken", "components": [{"type": "SceneProbe", "cuont": 1}]})");
    }
    ~TempAssets() { fs::remove_all(root_); }
    // The name is relative to the root, and its folder must already exist. The stream is a
    // temporary, so the file is flushed and closed when the statement ends, before a loader can
    // open it.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(root_ / name) << text;
    }
    std::string root() const { return root_.string(); }

  private:
    fs::path root_;
};

// One root "Root" with a child "Lamp" carrying the given component, then a second root.
std::string sceneWith(const std::string& component) {
    // Root and Other carry valid probes around the faulty Lamp. A loader that created components
    // as it read them would run at least Root's onCreate before meeting the fault, and the
    // creation count would show it.
    return R"({"name": "bad", "objects": [
  {"name": "Root", "components": [{"type": "SceneProbe"}],
   "children": [{"name": "Lamp", "components": [)" +
           component + R"(]}]},
  {"name": "Other", "components": [{"type": "SceneProbe"}]}
]})";
}

// One row of the table: a label for failure traces, the whole text of bad.json, and the fragments
// its error must contain.
struct Refusal {
    const char* what;
    std::string scene;
    std::vector<std::string> expected;  // parts of the error, besides the file name
};

TEST(SceneRefusal, EachFaultNamesFileObjectAndFieldAndLeavesNothing) {
    const std::vector<Refusal> cases = {
        {"misspelt field",
         sceneWith(R"({"type": "SceneProbe", "lable": "x"})"),
         {"object 'Root/Lamp'", "SceneProbe.lable", "unknown field", "label"}},
        {"unknown component",
         sceneWith(R"({"type": "SceneProbee"})"),
         {"object 'Root/Lamp'", "unknown component class 'SceneProbee'"}},
        {"wrong type",
         sceneWith(R"({"type": "SceneProbe", "count": "three"})"),
         {"object 'Root/Lamp'", "SceneProbe.count", "expected an integer"}},
        {"wrong vector",
         sceneWith(R"({"type": "SceneProbe", "offset": [1, "2"]})"),
         {"object 'Root/Lamp'", "SceneProbe.offset", "expected [x, y, z]"}},
        {"dangling path",
         sceneWith(R"({"type": "SceneProbe", "target": "Root/Nobody"})"),
         {"object 'Root/Lamp'", "SceneProbe.target", "no object at path 'Root/Nobody'"}},
        {"unknown binding operation",
         sceneWith(
             R"({"type": "SceneProbe", "onClick": {"target": "Other", "component": "SceneProbe", "operation": "pong"}})"),
         {"object 'Root/Lamp'", "SceneProbe.onClick", "no operation 'pong'"}},
        {"binding argument of the wrong kind",
         sceneWith(
             R"({"type": "SceneProbe", "onClick": {"target": "Other", "component": "SceneProbe", "operation": "add", "arg": "x"}})"),
         {"SceneProbe.onClick", "does not take the argument"}},
        {"bad enabled flag", sceneWith(R"({"type": "SceneProbe", "enabled": 1})"), {"SceneProbe.enabled"}},
        {"bad JSON",
         "{\"name\": \"bad\",\n \"objects\": [\n  {\"name\": \"Root\" \"tag\": \"x\"}]}",
         {"bad JSON", "line 3, column"}},
        {"unknown object key",
         R"({"objects": [{"name": "Root", "positon": [0, 0]}]})",
         {"object 'Root'", "unknown key 'positon'"}},
        {"unknown scene key", R"({"objects": [], "gravity": [0, 1]})", {"unknown key 'gravity'"}},
        {"bad physics", R"({"objects": [], "physics": {"gravity": [0]}})", {"physics: gravity"}},
        {"layer out of range", R"({"objects": [{"name": "Root", "layer": 40}]})", {"object 'Root'", "layer"}},
        {"nameless child",
         R"({"objects": [{"name": "Root", "children": [{"tag": "x"}]}]})",
         {"object 'Root/children[0]'", "name"}},
        {"override of a missing child",
         R"({"objects": [{"prefab": "prefabs/lamp.json", "override": {"Shade": {"SceneProbe": {"count": 1}}}}]})",
         {"object 'Lamp'", "no object 'Shade' in the prefab"}},
        {"override of a missing component",
         R"({"objects": [{"prefab": "prefabs/lamp.json", "override": {"Bulb": {"SceneProbe": {"count": 1}}}}]})",
         {"object 'Lamp/Bulb'", "no component 'SceneProbe'"}},
        {"override of a misspelt field",
         R"({"objects": [{"prefab": "prefabs/lamp.json", "override": {".": {"SceneProbe": {"cont": 1}}}}]})",
         {"object 'Lamp'", "SceneProbe.cont", "unknown field"}},
        {"fault inside the prefab",
         R"({"objects": [{"prefab": "prefabs/broken.json"}]})",
         {"object 'objects[0]'", "prefabs/broken.json: object 'Broken': SceneProbe.cuont"}},
        {"missing prefab",
         R"({"objects": [{"prefab": "prefabs/none.json"}]})",
         {"prefabs/none.json: cannot open"}},
        {"prefab outside the asset root",
         R"({"objects": [{"prefab": "../lamp.json"}]})",
         {"prefab", "must not leave the asset root"}},
        {"required reference not set",
         sceneWith(R"({"type": "SceneNeeds", "stops": ["Other"]})"),
         {"object 'Root/Lamp'", "SceneNeeds.aim", "required, but not set"}},
        {"required list empty",
         sceneWith(R"({"type": "SceneNeeds", "aim": "Other", "stops": []})"),
         {"object 'Root/Lamp'", "SceneNeeds.stops", "required"}},
        {"required list with an empty entry",
         sceneWith(R"({"type": "SceneNeeds", "aim": "Other", "stops": ["Other", null]})"),
         {"SceneNeeds.stops", "required"}},
        {"reference required by another field left empty",
         sceneWith(R"({"type": "SceneNeedsIf", "target": "Other"})"),
         {"object 'Root/Lamp'", "SceneNeedsIf.aim", "required, but not set"}},
        {"required reference left empty by a prefab instance",
         R"({"objects": [{"name": "Goal"}, {"prefab": "prefabs/needs.json"}]})",
         {"object 'Needs'", "SceneNeeds.aim", "required"}},
        {"absolute prefab path",
         R"({"objects": [{"prefab": "/etc/lamp.json"}]})",
         {"prefab", "relative path inside the asset root"}},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the world, so the folder is removed only after the world is destroyed.
        TempAssets assets;
        assets.write("bad.json", c.scene);
        ef::WorldOptions opts;
        opts.assetRoot = assets.root();
        ef::World w(opts);
        ef::GameObject& kept = w.createObject("Kept");
        // This object is there before the load, so the checks below can tell a refusal that leaves
        // the world as it was from one that empties it.
        w.keepAlive(kept);
        // The counter is static and shared by every world in the process, so it is reset before
        // each load.
        SceneProbe::creations = 0;

        // The result is the error text; an empty string means the scene loaded.
        std::string err = w.scenes().loadNow("bad.json");
        // Searching backwards from position 0 can match only at index 0, so this demands that the
        // error starts with the file name, not just that it contains it.
        EXPECT_EQ(err.rfind("bad.json: ", 0), 0u) << err;
        // Each fragment may appear anywhere in the error; their order is not checked.
        for (auto& part : c.expected)
            EXPECT_NE(err.find(part), std::string::npos) << err << "\nlacks: " << part;
        // Nothing of the refused scene is left, and nothing of it ever ran.
        EXPECT_EQ(w.objects(), std::vector<ef::GameObject*>{&kept});
        // Zero, although most of these scenes also hold valid probes.
        EXPECT_EQ(SceneProbe::creations, 0);
        // The name "bad" given inside the scene must not be taken on either.
        EXPECT_EQ(w.scenes().currentName(), "");
        // A frame is run so that any work the load had put off would show up in the object count.
        w.runFrame(1.0 / 60);
        EXPECT_EQ(w.objectCount(), 1u);
    }
}

TEST(SceneRefusal, AReferenceRequiredOnlyWithAnotherFieldMayBeLeftOut) {
    TempAssets assets;
    // Neither target nor aim is given, so the condition is false and the empty aim is accepted.
    assets.write("good.json", R"({"objects": [{"name": "Free", "components": [{"type": "SceneNeedsIf"}]}]})");
    ef::WorldOptions opts;
    opts.assetRoot = assets.root();
    ef::World w(opts);
    EXPECT_EQ(w.scenes().loadNow("good.json"), "");
}

TEST(SceneRefusal, ARequiredReferenceSetByTheInstanceLoads) {
    // The prefab leaves it empty (it cannot know the scene); the scene's instance supplies it.
    TempAssets assets;
    // The key "." addresses the prefab's own root, where a child would be given by its path.
    // "Goal" is looked up in the scene, and the required check has to take the overridden values
    // into account.
    assets.write("good.json", R"({"objects": [{"name": "Goal"},
        {"prefab": "prefabs/needs.json", "override": {".": {"SceneNeeds": {"aim": "Goal", "stops": ["Goal"]}}}}]})");
    ef::WorldOptions opts;
    opts.assetRoot = assets.root();
    ef::World w(opts);
    // An assertion that ends the test, because the next line dereferences the result of find.
    ASSERT_EQ(w.scenes().loadNow("good.json"), "");
    EXPECT_EQ(w.find("Needs")->get<SceneNeeds>()->aim.get(), w.find("Goal"));
}

TEST(SceneRefusal, PrefabReferencesStayInsideThePrefab) {
    // A prefab cannot name scene objects: those come through the instance's overrides.
    TempAssets assets;
    // The prefab has no object called Goal but the scene does, so a lookup that fell back to the
    // scene would wrongly succeed.
    assets.write("prefabs/pointer.json",
                 R"({"name": "Pointer", "components": [{"type": "SceneProbe", "target": "Goal"}]})");
    assets.write("bad.json", R"({"objects": [{"name": "Goal"}, {"prefab": "prefabs/pointer.json"}]})");
    ef::WorldOptions opts;
    opts.assetRoot = assets.root();
    ef::World w(opts);
    std::string err = w.scenes().loadNow("bad.json");
    // The fragment names the prefab file and the object inside it, so the fault is traced to where
    // the reference was written and not just to the instance in bad.json.
    EXPECT_NE(err.find("prefabs/pointer.json: object 'Pointer': SceneProbe.target: no object at path 'Goal'"),
              std::string::npos)
        << err;
    // No object was made before this load, so zero means that even the scene's valid Goal, listed
    // before the faulty instance, is gone.
    EXPECT_EQ(w.objectCount(), 0u);
}

}  // namespace
