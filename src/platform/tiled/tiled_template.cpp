// Object templates: Tiled's .tx (a small XML document) or .tj (JSON), read into the JSON object a
// map would hold. Only what a template of ours or a designer's may hold is read: the object's name,
// type, size, shape and properties (class properties with their members); a tile template, whose
// tileset the template would bring along, is refused.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/tiled/tiled_map.h"

namespace ef::tiled {

namespace {

using nlohmann::json;

// A node owns its children through unique_ptr, so the whole tree is freed with its root. Its
// `text` is the decoded character data of the element itself, joined across child elements and
// comments. Attributes keep their order in the document.
struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::unique_ptr<Element>> children;
    std::string text;

    // Gives the first attribute of that name, or nullptr. Callers can so tell a missing attribute
    // from an empty one, and the pointer lasts only as long as the element.
    const std::string* attribute(const char* key) const {
        for (auto& [k, v] : attributes)
            if (k == key) return &v;
        return nullptr;
    }
    const Element* child(const char* n) const {
        for (auto& c : children)
            if (c->name == n) return c.get();
        return nullptr;
    }
};

// Bounds the recursion of `element`, so that deep input ends in an error instead of using up the
// stack. The root has depth 0, so 17 levels pass and the 18th faults.
constexpr int kMaxDepth = 16;

class XmlReader {
  public:
    // Both strings are held by reference and must outlive the reader. The elements it returns hold
    // their own copies.
    XmlReader(const std::string& text, const std::string& file) : s_(text), file_(file) {}

    // Exactly one root is read, and only white space and comments may follow it.
    std::unique_ptr<Element> document() {
        skipProlog();
        auto root = element(0);
        skipSpaceAndComments();
        if (pos_ != s_.size()) fault("text after the document's end");
        return root;
    }

