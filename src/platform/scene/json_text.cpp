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

}  // namespace

std::string parseJsonText(const std::string& text, const std::string& file, nlohmann::json& out) {
    if (std::string at = tooDeep(text); !at.empty())
        return file + ": bad JSON: nested more than " + std::to_string(kMaxJsonDepth) + " deep at " + at;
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
