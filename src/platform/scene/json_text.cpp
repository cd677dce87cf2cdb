#include "platform/scene/json_text.h"

namespace ef {

namespace {

// The first place where arrays and objects nest deeper than kMaxJsonDepth, as "line L, column C";
// empty when none. Brackets inside strings do not count.
std::string tooDeep(const std::string& text) {
    int depth = 0, line = 1, column = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        ++column;
        if (c == '\n') {
            ++line;
            column = 0;
        }
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return "line " + std::to_string(line) + ", column " + std::to_string(column);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return {};
}

// Builds the document down to kMaxJsonDepth; anything nested deeper reads as null, and the place of
// the first such value is kept as the keys and indices leading to it. nlohmann's event parser keeps
// its own stack, so a deep document does not recurse here either.
class ShallowBuilder : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit ShallowBuilder(nlohmann::json& root) : root_(root) {}
    std::vector<std::string> deepPath;

    bool null() override { return value(nullptr); }
    bool boolean(bool v) override { return value(v); }
    bool number_integer(number_integer_t v) override { return value(v); }
    bool number_unsigned(number_unsigned_t v) override { return value(v); }
    bool number_float(number_float_t v, const string_t&) override { return value(v); }
    bool string(string_t& v) override { return value(v); }
    bool binary(binary_t&) override { return value(nullptr); }
    bool start_object(std::size_t) override { return open(nlohmann::json::object()); }
    bool key(string_t& k) override {
        if (skip_ == 0) key_ = k;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(nlohmann::json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  private:
    // Where the next value goes: the token naming it, and the slot.
    nlohmann::json* slot(std::string& token) {
        if (stack_.empty()) return &root_;
        nlohmann::json& parent = *stack_.back();
        if (parent.is_array()) {
            token = std::to_string(parent.size());
            parent.push_back(nullptr);
            return &parent.back();
        }
        token = key_;
        return &parent[key_];
    }
    bool value(nlohmann::json v) {
        if (skip_ > 0) return true;
        std::string token;
        *slot(token) = std::move(v);
        return true;
    }
    bool open(nlohmann::json empty) {
        if (skip_ > 0) {
            ++skip_;
            return true;
        }
        std::string token;
        nlohmann::json* at = slot(token);
        if (!stack_.empty()) path_.push_back(token);
        if (stack_.size() >= static_cast<size_t>(kMaxJsonDepth)) {
            if (deepPath.empty()) deepPath = path_;
            if (!path_.empty()) path_.pop_back();
            skip_ = 1;
            return true;
        }
        *at = std::move(empty);
        stack_.push_back(at);
        return true;
    }
    bool close() {
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        stack_.pop_back();
        if (!path_.empty() && !stack_.empty()) path_.pop_back();
        return true;
    }

    nlohmann::json& root_;
    std::vector<nlohmann::json*> stack_;
    std::vector<std::string> path_;
    std::string key_;
    int skip_ = 0;
};

}  // namespace

std::string parseJsonText(const std::string& text, const std::string& file, nlohmann::json& out,
                          std::vector<std::string>* deepPath) {
    if (std::string at = tooDeep(text); !at.empty()) {
        if (deepPath) {
            out = nullptr;
            ShallowBuilder shallow(out);
            if (nlohmann::json::sax_parse(text, &shallow)) *deepPath = shallow.deepPath;
        }
        return file + ": bad JSON: nested more than " + std::to_string(kMaxJsonDepth) + " deep at " + at;
    }
    try {
        out = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // nlohmann's text gives the line and column: "[json.exception.parse_error.101] parse error at
        // line 3, column 5: ..."; keep it without the bracketed id. Number overflow ("1e400") is an
        // out_of_range error of the parser, reported the same way.
        std::string what = e.what();
        if (size_t close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
        return file + ": bad JSON: " + what;
    }
    return {};
}

}  // namespace ef
