/*
 * Turns the JSON of a Tiled map into a checked Map, or into one line of text that says where it is
 * wrong. readMapFrom drives the work: header fields, then tilesets, then layers and their objects,
 * then the pictures that placed tiles draw from. The readers fill the same Map by reference, and a
 * fault in them is thrown as a Fault, which readMapFrom turns into its return value. The order
 * matters, because the picture step looks up the placed ids in the finished tile layers and the
 * sorted tilesets. Paths of the tilesets, templates and pictures met on the way gather in
 * Map::files, which survives a fault.
 */
#include "platform/tiled/tiled_map.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "platform/core/field_traits.h"
#include "platform/core/picture_header.h"
#include "platform/core/text_file.h"
#include "platform/scene/scene_loader.h"

namespace ef::tiled {

namespace {

// The top four bits of a tile id are flags: 0x80000005 is tile id 5 with the horizontal flip set.
// Map::tile reports the first three and only strips the fourth, since maps that are not orthogonal
// are refused.
constexpr uint32_t kFlipH = 0x80000000u;
constexpr uint32_t kFlipV = 0x40000000u;
constexpr uint32_t kFlipD = 0x20000000u;
constexpr uint32_t kRotHex = 0x10000000u;
// Bounds the size, not the sign, of coordinates, sizes, offsets and rotations read through
// numberMember, and of the points in readPoints.
constexpr double kMaxPixels = 1e6;
// The map's own layer list counts as depth 0, so 32 groups inside one another pass and the 33rd is
// refused.
constexpr int kMaxGroupDepth = 32;
constexpr size_t kMaxTemplateBytes = 1u << 20;
// Leaves the low 28 bits, 0x0fffffff.
constexpr uint32_t kGidMask = ~(kFlipH | kFlipV | kFlipD | kRotHex);

using nlohmann::json;

// A fault met deep in the reader; caught at the public entry and returned as text.
struct Fault {
    std::string message;
};

// Throws a Fault, which only readMapFrom turns into text, so call it only from code that runs
// beneath that function. The public helpers in this namespace report through a return value or an
// error argument instead.
[[noreturn]] void fail(const std::string& where, const std::string& problem) {
    throw Fault{where + ": " + problem};
}

std::string inQuotes(std::string_view s) {
    return "'" + std::string(s) + "'";
}

std::string describe(const json& j) {
    return detail::describeJson(j);
}

// Returns a pointer into `j`, valid only while `j` lives unchanged, or null when the key is
// absent. A key holding JSON null counts as present, so the typed readers below each decide what
// null means.
const json* member(const json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// The fallback stands in only for an absent key; null, a text or 3.0 is a fault even when the
// member is optional.
int intMember(const json& j, const char* key, const std::string& where, int fallback, bool required) {
    const json* v = member(j, key);
    if (!v) {
        if (required) fail(where, "missing \"" + std::string(key) + "\"");
        return fallback;
    }
    // The unsigned test has to come first: 18446744073709551615 read as a signed 64-bit number
    // would turn into -1 and pass the two range tests after it.
    if (!v->is_number_integer() || (v->is_number_unsigned() && v->get<unsigned long long>() > INT32_MAX) ||
        v->get<long long>() < INT32_MIN || v->get<long long>() > INT32_MAX)
        fail(where, "\"" + std::string(key) + "\" must be an integer, got " + describe(*v));
    return v->get<int>();
}

double numberMember(const json& j, const char* key, const std::string& where, double fallback) {
    const json* v = member(j, key);
    if (!v) return fallback;
    // Pixels and degrees; beyond this no level is meant, and world coordinates would lose all precision.
    if (!v->is_number() || std::fabs(v->get<double>()) > kMaxPixels)
        fail(where, "\"" + std::string(key) + "\" must be a number within +-" + std::to_string(int(kMaxPixels)) +
                        ", got " + describe(*v));
    return v->get<double>();
}

// Absent, null and "" all come back as an empty string. A caller that must tell them apart asks
// member() first, as readTileset does for "image".
std::string stringMember(const json& j, const char* key, const std::string& where) {
    const json* v = member(j, key);
    if (!v || v->is_null()) return {};
    if (!v->is_string()) fail(where, "\"" + std::string(key) + "\" must be a text, got " + describe(*v));
    return v->get<std::string>();
}

bool boolMember(const json& j, const char* key, const std::string& where, bool fallback) {
    const json* v = member(j, key);
    if (!v) return fallback;
    if (!v->is_boolean())
        fail(where, "\"" + std::string(key) + "\" must be true or false, got " + describe(*v));
    return v->get<bool>();
}

// Tiled 1.8 writes "type"; 1.9 wrote "class"; 1.10 went back to "type".
std::string typeOf(const json& j, const std::string& where) {
    // An empty "type" counts as missing, so "class" still gets its turn.
    std::string t = stringMember(j, "type", where);
    if (t.empty()) t = stringMember(j, "class", where);
    return t;
}

// Takes '#' with six or eight hex digits. The size test stands before s[0], so an empty text is
// refused without being indexed.
bool isColor(const std::string& s) {
    return (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
           s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
}

// `file` is the asset-relative file the properties were written in (file values are relative to it).
Properties readProperties(const json& j, const std::string& where, const std::string& file) {
    // The result keeps the order of the file, and its names are unique, which lets findProperty
    // stop at the first match. Each value has been checked against its declared type, so later
    // code can read it by that type.
    Properties out;
    const json* list = member(j, "properties");
    if (!list) return out;
    if (!list->is_array()) fail(where, "\"properties\" must be an array of {name, type, value}");
    std::set<std::string> seen;
    for (const json& p : *list) {
        if (!p.is_object() || !member(p, "name") || !p["name"].is_string())
            fail(where, "a property without a name: " + describe(p));
        Property prop;
        prop.name = p["name"].get<std::string>();
        std::string at = where + ": property " + inQuotes(prop.name);
        if (!seen.insert(prop.name).second) fail(at, "given twice");
        // A property without a "type" is a string, so a number given with no type is refused
        // below.
        prop.type = member(p, "type") ? stringMember(p, "type", at) : "string";
        if (!member(p, "value")) fail(at, "has no value");
        prop.value = p["value"];
        prop.propertyType = stringMember(p, "propertytype", at);
        const json& v = prop.value;
        const std::string& t = prop.type;
        // A "float" accepts a whole number such as 2, but an "int" does not accept 2.0, which JSON
        // parsing keeps as a floating-point value.
        bool ok = (t == "bool" && v.is_boolean()) || (t == "int" && v.is_number_integer()) ||
                  (t == "float" && v.is_number()) || (t == "string" && v.is_string()) ||
                  (t == "file" && v.is_string()) || (t == "color" && v.is_string()) ||
                  (t == "object" && v.is_number_integer()) || (t == "class" && v.is_object());
        // Tested before `ok`, because an unknown type also leaves `ok` false and would otherwise
        // be reported as a bad value.
        if (t != "bool" && t != "int" && t != "float" && t != "string" && t != "file" && t != "color" &&
            t != "object" && t != "class")
            fail(at, "unknown property type " + inQuotes(t));
        if (!ok) fail(at, "the value " + describe(v) + " is no " + t);
        if (t == "color" && !isColor(v.get<std::string>()))
            fail(at, "expected a colour \"#AARRGGBB\", got " + describe(v));
        if (t == "object" && v.get<long long>() < 0) fail(at, "an object id cannot be negative");
        // An empty file value is kept as it is, since resolveRelative would refuse an empty path.
        // Any other is replaced by its asset-relative form: "../art/x.png" written in
        // "levels/a.tmj" becomes "art/x.png".
        if (t == "file" && !v.get<std::string>().empty()) {
            std::string err;
            std::string resolved = resolveRelative(file, v.get<std::string>(), err);
            if (!err.empty()) fail(at, err);
            prop.value = resolved;
        }
        out.push_back(std::move(prop));
    }
    return out;
}

// The picture of a tileset some placed tile draws from: within the caps, and large enough for every
// tile at its place.
void readTilesetPicture(Tileset& ts, Map& map) {
    // An empty `source` means the tileset is embedded in the map, so its picture is resolved
    // against the map's file; otherwise it is resolved against the tileset's own file.
    std::string where = (ts.source.empty() ? map.file + ": tileset" : map.file + ": tileset " + ts.source) +
                        (ts.name.empty() ? "" : " " + inQuotes(ts.name)) + ": \"image\" " +
                        inQuotes(ts.imageNamed);
    std::string err;
    ts.image = resolveRelative(ts.source.empty() ? map.file : ts.source, ts.imageNamed, err);
    if (!err.empty()) fail(where, err);
    err = readNamedPicture(map, ts.source.empty() ? map.file : ts.source, ts.image, ts.picture);
    // The path is filled in before the picture is opened, so a missing or broken picture is still
    // listed in map.files. It stays empty when the pack rule in readNamedPicture refused the
    // picture.
    if (!ts.picture.path.empty()) map.files.push_back(ts.picture.path);
    if (!err.empty()) fail(where, err);
    const PictureFile& pic = ts.picture;
    // The last tile in a row has no spacing after it, so one spacing is added before dividing.
    // With width 100, margin 2, spacing 4 and tiles 16 wide, (100 - 4 + 4) / 20 gives 5 columns.
    long fit = (pic.width - 2L * ts.margin + ts.spacing) / (ts.tileWidth + ts.spacing);
    // Zero columns means the tileset gave none, and the count is then taken from the picture's
    // width. This is the only place that fills it in, so a tileset that is not drawn can keep 0.
    if (ts.columns == 0) ts.columns = static_cast<int>(std::max(0L, fit));
    // Rounds up, so a part-filled last row counts: 10 tiles in 4 columns take 3 rows. With
    // 16-pixel tiles, spacing 4 and margin 2 those rows need 4 + 3 * 20 - 4 = 60 pixels of height.
    long rows = ts.columns > 0 ? (ts.tileCount + ts.columns - 1) / ts.columns : 0;
    long down = 2L * ts.margin + rows * (ts.tileHeight + ts.spacing) - ts.spacing;
    // Fewer columns than fit are accepted, as the picture may have unused space at its right edge.
    // Zero columns here means that not even one tile fits across.
    if (ts.columns == 0 || ts.columns > fit || down > pic.height)
        fail(where, "the picture (" + std::to_string(pic.width) + " x " + std::to_string(pic.height) +
                        " pixels) is too small for " + std::to_string(ts.tileCount) + " tiles of " +
                        std::to_string(ts.tileWidth) + " x " + std::to_string(ts.tileHeight) + " in " +
                        std::to_string(std::max(ts.columns, 1)) + " columns");
}

// Pictures are read only for the tilesets that draw from them: those with a tile placed in a tile
// layer that has no look of its own.
void readUsedPictures(Map& map) {
    // Only tile layers are searched, so a tileset used just by objects with a gid does not get its
    // picture read here.
    for (auto& ts : map.tilesets) {
        if (ts->imageNamed.empty()) continue;
        bool drawn = false;
        for (const TileLayer& l : map.tileLayers)
            for (uint32_t gid : l.gids) {
                std::string err;
                // An id that belongs to no tileset is no fault at this point: `t.tileset` is null,
                // the id counts for nothing and the error text is dropped.
                PlacedTile t = map.tile(gid, err);
                // The mere presence of a "look" property, whatever its value, keeps a tile from
                // counting as drawn. One tile without it is enough to have the picture read.
                drawn =
                    drawn || (t.tileset == ts.get() && !(t.info && findProperty(t.info->properties, "look")));
            }
        if (drawn) readTilesetPicture(*ts, map);
    }
}

// Fills everything but firstGid and source, which belong to the map's reference and are set by
// readTilesets. `file` is where this JSON was written, the base for file properties of its tiles.
void readTileset(const json& j, const std::string& where, const std::string& file, Tileset& ts) {
    if (!j.is_object()) fail(where, "a tileset must be a JSON object");
    ts.name = stringMember(j, "name", where);
    std::string at = where + (ts.name.empty() ? "" : " " + inQuotes(ts.name));
    ts.tileCount = intMember(j, "tilecount", at, 0, true);
    ts.tileWidth = intMember(j, "tilewidth", at, 0, true);
    ts.tileHeight = intMember(j, "tileheight", at, 0, true);
    // Later steps rely on this: readTilesetPicture divides by tile width plus spacing, and tile
    // ids are checked against the count.
    if (ts.tileCount <= 0 || ts.tileWidth <= 0 || ts.tileHeight <= 0)
        fail(at, "\"tilecount\", \"tilewidth\" and \"tileheight\" must be positive");
    if (const json* tiles = member(j, "tiles")) {
        if (!tiles->is_array()) fail(at, "\"tiles\" must be an array");
        for (const json& t : *tiles) {
            if (!t.is_object()) fail(at, "a tile entry must be a JSON object");
            TileInfo info;
            info.id = intMember(t, "id", at + ": a tile", 0, true);
            std::string tileAt = at + ": tile " + std::to_string(info.id);
            if (info.id < 0 || info.id >= ts.tileCount) fail(tileAt, "id beyond the tileset's tile count");
            // Looks only at the entries already added, so the second entry with the same id is the
            // one reported.
            if (ts.tile(info.id)) fail(tileAt, "listed twice");
            if (member(t, "image"))
                fail(tileAt,
                     "a tile with a picture of its own (an image collection) is not supported: "
                     "give the tileset one picture holding every tile");
            info.type = typeOf(t, tileAt);
            info.properties = readProperties(t, tileAt, file);
            ts.tiles.push_back(std::move(info));
        }
    }
    // The picture is only named here. It is opened by readUsedPictures once the layers show that
    // it is needed, so a missing picture that no tile draws from is not a fault.
    if (member(j, "image")) {
        ts.imageNamed = stringMember(j, "image", at);
        if (ts.imageNamed.empty()) fail(at + ": \"image\"", "names no picture");
        ts.margin = intMember(j, "margin", at, 0, false);
        ts.spacing = intMember(j, "spacing", at, 0, false);
        ts.columns = intMember(j, "columns", at, 0, false);
        if (ts.margin < 0 || ts.spacing < 0 || ts.columns < 0)
            fail(at, "\"margin\", \"spacing\" and \"columns\" cannot be negative");
    }
}

// Collects six bits per character and hands out a byte whenever eight are ready. "AQAAAA==" gives
// the bytes 1, 0, 0, 0 and so the single id 1; its four spare bits are dropped.
std::vector<uint32_t> decodeBase64(const std::string& text, const std::string& where) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<unsigned char> bytes;
    int acc = 0, bits = 0;
    for (char c : text) {
        if (c == '=' || c == '\n' || c == '\r' || c == ' ') continue;
        int v = value(c);
        if (v < 0) fail(where, "tile data is not valid Base64");
        acc = (acc << 6) | v;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<unsigned char>((acc >> bits) & 0xff));
        }
    }
    if (bytes.size() % 4) fail(where, "Base64 tile data is not a whole number of 32-bit ids");
    std::vector<uint32_t> out(bytes.size() / 4);
    // Ids are stored lowest byte first. The top byte is widened to unsigned before the shift
    // because it carries the flip flags: 05 00 00 80 must become 0x80000005, and shifting 0x80 by
    // 24 as an int would run into the sign bit.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = bytes[4 * i] | (bytes[4 * i + 1] << 8) | (bytes[4 * i + 2] << 16) |
                 (static_cast<uint32_t>(bytes[4 * i + 3]) << 24);
    return out;
}

void readTileLayer(const json& j, const std::string& where, Vec2 offset, Map& map) {
    TileLayer layer;
    layer.name = stringMember(j, "name", where);
    layer.offset = offset;
    layer.width = intMember(j, "width", where, map.width, false);
    layer.height = intMember(j, "height", where, map.height, false);
    // One size for all tile layers means a cell index stands for the same column and row in each
    // of them.
    if (layer.width != map.width || layer.height != map.height)
        fail(where, "the layer's size differs from the map's");
    if (member(j, "chunks")) fail(where, "infinite maps (chunked layers) are not supported");
    const json* data = member(j, "data");
    if (!data) fail(where, "has no \"data\"");
    std::string encoding = stringMember(j, "encoding", where);
    std::string compression = stringMember(j, "compression", where);
    if (!compression.empty())
        fail(where, "compressed tile data (" + compression +
                        ") is not supported: set the layer format to CSV or uncompressed Base64");
    if (encoding == "base64") {
        if (!data->is_string()) fail(where, "Base64 \"data\" must be a text");
        layer.gids = decodeBase64(data->get<std::string>(), where);
    } else if (encoding.empty() || encoding == "csv") {
        if (!data->is_array()) fail(where, "\"data\" must be an array of tile ids");
        for (const json& g : *data) {
            // The parser stores whole numbers without a minus sign as unsigned, so this refuses
            // negatives and fractions. The full 32 bits are allowed, because a flipped tile's id
            // is above 0x40000000 or more.
            if (!g.is_number_unsigned() || g.get<unsigned long long>() > 0xffffffffull)
                fail(where, "a tile id must be a whole number, got " + describe(g));
            layer.gids.push_back(g.get<uint32_t>());
        }
    } else {
        fail(where, "unknown tile data encoding " + inQuotes(encoding));
    }
    // Width is widened before multiplying, so the product of two large ints is not computed in
    // int.
    if (layer.gids.size() != static_cast<size_t>(layer.width) * layer.height)
        fail(where, "holds " + std::to_string(layer.gids.size()) + " tiles, not width x height");
    layer.properties = readProperties(j, where, map.file);
    map.tileLayers.push_back(std::move(layer));
}

// Points stay as written, with no layer offset added; readObjectLayer adds that to the object's x
// and y. An empty array is accepted.
std::vector<Vec2> readPoints(const json& list, const std::string& where) {
    if (!list.is_array()) fail(where, "points must be an array of {x, y}");
    std::vector<Vec2> out;
    for (const json& p : list) {
        if (!p.is_object() || !member(p, "x") || !member(p, "y") || !p["x"].is_number() ||
            !p["y"].is_number() || std::fabs(p["x"].get<double>()) > kMaxPixels ||
            std::fabs(p["y"].get<double>()) > kMaxPixels)
            fail(where, "a point must be {x, y}, got " + describe(p));
        out.push_back({p["x"].get<float>(), p["y"].get<float>()});
    }
    return out;
}

// A template instance: the template's object, then what the instance sets (its properties over the
// template's by name).
json withTemplate(const json& o, const std::string& at, Map& map) {
    std::string source = stringMember(o, "template", at);
    std::string err;
    std::string file = resolveRelative(map.file, source, err);
    if (!err.empty()) fail(at + ": template " + inQuotes(source), err);
    std::string text, problem;
    // Listed before it is read, so a template that cannot be opened is still among map.files.
    map.files.push_back(map.fullPath(file));
    if (readTextFile(map.files.back(), text, problem, kMaxTemplateBytes) != ReadFault::None)
        fail(at + ": template " + file, problem);
    json merged;
    if (err = readTemplate(text, file, merged); !err.empty()) fail(at, err);
    // Whatever the instance sets replaces the template's member whole. "properties" is held back
    // because it is merged entry by entry below.
    for (auto& [key, value] : o.items())
        if (key != "template" && key != "properties") merged[key] = value;
    if (const json* props = member(o, "properties")) {
        if (!props->is_array()) fail(at, "\"properties\" must be an array of {name, type, value}");
        // Indexing creates a null member when the template has no properties, and the next line
        // turns it into an empty array.
        json& list = merged["properties"];
        if (!list.is_array()) list = json::array();
        for (const json& p : *props) {
            // Entries that are malformed or have no name match nothing and are appended, so that
            // readProperties refuses them later with a proper message.
            auto same = std::find_if(list.begin(), list.end(), [&](const json& q) {
                return p.is_object() && q.contains("name") && p.contains("name") && q["name"] == p["name"];
            });
            // The whole entry is replaced, type included. If the instance itself gives a name
            // twice, the later one wins here.
            if (same != list.end())
                *same = p;
            else
                list.push_back(p);
        }
    }
    return merged;
}

void readObjectLayer(const json& j, const std::string& where, Vec2 offset, Map& map) {
    ObjectLayer layer;
    layer.name = stringMember(j, "name", where);
    layer.properties = readProperties(j, where, map.file);
    const json* objects = member(j, "objects");
    if (objects && !objects->is_array()) fail(where, "\"objects\" must be an array");
    for (const json& instance : objects ? *objects : json::array()) {
        if (!instance.is_object()) fail(where, "an object must be a JSON object");
        MapObject obj;
        // The id must come from the instance, never from the template, since it is what tells
        // objects of the same template apart.
        obj.id = intMember(instance, "id", where + ": an object", 0, true);
        // This first name serves the messages while the template is being read. It is read again
        // below from the merged object, where the template may supply it.
        obj.name = stringMember(instance, "name", where);
        std::string at = map.file + ": object " + (obj.name.empty() ? "" : inQuotes(obj.name) + " ") +
                         "(id " + std::to_string(obj.id) + ")";
        json merged;
        if (member(instance, "template")) {
            merged = withTemplate(instance, at, map);
            at = map.file + ": object " + (obj.name.empty() ? "" : inQuotes(obj.name) + " ") + "(id " +
                 std::to_string(obj.id) + ", template " + inQuotes(stringMember(instance, "template", at)) + ")";
        }
        // `merged` stays null for an object without a template, which is then read in place
        // without a copy.
        const json& o = merged.is_null() ? instance : merged;
        obj.name = stringMember(o, "name", where);
        obj.type = typeOf(o, at);
        // The size limit applies to the number as written; the offsets of the layer and its groups
        // are added afterwards.
        obj.x = numberMember(o, "x", at, 0) + offset.x;
        obj.y = numberMember(o, "y", at, 0) + offset.y;
        obj.width = numberMember(o, "width", at, 0);
        obj.height = numberMember(o, "height", at, 0);
        obj.rotation = numberMember(o, "rotation", at, 0);
        obj.visible = boolMember(o, "visible", at, true);
        obj.layer = layer.name;
        // The first marker found decides the shape, so an object with a gid is a tile even if it
        // also has a polygon. With no marker the shape keeps its default. The gid is stored with
        // its flip flags, which Map::tile takes apart.
        if (const json* g = member(o, "gid")) {
            if (!g->is_number_unsigned()) fail(at, "\"gid\" must be a whole number");
            obj.gid = g->get<uint32_t>();
            obj.shape = Shape::Tile;
        } else if (boolMember(o, "point", at, false)) {
            obj.shape = Shape::Point;
        } else if (boolMember(o, "ellipse", at, false)) {
            obj.shape = Shape::Ellipse;
        } else if (const json* p = member(o, "polygon")) {
            obj.shape = Shape::Polygon;
            obj.points = readPoints(*p, at);
        } else if (const json* l = member(o, "polyline")) {
            obj.shape = Shape::Polyline;
            obj.points = readPoints(*l, at);
        } else if (member(o, "text")) {
            obj.shape = Shape::Text;
        }
        obj.properties = readProperties(o, at, map.file);
        // map.object sees only finished layers, and this one is added after the loop, so its own
        // objects need a separate search. Ids are thereby unique over the whole map.
        bool taken = map.object(obj.id) || std::any_of(layer.objects.begin(), layer.objects.end(),
                                                       [&](const MapObject& m) { return m.id == obj.id; });
        if (taken) fail(at, "another object has the same id");
        layer.objects.push_back(std::move(obj));
    }
    map.objectLayers.push_back(std::move(layer));
}

// Static, so the reference handed out stays valid, and callers can choose between it and a real
// member without copying either.
const json& emptyArray() {
    static const json none = json::array();
    return none;
}

// Groups are walked in place (never copied) and nest at most kMaxGroupDepth deep.
void readLayers(const json& list, const std::string& where, Vec2 offset, Map& map, int depth) {
    if (depth > kMaxGroupDepth)
        fail(where, "group layers nest more than " + std::to_string(kMaxGroupDepth) + " deep");
    if (!list.is_array()) fail(where, "\"layers\" must be an array");
    for (const json& l : list) {
        if (!l.is_object()) fail(where, "a layer must be a JSON object");
        std::string name = stringMember(l, "name", where);
        std::string at = map.file + ": layer " + inQuotes(name);
        // Offsets add up on the way down: a group at 10 holding a layer at 5 places that layer's
        // content at 15.
        Vec2 off = offset + Vec2{static_cast<float>(numberMember(l, "offsetx", at, 0)),
                                 static_cast<float>(numberMember(l, "offsety", at, 0))};
        std::string type = stringMember(l, "type", at);
        if (type == "tilelayer")
            readTileLayer(l, at, off, map);
        else if (type == "objectgroup")
            readObjectLayer(l, at, off, map);
        else if (type == "group")
            readLayers(member(l, "layers") ? *member(l, "layers") : emptyArray(), at, off, map, depth + 1);
        else if (type == "imagelayer")
            fail(at, "image layers are not supported");
        else
            fail(at, "unknown layer type " + inQuotes(type));
    }
}

void readTilesets(const json& list, Map& map) {
    if (!list.is_array()) fail(map.file, "\"tilesets\" must be an array");
    for (const json& ref : list) {
        if (!ref.is_object()) fail(map.file, "a tileset entry must be a JSON object");
        auto ts = std::make_unique<Tileset>();
        std::string at = map.file + ": tileset";
        int first = intMember(ref, "firstgid", at, 0, true);
        if (first <= 0) fail(at, "\"firstgid\" must be at least 1");
        ts->firstGid = static_cast<uint32_t>(first);
        std::string source = stringMember(ref, "source", at);
        if (!source.empty()) {
            std::string err;
            ts->source = resolveRelative(map.file, source, err);
            if (!err.empty()) fail(at + " " + inQuotes(source), err);
            json doc;
            // Listed before it is read, so a tileset file that fails to load still appears in
            // map.files.
            map.files.push_back(map.fullPath(ts->source));
            err = readJsonFile(map.files.back(), ts->source, doc);
            if (!err.empty()) fail(at + " " + inQuotes(source), err);
            try {
                readTileset(doc, ts->source, ts->source, *ts);
            } catch (const Fault& f) {
                // The fault names the tileset's file; the map that uses it goes in front.
                throw Fault{map.file + ": " + f.message};
            }
        } else {
            readTileset(ref, at, map.file, *ts);
        }
        map.tilesets.push_back(std::move(ts));
    }
    // Map::tile depends on this ascending order, and so does the overlap test, which compares
    // neighbours only.
    std::sort(map.tilesets.begin(), map.tilesets.end(),
              [](const auto& a, const auto& b) { return a->firstGid < b->firstGid; });
    // A tileset starting at 1 with 100 tiles ends at 100, so the next may start at 101 but not at
    // 100. Gaps between tilesets are allowed.
    for (size_t i = 1; i < map.tilesets.size(); ++i)
        if (map.tilesets[i - 1]->firstGid + map.tilesets[i - 1]->tileCount > map.tilesets[i]->firstGid)
            fail(map.file, "tilesets " + inQuotes(map.tilesets[i - 1]->name) + " and " +
                               inQuotes(map.tilesets[i]->name) + " overlap in their tile ids");
}

}  // namespace

