// The settings store: files, damage, crash safety.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "platform/scene/settings.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "ef_settings_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        path = (dir / "settings.json").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    static void write(const std::string& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool logged(const std::string& part) const {
        for (auto& l : log.lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Writes `content` as the settings file and opens it: the store must start empty, keep the file
    // aside and log `problem`.
    void openDamaged(ef::Settings& s, const std::string& content, const std::string& problem) {
        log.clear();
        fs::remove(path + ".damaged");
        write(path, content);
        s.open(path, &log);
        EXPECT_TRUE(s.values().empty());
        EXPECT_EQ(s.damagedCopy(), path + ".damaged");
        EXPECT_TRUE(logged("settings: " + path + " " + problem)) << (log.lines().empty() ? "" : log.lines()[0]);
    }

    fs::path dir;
    std::string path;
    ef::Log log;
};

TEST_F(SettingsFile, ValuesSurviveAFlushAndReopen) {
    ef::Settings s;
    s.open(path, &log);
    EXPECT_FALSE(s.hasKey("saveEasyModeScence"));
    EXPECT_EQ(s.getInt("saveEasyModeScence"), 0);
    EXPECT_EQ(s.getInt("saveEasyModeScence", 1), 1);
    s.setInt("saveEasyModeScence", 21);
    s.setInt("rateOpenMap", 0);
    s.setInt("itemSkip", -3);
    s.setInt("big", 2147483647);
    ASSERT_TRUE(s.flush());
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_TRUE(log.lines().empty());  // a missing file is a fresh install, not a fault

    ef::Settings again;
    again.open(path, &log);
    EXPECT_EQ(again.values(), s.values());
    EXPECT_TRUE(again.hasKey("rateOpenMap"));
    EXPECT_EQ(again.getInt("rateOpenMap", 5), 0);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SettingsFile, DamagedFileIsKeptAsideAndReported) {
    struct Case {
        const char* content;
        const char* problem;
    };
    const Case cases[] = {
        {"{\"itemSkip\": 3", "is not valid JSON"},
        {"", "is not valid JSON"},
        {"{\"itemSkip\": 1.5}", "key 'itemSkip' holds 1.5, not an integer"},
        {"{\"itemSkip\": \"3\"}", "key 'itemSkip' holds \"3\", not an integer"},
        {"{\"itemSkip\": true}", "key 'itemSkip' holds true, not an integer"},
        {"{\"itemSkip\": 4294967296}", "key 'itemSkip' holds 4294967296, not an integer"},
        {"[1, 2]", "does not hold a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        ef::Settings s;
        openDamaged(s, c.content, c.problem);
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(read(path + ".damaged"), c.content);  // kept whole
        EXPECT_TRUE(logged("kept aside as " + path + ".damaged"));

        // The game goes on from empty values and saves a good file again.
        s.setInt("itemSkip", 3);
        ASSERT_TRUE(s.flush());
        EXPECT_EQ(read(path + ".damaged"), c.content);
    }
}

TEST_F(SettingsFile, EarlierDamagedCopiesAreNeverOverwritten) {
    write(path + ".damaged", "first");
    write(path + ".damaged-1", "second");
    write(path, "third");
    ef::Settings s;
    s.open(path, &log);
    EXPECT_EQ(s.damagedCopy(), path + ".damaged-2");
    EXPECT_EQ(read(path + ".damaged"), "first");
    EXPECT_EQ(read(path + ".damaged-1"), "second");
    EXPECT_EQ(read(path + ".damaged-2"), "third");
}

// A file that cannot be read at all says nothing about its content: it stays where it is, untouched,
// and the session runs on empty values without saving over it.
void expectLeftAlone(ef::Settings& s, ef::Log& log, const std::string& path, const std::string& why) {
    EXPECT_TRUE(s.values().empty());
    EXPECT_TRUE(s.damagedCopy().empty());
    EXPECT_FALSE(fs::exists(path + ".damaged"));
    bool said = false;
    for (auto& l : log.lines())
        said = said || (l.find("settings: " + path + " cannot be read: " + why) != std::string::npos &&
                        l.find("left as it is and nothing will be saved") != std::string::npos);
    EXPECT_TRUE(said) << (log.lines().empty() ? "" : log.lines()[0]);
    s.setInt("a", 1);
    EXPECT_FALSE(s.flush());
    EXPECT_FALSE(s.flush());  // said once, not every frame
    size_t notSaved = 0;
    for (auto& l : log.lines()) notSaved += l.find("settings: not saved") != std::string::npos;
    EXPECT_EQ(notSaved, 1u);
}

TEST_F(SettingsFile, FolderInPlaceOfTheFileIsLeftWhereItIs) {
    fs::create_directory(path);
    ef::Settings s;
    s.open(path, &log);
    expectLeftAlone(s, log, path, "is a folder, not a file");
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(SettingsFile, FileWithoutReadPermissionIsLeftWhereItIs) {
    // root reads any file whatever its mode bits, so the refusal cannot be made to happen there.
    if (::geteuid() == 0) GTEST_SKIP() << "running as root: a mode of 000 does not stop reads";
    write(path, "{\"saveEasyModeScence\": 9}");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    ef::Settings s;
    s.open(path, &log);
    expectLeftAlone(s, log, path, "cannot open the file (Permission denied)");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(read(path), "{\"saveEasyModeScence\": 9}");
}

TEST_F(SettingsFile, HostileValuesAreKeptAsideNotFatal) {
    // Numbers beyond a double, and nesting deep enough to overflow a recursive writer, once made
    // every start of the game abort.
    struct Case {
        std::string content;
        std::string problem;
    };
    const Case cases[] = {
        {"{\"itemSkip\": 1e400}", "is not valid JSON (number overflow parsing '1e400')"},
        {"{\"itemSkip\": -3.1e308}", "is not valid JSON (number overflow parsing '-3.1e308')"},
        {"{\"itemSkip\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         "is not valid JSON (nested more than 100 deep at line 1, column 113)"},
        {"{\"itemSkip\": " + std::string(50, '[') + std::string(50, ']') + "}",
         "key 'itemSkip' holds " + std::string(50, '[') + "]]]]]]]..., not an integer"},
        {"{\"itemSkip\": 1e300}", "key 'itemSkip' holds 1e+300, not an integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        ef::Settings s;
        openDamaged(s, c.content, c.problem);
        // The next start finds no damaged file and starts clean.
        ef::Settings next;
        log.clear();
        next.open(path, &log);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST_F(SettingsFile, FlushWritesOnlyWhenAValueChanged) {
    ef::Settings s;
    s.open(path, &log);
    EXPECT_TRUE(s.flush());
    EXPECT_FALSE(fs::exists(path));  // nothing to save yet
    s.setInt("saveEasyModeScence", 4);
    ASSERT_TRUE(s.flush());
    ASSERT_TRUE(fs::exists(path));

    // The file is gone behind the store's back: an unchanged store does not write it again, so a
    // caller flushing every frame costs nothing.
    fs::remove(path);
    s.setInt("saveEasyModeScence", 4);  // the same value
    EXPECT_TRUE(s.flush());
    EXPECT_FALSE(fs::exists(path));
    s.setInt("saveEasyModeScence", 5);
    EXPECT_TRUE(s.flush());
    EXPECT_TRUE(fs::exists(path));
    fs::remove(path);
    s.deleteKey("missing");
    EXPECT_TRUE(s.flush());
    EXPECT_FALSE(fs::exists(path));
    s.deleteKey("saveEasyModeScence");
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(read(path), "{}\n");

    // A reopened store starts unchanged.
    write(path, "{\"itemSkip\": 3}");
    ef::Settings again;
    again.open(path, &log);
    fs::remove(path);
    EXPECT_TRUE(again.flush());
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(SettingsFile, ManyKeysSaveAndReadBackWhole) {
    ef::Settings s;
    s.open(path, &log);
    for (int i = 0; i < 20000; ++i) s.setInt("key" + std::to_string(i), i - 10000);
    s.setInt("quote\"and\\slash", 7);
    ASSERT_TRUE(s.flush());
    ef::Settings again;
    again.open(path, &log);
    EXPECT_EQ(again.values(), s.values());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SettingsFile, LeftoverTempFromACrashIsIgnored) {
    // A crash between writing "<path>.tmp" and renaming it: the old file is whole and wins.
    write(path, "{\"saveEasyModeScence\": 5}");
    write(path + ".tmp", "{\"saveEasyModeScence\": 6, \"torn");
    ef::Settings s;
    s.open(path, &log);
    EXPECT_EQ(s.getInt("saveEasyModeScence"), 5);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(read(path), "{\"saveEasyModeScence\": 5}");

    s.setInt("saveEasyModeScence", 6);
    ASSERT_TRUE(s.flush());
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    ef::Settings again;
    again.open(path, &log);
    EXPECT_EQ(again.getInt("saveEasyModeScence"), 6);
}

TEST_F(SettingsFile, FailedFlushLeavesTheOldFileAndKeepsTheValues) {
    ef::Settings s;
    s.open(path, &log);
    s.setInt("saveEasyModeScence", 2);
    ASSERT_TRUE(s.flush());
    std::string saved = read(path);

    // The new file cannot be written: files of this process may hold one byte (as a full disk
    // refuses them; a limit holds for root as well, unlike a read-only folder).
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = before;
    tiny.rlim_cur = 1;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    s.setInt("saveEasyModeScence", 3);
    bool flushed = s.flush();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(flushed);
    EXPECT_TRUE(logged("settings: cannot save " + path));
    EXPECT_EQ(read(path), saved);
    EXPECT_EQ(s.getInt("saveEasyModeScence"), 3);
    for (auto& e : fs::directory_iterator(dir))  // no half-written file left behind
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();

    EXPECT_TRUE(s.flush());
    ef::Settings again;
    again.open(path, &log);
    EXPECT_EQ(again.getInt("saveEasyModeScence"), 3);
}

// Two stores on one file, each saving after the other read it: nothing either saved is undone.
TEST_F(SettingsFile, ASecondStoreTakesInWhatTheFirstSaved) {
    write(path, "{\"saveEasyModeScence\": 1, \"rateOpenMap\": 1, \"itemSkip\": 3}");
    ef::Settings a, b;
    a.open(path, &log);
    b.open(path, &log);
    for (ef::Settings* s : {&a, &b}) s->keepLarger("saveEasyModeScence");
    a.setInt("saveEasyModeScence", 12);
    a.setInt("rateOpenMap", 0);
    ASSERT_TRUE(a.flush());
    // b still holds the values it read: its lower win and its own new key are saved beside a's.
    b.setInt("saveEasyModeScence", 4);
    b.setInt("OpenNormalMode", 0);
    ASSERT_TRUE(b.flush());
    const std::map<std::string, int, std::less<>> want = {
        {"OpenNormalMode", 0}, {"itemSkip", 3}, {"rateOpenMap", 0}, {"saveEasyModeScence", 12}};
    EXPECT_EQ(b.values(), want);
    ef::Settings reread;
    reread.open(path, &log);
    EXPECT_EQ(reread.values(), want);
    // A key without the rule is the last writer's: a's change of itemSkip wins over b's old value.
    a.setInt("itemSkip", 7);
    ASSERT_TRUE(a.flush());
    b.setInt("rateOpenMap", 1);
    ASSERT_TRUE(b.flush());
    reread.open(path, &log);
    EXPECT_EQ(reread.getInt("itemSkip"), 7);
    EXPECT_EQ(reread.getInt("rateOpenMap"), 1);
    EXPECT_TRUE(log.lines().empty());
}

// Two processes saving 100 times each at once, one with a high win and one replaying early levels:
// the high win stays, each one's own key reaches 100, and no read ever sees a torn file.
TEST_F(SettingsFile, TwoInstancesSavingAtOnceKeepTheHigherWin) {
    auto instance = [&](int win, const char* counter) {
        ef::Log own;
        ef::Settings s;
        s.open(path, &own);
        s.keepLarger("saveEasyModeScence");
        bool fine = true;
        for (int i = 1; i <= 100; ++i) {
            // Replaying a level stores its number again when it is not lower than what this
            // instance knows, as the level controller does.
            if (win >= s.getInt("saveEasyModeScence")) s.setInt("saveEasyModeScence", win);
            s.setInt(counter, i);
            fine = s.flush() && fine;
            ef::Settings probe;
            probe.open(path, &own);
            fine = fine && probe.damagedCopy().empty() && probe.getInt(counter) == i;
        }
        return fine && own.lines().empty();
    };
    pid_t kids[2];
    const std::pair<int, const char*> roles[2] = {{21, "highSaves"}, {3, "lowSaves"}};
    for (int k = 0; k < 2; ++k) {
        kids[k] = ::fork();
        ASSERT_GE(kids[k], 0);
        if (kids[k] == 0) ::_exit(instance(roles[k].first, roles[k].second) ? 0 : 1);
    }
    for (pid_t kid : kids) {
        int status = 0;
        ASSERT_EQ(::waitpid(kid, &status, 0), kid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ef::Settings s;
    s.open(path, &log);
    EXPECT_EQ(s.getInt("saveEasyModeScence"), 21);
    EXPECT_EQ(s.getInt("highSaves"), 100);
    EXPECT_EQ(s.getInt("lowSaves"), 100);
    EXPECT_TRUE(log.lines().empty());
    for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos);
}

// Links planted beside or at the settings file: a save never writes through a link it did not mean
// to follow, and never replaces a link with a file.
TEST_F(SettingsFile, PlantedLinksAreLeftAlone) {
    const std::string victim = (dir / "victim.txt").string();
    const std::string target = (dir / "elsewhere.json").string();
    write(victim, "precious");
    write(target, "{\"saveEasyModeScence\": 5}");

    // A link where older versions wrote their temporary file.
    fs::create_symlink(victim, path + ".tmp");
    {
        ef::Settings s;
        s.open(path, &log);
        s.setInt("saveEasyModeScence", 2);
        ASSERT_TRUE(s.flush());
    }
    EXPECT_EQ(read(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(path + ".tmp"));
    fs::remove(path);

    // A link at the settings path: its target is read and saved, the link stays a link.
    fs::create_symlink(target, path);
    {
        ef::Settings s;
        s.open(path, &log);
        EXPECT_EQ(s.getInt("saveEasyModeScence"), 5);
        EXPECT_TRUE(logged("settings: " + path + " is a link; reading and saving its target " +
                           fs::canonical(target).string()));
        s.setInt("saveEasyModeScence", 6);
        ASSERT_TRUE(s.flush());
    }
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_NE(read(target).find("\"saveEasyModeScence\": 6"), std::string::npos);
    fs::remove(path);

    // A link to a file that holds no settings: neither put aside nor overwritten.
    fs::create_symlink(victim, path);
    {
        log.clear();
        ef::Settings s;
        s.open(path, &log);
        EXPECT_TRUE(logged("settings: " + path + " is a link to " + fs::canonical(victim).string() +
                           ", which is not valid JSON"));
        s.setInt("saveEasyModeScence", 7);
        EXPECT_FALSE(s.flush());
    }
    EXPECT_EQ(read(victim), "precious");
    EXPECT_FALSE(fs::exists(victim + ".damaged"));
    EXPECT_TRUE(fs::is_symlink(path));
    fs::remove(path);

    // A link that leads nowhere: nothing is saved and the link stays.
    fs::create_symlink(dir / "missing" / "settings.json", path);
    {
        log.clear();
        ef::Settings s;
        s.open(path, &log);
        EXPECT_TRUE(logged("settings: " + path + " is a link that leads to no file"));
        s.setInt("saveEasyModeScence", 7);
        EXPECT_FALSE(s.flush());
    }
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_EQ(read(victim), "precious");
}

TEST(Settings, InMemoryStoreNeedsNoFile) {
    ef::Settings s;
    s.setInt("k", 4);
    s.setInt("k", 5);
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(s.getInt("k"), 5);
    s.deleteKey("k");
    EXPECT_FALSE(s.hasKey("k"));
}

}  // namespace
