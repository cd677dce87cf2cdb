// Files made to break the loaders: numbers beyond a double or a float, nesting deep enough to
// overflow a recursive walk, coordinates far beyond any level, folders where files are expected.
// Each is refused with one error naming the file (and object and field), never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/scene/scenes.h"
#include "platform/scene/scene_probe.h"

namespace {

namespace fs = std::filesystem;

// A throw-away asset root holding the Tiled fixtures, a prefab and whatever a case writes.
class HostileAssets {
  public:
    // The process id keeps parallel test runs apart, and the serial keeps apart the instances of
    // one process, some of which are alive at the same time. The first folder of a process ends in
    // _1.
    HostileAssets() {
        static int serial = 0;
        root_ = fs::temp_directory_path() /
                ("ef_hostile_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        fs::copy(EF_TEST_DATA "/platform/data/tiled", root_, fs::copy_options::recursive);
        // The prefab that the "component number beyond an int" case overrides; the other prefabs
        // are written by the cases that need them.
        write("prefabs/lamp.json", R"({"name": "Lamp", "components": [{"type": "SceneProbe"}]})");
    }
    // The tests declare the assets before the World that reads them, so the World is destroyed
    // first and the folder goes after it.
    ~HostileAssets() { fs::remove_all(root_); }
    void write(const std::string& name, const std::string& text) const {
        // Makes the parent folders as needed. This is also how a case gets a folder in place of a
        // file: writing "dir.json/x" makes dir.json a folder.
        fs::create_directories((root_ / name).parent_path());
        std::ofstream(root_ / name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(root_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string root() const { return root_.string(); }

  private:
    fs::path root_;
};

// nested(3) gives [[[0]]]. It is built from plain strings, so the depth costs no recursion here,
// even at 100,000.
std::string nested(int depth, const std::string& inner = "0") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// Objects each the only child of the one before.
std::string chain(int depth) {
    std::string s = "{\"name\": \"n\"}";
    // A turn adds two levels of brackets, the object and its children list. chain(60) is therefore
    // 61 objects but over 120 levels, past the limit of 100 that the error names, though the
    // objects alone would stay below it.
    for (int i = 0; i < depth; ++i) s = "{\"name\": \"n\", \"children\": [" + s + "]}";
    return s;
}

// `fields` goes in as raw text after the name, so it must be one or more complete "key": value
// pairs without a comma at the end. Raw text also lets a case hold numbers such as 1e400.
std::string oneObject(const std::string& fields) {
    return R"({"objects": [{"name": "Box", )" + fields + "}]}";
}

struct Hostile {
    const char* what;
    std::string file;  // what is loaded
    // Path and text pairs, written under the asset root before the load.
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> expected;  // in this order in the error
};

TEST(HostileFiles, AreRefusedWithTheFileObjectAndField) {
    // Left open on purpose: a case appends one field and closes it with "}]". `body` below is
    // complete and is used as it stands.
    const std::string probe = R"("components": [{"type": "SceneProbe", )";
    const std::string body = R"("components": [{"type": "RigidBody"}, {"type": "BoxCollider"}])";
    // The numbers sit just past different limits. 1e400 does not fit a double and fails while the
    // JSON is parsed; 1e300 parses but is refused by the field it is meant for; 1e39 fits a double
    // but not a float, whose largest value is about 3.4e38. The case with the escaped quotes has a
    // bracket inside a name, which must not upset the count of levels or the object named in the
    // error.
    const std::vector<Hostile> cases = {
        // Scenes.
        {"number beyond a double", "s.json", {{"s.json", oneObject(R"("position": [1e400, 0])")}},
         {"s.json: bad JSON: number overflow parsing '1e400'"}},
        {"negative number beyond a double", "s.json", {{"s.json", oneObject(R"("rotation": -3.1e308)")}},
         {"s.json: bad JSON: number overflow parsing '-3.1e308'"}},
        {"value nested 100,000 deep", "s.json", {{"s.json", oneObject(probe + "\"steps\": " + nested(100000) + "}]")}},
         {"s.json: object 'Box': SceneProbe.steps: nested more than 100 deep at line 1, column"}},
        {"objects nested 60 deep", "s.json", {{"s.json", "{\"objects\": [" + chain(60) + "]}"}},
         {"s.json: object 'n/n/n/", "nested more than 100 deep"}},
        {"escaped quote before deep nesting", "s.json",
         {{"s.json", R"({"objects": [{"name": "Box \"quoted\" [", )" + probe + "\"steps\": " + nested(150) + "}]}]}"}},
         {"s.json: object 'Box \"quoted\" [': SceneProbe.steps: nested more than 100 deep"}},
        {"field of an object nested deep", "s.json",
         {{"s.json", R"({"objects": [{"name": "A", "children": [{"name": "B", "position": )" + nested(120) + "}]}]}"}},
         {"s.json: object 'A/B': position: nested more than 100 deep"}},
        {"position far beyond any level", "s.json", {{"s.json", oneObject(R"("position": [1e300, 0], )" + body)}},
         {"s.json: object 'Box': position: expected [x, y, z]", "1e+300"}},
        {"position beyond a float", "s.json", {{"s.json", oneObject(R"("position": [0, 1e39], )" + body)}},
         {"s.json: object 'Box': position"}},
        {"scale far beyond any level", "s.json", {{"s.json", oneObject(R"("scale": 1e30, )" + body)}},
         {"s.json: object 'Box': scale"}},
        {"float field beyond a float", "s.json", {{"s.json", oneObject(probe + R"("speed": 1e300}])")}},
         {"s.json: object 'Box': SceneProbe.speed: expected a number within +-1000000, got 1e+300"}},
        {"integer field beyond 64 bits", "s.json", {{"s.json", oneObject(probe + R"("count": 18446744073709551615}])")}},
         {"s.json: object 'Box': SceneProbe.count: integer out of range"}},
        {"deep value in an error message", "s.json", {{"s.json", oneObject(probe + "\"label\": " + nested(90) + "}]")}},
         {"SceneProbe.label: expected a text, got [[[[", "..."}},
        {"component number beyond an int", "s.json",
         {{"s.json", R"({"objects": [{"prefab": "prefabs/lamp.json", "override": {".": {"SceneProbe#99999999999": {}}}}]})"}},
         {"object 'Lamp'", "bad component key 'SceneProbe#99999999999'"}},
        {"scene that is a folder", "dir.json", {{"dir.json/x", ""}}, {"dir.json: is a folder, not a file"}},
        // Prefabs.
        {"prefab that is a folder", "s.json", {{"prefabs/dir.json/x", ""}, {"s.json", R"({"objects": [{"prefab": "prefabs/dir.json"}]})"}},
         {"s.json: object 'objects[0]': prefab: prefabs/dir.json: is a folder, not a file"}},
        {"prefab number beyond a double", "s.json",
         {{"prefabs/big.json", R"({"name": "Big", "position": [0, 2e400]})"}, {"s.json", R"({"objects": [{"prefab": "prefabs/big.json"}]})"}},
         {"prefab: prefabs/big.json: bad JSON: number overflow parsing '2e400'"}},
        {"prefab nested deep", "s.json",
         {{"prefabs/deep.json", chain(200)}, {"s.json", R"({"objects": [{"prefab": "prefabs/deep.json"}]})"}},
         {"prefab: prefabs/deep.json: object 'n/n/n/", "nested more than 100 deep"}},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        HostileAssets assets;
        for (auto& [name, text] : c.files) assets.write(name, text);
        ef::World w({.assetRoot = assets.root()});
        std::string err = w.scenes().loadNow(c.file);
        // Searching on from the end of the last match makes the order count: file first, then
        // object, then field. A missing part leaves `from` where it was, so the parts after it are
        // still looked for.
        size_t from = 0;
        for (const std::string& part : c.expected) {
            size_t at = err.find(part, from);
            EXPECT_NE(at, std::string::npos) << "'" << part << "' missing from: " << err;
            if (at != std::string::npos) from = at + part.size();
        }
        // The offending value can be 100,000 brackets long, so this bound shows that the error
        // quotes a shortened piece of it and stays one readable line.
        EXPECT_LT(err.size(), 300u) << err;
        EXPECT_EQ(err.find('\n'), std::string::npos) << err;
        // A refused file leaves no half-built objects behind, and the World must still get through
        // a frame afterwards.
        EXPECT_EQ(w.objectCount(), 0u);
        w.runFrame(1.0 / 60);
    }
}

// The fixture map with its first object's "x" set to a marker, then the marker replaced by raw text
// (a number no JSON library would write).
std::string mapWith(const HostileAssets& a, const std::string& find, const std::string& replace) {
    std::string text = a.read("maps/objects.tmj");
    size_t at = text.find(find);
    // EXPECT and not ASSERT, because a failed ASSERT returns without a value and this function
    // returns a string. When the text is missing the failure is recorded and the map comes back
    // unchanged.
    EXPECT_NE(at, std::string::npos) << find;
    // Replaces the first match alone, so the order of the keys in the fixture decides which object
    // or property list is hit.
    if (at != std::string::npos) text.replace(at, find.size(), replace);
    return text;
}

// Group layers nested `depth` deep around the fixture map's layers.
std::string groupedMap(const HostileAssets& a, int depth) {
    std::string text = a.read("maps/objects.tmj");
    size_t from = text.find("\"layers\"");
    size_t open = text.find('[', from);
    // The layers array ends at its matching bracket.
    int level = 0;
    // Starts on the opening bracket itself, which takes the level to 1; the loop stops where it
    // falls back to 0. Brackets inside texts are counted as well, so those in the fixture have to
    // balance.
    size_t close = open;
    for (; close < text.size(); ++close) {
        if (text[close] == '[') ++level;
        if (text[close] == ']' && --level == 0) break;
    }
    std::string layers = text.substr(open, close - open + 1);
    // g0 ends up innermost and the last number outermost. A group adds two levels of brackets, so
    // 40 groups add 80 and reach the map's own limit of 32 groups, while 2,000 add 4,000 and are
    // stopped earlier, by the JSON limit of 100.
    for (int i = 0; i < depth; ++i)
        layers = "[{\"type\": \"group\", \"name\": \"g" + std::to_string(i) + "\", \"layers\": " + layers + "}]";
    return text.substr(0, open) + layers + text.substr(close + 1);
}

TEST(HostileFiles, TiledMapsAreRefusedWithTheFileLayerAndObject) {
    HostileAssets probe;
    // Several cases are made by replacing this text. If the fixture no longer has it, the test
    // stops here instead of loading maps that were never changed.
    ASSERT_NE(probe.read("maps/objects.tmj").find("\"x\": 32"), std::string::npos);
    struct Case {
        const char* what;
        std::string map;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"object x far beyond any map", mapWith(probe, "\"x\": 32", "\"x\": 1e300"),
         {"maps/changed.tmj: object 'Hero' (id 1)", "\"x\" must be a number within +-1000000"}},
        {"object x beyond a double", mapWith(probe, "\"x\": 32", "\"x\": 1e400"),
         {"maps/changed.tmj: bad JSON: number overflow parsing '1e400'"}},
        {"pixels per unit near zero",
         mapWith(probe, "\"properties\": [", R"("properties": [{"name": "pixelsPerUnit", "type": "float", "value": 1e-40}, )"),
         {"maps/changed.tmj: map property 'pixelsPerUnit'", "must lie between 1 and 10000, got 1e-40"}},
        {"group layers 40 deep", groupedMap(probe, 40), {"maps/changed.tmj: layer 'g", "group layers nest more than 32 deep"}},
        {"group layers 2,000 deep", groupedMap(probe, 2000), {"maps/changed.tmj: bad JSON: nested more than 100 deep"}},
        {"group layers 8,000 deep", groupedMap(probe, 8000), {"maps/changed.tmj: bad JSON: nested more than 100 deep"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostileAssets assets;
        assets.write("maps/changed.tmj", c.map);
        ef::World w({.assetRoot = assets.root()});
        std::string err = w.scenes().loadNow("maps/changed.tmj");
        size_t from = 0;
        for (const std::string& part : c.expected) {
            size_t at = err.find(part, from);
            EXPECT_NE(at, std::string::npos) << "'" << part << "' missing from: " << err;
            if (at != std::string::npos) from = at + part.size();
        }
        EXPECT_LT(err.size(), 300u) << err;
        EXPECT_EQ(w.objectCount(), 0u);
    }

    // A tileset is read the same way, and named.
    HostileAssets assets;
    std::string tileset = assets.read("tilesets/test.tsj");
    // The 15 is the length of "tilewidth": 32 with its quotes. The map is loaded unchanged, so the
    // error has to name the tileset it refers to and not the map.
    tileset.replace(tileset.find("\"tilewidth\": 32"), 15, "\"tilewidth\": 3e999");
    assets.write("tilesets/test.tsj", tileset);
    ef::World w({.assetRoot = assets.root()});
    std::string err = w.scenes().loadNow("maps/objects.tmj");
    EXPECT_NE(err.find("tilesets/test.tsj: bad JSON: number overflow parsing '3e999'"), std::string::npos) << err;
}

}  // namespace