// The pointer leads into `props` and is lost once that list changes or goes away. Null means there
// is no such property.
const Property* findProperty(const Properties& props, std::string_view name) {
    for (const Property& p : props)
        if (p.name == name) return &p;
    return nullptr;
}

// Ids run left to right, then down. With 4 columns, 16-pixel tiles, margin 2 and spacing 4, tile 6
// is in column 2 of row 1, at x 42 and y 22. While the columns are unknown, every id gives the
// first tile's corner.
void Tileset::tileOrigin(int id, int& x, int& y) const {
    int c = columns > 0 ? id % columns : 0, r = columns > 0 ? id / columns : 0;
    x = margin + c * (tileWidth + spacing);
    y = margin + r * (tileHeight + spacing);
}

// Sets the path first and the size last, so after a fault `out` names the file but has no size
// from it. The file is read whole, up to the byte cap, though only its header is parsed.
std::string readPictureFile(const std::string& path, PictureFile& out) {
    out = PictureFile{};
    out.path = path;
    std::string bytes, problem;
    if (readTextFile(path, bytes, problem, kMaxPictureBytes) != ReadFault::None) return problem;
    PictureHeader header;
    if (!readPictureHeader(bytes, header, problem)) return problem;
    if (header.width > kMaxPictureSide || header.height > kMaxPictureSide)
        return std::to_string(header.width) + " x " + std::to_string(header.height) +
               " pixels, over the cap of " + std::to_string(kMaxPictureSide) + " a side";
    out.width = header.width;
    out.height = header.height;
    // With an error code the time query does not throw; a failure only affects the stamp, and the
    // picture is still accepted.
    std::error_code ec;
    auto modified = std::filesystem::last_write_time(path, ec).time_since_epoch().count();
    // Mixes modification time and byte count; the pixels themselves play no part.
    out.stamp = static_cast<uint64_t>(modified) * 1099511628211ull ^ bytes.size();
    return {};
}