  private:
    // Errors travel as a thrown std::string that `readTemplate` catches and returns. The line is
    // found by counting newlines up to `pos_`, so callers leave `pos_` where the trouble began: a
    // bad entity is reported at the start of its value or text run.
    [[noreturn]] void fault(const std::string& what) const {
        size_t line = 1;
        for (size_t i = 0; i < pos_ && i < s_.size(); ++i) line += s_[i] == '\n';
        throw std::string(file_ + ":" + std::to_string(line) + ": " + what);
    }
    // At the end of the text the compared piece is empty, so this is false without a bounds check.
    // It relies on `pos_` not passing the size, beyond which compare would throw.
    bool at(const char* t) const { return s_.compare(pos_, std::char_traits<char>::length(t), t) == 0; }
    void skipSpace() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t'))
            ++pos_;
    }
    void skipPast(const char* end) {
        size_t e = s_.find(end, pos_);
        if (e == std::string::npos) fault("unclosed " + std::string(end));
        pos_ = e + std::char_traits<char>::length(end);
    }
    void skipSpaceAndComments() {
        for (;;) {
            skipSpace();
            if (at("<!--"))
                skipPast("-->");
            else
                return;
        }
    }
    // With a DOCTYPE refused, a document cannot define entities of its own, so `decode` need know
    // only the five predefined names and character references.
    void skipProlog() {
        skipSpaceAndComments();
        if (at("<?xml")) skipPast("?>");
        skipSpaceAndComments();
        if (at("<!DOCTYPE")) fault("a DOCTYPE is not accepted");
    }
    std::string name() {
        size_t start = pos_;
        // The cast matters: isalnum is undefined for a negative char, which a non-ASCII byte can
        // be.
        while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' ||
                                    s_[pos_] == '-' || s_[pos_] == ':' || s_[pos_] == '.'))
            ++pos_;
        if (start == pos_) fault("expected a name");
        return s_.substr(start, pos_ - start);
    }
    // Replaces entities in one pass and does not rescan the result, so "&amp;lt;" becomes the text
    // "&lt;" and not "<".
    std::string decode(const std::string& raw) {
        std::string out;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            size_t semi = raw.find(';', i);
            if (semi == std::string::npos) fault("an '&' without its ';'");
            std::string ent = raw.substr(i + 1, semi - i - 1);
            if (ent == "amp")
                out += '&';
            else if (ent == "lt")
                out += '<';
            else if (ent == "gt")
                out += '>';
            else if (ent == "quot")
                out += '"';
            else if (ent == "apos")
                out += '\'';
            else if (ent.size() > 1 && ent[0] == '#') {
                // Both "&#65;" and "&#x41;" give 65, the letter A. Text that strtol cannot read
                // gives 0, which the range check below refuses.
                long code = ent[1] == 'x' ? std::strtol(ent.c_str() + 2, nullptr, 16)
                                          : std::strtol(ent.c_str() + 1, nullptr, 10);
                // The code is appended as a single char, which stands for a whole character only
                // in the ASCII range.
                if (code <= 0 || code > 0x7f)
                    fault("only ASCII character references are read: &" + ent + ";");
                out += static_cast<char>(code);
            } else {
                fault("unknown entity &" + ent + ";");
            }
            i = semi;
        }
        return out;
    }
    // Reads one element from its '<' through its end tag, calling itself for children. The first
    // loop takes attributes until '>' or "/>", the second takes content until the matching end
    // tag.
    std::unique_ptr<Element> element(int depth) {
        if (depth > kMaxDepth) fault("elements nest too deep");
        if (!at("<")) fault("expected an element");
        ++pos_;
        auto e = std::make_unique<Element>();
        e->name = name();
        for (;;) {
            skipSpace();
            if (at("/>")) {
                pos_ += 2;
                return e;
            }
            if (at(">")) {
                ++pos_;
                break;
            }
            std::string key = name();
            skipSpace();
            if (!at("=")) fault("expected '=' after " + key);
            ++pos_;
            skipSpace();
            if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) fault("expected a quoted value");
            char q = s_[pos_++];
            // The value ends at the same kind of quote that opened it, so the other kind may stand
            // inside.
            size_t end = s_.find(q, pos_);
            if (end == std::string::npos) fault("unclosed value of " + key);
            e->attributes.emplace_back(key, decode(s_.substr(pos_, end - pos_)));
            pos_ = end + 1;
        }
        // Each round adds the text up to the next '<' and then acts on what that starts. A CDATA
        // section or processing instruction here is taken for an element and faults at its name.
        for (;;) {
            size_t lt = s_.find('<', pos_);
            if (lt == std::string::npos) fault("unclosed element <" + e->name + ">");
            e->text += decode(s_.substr(pos_, lt - pos_));
            pos_ = lt;
            if (at("<!--")) {
                skipPast("-->");
            } else if (at("</")) {
                pos_ += 2;
                if (name() != e->name) fault("</" + e->name + "> expected");
                skipSpace();
                if (!at(">")) fault("expected '>'");
                ++pos_;
                return e;
            } else {
                e->children.push_back(element(depth + 1));
            }
        }
    }

    const std::string& s_;
    const std::string& file_;
    size_t pos_ = 0;
};

// Keeps whole numbers as JSON integers: "12" gives 12, while "12.0" and "1e3" give doubles. From
// 2e9 upwards the result is a double even without a point, so an int property of 3000000000 is
// refused by its caller.
json number(const std::string& text, const std::string& where) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // Empty text needs its own test, as strtod then stops at the terminating zero just as it does
    // after a full number.
    if (text.empty() || *end != '\0') throw std::string(where + ": " + text + " is no number");
    if (text.find_first_of(".eE") == std::string::npos && std::abs(v) < 2e9) return static_cast<long long>(v);
    return v;
}

