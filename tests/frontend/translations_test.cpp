// The shipped catalogue against the shipped scenes: every shown word has a catalogue key, every key
// has a text in every language, the languages agree on keys and placeholders, the font draws every
// character, and every language's texts fit their labels at 1280 x 720 as the game's font draws them.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/world.h"
#include "platform/scene/scenes.h"
#include "platform/ui/catalogue.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_widgets.h"
#include "play/level_name.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kAssets = fs::path(EF_SOURCE_DIR) / "assets";

// Loaded on the first call and then shared by every test in the process, so a load error is
// reported once, in whichever test calls first. load returns an empty string on success and the
// error text otherwise. The check is an EXPECT because ASSERT cannot be used in a function that
// returns a value.
const ef::Catalogue& shipped() {
    static ef::Catalogue c = [] {
        ef::Catalogue cat;
        EXPECT_EQ(cat.load((kAssets / "lang").string()), "");
        return cat;
    }();
    return c;
}

// Decides whether a text without a key needs one. In the C locale just A-Z and a-z count, so
// "12:30" or "100%" may stand without a catalogue key, while "x2" may not.
bool hasLetters(const std::string& s) {
    // unsigned char matters: a UTF-8 byte above 0x7F would be negative as a plain char, and
    // isalpha is undefined for that.
    for (unsigned char ch : s)
        if (std::isalpha(ch)) return true;
    return false;
}

// The names between braces, as a set: a translation may reorder or repeat placeholders and still
// equal the English. "{golds} / {levels}" and "{levels}: {golds}" both give {golds, levels}.
std::set<std::string> placeholders(const std::string& s) {
    std::set<std::string> out;
    for (size_t i = s.find('{'); i != std::string::npos; i = s.find('{', i + 1)) {
        // A brace that is not closed adds nothing, so "{a} {b" gives just a.
        size_t close = s.find('}', i);
        if (close != std::string::npos) out.insert(s.substr(i + 1, close - i - 1));
    }
    return out;
}

// Every Text of a scene or prefab file, by object path.
void walk(const json& o, const std::string& parent, const std::string& file,
          std::vector<std::tuple<std::string, std::string, json>>& out) {
    // Entries that are not objects hold no components and are passed over.
    if (!o.is_object()) return;
    // Roots have no leading slash and children are joined with "/", as in "UI/Home/Play". A
    // nameless object shows as "?" so that a failure can still be located.
    std::string path = parent.empty() ? o.value("name", "?") : parent + "/" + o.value("name", "?");
    if (auto comps = o.find("components"); comps != o.end())
        for (const json& c : *comps)
            if (c.value("type", "") == "Text") out.emplace_back(file, path, c);
    // Depth first: an object's own Texts come before those of its children.
    if (auto kids = o.find("children"); kids != o.end())
        for (const json& k : *kids) walk(k, path, file, out);
}

// Both folders are searched with their subfolders, so a new scene or prefab is checked without
// being listed here.
std::vector<fs::path> sceneAndPrefabFiles() {
    std::vector<fs::path> files;
    for (const char* dir : {"scenes", "prefabs"})
        for (const auto& e : fs::recursive_directory_iterator(kAssets / dir))
            if (e.path().extension() == ".json") files.push_back(e.path());
    // The levels' rig names the prefabs every level holds: they must be among those walked.
    json rig = json::parse(std::ifstream(kAssets / "levels" / "rig.json"));
    for (const json& p : rig["prefabs"]) {
        // The rig's entries are relative to the assets folder. Paths compare by spelling and not
        // by the file they reach, so an entry must be written just as the directory walk builds
        // it.
        fs::path f = kAssets / p.get<std::string>();
        EXPECT_TRUE(std::find(files.begin(), files.end(), f) != files.end()) << f;
    }
    // Directory order is unspecified; sorting makes failures come in the same order on every
    // machine.
    std::sort(files.begin(), files.end());
    return files;
}

