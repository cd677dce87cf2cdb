#pragma once
// Tiled JSON maps (.tmj) and tilesets (.tsj) as Tiled 1.8 writes them, read into plain data. Nothing here
// touches the world: tiled_loader.h turns a map into scene objects.
//
// Units stay Tiled's here: pixels, y pointing down, rotation in degrees clockwise. The loader converts
// them once, into world units with y up.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"
#include "platform/core/pictures.h"

namespace ef::tiled {

/// A custom property: {name, type, value} as Tiled writes it. `type` is one of bool, int, float, string,
/// color, file, object, class. A file value is already made relative to the asset root; a color value
/// is "#AARRGGBB" or "#RRGGBB"; an object value is an object id (0 = none).
struct Property {
    std::string name;
    std::string type;
    nlohmann::json value;
    /// The project's custom type of a class or enum property ("propertytype"), empty for none.
    std::string propertyType = {};
};
using Properties = std::vector<Property>;

/// The property called `name`, or nullptr.
const Property* findProperty(const Properties& props, std::string_view name);

/// One tile of a tileset that carries a type or properties.
struct TileInfo {
    int id = 0;
    /// The tile's type (Tiled 1.8 "type", 1.9 "class").
    std::string type;
    Properties properties;
};

/// A picture a level names, read as far as its header: where it lies, its size and its stamp.
struct PictureFile {
    std::string path;
    long width = 0;
    long height = 0;
    /// Changes when the file does (its size and modification time).
    uint64_t stamp = 0;
};

/// Reads the header of the picture at `path` (PNG or JPEG within kMaxPictureBytes and
/// kMaxPictureSide, checked before anything decodes it). Returns the fault
/// (without the file's name), empty on success.
std::string readPictureFile(const std::string& path, PictureFile& out);

struct Tileset {
    std::string name;
    /// Asset-relative file of an external tileset; empty when the map embeds it.
    std::string source;
    uint32_t firstGid = 1;
    int tileCount = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    /// Tiles with a type or properties, by id.
    std::vector<TileInfo> tiles;
    const TileInfo* tile(int id) const;
    /// Tiled's "image": the picture cut into the tiles, as the tileset names it.
    std::string imageNamed;
    /// The picture, asset-relative, read only when a placed tile draws from it (a tile without a
    /// look of its own); empty otherwise.
    std::string image;
    PictureFile picture;
    int columns = 0, margin = 0, spacing = 0;
    /// The top left corner of tile `id` in the picture, pixels.
    void tileOrigin(int id, int& x, int& y) const;
};

/// A tile placed in a layer or by a tile object: which tile, and how Tiled flipped it.
struct PlacedTile {
    const Tileset* tileset = nullptr;  // nullptr: empty cell
    int id = 0;
    const TileInfo* info = nullptr;  // nullptr when the tile has no type and no properties
    bool flipH = false;
    bool flipV = false;
    bool flipD = false;
};

struct TileLayer {
    std::string name;
    int width = 0;
    int height = 0;
    /// Pixel offset of the layer (its own and its groups').
    Vec2 offset;
    /// Global tile ids, row by row from the top left, flip bits included; 0 is an empty cell.
    std::vector<uint32_t> gids;
    Properties properties;
};

enum class Shape { Rectangle, Point, Ellipse, Polygon, Polyline, Tile, Text };

struct MapObject {
    int id = 0;
    std::string name;
    /// The object's type ("type", falling back to "class"); for a tile object without one, the tile's.
    std::string type;
    Shape shape = Shape::Rectangle;
    /// Tiled's x, y (pixels, y down): top left of a rectangle or ellipse, bottom left of a tile object,
    /// the origin of a polygon's points; layer offsets already added.
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    /// Degrees, clockwise, about (x, y).
    double rotation = 0;
    bool visible = true;
    /// Tile objects: the tile drawn.
    uint32_t gid = 0;
    /// Polygon and polyline points relative to (x, y), pixels, y down.
    std::vector<Vec2> points;
    Properties properties;
    /// The object layer it lies in.
    std::string layer;
};

struct ObjectLayer {
    std::string name;
    std::vector<MapObject> objects;
    Properties properties;
};

/// Where an asset-relative file lies on disk.
using FullPath = std::function<std::string(const std::string& assetRelative)>;

struct Map {
    /// The map file, relative to the asset root.
    std::string file;
    /// Where the files it names (tilesets, templates) are read from.
    FullPath fullPath;
    int width = 0;
    int height = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    Properties properties;
    /// Sorted by first gid.
    std::vector<std::unique_ptr<Tileset>> tilesets;
    std::vector<TileLayer> tileLayers;
    std::vector<ObjectLayer> objectLayers;
    /// Files of a level pack (under levels/ while a pack runs) may name pictures of the pack only.
    bool packPictures = false;
    /// Every file read besides the map (tilesets, templates, pictures), where it lies on disk; kept
    /// when reading fails, so a watcher also sees the file that broke it.
    std::vector<std::string> files;

    /// The tile a global id (flip bits included) stands for; an id that no tileset holds gives an error.
    PlacedTile tile(uint32_t gid, std::string& error) const;
    /// The object with a Tiled id, or nullptr.
    const MapObject* object(int id) const;
};

/// Reads `file` (relative to the asset root, read from `assetRoot`/`file`) and its external tilesets.
/// Returns the fault, naming the map, the layer or object and the property; empty on success.
std::string readMap(const std::string& assetRoot, const std::string& file, Map& out);
/// The same from a parsed document (tests, tools); external tilesets are still read from disk.
std::string readMapFrom(const nlohmann::json& doc, const std::string& assetRoot, const std::string& file,
                        Map& out);

/// The same with the files the map names read through `fullPath` (a world's asset paths);
/// `packPictures` as Map::packPictures.
std::string readMapFrom(const nlohmann::json& doc, const FullPath& fullPath, const std::string& file,
                        Map& out, bool packPictures = false);

/// The picture at asset-relative `file` (already resolved), named in asset-relative `fromFile` of
/// `map`: refused outside the pack when map.packPictures, else read as far as its header (out.path
/// is set even then, for a watcher). Returns the fault (without a location), empty on success.
std::string readNamedPicture(const Map& map, const std::string& fromFile, const std::string& file,
                             PictureFile& out);

/// A Tiled object template (.tx as Tiled writes it, or .tj) as the JSON object of a map: name, type,
/// size, shape and properties. Returns the fault, naming `file`; empty on success.
std::string readTemplate(const std::string& text, const std::string& file, nlohmann::json& object);

/// The asset-relative form of `relative`, written in a file that lies at asset-relative `fromFile`.
/// Empty result and an error when it is absolute or leads out of the asset root.
std::string resolveRelative(const std::string& fromFile, const std::string& relative, std::string& error);

}  // namespace ef::tiled