// A <property> as the map's JSON writes it; members of a class property become its value.
json property(const Element& p, const std::string& file) {
    const std::string* name = p.attribute("name");
    if (!name) throw std::string(file + ": a property without a name");
    std::string where = file + ": property '" + *name + "'";
    const std::string* typeAttr = p.attribute("type");
    std::string type = typeAttr ? *typeAttr : "string";
    const std::string* valueAttr = p.attribute("value");
    // A value may stand in the attribute or as the element's text. An attribute that is present
    // wins, even when empty.
    std::string text = valueAttr ? *valueAttr : p.text;
    json out = {{"name", *name}, {"type", type}};
    if (const std::string* pt = p.attribute("propertytype")) out["propertytype"] = *pt;
    if (type == "class") {
        // Members are read by the same function, so classes may nest as deep as the reader allows.
        // Only name and value are kept, the member's type being dropped, and a repeated name
        // overwrites the earlier value.
        json members = json::object();
        if (const Element* list = p.child("properties"))
            for (auto& m : list->children) {
                if (m->name != "property") continue;
                json member = property(*m, file);
                members[member["name"].get<std::string>()] = member["value"];
            }
        out["value"] = members;
    } else if (type == "bool") {
        if (text != "true" && text != "false") throw std::string(where + ": expected true or false");
        out["value"] = text == "true";
    } else if (type == "int" || type == "object") {
        // A missing or empty value counts as 0. "1.0" is refused, since `number` makes it a
        // double.
        json n = number(text.empty() ? "0" : text, where);
        if (!n.is_number_integer()) throw std::string(where + ": " + text + " is no whole number");
        out["value"] = n;
    } else if (type == "float") {
        out["value"] = number(text.empty() ? "0" : text, where);
    } else {
        // Types without a branch above, colours among them, keep their text unchecked.
        out["value"] = text;
    }
    return out;
}

}  // namespace

// Returns the error, or an empty string on success. `object` is to be used only on success, as a
// fault met midway in the XML leaves it partly filled.
std::string readTemplate(const std::string& text, const std::string& file, json& object) {
    try {
        if (file.size() > 3 && file.compare(file.size() - 3, 3, ".tj") == 0) {
            // The false turns parse exceptions off, so malformed JSON comes back as a discarded
            // value and not as an exception, which the catch for std::string below would miss.
            json doc = json::parse(text, nullptr, false);
            if (doc.is_discarded() || !doc.is_object() || !doc.contains("object") ||
                !doc["object"].is_object())
                return file + ": not a Tiled template (expected {\"type\": \"template\", \"object\": {...}})";
            if (doc.contains("tileset")) return file + ": tile templates are not supported: use a shape";
            // The JSON form already has the layout a map uses, so the object is taken whole. The
            // XML path builds the same layout by hand.
            object = doc["object"];
            return {};
        }
        std::unique_ptr<Element> root = XmlReader(text, file).document();
        if (root->name != "template")
            return file + ": not a Tiled template (the document is <" + root->name + ">)";
        if (root->child("tileset")) return file + ": tile templates are not supported: use a shape";
        const Element* o = root->child("object");
        if (!o) return file + ": the template holds no <object>";
        object = json::object();
        // Attributes not named here are dropped, such as the object's position. "class" is stored
        // under "type", so users of the object look in one place.
        for (auto& [k, v] : o->attributes) {
            if (k == "name" || k == "type" || k == "class")
                object[k == "class" ? "type" : k] = v;
            else if (k == "width" || k == "height" || k == "rotation")
                object[k] = number(v, file + ": " + k);
            else if (k == "visible")
                object[k] = v != "0";
            else if (k == "gid")
                return file + ": tile templates are not supported: use a shape";
        }
        if (o->child("point")) object["point"] = true;
        if (o->child("ellipse")) object["ellipse"] = true;
        if (o->child("polygon") || o->child("polyline") || o->child("text"))
            return file + ": only rectangle, ellipse and point templates are supported";
        json props = json::array();
        if (const Element* list = o->child("properties"))
            for (auto& p : list->children)
                if (p->name == "property") props.push_back(property(*p, file));
        // Set even when the list is empty, so an object read from XML has its "properties" array
        // in every case.
        object["properties"] = props;
        return {};
    } catch (const std::string& fault) {
        return fault;
    }
}

}  // namespace ef::tiled