// Two rules for each Text: one with a key needs a text under that key in every language, and one
// without a key may show no letters.
TEST(Translations, EveryShownTextOfEveryScenePrefabAndPanelHasAnEntryInEveryLanguage) {
    const ef::Catalogue& cat = shipped();
    // The exact list, order included. Adding a language fails here until it is named, and a
    // missing one stops the test before the loops could pass without it.
    ASSERT_EQ(cat.codes(), (std::vector<std::string>{"en", "de", "es", "fr", "pt_BR"}));
    std::vector<std::tuple<std::string, std::string, json>> texts;
    for (const fs::path& f : sceneAndPrefabFiles()) {
        json doc = json::parse(std::ifstream(f));
        std::string name = fs::relative(f, kAssets).string();
        // A scene file holds an array of root objects under "objects"; a prefab file is itself a
        // single root object.
        if (doc.contains("objects"))
            for (const json& o : doc["objects"]) walk(o, "", name, texts);
        else
            walk(doc, "", name, texts);
    }
    // Keeps the test from passing on an empty walk, for example after the files change their
    // layout.
    ASSERT_GT(texts.size(), 100u);
    for (const auto& [file, path, c] : texts) {
        if (c.contains("key")) {
            std::string key = c["key"];
            for (const std::string& code : cat.codes())
                EXPECT_NE(cat.find(code, key), nullptr)
                    << "assets/" << file << ": " << path << ": key \"" << key << "\" has no text in assets/lang/"
                    << code << ".json";
        } else {
            std::string shown = c.value("text", "");
            EXPECT_FALSE(hasLetters(shown))
                << "assets/" << file << ": " << path << ": shown text \"" << shown
                << "\" has no catalogue key: give the Text a \"key\" and add it to every assets/lang/*.json";
        }
    }
}

// Compares both ways: each English key must exist in the language with equal placeholders, and
// each key of the language must exist in English, which finds leftovers of removed texts.
TEST(Translations, EveryLanguageHasEnglishsKeysWithTheSamePlaceholders) {
    const ef::Catalogue& cat = shipped();
    std::vector<std::string> english = cat.keys("en");
    ASSERT_FALSE(english.empty());
    for (const std::string& code : cat.codes()) {
        for (const std::string& key : english) {
            const std::string* t = cat.find(code, key);
            if (!t) {
                // Not fatal, so one run lists every gap. The continue is needed because t is null
                // and is dereferenced below.
                ADD_FAILURE() << "assets/lang/" << code << ".json: no text for \"" << key << "\" (English: \""
                              << *cat.find("en", key) << "\")";
                continue;
            }
            EXPECT_EQ(placeholders(*t), placeholders(*cat.find("en", key)))
                << "assets/lang/" << code << ".json: \"" << key << "\": placeholders differ from English";
        }
        // rfind from position 0 can match at the very start alone, so this is a prefix test. Title
        // keys are left out because English has no catalogue entries to compare them with.
        for (const std::string& key : cat.keys(code))
            if (key.rfind("title.", 0) != 0) {
                EXPECT_NE(cat.find("en", key), nullptr)
                    << "assets/lang/" << code << ".json: \"" << key << "\" is not in assets/lang/en.json";
            }
    }
}

// Level titles: English in the scene list, the other languages under "title.<scene name>".
TEST(Translations, EveryTitledLevelHasItsTitleInEveryOtherLanguage) {
    const ef::Catalogue& cat = shipped();
    // The world is made for its scene list; no scene is loaded.
    ef::World world({.assetRoot = kAssets.string()});
    std::set<std::string> titled;
    // Scenes without a title are left out, so a title key that names one of them fails the second
    // loop below.
    for (const ef::SceneEntry& e : world.scenes().list())
        if (!e.title.empty()) titled.insert("title." + e.name);
    ASSERT_GT(titled.size(), 40u);
    for (const std::string& code : cat.codes()) {
        if (code == "en") continue;
        for (const std::string& key : titled)
            EXPECT_NE(cat.find(code, key), nullptr) << "assets/lang/" << code << ".json: no \"" << key
                                                    << "\" for the level's title in assets/scenes/build.json";
        // The other direction: a title left behind after its level was renamed or removed is
        // reported.
        for (const std::string& key : cat.keys(code))
            if (key.rfind("title.", 0) == 0) {
                EXPECT_TRUE(titled.count(key)) << "assets/lang/" << code << ".json: \"" << key
                                               << "\" names no titled level of assets/scenes/build.json";
            }
    }
}

// The game's font, opened once per pixel size.
class Font {
  public:
    // The library is initialised once per process: a later Font finds it running and skips
    // TTF_Init.
    Font() {
        if (!TTF_WasInit()) {
            EXPECT_EQ(TTF_Init(), 0) << TTF_GetError();
        }
    }
    // Font owns its handles and closes each one here, so it is passed by reference and must
    // outlive the pointers that at() gave out.
    ~Font() {
        for (auto& [size, f] : fonts_) TTF_CloseFont(f);
    }
    // Opens the font on the first request for a size and hands out the same handle afterwards. The
    // result is null when opening fails, so callers test it.
    TTF_Font* at(int px) {
        // operator[] adds a null entry for a new size, and the reference lets the opened font be
        // stored straight into it.
        auto& f = fonts_[px];
        if (!f) f = TTF_OpenFont(EF_FONT_PATH, px);
        EXPECT_NE(f, nullptr) << EF_FONT_PATH << ": " << TTF_GetError();
        return f;
    }

