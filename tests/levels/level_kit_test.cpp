// The level kit around the shipped levels: the Tiled project and templates are what the registry
// writes, the real Tiled reads every shipped map and template as the game does, and the level
// checker's verdict on a good map, a broken one, one with a shortcut and a losing solution.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/tiled/tiled_map.h"
#include "play/level_check.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kAssets = fs::path(EF_SOURCE_DIR) / "assets";

// Binary mode keeps the bytes as they are, so the comparisons below see line endings as well. A
// file that cannot be opened reads as empty.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Runs a command line; its exit status (-1 when it did not exit).
int run(const std::string& command) {
    int status = std::system(command.c_str());
    // system() returns a wait status, from which the exit code can be taken only if the process
    // exited; one ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An empty folder for one test. The process id keeps test processes that run side by side apart,
// and leftovers are removed first. The caller removes it at the end; a failed ASSERT returns
// earlier and leaves it to be looked at.
fs::path scratch(const std::string& name) {
    fs::path root = fs::path(::testing::TempDir()) / ("level_kit_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    return root;
}

// Exports into a scratch folder and compares the result with the committed files, first by name
// and then byte by byte.
TEST(TiledProject, CommittedFilesAreWhatTheRegistryWrites) {
    // The game binary holds exactly the game's components (the test binary has test ones too).
    fs::path root = scratch("export");
    // The export works in the folder given as --assets, so it gets copies and the source tree
    // stays as it is.
    for (const char* d : {"prefabs", "tilesets"})
        fs::copy(kAssets / d, root / d, fs::copy_options::recursive);
    ASSERT_EQ(run(std::string(EF_BINARY) + " --assets " + root.string() + " --export-tiled > /dev/null"), 0);
    std::vector<std::string> made = {"emberfrost.tiled-project"};
    for (const auto& e : fs::directory_iterator(root / "templates"))
        made.push_back("templates/" + e.path().filename().string());
    std::vector<std::string> committed = {"emberfrost.tiled-project"};
    for (const auto& e : fs::directory_iterator(kAssets / "templates"))
        committed.push_back("templates/" + e.path().filename().string());
    // Directory order is unspecified, so both lists are sorted before they are compared.
    std::sort(made.begin(), made.end());
    std::sort(committed.begin(), committed.end());
    // Comparing the names first makes a missing or surplus template show up by name.
    EXPECT_EQ(made, committed) << "run build/default/emberfrost --export-tiled and commit the result";
    for (const std::string& f : made)
        EXPECT_EQ(readAll(root / f), readAll(kAssets / f)) << f << " differs: run emberfrost --export-tiled";
    // One template per prefab.
    EXPECT_EQ(made.size(), 1 + static_cast<size_t>(std::distance(fs::directory_iterator(kAssets / "prefabs"),
                                                                 fs::directory_iterator())));
    fs::remove_all(root);
}

/// Tiled's command line, with its settings kept out of the user's.
std::string tiled(const fs::path& home) {
    // A prefix for a shell command: it ends in a space and the caller appends the arguments. The
    // offscreen platform lets Tiled run without a display.
    return "HOME=" + home.string() + " XDG_CONFIG_HOME=" + (home / "config").string() +
           " XDG_RUNTIME_DIR=" + home.string() + " QT_QPA_PLATFORM=offscreen tiled ";
}

// Tiled exports each map again, and the game's reader then reads both the shipped map and the
// export, which must agree.
TEST(TiledProject, TiledReadsEveryShippedMapAsTheGameDoes) {
    ASSERT_EQ(run("command -v tiled > /dev/null"), 0) << "tiled is missing: run tools/bootstrap";
    fs::path root = scratch("roundtrip");
    // Maps refer to tilesets and templates by relative path, so the whole asset folder is copied
    // and not just the maps.
    fs::copy(kAssets, root / "assets", fs::copy_options::recursive);
    int maps = 0;
    // Walks the shipped folder and not the copy, so the exports added to the copy are not picked
    // up as maps.
    for (const auto& e : fs::directory_iterator(kAssets / "levels")) {
        if (e.path().extension() != ".tmj") continue;
        ++maps;
        std::string name = e.path().filename().string();
        SCOPED_TRACE(name);
        // Written beside the copied original, so that the relative references in the export still
        // resolve.
        fs::path out = root / "assets/levels" / ("tiled_" + name);
        ASSERT_EQ(run(tiled(root) + "--export-map json " + (root / "assets/levels" / name).string() + " " +
                      out.string() + " 2>/dev/null"),
                  0);
        ef::tiled::Map mine, theirs;
        ASSERT_EQ(ef::tiled::readMap(kAssets.string(), "levels/" + name, mine), "");
        ASSERT_EQ(ef::tiled::readMap((root / "assets").string(), "levels/tiled_" + name, theirs), "");
        EXPECT_EQ(theirs.tileLayers.size(), mine.tileLayers.size());
        // The layer count is checked without stopping, so the loop is kept within the shorter
        // list. The object counts below are asserted because both lists are indexed together.
        for (size_t i = 0; i < std::min(mine.tileLayers.size(), theirs.tileLayers.size()); ++i)
            EXPECT_EQ(theirs.tileLayers[i].gids, mine.tileLayers[i].gids);
        ASSERT_EQ(theirs.objectLayers.size(), mine.objectLayers.size());
        for (size_t l = 0; l < mine.objectLayers.size(); ++l) {
            const auto& a = mine.objectLayers[l].objects;
            const auto& b = theirs.objectLayers[l].objects;
            ASSERT_EQ(a.size(), b.size());
            for (size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(b[i].type, a[i].type);
                EXPECT_EQ(b[i].x, a[i].x);
                // Just the number of properties is compared here; the test of the templates
                // compares their types and values.
                EXPECT_EQ(b[i].properties.size(), a[i].properties.size()) << a[i].name;
            }
        }
    }
    // Fails if the folder was found but held hardly any maps.
    EXPECT_GT(maps, 20);
    fs::remove_all(root);
}

/// A map with one instance of every shipped template, at assets/levels/all.tmj under `root`.
fs::path allTemplatesMap(const fs::path& root) {
    // The map sits in levels beside templates, so that "../templates/" leads from it to the copied
    // templates.
    fs::create_directories(root / "assets/levels");
    fs::copy(kAssets / "templates", root / "assets/templates");
    json objects = json::array();
    int id = 1;
    // Braced lists are evaluated from left to right, so id is read before id++ raises it: the
    // first object has id 1 at x 64, the second id 2 at x 128. Afterwards id is the next free one,
    // as nextobjectid needs.
    for (const auto& e : fs::directory_iterator(kAssets / "templates"))
        objects.push_back({{"id", id},
                           {"template", "../templates/" + e.path().filename().string()},
                           {"x", 64 * id++},
                           {"y", 64}});
    // The objects carry no type, name or size of their own, so whatever a reader reports for these
    // must come from the template.
    json map = {{"type", "map"},
                {"version", "1.8"},
                {"orientation", "orthogonal"},
                {"renderorder", "right-down"},
                {"infinite", false},
                {"width", 10},
                {"height", 10},
                {"tilewidth", 32},
                {"tileheight", 32},
                {"nextlayerid", 2},
                {"nextobjectid", id},
                {"tilesets", json::array()},
                {"layers",
                 {{{"type", "objectgroup"},
                   {"name", "Objects"},
                   {"id", 1},
                   {"x", 0},
                   {"y", 0},
                   {"opacity", 1},
                   {"visible", true},
                   {"draworder", "topdown"},
                   {"objects", objects}}}}};
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before another program opens it.
    std::ofstream(root / "assets/levels/all.tmj") << map.dump(1);
    return root / "assets/levels/all.tmj";
}

TEST(TiledProject, TiledReadsEveryTemplateAsTheGameDoes) {
    ASSERT_EQ(run("command -v tiled > /dev/null"), 0) << "tiled is missing: run tools/bootstrap";
    fs::path root = scratch("templates");
    // A map with one instance of every template, detached by Tiled, against the game's own reading.
    allTemplatesMap(root);
    // Detaching writes the template's values into each object, so the second file shows how Tiled
    // itself resolved the templates.
    ASSERT_EQ(run(tiled(root) + "--export-map json --detach-templates " +
                  (root / "assets/levels/all.tmj").string() + " " +
                  (root / "assets/levels/detached.tmj").string() + " 2>/dev/null"),
              0);
    ef::tiled::Map mine, theirs;
    ASSERT_EQ(ef::tiled::readMap((root / "assets").string(), "levels/all.tmj", mine), "");
    ASSERT_EQ(ef::tiled::readMap((root / "assets").string(), "levels/detached.tmj", theirs), "");
    const auto& a = mine.objectLayers.at(0).objects;
    const auto& b = theirs.objectLayers.at(0).objects;
    // Both readings stem from the same map, so objects with the same index belong together.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i].type);
        EXPECT_EQ(b[i].type, a[i].type);
        EXPECT_EQ(b[i].name, a[i].name);
        EXPECT_EQ(b[i].width, a[i].width);
        EXPECT_EQ(b[i].height, a[i].height);
        // A size of 0 on both sides would pass the comparison above, so the width must also be
        // positive.
        EXPECT_GT(a[i].width, 0);
        // Keyed by name, so the order in which the properties were written does not matter. Each
        // value is a pair of type and value.
        std::map<std::string, json> ours, tileds;
        // Without the project Tiled cannot type an empty class property and writes an empty text,
        // which the game reads alike (it sets nothing).
        for (const auto& p : a[i].properties)
            ours[p.name] = p.type == "class" && p.value.empty() ? json{"string", ""} : json{p.type, p.value};
        for (const auto& p : b[i].properties) tileds[p.name] = {p.type, p.value};
        EXPECT_EQ(tileds, ours);
    }
    fs::remove_all(root);
}

TEST(TiledProject, TiledOpensTheProjectAndTypesEveryTemplatesFields) {
    ASSERT_EQ(run("command -v tiled > /dev/null"), 0) << "tiled is missing: run tools/bootstrap";
    // Tiled 1.8's command line exports without a project, so its window is started (offscreen) on a
    // session holding the project and the map of every template, as a designer's last session
    // would be; a script of our own writes each object's properties as Tiled resolved them.
    fs::path root = scratch("project");
    // The map, the project and the session lie under the same assets folder, in the layout of the
    // shipped one.
    fs::path map = allTemplatesMap(root);
    fs::copy_file(kAssets / "emberfrost.tiled-project", root / "assets/emberfrost.tiled-project");
    // The script writes the second file, and its becoming non-empty is the sign that the shell
    // loop waits for.
    fs::path session = root / "assets/emberfrost.tiled-session", out = root / "resolved.json";
    std::ofstream(session) << json{
        {"project", (root / "assets/emberfrost.tiled-project").string()},
        {"openFiles", json::array({map.string()})},
        {"activeFile",
         map.string()}}.dump();
    fs::create_directories(root / "config/mapeditor.org");
    // Points Tiled at the session file and has it restored at the start, which opens the project
    // and the map without any clicks. The file is found here because tiled() sets XDG_CONFIG_HOME
    // to this config folder.
    std::ofstream(root / "config/mapeditor.org/tiled.conf")
        << "[Project]\nLastSession=" << session.string() << "\n[Startup]\nRestorePreviousSession=true\n";
    fs::create_directories(root / "config/tiled/extensions");
    // Tiled loads scripts from this folder when it starts. The script acts once a tile map becomes
    // active, and the output path goes through a JSON dump so that it is a properly quoted
    // JavaScript string.
    std::ofstream(root / "config/tiled/extensions/resolve.js") << R"(
tiled.activeAssetChanged.connect(function (asset) {
    if (!asset || !asset.isTileMap) return;
    var objects = [];
    asset.layers.forEach(function (layer) {
        if (!layer.isObjectLayer) return;
        layer.objects.forEach(function (o) {
            objects.push({name: o.name, type: o.type, properties: o.resolvedProperties()});
        });
    });
    var f = new TextFile()" << json(out.string()).dump() << R"(, TextFile.WriteOnly);
    f.write(JSON.stringify(objects));
    f.commit();
});
)";
    // Tiled's window stays open: it is stopped once the script has written (or after a minute).
    ASSERT_EQ(
        run("cd " + root.string() + " && (" + tiled(root) + "--new-instance > tiled.log 2>&1 & p=$!; i=0; " +
            "while [ ! -s " + out.string() + " ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done; " +
            "kill $p; wait $p; [ -s " + out.string() + " ])"),
        0)
        << readAll(root / "tiled.log");
    // The shell command succeeds only if this file has content, whatever kill and wait returned.
    json resolved = json::parse(readAll(out));
    // The map holds one object per template, so the script must have written as many.
    ASSERT_EQ(resolved.size(), static_cast<size_t>(std::distance(
                                   fs::directory_iterator(kAssets / "templates"), fs::directory_iterator())));
    ef::tiled::Map mine;
    ASSERT_EQ(ef::tiled::readMap((root / "assets").string(), "levels/all.tmj", mine), "");
    const auto& objects = mine.objectLayers.at(0).objects;
    ASSERT_EQ(objects.size(), resolved.size());
    int classes = 0, enums = 0;
    // The script lists the objects in layer order, as the game's reader does, so index i is the
    // same object in both.
    for (size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(objects[i].type);
        EXPECT_EQ(resolved[i]["type"], objects[i].type);
        const json& theirs = resolved[i]["properties"];
        for (const auto& p : objects[i].properties) {
            // Only class properties are looked up by name in Tiled's result.
            if (p.type != "class") continue;
            SCOPED_TRACE(p.name);
            // Typed by the project: Tiled names the class it found there.
            ASSERT_TRUE(theirs.contains(p.name));
            // The game's reader gives the class name as propertyType, and it must equal the one
            // under which Tiled resolved the property.
            EXPECT_EQ(theirs[p.name].value("typeName", ""), p.propertyType);
            ++classes;
            // A class without resolved members counts as an empty object, and the loop then adds
            // nothing.
            const json members = theirs[p.name].value("value", json::object());
            for (auto& [member, value] : members.items())
                if (value.is_object() && value.contains("typeName") && value["value"].is_number()) ++enums;
        }
    }
    // The total must exceed one class per object, so at least some objects need two or more.
    EXPECT_GT(classes, static_cast<int>(objects.size())) << "every prefab's components as typed classes";
    EXPECT_GT(enums, 0) << "enum members (the sorting layer) typed by the project's enums";
    fs::remove_all(root);
}

