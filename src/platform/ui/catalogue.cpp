/*
 * Parses language files into maps of key to text and answers look-ups from the chosen language
 * first, then from the fallback. Loading fills a second catalogue that replaces this one once the
 * last file has passed, so a faulty file leaves the present texts in place. A change of texts or
 * of language raises the generation counter, which labels can compare with the value they last
 * saw. The locale matching and the conversion of codes to integers and back are static and use
 * none of that state.
 */
#include "platform/ui/catalogue.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/core/text_file.h"
#include "platform/scene/json_text.h"

namespace ef {

namespace {

// Digits run from 1 to 53 and 0 is left out, so codes of different lengths can't share a number.
// Five digits stay below 54^5 = 459165024, which fits a 32-bit int. Stored numbers depend on this
// base and on digitOf's order: changing either makes them read as other codes.
constexpr int kCodeBase = 54;
constexpr size_t kCodeLength = 5;

int digitOf(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 1;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 27;
    if (c == '_') return 53;
    return -1;
}

// Inverse of digitOf for 1 to 53; the caller must turn away 0 first, as it would come out as '_'.
char charOf(int d) {
    if (d >= 1 && d <= 26) return static_cast<char>('a' + d - 1);
    if (d >= 27 && d <= 52) return static_cast<char>('A' + d - 27);
    return '_';
}

}  // namespace

std::string Catalogue::addLanguage(const std::string& code, const std::string& jsonText, const std::string& file) {
    if (toNumber(code) < 0)
        return file + ": the file name must be a language code of up to 5 letters or '_' (\"fr\", \"pt_BR\")";
    nlohmann::json doc;
    if (std::string err = parseJsonText(jsonText, file, doc); !err.empty()) return err;
    if (!doc.is_object()) return file + ": expected an object with \"texts\"";
    for (const auto& [field, value] : doc.items())
        if (field != "texts") return file + ": unknown field \"" + field + "\" (the texts go under \"texts\")";
    // Filled apart from languages_, so a fault in a later text returns without leaving a half-read
    // language behind.
    Language lang;
    auto texts = doc.find("texts");
    if (texts == doc.end() || !texts->is_object()) return file + ": \"texts\" must be an object of key: text";
    for (const auto& [key, value] : texts->items()) {
        if (!value.is_string()) return file + ": texts." + key + ": expected a text, got " + value.dump();
        lang.texts.emplace(key, value.get<std::string>());
    }
    auto name = lang.texts.find(kNameKey);
    if (name == lang.texts.end() || name->second.empty())
        return file + ": texts." + std::string(kNameKey) + ": missing (the language's name in itself, \"Français\")";
    lang.name = name->second;
    // Replacing a code drops its old texts, so pointers that find or lookup gave out for it must
    // not be used after this.
    languages_.insert_or_assign(code, std::move(lang));
    sortCodes();
    ++generation_;
    return {};
}

std::string Catalogue::load(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Returns before anything is touched, so languages loaded earlier stay.
    if (!fs::is_directory(dir, ec)) return {};
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified; sorting makes the first fault reported the same on each run.
    std::sort(files.begin(), files.end());
    Catalogue fresh;
    for (const fs::path& p : files) {
        std::string text, err;
        if (readTextFile(p.string(), text, err) != ReadFault::None) return p.string() + ": " + err;
        if (std::string e = fresh.addLanguage(p.stem().string(), text, p.string()); !e.empty()) return e;
    }
    // The chosen language survives a reload even if its file is gone; lookup then falls through to
    // the fallback. The counter goes on from the old value, since the one `fresh` built up while
    // adding files could equal what a label already holds.
    fresh.language_ = language_;
    fresh.generation_ = generation_ + 1;
    *this = std::move(fresh);
    return {};
}

void Catalogue::sortCodes() {
    codes_.clear();
    for (const auto& [code, lang] : languages_) codes_.push_back(code);
    // The map yields codes in order and the partition lifts the fallback to the front: de, en, fr
    // becomes en, de, fr.
    std::stable_partition(codes_.begin(), codes_.end(), [](const std::string& c) { return c == kFallback; });
}

std::string_view Catalogue::languageName(std::string_view code) const {
    auto it = languages_.find(code);
    return it == languages_.end() ? code : std::string_view(it->second.name);
}

const std::string* Catalogue::find(std::string_view code, std::string_view key) const {
    auto lang = languages_.find(code);
    if (lang == languages_.end()) return nullptr;
    auto it = lang->second.texts.find(key);
    return it == lang->second.texts.end() ? nullptr : &it->second;
}

std::vector<std::string> Catalogue::keys(std::string_view code) const {
    std::vector<std::string> out;
    auto lang = languages_.find(code);
    if (lang != languages_.end())
        for (const auto& [key, text] : lang->second.texts) out.push_back(key);
    return out;
}

bool Catalogue::setLanguage(std::string_view code) {
    if (!has(code)) return false;
    if (language_ != code) {
        language_ = std::string(code);
        ++generation_;
    }
    return true;
}

// An empty text counts as found, so it does not fall through to the fallback language.
const std::string* Catalogue::lookup(std::string_view key) const {
    if (const std::string* t = find(language_, key)) return t;
    return find(kFallback, key);
}

const std::string& Catalogue::text(std::string_view key) const {
    if (const std::string* t = lookup(key)) return *t;
    // Shown as the key itself, so a missing entry is visible rather than blank.
    thread_local std::string missing;
    // One buffer per thread: the next missing key overwrites it, so a caller that keeps the result
    // must copy it.
    missing.assign(key);
    return missing;
}

std::string Catalogue::format(std::string_view key,
                              std::initializer_list<std::pair<std::string_view, std::string_view>> args) const {
    const std::string& pattern = text(key);
    std::string out;
    out.reserve(pattern.size() + 16);
    // A single pass, so braces inside an inserted value are not expanded. In "Time {time}" the
    // brace is at 5 and its close at 10, the name is the 4 characters between, and i jumps to 11.
    for (size_t i = 0; i < pattern.size();) {
        bool replaced = false;
        if (pattern[i] == '{') {
            size_t close = pattern.find('}', i);
            if (close != std::string::npos) {
                std::string_view name(pattern.data() + i + 1, close - i - 1);
                for (const auto& [n, value] : args)
                    if (n == name) {
                        out += value;
                        i = close + 1;
                        replaced = true;
                        break;
                    }
            }
        }
        // Without a match just this one character is copied, so a placeholder further on is still
        // found: "{a{time}" keeps "{a" and fills in {time}.
        if (!replaced) out += pattern[i++];
    }
    return out;
}

std::string Catalogue::matchLocale(const std::vector<std::string>& codes, std::string_view locale) {
    // "fr_CA.UTF-8@euro" -> "fr_CA"; "de-AT" -> "de_AT".
    std::string tag(locale.substr(0, locale.find_first_of(".@")));
    std::replace(tag.begin(), tag.end(), '-', '_');
    auto available = [&](std::string_view c) { return std::find(codes.begin(), codes.end(), c) != codes.end(); };
    if (!tag.empty() && tag != "C" && tag != "POSIX") {
        if (available(tag)) return tag;
        std::string lang = tag.substr(0, tag.find('_'));
        std::transform(lang.begin(), lang.end(), lang.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
        if (available(lang)) return lang;
        // rfind from 0 is a prefix test. The first match wins, so the order of `codes` decides
        // between two regions of one language.
        for (const std::string& c : codes)
            if (c.rfind(lang + "_", 0) == 0) return c;
    }
    return std::string(kFallback);
}

int Catalogue::toNumber(std::string_view code) {
    if (code.empty() || code.size() > kCodeLength) return -1;
    int n = 0;
    for (char c : code) {
        int d = digitOf(c);
        if (d < 0) return -1;
        n = n * kCodeBase + d;
    }
    return n;
}

std::string Catalogue::fromNumber(int number) {
    std::string code;
    // Digits come off lowest first, so each goes in at the front: 284 gives 14 'n', then 284 / 54
    // = 5 'e', hence "en". A negative number skips the loop and is refused below, as is 0.
    while (number > 0 && code.size() <= kCodeLength) {
        int d = number % kCodeBase;
        if (d == 0) return {};
        code.insert(code.begin(), charOf(d));
        number /= kCodeBase;
    }
    if (number != 0 || code.empty()) return {};
    return code;
}

}  // namespace ef
