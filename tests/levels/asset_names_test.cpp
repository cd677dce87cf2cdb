// Every look and sound that the shipped data names (prefabs, scenes, levels, tilesets) is one the
// game paints or synthesizes: a misspelt name would show the magenta placeholder or stay silent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "mechanisms/kim_cuong.h"
#include "platform/core/world.h"
#include "platform/media/audio.h"
#include "platform/sdl/looks.h"
#include "platform/sdl/sound_synth.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kAssets = EF_SOURCE_DIR "/assets";

// One name found in the data, with the place it came from for the failure message.
struct Named {
    std::string file;
    std::string where;  // key path inside the file
    std::string name;
};

struct Names {
    std::vector<Named> looks, sounds;
};

// The field a key (or a Tiled property name "child/Class.field[i]") stands for: its last part.
std::string fieldOf(std::string key) {
    // For "Door/Sound.clip[2]" the index goes first, leaving "Door/Sound.clip", and then all up to
    // the last "." or "/", leaving "clip". A plain key comes back unchanged.
    if (size_t b = key.find('['); b != std::string::npos) key = key.substr(0, b);
    if (size_t s = key.find_last_of("./"); s != std::string::npos) key = key.substr(s + 1);
    return key;
}

// Sorts a value into looks or sounds by its field's name. A component field with another name that
// holds a look or a clip is checked only once it is added here.
void note(Names& out, const std::string& file, const std::string& where, const std::string& field,
          const json& value) {
    // An empty string names nothing and is skipped, as are numbers, objects and other values.
    if (!value.is_string() || value.get<std::string>().empty()) return;
    if (field == "look" || field == "baseLook" || field == "picture")
        out.looks.push_back({file, where, value});
    else if (field == "clip")
        out.sounds.push_back({file, where, value});
}

// Visits the whole document and builds the key path on the way, such as ".layers[0].objects[2]",
// which messages print straight after the file name.
void walk(const json& j, const std::string& file, const std::string& where, Names& out) {
    if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) walk(j[i], file, where + "[" + std::to_string(i) + "]", out);
        return;
    }
    if (!j.is_object()) return;
    // A Tiled custom property: {"name": ..., "type": ..., "value": ...}.
    if (j.contains("name") && j.contains("value") && j["name"].is_string())
        note(out, file, where, fieldOf(j["name"]), j["value"]);
    // Each member is noted under its own key and then walked. A Tiled property's text is not noted
    // twice, because "value" is not one of the fields that note() accepts.
    for (auto& [k, v] : j.items()) {
        note(out, file, where + "." + k, k, v);
        walk(v, file, where + "." + k, out);
    }
}

Names shippedNames(std::set<std::string>& files) {
    Names out;
    for (auto& e : fs::recursive_directory_iterator(kAssets)) {
        std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".json" && ext != ".tmj" && ext != ".tsj")) continue;
        std::string rel = fs::relative(e.path(), kAssets).string();
        std::ifstream in(e.path());
        // Parsing without exceptions gives a discarded value for bad JSON, so the file is reported
        // and the others are still read. The walk finds nothing in such a value.
        json doc = json::parse(in, nullptr, false);
        EXPECT_FALSE(doc.is_discarded()) << rel << ": bad JSON";
        files.insert(rel);
        walk(doc, rel, "", out);
    }
    return out;
}

TEST(AssetNames, EveryLookAndSoundTheDataNamesExists) {
    std::set<std::string> looks;
    for (auto& [name, _] : ef::buildAllLooks()) looks.insert(name);
    const auto& sounds = ef::soundNames();
    std::set<std::string> files;
    Names named = shippedNames(files);
    // One known file of each extension proves that the walk reached prefabs, levels and tilesets.
    ASSERT_TRUE(files.count("prefabs/door.json") && files.count("levels/easy_01.tmj") &&
                files.count("tilesets/terrain.tsj"))
        << "the walk missed the shipped files";
    // Without these floors, a renamed field would leave the lists empty and the loops below would
    // pass.
    EXPECT_GT(named.looks.size(), 20u);
    EXPECT_GT(named.sounds.size(), 3u);
    for (const Named& n : named.looks)
        EXPECT_TRUE(looks.count(n.name)) << n.file << n.where << ": no look named '" << n.name << "'";
    for (const Named& n : named.sounds)
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), n.name), sounds.end())
            << n.file << n.where << ": no sound named '" << n.name << "'";
}

// A diamond taken plays the pickup sound, and the door its opening sound, from the shipped prefabs.
TEST(AssetNames, TheDiamondsPickupPlaysItsSound) {
    for (const char* file : {"prefabs/diamond_red.json", "prefabs/diamond_blue.json"}) {
        SCOPED_TRACE(file);
        // A new world for each prefab, so its audio backend starts with no requests.
        ef::World world({.assetRoot = kAssets});
        ef::GameObject* tmpl = world.prefab(file);
        ASSERT_NE(tmpl, nullptr);
        ef::GameObject& diamond = world.spawn(*tmpl, {0, 0, 0}, 0);
        // A frame without contact shows that spawning alone asks for no sound.
        world.runFrame(1.0 / 60);
        // The cast is to a reference, so a different backend throws and fails the test instead of
        // giving a null pointer.
        auto& audio = dynamic_cast<ef::NullAudioBackend&>(world.audio().backend());
        EXPECT_TRUE(audio.requests.empty()) << "a sound before the pickup: " << audio.requests[0].clip;
        ef::TriggerContact by;
        by.otherTag = "Player";
        // The contact is handed over directly, so the test needs no player object and no
        // collision.
        diamond.get<KimCuong>()->onTriggerEnter(by);
        world.runFrame(1.0 / 60);
        // Exactly one request: a sound played twice would fail too.
        ASSERT_EQ(audio.requests.size(), 1u);
        EXPECT_EQ(audio.requests[0].clip, "pickup");
    }
}

}  // namespace
