#pragma once
// The texts the game shows, one catalogue file per language: <asset root>/lang/<code>.json holds
// {"texts": {"<key>": "<text>", ...}}, "language.name" among them (the language's name in itself). Keys name a meaning
// ("menu.play"); a text may hold placeholders in braces ("Time {time}") that code fills in. English
// ("en") is the fallback for a key another language lacks; a key no language has shows as itself.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ef {

class Catalogue {
  public:
    /// The fallback language, and the language of a fresh catalogue.
    static constexpr std::string_view kFallback = "en";
    /// The key every language has: its own name, as the language switch shows it.
    static constexpr std::string_view kNameKey = "language.name";

    /// Reads every *.json in `dir` (a missing folder is no language at all). Empty on success;
    /// otherwise "<file>: ..." naming the file and the faulty key, and nothing is kept.
    std::string load(const std::string& dir);
    /// Adds (or replaces) one language from a parsed file; `file` names it in the error.
    std::string addLanguage(const std::string& code, const std::string& jsonText, const std::string& file);

    /// Language codes, English first, the others in code order.
    const std::vector<std::string>& codes() const { return codes_; }
    bool has(std::string_view code) const { return languages_.find(code) != languages_.end(); }
    /// The language's name in itself ("Français"); the code when unknown.
    std::string_view languageName(std::string_view code) const;
    /// The key's text in `code`, or nullptr when that language lacks it.
    const std::string* find(std::string_view code, std::string_view key) const;
    /// Every key of `code` (none when unknown).
    std::vector<std::string> keys(std::string_view code) const;

    const std::string& language() const { return language_; }
    /// Switches the shown language; false (and no change) for a code with no file.
    bool setLanguage(std::string_view code);
    /// Changes each time the language changes, so labels know when to look their key up again.
    unsigned generation() const { return generation_; }

    /// The key's text in the shown language, else English; nullptr when neither has it.
    const std::string* lookup(std::string_view key) const;
    /// The key's text in the shown language, else English, else the key itself.
    const std::string& text(std::string_view key) const;
    /// text(key) with each "{name}" replaced by its value; unknown placeholders stay as they are.
    std::string format(std::string_view key,
                       std::initializer_list<std::pair<std::string_view, std::string_view>> args) const;

    /// The catalogue language for a system locale ("fr_CA.UTF-8", "pt_BR", "de-AT", "C"): the code with
    /// its region when there is such a file, else the language alone, else any file of that language
    /// ("pt_PT" finds "pt_BR"), else English. `codes` are the available ones.
    static std::string matchLocale(const std::vector<std::string>& codes, std::string_view locale);

    /// A language code as one number for the settings store (which keeps integers): up to five
    /// characters of a-z, A-Z, '_'; -1 for a code that does not fit. fromNumber gives it back ("" for
    /// a number that is no code).
    static int toNumber(std::string_view code);
    static std::string fromNumber(int number);

  private:
    struct Language {
        std::string name;
        std::map<std::string, std::string, std::less<>> texts;
    };
    std::map<std::string, Language, std::less<>> languages_;
    std::vector<std::string> codes_;
    std::string language_{kFallback};
    unsigned generation_ = 0;
    void sortCodes();
};

}  // namespace ef
