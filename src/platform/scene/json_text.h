#pragma once
// Parsing JSON that came from a file: the nesting depth is checked before parsing (the parser and
// everything that walks the document afterwards recurse), and every parser fault, number overflow
// included, comes back as text instead of an exception.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ef {

/// Deepest nesting of arrays and objects accepted; shipped files nest 14 deep.
inline constexpr int kMaxJsonDepth = 100;

/// Parses `text`; `file` names it in the error: "<file>: bad JSON: parse error at line L, column C:
/// ...", "<file>: bad JSON: number overflow parsing '1e400'", "<file>: bad JSON: nested more than 100
/// deep at line L, column C". Empty on success.
/// With `deepPath`, a document nested too deep still comes back in `out`, down to the limit (deeper
/// values read as null), and `deepPath` holds the keys and indices leading to the first value nested
/// too deep, so a reader can name where it lies; it stays empty when the text is not JSON at all.
std::string parseJsonText(const std::string& text, const std::string& file, nlohmann::json& out,
                          std::vector<std::string>* deepPath = nullptr);

}  // namespace ef