  private:
    std::map<int, TTF_Font*> fonts_;
};

// Decodes UTF-8, which must be well formed as nothing here validates it. For "é", bytes C3 A9: C3
// means two bytes and leaves 3, then 3 * 64 + 0x29 = 233, which is U+00E9.
std::vector<uint32_t> codePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
        // otherwise four.
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Drops the length bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three
        // and 0x07 for four.
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        // Each following byte adds its low six bits. The size test stops a sequence cut off at the
        // end from reading past the string.
        for (int k = 1; k < n && i + static_cast<size_t>(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(n);
    }
    return out;
}

TEST(Translations, TheFontDrawsEveryCharacterOfEveryLanguage) {
    Font font;
    // Which characters a font holds does not depend on the size, so one size is enough.
    TTF_Font* f = font.at(24);
    ASSERT_NE(f, nullptr);
    const ef::Catalogue& cat = shipped();
    for (const std::string& code : cat.codes())
        for (const std::string& key : cat.keys(code))
            for (uint32_t cp : codePoints(*cat.find(code, key)))
                EXPECT_TRUE(TTF_GlyphIsProvided32(f, cp))
                    << "assets/lang/" << code << ".json: \"" << key << "\": U+" << std::hex << cp
                    << " is not in " << EF_FONT_PATH;
}

// Whether `text` fits a label of `rect` at `px` pixels, drawn as the game draws it: wrapped at the
// label's width, centred in its height. One line's room: the whole width; more: no word wider than
// the label, and the wrapped lines within its height.
std::string fits(Font& font, const std::string& text, int px, const ef::Rect& rect) {
    // The answer is empty when the text fits and otherwise says why. A font that did not open also
    // gives an empty answer, since at() has already reported it.
    TTF_Font* f = font.at(px);
    if (!f || text.empty()) return {};
    int w = 0, h = 0;
    TTF_SizeUTF8(f, text.c_str(), &w, &h);
    // Whole lines that the height holds, at least one: with a line skip of 30, a label 70 high has
    // room for 2 and one 20 high still counts as 1.
    int lines = std::max(1, static_cast<int>(rect.h / static_cast<float>(TTF_FontLineSkip(f))));
    std::ostringstream why;
    // A text that needs no wrapping is settled by its width alone; the steps below are for a wider
    // text in a label with room for several lines.
    if (lines == 1 || static_cast<float>(w) <= rect.w) {
        if (static_cast<float>(w) > rect.w) why << w << " px wide in a " << rect.w << " px label";
        return why.str();
    }
    // Lines break at spaces, so a single word wider than the label could not be helped by
    // wrapping. Each such word is added to the answer.
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        TTF_SizeUTF8(f, word.c_str(), &w, &h);
        if (static_cast<float>(w) > rect.w) why << "\"" << word << "\" is " << w << " px, the label " << rect.w;
    }
    // Rendering lets SDL_ttf choose the breaks itself, and the surface's height is then that of
    // all the lines together.
    if (SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                        static_cast<Uint32>(rect.w))) {
        if (static_cast<float>(s->h) > rect.h) why << "wrapped " << s->h << " px high in a " << rect.h << " px label";
        SDL_FreeSurface(s);
    }
    return why.str();
}

// What fits() needs to know of a label. px stays 0 when the object is no label.
struct Label {
    ef::Rect rect;
    int px = 0;
};

// Turns the design sizes into screen pixels: a font size of 30 at a vertical scale of 0.5 gives
// 15. An object without a UiRect or without a Text gives an empty Label.
Label labelAt(const ef::GameObject& o) {
    const auto* rect = o.get<ef::UiRect>();
    const auto* text = o.get<ef::Text>();
    if (!rect || !text) return {};
    return {rect->screenRect(), static_cast<int>(std::lround(text->fontSize * rect->screenScale().y))};
}