// --- The level checker ------------------------------------------------------------------------

/// An asset folder with the shipped prefabs, scenes, tilesets and level kit, and room for maps.
fs::path levelRoot(const std::string& name) {
    // levels is a real folder that takes the test's maps, while the rest is linked and costs no
    // copying. Nothing may be written through the links, since they lead to the shipped files.
    // remove_all deletes the links and not what they point to.
    fs::path root = scratch(name);
    fs::create_directories(root / "levels");
    for (const char* d : {"prefabs", "scenes", "tilesets"})
        fs::create_directory_symlink(kAssets / d, root / d);
    fs::create_symlink(kAssets / "levels/rig.json", root / "levels/rig.json");
    return root;
}

// Each case gives the checker a map and a solution, then compares its return code and the order of
// its report.
TEST(CheckLevel, PassesOnlyWhenTheMapLoadsHasNoShortcutAndItsSolutionWins) {
    fs::path root = levelRoot("check");
    fs::copy_file(kAssets / "levels/easy_01.tmj", root / "levels/easy_01.tmj");
    // A copy of a good map in which the first object of each object layer gets a type that no
    // prefab has. Loading must then fail and name that object.
    json broken = json::parse(readAll(kAssets / "levels/easy_01.tmj"));
    for (json& layer : broken["layers"])
        if (layer["type"] == "objectgroup") layer["objects"][0]["type"] = "fier";
    std::ofstream(root / "levels/broken.tmj") << broken.dump();
    fs::copy_file(fs::path(EF_TEST_DATA) / "play/data/corridor.tmj", root / "levels/corridor.tmj");
    // Holds right from frame 10 to frame 600. This does win the corridor, which is why the
    // shortcut guard must reject that map although its solution is good.
    std::ofstream(root / "corridor.txt") << "10 key down right\n600 key up right\n";
    // Walks left for ten frames and then does nothing, so a good map is paired with a solution
    // that does not win.
    std::ofstream(root / "idle.txt") << "10 key down left\n20 key up left\n";
    const std::string easy = EF_TEST_DATA "/levels/easy_01.txt";

    struct Case {
        const char* name;
        std::string map, solution;
        // What check() must return: 0 when the level passes, 1 when any part fails.
        int code;
        std::vector<std::string> says;  // in order
    };
    const std::vector<Case> cases = {
        {"a good map and its solution",
         "levels/easy_01.tmj",
         easy,
         0,
         {"ok   load", "wins at frame", "ok   shortcut guard", "ok   rating:", "level ok"}},
        {"a broken map",
         "levels/broken.tmj",
         easy,
         1,
         {"FAIL load: levels/broken.tmj: object 'Fire' (id 1)", "unknown object type 'fier'"}},
        {"a map that walking right wins",
         "levels/corridor.tmj",
         (root / "corridor.txt").string(),
         1,
         {"ok   load", "wins at frame", "FAIL shortcut guard", "shortcut: hold right", "level FAILED"}},
        {"a solution that loses",
         "levels/easy_01.tmj",
         (root / "idle.txt").string(),
         1,
         {"FAIL solution", "loses: no win by frame", "level FAILED"}},
        {"no such map", "levels/nosuch.tmj", "", 1, {"FAIL levels/nosuch.tmj: no such map"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A stream for each case, so a phrase from an earlier report cannot satisfy a later case.
        std::ostringstream out;
        EXPECT_EQ(levelcheck::check(root.string(), c.map, c.solution, out), c.code) << out.str();
        size_t from = 0;
        for (const std::string& part : c.says) {
            // The search starts behind the last phrase found, so the phrases must appear in the
            // listed order: "wins at frame" before "ok   load" would fail.
            size_t at = out.str().find(part, from);
            EXPECT_NE(at, std::string::npos) << "'" << part << "' missing from:\n" << out.str();
            // A missing phrase leaves the position where it was, and the remaining ones are still
            // looked for and reported.
            if (at != std::string::npos) from = at + part.size();
        }
    }
    fs::remove_all(root);
}

}  // namespace
