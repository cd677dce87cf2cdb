// Loading scene and prefab files: objects, children, fields, references, bindings, prefab overrides,
// and the order in which the loaded objects come to life.
#include <gtest/gtest.h>

#include "platform/scene/asset_cache.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scenes.h"
#include "platform/scene/scene_probe.h"

// Loads scene files into a World and reads the outcome back from the live objects. SceneProbe is
// registered here under the name that scene files give as "type"; it keeps what it saw at the
// moment of its creation, so the tests can tell values set before that from values set later.
// probe() fetches one by object path and component index for the checks on fields, references,
// bindings and prefab overrides. The last tests cover the choice of a loader by file extension and
// the rules for asset paths.
EF_COMPONENT_NAMED(eftest::SceneProbe, "SceneProbe");

namespace {

using eftest::SceneProbe;

// Throws with the path when the object or the component index does not exist, so the test fails
// with a reason instead of following a null pointer. A component of another type makes the cast to
// a reference throw std::bad_cast.
SceneProbe& probe(ef::World& w, const std::string& path, size_t index = 0) {
    ef::GameObject* o = w.find(path);
    if (!o || o->components().size() <= index) throw std::runtime_error("no probe at " + path);
    return dynamic_cast<SceneProbe&>(*o->components()[index]);
}

TEST(SceneLoader, BuildsObjectsChildrenAndTransforms) {
    ef::World w(eftest::testWorldOptions());
    ASSERT_EQ(w.scenes().loadNow("scenes/tiny.json"), "");
    std::vector<std::string> paths;
    // The list keeps the order of creation in the world: a parent comes before its children, and a
    // root's whole subtree before the next root.
    for (auto* o : w.objects()) paths.push_back(o->path());
    EXPECT_EQ(paths,
              (std::vector<std::string>{"Level", "Level/Door", "Level/Door/Handle", "Hero", "Hidden"}));

    ef::GameObject& door = *w.find("Level/Door");
    EXPECT_EQ(w.find("Level")->tag(), "level");
    EXPECT_EQ(door.layer(), 2);
    EXPECT_EQ(door.localScale(), (ef::Vec3{2, 2, 2}));
    EXPECT_FLOAT_EQ(door.rotation(), 90);
    EXPECT_EQ(door.position(), (ef::Vec3{4, 2, 0}));
    ef::GameObject& handle = *w.find("Level/Door/Handle");
    // The handle's world x and y go through the door's turn of 90 degrees and its scale, so they
    // are compared with a small tolerance.
    EXPECT_NEAR(handle.position().x, 2, 1e-5);
    EXPECT_NEAR(handle.position().y, 2, 1e-5);
    EXPECT_FLOAT_EQ(handle.position().z, 0.5f);
    EXPECT_FALSE(handle.shown());
    EXPECT_FALSE(w.find("Hidden")->shown());
    EXPECT_TRUE(w.find("Hero")->shown());

    EXPECT_EQ(w.scenes().currentName(), "tiny");
    // The scene was loaded by path, yet it has its build number: the file is looked up in the
    // scene list.
    EXPECT_EQ(w.scenes().currentBuild(), 0);
    EXPECT_EQ(w.physics().settings().gravity, (ef::Vec2{0, -5}));
    EXPECT_TRUE(w.physics().settings().queriesHitTriggers);
}

TEST(SceneLoader, SetsFieldsReferencesAndBindingsBeforeCreation) {
    ef::World w(eftest::testWorldOptions());
    ASSERT_EQ(w.scenes().loadNow("scenes/tiny.json"), "");
    SceneProbe& level = probe(w, "Level");
    // The label as it was at creation: an empty or default text here would mean the fields were
    // filled in too late.
    EXPECT_EQ(level.labelAtCreation, "level");
    EXPECT_EQ(level.count, 3);
    EXPECT_FLOAT_EQ(level.speed, 1.5f);
    EXPECT_EQ(level.steps, (std::vector<int>{1, 2, 3}));
    EXPECT_FLOAT_EQ(level.tint.r, 1);
    // An alpha of 128 out of 255, about 0.502, as the colour is kept as floats from 0 to 1.
    EXPECT_FLOAT_EQ(level.tint.a, 128 / 255.0f);
    EXPECT_EQ(level.target.get(), w.find("Level/Door/Handle"));
    SceneProbe& hero = probe(w, "Hero");
    EXPECT_EQ(level.peer.get(), &hero);

    // A disabled component is still created; a hidden root's components are not.
    EXPECT_FALSE(hero.enabled());
    EXPECT_TRUE(hero.created());
    EXPECT_EQ(probe(w, "Hero", 1).label, "second");
    EXPECT_FALSE(probe(w, "Hidden").created());

    // The binding runs from Hero to the probe on Level, another root of the scene; invoking it
    // adds 4 there.
    hero.onClick.invoke();
    EXPECT_EQ(level.added, 4);
}

TEST(SceneLoader, PrefabInstancesTakeOverridesBeforeCreation) {
    ef::World w(eftest::testWorldOptions());
    ASSERT_EQ(w.scenes().loadNow("scenes/with_prefab.json"), "");

    ef::GameObject& crate = *w.find("Crate");
    EXPECT_EQ(crate.position(), (ef::Vec3{4, 5, 0}));
    EXPECT_EQ(crate.tag(), "box");
    SceneProbe& main = probe(w, "Crate");
    EXPECT_EQ(main.label, "crate");
    EXPECT_EQ(main.labelAtCreation, "crate");
    EXPECT_EQ(main.count, 1);  // not overridden: the prefab's value
    // Every root of the scene is shown before any component is created, the last one included.
    EXPECT_TRUE(main.goalFoundAtCreation);
    // References inside the prefab point into this copy.
    EXPECT_EQ(main.target.get(), w.find("Crate/Sprite"));
    EXPECT_EQ(main.peer.get(), &probe(w, "Crate/Sprite"));
    SceneProbe& second = probe(w, "Crate", 1);
    EXPECT_FALSE(second.enabled());
    EXPECT_EQ(second.peer.get(), &probe(w, "Crate/Sprite"));
    SceneProbe& sprite = probe(w, "Crate/Sprite");
    EXPECT_EQ(sprite.count, 7);
    // An override can also point a prefab's reference at an object of the scene outside the copy.
    EXPECT_EQ(sprite.target.get(), w.find("Goal"));

    // The second instance keeps the prefab's own name and values: overrides never reach the template.
    SceneProbe& plain = probe(w, "Probe");
    EXPECT_EQ(plain.label, "prefab");
    EXPECT_TRUE(probe(w, "Probe", 1).enabled());
    EXPECT_EQ(plain.target.get(), w.find("Probe/Sprite"));
    EXPECT_EQ(w.find("Probe/Sprite")->position(), (ef::Vec3{-4, 0.5f, 0}));
    // Both instances come from one cached prefab, so the file counts once.
    EXPECT_EQ(w.assets().size(), 1u);
}

TEST(SceneLoader, OtherFormatsPlugInByExtension) {
    // A format that translates its own text into the engine's scene document.
    ef::registerSceneFormat(
        ".probe", [](ef::World& world, const std::string& file, const std::string&, ef::BuiltScene& out) {
            nlohmann::json doc = {
                {"name", "from probe"},
                {"objects", {{{"name", "Made"}, {"components", {{{"type", "SceneProbe"}, {"count", 9}}}}}}}};
            // Hands the translated document to the JSON builder, so a new format gets its objects,
            // components and error texts from the same code as .json scenes.
            return ef::buildJsonSceneFrom(world, doc, file, out);
        });
    ef::World w(eftest::testWorldOptions());
    // The upper-case extension still finds the format registered as ".probe".
    ASSERT_EQ(w.scenes().loadNow("anything.PROBE"), "");
    EXPECT_EQ(w.scenes().currentName(), "from probe");
    EXPECT_EQ(probe(w, "Made").count, 9);
    EXPECT_NE(w.scenes().loadNow("level.xyz").find("level.xyz: no scene loader"), std::string::npos);
}

TEST(SceneLoader, AssetPathsStayInsideTheAssetRoot) {
    struct Case {
        std::string path;
        // True when checkAssetPath must return an empty text, its sign that the path is accepted.
        bool ok;
    };
    // A "." step is allowed. Refused are paths that climb with "..", start at the root or a drive,
    // use backslashes, or are empty.
    for (const Case& c : std::vector<Case>{{"prefabs/fire.json", true},
                                           {"a/./b.json", true},
                                           {"../secret.json", false},
                                           {"prefabs/../../x.json", false},
                                           {"/etc/passwd", false},
                                           {"C:/game/x.json", false},
                                           {"prefabs\\x.json", false},
                                           {"", false}})
        EXPECT_EQ(ef::checkAssetPath(c.path).empty(), c.ok) << c.path;
}

}  // namespace