TEST(Translations, EveryLanguagesTextsFitTheirLabelsAt1280x720) {
    const ef::Catalogue& cat = shipped();
    Font font;
    // Labels that code fills, each with its widest values.
    struct Made {
        // The object's path, the key whose text the code puts there, and the values for its
        // placeholders.
        std::string path, key;
        std::vector<std::pair<std::string, std::string>> args;
    };
    const std::vector<Made> made = {
        {"LevelRig/UI/PopVic/Box/Time", "victory.time", {{"time", "59:59.9"}}},
        {"LevelRig/UI/PopVic/Box/Par", "victory.par", {{"time", "59:59"}}},
        {"LevelRig/UI/PopVic/Box/MedalName", "medal.silver", {}},
        {"LevelRig/UI/PopVic/Box/MedalName", "medal.bronze", {}},
        {"LevelRig/UI/PopTrack/Box/Summary", "track.golds", {{"golds", "21"}, {"levels", "21"}}},
        {"OptionsPanel/Panel/Box/Fullscreen/Switch/Label", "options.on", {}},
        {"OptionsPanel/Panel/Box/Touch/Switch/Label", "options.touchAlways", {}},
        {"OptionsPanel/Panel/Box/Touch/Switch/Label", "options.touchNever", {}},
    };
    struct Scene {
        std::string path;
        // A build index, or -1 to load the scene by its path.
        int build;
    };
    const Scene scenes[] = {{"", 0}, {"", 1}, {"", 2}, {"scenes/dev/demo.json", -1},
                            {"scenes/dev/playground.json", -1}};
    int checked = 0;
    for (const Scene& sc : scenes) {
        // A new world for each scene, so no objects or state carry over from the one before.
        ef::World world({.assetRoot = kAssets.string()});
        std::string err = sc.build >= 0 ? world.scenes().loadNow(sc.build) : world.scenes().loadNow(sc.path);
        ASSERT_EQ(err, "");
        std::string where = sc.build >= 0 ? "build " + std::to_string(sc.build) : sc.path;
        for (const ef::GameObject* o : world.objects()) {
            const auto* text = o->get<ef::Text>();
            // Texts without a key do not change with the language. Those filled by code are
            // measured further down.
            if (!text || text->key.empty()) continue;
            Label l = labelAt(*o);
            for (const std::string& code : cat.codes()) {
                const std::string* t = cat.find(code, text->key);
                if (!t) continue;  // reported by the entries test
                ++checked;
                std::string why = fits(font, *t, l.px, l.rect);
                EXPECT_EQ(why, "") << where << ": " << o->path() << " (\"" << text->key << "\") in " << code
                                   << ": \"" << *t << "\"";
            }
        }
        // The level's name labels, with every level's name in every language.
        for (const ef::GameObject* o : world.objects()) {
            if (!o->get<LevelName>()) continue;
            Label l = labelAt(*o);
            for (const std::string& code : cat.codes()) {
                // setLanguage changes the catalogue, so it is called on a copy and the shared one
                // stays as loaded for the other tests.
                ef::Catalogue one = cat;
                one.setLanguage(code);
                for (const ef::SceneEntry& e : world.scenes().list()) {
                    if (e.title.empty()) continue;
                    // The measured string is what levelName returns for the scene's build index
                    // and translated title, not the bare title.
                    std::string t = progress::levelName(one, e.build, progress::levelTitle(one, e.name, e.title));
                    ++checked;
                    EXPECT_EQ(fits(font, t, l.px, l.rect), "") << o->path() << " in " << code << ": \"" << t << "\"";
                }
            }
        }
        for (const Made& m : made) {
            const ef::GameObject* o = world.find(m.path);
            // The list serves all the scenes, and each scene holds just some of these labels.
            if (!o) continue;
            Label l = labelAt(*o);
            // An object that is found must really be a label: px 0 would mean that its UiRect or
            // Text is gone.
            ASSERT_GT(l.px, 0) << m.path;
            for (const std::string& code : cat.codes()) {
                ef::Catalogue one = cat;
                one.setLanguage(code);
                std::string t = one.text(m.key);
                for (const auto& [name, value] : m.args) {
                    // Replaces the name with its two braces, hence size() + 2: for "time" six
                    // characters go, and "In {time}" becomes "In 59:59.9".
                    size_t at = t.find("{" + name + "}");
                    if (at != std::string::npos) t.replace(at, name.size() + 2, value);
                }
                ++checked;
                EXPECT_EQ(fits(font, t, l.px, l.rect), "") << where << ": " << m.path << " in " << code << ": \"" << t << "\"";
            }
        }
    }
    // Guards against a pass in which hardly any label was found and measured.
    EXPECT_GT(checked, 500);
}

}  // namespace
