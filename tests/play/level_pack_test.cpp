// Level packs: what a pack folder may hold (a broken pack or map is listed with its error and stops
// no other), the example pack's levels won by their solutions, and progress per pack kept in the
// settings file across a restart.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/scene/settings.h"
#include "play/level_pack.h"
#include "play/level_trial.h"

namespace {

namespace fs = std::filesystem;

const std::string kAssets = EF_SOURCE_DIR "/assets";
const fs::path kExample = fs::path(EF_SOURCE_DIR) / "docs/examples/pack";

// The process id in the name keeps test processes running side by side out of each other's
// folders. Whatever an earlier run left under the same name is removed, so the folder starts
// empty.
fs::path scratch(const std::string& name) {
    fs::path root = fs::path(::testing::TempDir()) / ("packs_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    return root;
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and the
// next reader sees it whole.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// `levels` goes in as raw JSON, the inside of the array, so several levels are passed as objects
// joined by commas.
std::string manifest(const std::string& levels) {
    return R"({"name": "N", "author": "A", "version": "1", "levels": [)" + levels + "]}";
}

// The packs found are compared with the table by position, so the leading letters put the folder
// names in table order. A new case needs a name that sorts after the case before it and ahead of
// "k_linked", which is checked as the last entry.
TEST(LevelPacks, ABrokenPackOrMapIsListedWithItsErrorAndStopsNoOther) {
    fs::path levels = scratch("list");
    struct Case {
        const char* folder;
        std::function<void(const fs::path&)> make;
        std::string packError;   // part of the pack's error; empty: the pack reads
        std::string levelError;  // part of its first level's error
    };
    const std::string good = R"({"title": "One", "map": "one.tmj"})";
    auto withMap = [&](const std::string& levelsJson) {
        // The text is captured by value because callers pass temporaries, which are gone by the
        // time the maker runs in the loop below.
        return [levelsJson](const fs::path& d) {
            write(d / "pack.json", manifest(levelsJson));
            fs::copy_file(kExample / "first_steps.tmj", d / "one.tmj");
        };
    };
    const std::vector<Case> cases = {
        {"a_good", withMap(R"({"title": "One", "map": "one.tmj"})"), "", ""},
        {"b_broken_map",
         [&](const fs::path& d) {
             write(d / "pack.json", manifest(good + R"(, {"title": "Two", "map": "two.tmj"})"));
             // The closing brace is left out, so the file is no valid JSON. The fault belongs to
             // this level: its error is filled while the pack's own stays empty.
             write(d / "one.tmj", "{\"type\": \"map\"");
             fs::copy_file(kExample / "two_ways.tmj", d / "two.tmj");
             fs::copy(kExample / "tilesets", d / "tilesets", fs::copy_options::recursive);
         },
         "", "levels/one.tmj"},
        {"c_map_leaving", withMap(R"({"title": "One", "map": "../a_good/one.tmj"})"),
         "leaves the pack folder", ""},
        {"d_map_absolute", withMap(R"({"title": "One", "map": "/etc/passwd.tmj"})"),
         "not a path inside the pack", ""},
        {"e_solution_leaving", withMap(R"({"title": "One", "map": "one.tmj", "solution": "../../x.txt"})"),
         "solution '../../x.txt' leaves the pack folder", ""},
        {"f_link",
         [&](const fs::path& d) {
             // The pack is sound up to here, so the link alone can cause the refusal, though no
             // level of the manifest names it.
             withMap(good)(d);
             fs::create_symlink("/etc/passwd", d / "stolen.tmj");
         },
         "stolen.tmj: symbolic links are refused", ""},
        {"g_over_cap",
         [&](const fs::path& d) {
             withMap(good)(d);
             write(d / "huge.tmj", std::string(packs::kMaxMapBytes + 1, ' '));
         },
         "huge.tmj", ""},
        {"h_no_manifest", [](const fs::path& d) { fs::create_directories(d); }, "pack.json", ""},
        {"i_unknown_key", [&](const fs::path& d) { write(d / "pack.json", R"({"name": "N", "levls": []})"); },
         "unknown key 'levls'", ""},
        {"j_missing_map", [&](const fs::path& d) { write(d / "pack.json", manifest(good)); }, "",
         "one.tmj: no such map in the pack"},
    };
    // All folders are made before the scan. That way "../a_good/one.tmj" of the c case is a real
    // file, and its refusal comes from the path and not from a missing map.
    for (const Case& c : cases) c.make(levels / c.folder);
    // A pack folder that is itself a link is refused too.
    fs::create_directory_symlink(levels / "a_good", levels / "k_linked");

    std::vector<packs::Pack> found = packs::findPacks(levels.string(), kAssets, true);
    // The extra one is "k_linked": a refused folder is still listed, with its error. The assertion
    // ends the test on a mismatch, as the loop indexes `found` by case.
    ASSERT_EQ(found.size(), cases.size() + 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].folder);
        const packs::Pack& p = found[i];
        EXPECT_EQ(p.id, cases[i].folder);
        if (cases[i].packError.empty()) {
            EXPECT_EQ(p.error, "");
            ASSERT_FALSE(p.levels.empty());
            if (cases[i].levelError.empty())
                EXPECT_EQ(p.levels[0].error, "");
            else
                EXPECT_NE(p.levels[0].error.find(cases[i].levelError), std::string::npos)
                    << p.levels[0].error;
        } else {
            EXPECT_NE(p.error.find(cases[i].packError), std::string::npos) << p.error;
        }
    }
    EXPECT_EQ(found[1].levels.at(1).error, "") << "the pack's other map still plays";
    EXPECT_NE(found.back().error.find("symbolic link"), std::string::npos) << found.back().error;
    // remove_all deletes a symbolic link itself and does not follow it, so the targets of the
    // links stay untouched.
    fs::remove_all(levels);
}

TEST(LevelPacks, TheExamplePackPlaysAndEachSolutionWins) {
    packs::Pack pack = packs::readPack(kExample.string(), kAssets, true);
    ASSERT_EQ(pack.error, "");
    ASSERT_EQ(pack.levels.size(), 2u);
    for (const packs::PackLevel& l : pack.levels) {
        SCOPED_TRACE(l.title);
        EXPECT_EQ(l.error, "");
        std::ifstream in(kExample / l.solution);
        std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        trial::Level level{kAssets, -1, "levels/" + l.map, pack.folder};
        trial::Outcome o = trial::play(level, script, l.solution, 60 * 60);
        EXPECT_EQ(o.error, "");
        EXPECT_TRUE(o.won);
    }
}

// std::system returns a wait status, not the exit code: on Linux a program ending with 1 gives
// 256, which WEXITSTATUS turns back into 1. A shell ended by a signal gives -1, which no exit code
// can equal.
int run(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Both copies hold the same files and differ in folder name alone, so a win showing up in the
// second would mean that progress is not kept apart by folder.
TEST(LevelPacks, ProgressIsKeptPerPackAcrossARestart) {
    fs::path root = scratch("progress");
    fs::copy(kExample, root / "example", fs::copy_options::recursive);
    fs::copy(kExample, root / "other", fs::copy_options::recursive);
    const fs::path settings = root / "settings.json";
    // Won in one run of the game...
    ASSERT_EQ(run(std::string(EF_BINARY) + " --headless --pack " + (root / "example").string() + " --input " +
                  (kExample / "first_steps.txt").string() + " --frames 1400 --settings " + settings.string()),
              0);
    // ... and read back by the next.
    ef::Settings store;
    store.open(settings.string(), nullptr);
    packs::Pack example = packs::readPack((root / "example").string(), kAssets, false);
    packs::Pack other = packs::readPack((root / "other").string(), kAssets, false);
    EXPECT_EQ(packs::wonCount(store, example), 1);
    // Levels count from 0: winning level 0 opens level 1, which is then also the first to play.
    EXPECT_TRUE(packs::unlocked(store, example, 1));
    EXPECT_EQ(packs::wonCount(store, other), 0);
    EXPECT_FALSE(packs::unlocked(store, other, 1));
    EXPECT_EQ(packs::firstToPlay(store, example), 1);
    EXPECT_EQ(packs::firstToPlay(settings.string(), example), 1) << "--pack goes on where the player stopped";
    EXPECT_EQ(packs::firstToPlay(settings.string(), other), 0);
    // The tracks' own keys are as a first start leaves them.
    EXPECT_EQ(store.getInt("saveEasyModeScence"), 1);
    EXPECT_EQ(store.getInt("saveNormalModeScence"), 100);
    fs::remove_all(root);
}

}  // namespace