std::string readNamedPicture(const Map& map, const std::string& fromFile, const std::string& file,
                             PictureFile& out) {
    // Cleared first, so a refusal by the pack rule leaves the path empty, which readTilesetPicture
    // takes as "not opened".
    out = PictureFile{};
    // Both names must already be resolved, because only their beginnings are compared. In a pack,
    // "levels/a.tmj" may use "levels/x.png" but not "art/x.png"; a file outside levels/ is not
    // held to this.
    if (map.packPictures && fromFile.rfind("levels/", 0) == 0 && file.rfind("levels/", 0) != 0)
        return "the picture lies outside the level pack (a pack's pictures lie in its own folder)";
    return readPictureFile(map.fullPath(file), out);
}

// Null is an ordinary answer: a tileset lists entries only for some of its tiles.
const TileInfo* Tileset::tile(int id) const {
    for (const TileInfo& t : tiles)
        if (t.id == id) return &t;
    return nullptr;
}

// Id 0 is an empty cell and gives an empty result with no error. `error` is written only on a
// fault and never cleared, so the caller should pass it in empty. The result points into this
// map's tilesets.
PlacedTile Map::tile(uint32_t gid, std::string& error) const {
    PlacedTile out;
    uint32_t id = gid & kGidMask;
    if (id == 0) return out;
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it) {
        const Tileset& ts = **it;
        if (id < ts.firstGid) continue;
        // Walking from the highest firstGid down, the first tileset that starts at or below the id
        // is the only candidate. With tilesets at 1 (100 tiles) and 201, id 150 skips the second,
        // lies past 100 in the first and ends in the error.
        if (id >= ts.firstGid + static_cast<uint32_t>(ts.tileCount)) break;
        out.tileset = &ts;
        out.id = static_cast<int>(id - ts.firstGid);
        out.info = ts.tile(out.id);
        out.flipH = gid & kFlipH;
        out.flipV = gid & kFlipV;
        out.flipD = gid & kFlipD;
        return out;
    }
    error = "tile id " + std::to_string(id) + " belongs to no tileset of the map";
    return out;
}

