// The catalogue of shown texts: look-up with its English fallback, placeholders, the language a
// system locale picks, the language code as a stored number, and refusal of faulty files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/catalogue.h"

namespace {

// The French texts lack "only.en", which gives the fallback something to do, and put {time} first
// where English has it last. The checks are EXPECT because gtest's ASSERT macros cannot be used in
// a function that returns a value.
ef::Catalogue twoLanguages() {
    ef::Catalogue c;
    EXPECT_EQ(c.addLanguage("en", R"({"texts": {"language.name": "English", "menu.play": "Play",
        "victory.time": "Time {time}", "only.en": "Only here"}})", "en.json"), "");
    EXPECT_EQ(c.addLanguage("fr", R"({"texts": {"language.name": "Français", "menu.play": "Jouer",
        "victory.time": "{time} : ton temps"}})", "fr.json"), "");
    return c;
}

TEST(Catalogue, ShownLanguageThenEnglishThenTheKeyItself) {
    ef::Catalogue c = twoLanguages();
    EXPECT_EQ(c.codes(), (std::vector<std::string>{"en", "fr"}));
    EXPECT_EQ(c.text("menu.play"), "Play");
    // Whoever keeps looked-up texts can compare this number to notice a change of language.
    unsigned before = c.generation();
    EXPECT_TRUE(c.setLanguage("fr"));
    EXPECT_NE(c.generation(), before);
    EXPECT_EQ(c.text("menu.play"), "Jouer");
    EXPECT_EQ(c.text("only.en"), "Only here");
    EXPECT_EQ(c.text("nowhere.at.all"), "nowhere.at.all");
    EXPECT_EQ(c.languageName("fr"), "Français");
    // An unknown code is refused, and the language chosen before stays in use.
    EXPECT_FALSE(c.setLanguage("de"));
    EXPECT_EQ(c.language(), "fr");
}

TEST(Catalogue, PlaceholdersAreFilledWhereverTheLanguagePutsThem) {
    ef::Catalogue c = twoLanguages();
    EXPECT_EQ(c.format("victory.time", {{"time", "1:23.4"}}), "Time 1:23.4");
    c.setLanguage("fr");
    EXPECT_EQ(c.format("victory.time", {{"time", "1:23.4"}}), "1:23.4 : ton temps");
    // An unknown placeholder stays visible; a brace without its end is kept as it is.
    EXPECT_EQ(c.format("victory.time", {{"other", "x"}}), "{time} : ton temps");
    // A value for "b" is given below, yet "{b" is not replaced, because its closing brace is
    // missing.
    ef::Catalogue open;
    open.addLanguage("en", R"({"texts": {"language.name": "E", "k": "a {b"}})", "en.json");
    EXPECT_EQ(open.format("k", {{"b", "x"}}), "a {b");
}

TEST(Catalogue, SystemLocalePicksTheClosestLanguage) {
    // Brazilian is the only Portuguese here, so "pt" and "pt_PT" must settle for it.
    const std::vector<std::string> codes = {"en", "de", "es", "fr", "pt_BR"};
    struct Case {
        const char* locale;
        const char* code;
    };
    // The encoding after the dot and the modifier after the @ do not count, and a hyphen works
    // like an underscore: "de-AT" has no exact match and falls to "de". A locale with no relative
    // in the list, or no language at all, gives "en".
    const Case cases[] = {
        {"fr_FR.UTF-8", "fr"}, {"fr_CA", "fr"},       {"de-AT", "de"},     {"pt_BR.UTF-8", "pt_BR"},
        {"pt_PT", "pt_BR"},    {"pt", "pt_BR"},       {"es_MX@euro", "es"}, {"it_IT.UTF-8", "en"},
        {"C", "en"},           {"POSIX", "en"},       {"C.UTF-8", "en"},   {"", "en"},
        {"en_GB", "en"},
    };
    for (const Case& c : cases) EXPECT_EQ(ef::Catalogue::matchLocale(codes, c.locale), c.code) << c.locale;
}

TEST(Catalogue, LanguageCodesRoundTripThroughOneStoredNumber) {
    // The list includes a code of one letter and one of five capitals, so length and case must
    // both survive the trip.
    for (const char* code : {"en", "fr", "de", "es", "pt_BR", "zh_TW", "a", "ZZZZZ"}) {
        int n = ef::Catalogue::toNumber(code);
        EXPECT_GT(n, 0) << code;
        EXPECT_EQ(ef::Catalogue::fromNumber(n), code);
    }
    // The region is part of the number, not just the language.
    EXPECT_NE(ef::Catalogue::toNumber("pt_BR"), ef::Catalogue::toNumber("pt_PT"));
    // Too many letters, a hyphen or a letter outside ASCII give -1, which cannot be mistaken for a
    // code, as those are above 0.
    for (const char* bad : {"", "toolong", "fr-CA", "é"}) EXPECT_EQ(ef::Catalogue::toNumber(bad), -1) << bad;
    for (int bad : {0, -5}) EXPECT_EQ(ef::Catalogue::fromNumber(bad), "") << bad;
}

TEST(Catalogue, FaultyFilesAreRefusedNamingTheFileAndKey) {
    struct Case {
        const char* code;
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {"fr", "{\"texts\": {", "fr.json: bad JSON"},
        {"fr", "[]", "fr.json: expected an object"},
        {"fr", R"({"texts": {"language.name": "F"}, "lang": 1})", "fr.json: unknown field \"lang\""},
        {"fr", R"({"texts": ["a"]})", "fr.json: \"texts\" must be an object"},
        {"fr", R"({"texts": {"language.name": "F", "menu.play": 3}})", "fr.json: texts.menu.play: expected a text"},
        {"fr", R"({"texts": {"menu.play": "Jouer"}})", "fr.json: texts.language.name: missing"},
        {"fr-CA", R"({"texts": {"language.name": "F"}})", "fr.json: the file name must be a language code"},
    };
    for (const Case& c : cases) {
        ef::Catalogue cat;
        std::string err = cat.addLanguage(c.code, c.json, "fr.json");
        // Only the start is compared, so a message may go on with details, such as the parser's
        // own after "bad JSON".
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
        // A refused file must not leave its language behind half added.
        EXPECT_FALSE(cat.has(c.code));
    }
}

TEST(Catalogue, AFolderWithOneFaultyFileKeepsNothing) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("ef_catalogue_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Two runs can have the same seed, so a folder left by one that stopped early is cleared
    // first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The unnamed stream is destroyed at the end of the statement, which closes the file before
    // load() reads it.
    std::ofstream(dir / "en.json") << R"({"texts": {"language.name": "English"}})";
    std::ofstream(dir / "fr.json") << R"({"texts": {"language.name": 1}})";
    ef::Catalogue c;
    std::string err = c.load(dir.string());
    EXPECT_NE(err.find("fr.json: texts.language.name: expected a text"), std::string::npos) << err;
    // Even the sound en.json is dropped, so a folder loads as a whole or not at all.
    EXPECT_TRUE(c.codes().empty());
    fs::remove(dir / "fr.json");
    // The same object is used again: a failed load does not prevent a later one.
    EXPECT_EQ(c.load(dir.string()), "");
    EXPECT_EQ(c.codes(), std::vector<std::string>{"en"});
    EXPECT_EQ(c.load((dir / "none").string()), "");  // no folder: no language, no fault
    fs::remove_all(dir);
}

}  // namespace