const MapObject* Map::object(int id) const {
    for (const ObjectLayer& l : objectLayers)
        for (const MapObject& o : l.objects)
            if (o.id == id) return &o;
    return nullptr;
}

// Works on the text alone and does not look at the disk. A path such as ".." from "levels/a.tmj"
// gives an empty result without a fault, so callers must test `error` and not the returned path.
std::string resolveRelative(const std::string& fromFile, const std::string& relative, std::string& error) {
    error.clear();
    // Refuses a leading slash or backslash and a drive letter such as "C:".
    if (relative.empty() || relative[0] == '/' || relative[0] == '\\' ||
        (relative.size() > 1 && relative[1] == ':')) {
        error = "path " + inQuotes(relative) + " must be relative to the file it is written in";
        return {};
    }
    std::vector<std::string> parts;
    size_t slash = fromFile.rfind('/');
    std::string joined = (slash == std::string::npos ? "" : fromFile.substr(0, slash + 1)) + relative;
    size_t start = 0;
    // The `<=` gives the text after the last '/' its turn, even when empty; the step past the end
    // then stops the loop.
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        std::string part = joined.substr(start, end - start);
        if (part == "..") {
            // Checked at each step, so "../../levels/x.png" from "levels/a.tmj" is refused
            // although it would come back in.
            if (parts.empty()) {
                error = "path " + inQuotes(relative) + " leads out of the asset folder";
                return {};
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            if (part.find('\\') != std::string::npos) {
                error = "path " + inQuotes(relative) + " must use '/' between folders";
                return {};
            }
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

std::string readMapFrom(const json& doc, const std::string& assetRoot, const std::string& file, Map& out) {
    // The root is captured by value because the function is stored in the map and is called after
    // this one has returned.
    return readMapFrom(doc, [assetRoot](const std::string& p) { return assetRoot + "/" + p; }, file, out);
}

std::string readMapFrom(const json& doc, const FullPath& fullPath, const std::string& file, Map& out,
                        bool packPictures) {
    try {
        // Starts from an empty map, so nothing of an earlier read remains. File, path function and
        // pack flag are set next because the readers take them from the map.
        out = Map{};
        out.file = file;
        out.fullPath = fullPath;
        out.packPictures = packPictures;
        if (!doc.is_object()) fail(file, "a map must be a JSON object");
        std::string type = stringMember(doc, "type", file);
        if (type != "map") fail(file, "not a Tiled map (\"type\" is " + inQuotes(type) + ")");
        std::string orientation = stringMember(doc, "orientation", file);
        if (orientation != "orthogonal")
            fail(file, "only orthogonal maps are supported, not " + inQuotes(orientation));
        if (boolMember(doc, "infinite", file, false)) fail(file, "infinite maps are not supported");
        out.width = intMember(doc, "width", file, 0, true);
        out.height = intMember(doc, "height", file, 0, true);
        out.tileWidth = intMember(doc, "tilewidth", file, 0, true);
        out.tileHeight = intMember(doc, "tileheight", file, 0, true);
        if (out.width <= 0 || out.height <= 0 || out.tileWidth <= 0 || out.tileHeight <= 0)
            fail(file, "width, height and tile size must be positive");
        out.properties = readProperties(doc, file + ": map", file);
        // Tilesets and layers may both be missing; each then counts as an empty list.
        readTilesets(member(doc, "tilesets") ? *member(doc, "tilesets") : emptyArray(), out);
        readLayers(member(doc, "layers") ? *member(doc, "layers") : emptyArray(), file, {}, out, 0);
        readUsedPictures(out);
        return {};
    } catch (const Fault& f) {
        // A half-read map is never handed out: everything is reset except the list of files, which
        // tells the caller what the failed read depended on.
        std::vector<std::string> files = std::move(out.files);
        out = Map{};
        out.files = std::move(files);
        return f.message;
    }
}

std::string readMap(const std::string& assetRoot, const std::string& file, Map& out) {
    json doc;
    // When the JSON itself cannot be read, `out` is left untouched. The map's own path is not
    // added to out.files on any path through here.
    std::string err = readJsonFile(assetRoot + "/" + file, file, doc);
    if (!err.empty()) return err;
    return readMapFrom(doc, assetRoot, file, out);
}

}  // namespace ef::tiled
