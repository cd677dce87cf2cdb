#pragma once
// Tile layers into few colliders: each tile's kind comes from its tileset (the tile's type), and runs of
// alike tiles merge into one piece: rows into boxes, equal boxes of adjacent rows into one; runs of
// slope tiles whose surfaces line up into one convex polygon.
//
// Pieces are in tile units with y up, the map's bottom left corner at (0, 0).

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/tiled/tiled_map.h"

namespace ef::tiled {

enum class TileKind {
    /// A full block.
    Solid,
    /// A ramp: its surface runs from `left` to `right` (fractions of the tile's height).
    Slope,
    /// A one-way plank along the top of the tile, `thickness` thick; solid from above only.
    Ledge,
    /// A trigger area filling the tile from the bottom up to `height`, tagged `tag`.
    Hazard
};

/// What a tileset tile stands for, read from its type and properties.
struct TileDef {
    TileKind kind = TileKind::Solid;
    /// The Sprite look drawn over the piece; empty draws nothing.
    std::string look;
    /// Slopes whose low side is above the tile's bottom: the look of the block under the ramp.
    std::string baseLook;
    /// The tag of the piece's object; empty leaves the engine's default.
    std::string tag;
    float left = 0;
    float right = 0;
    float thickness = 0.25f;
    float height = 1;
    /// Friction of the piece's collider; below 0 keeps the engine's default.
    float friction = -1;
    bool operator==(const TileDef&) const = default;
};

/// Reads a tile's kind. `where` names the tileset and tile in errors. Returns the error, empty on success.
std::string readTileDef(const TileInfo* info, const std::string& where, TileDef& out);

struct TerrainPiece {
    TileDef def;
    /// Bounding box: bottom left corner and size.
    Vec2 min;
    Vec2 size;
    /// Slopes: the convex outline, counter-clockwise (3 or 4 points). Empty for boxes.
    std::vector<Vec2> outline;
    /// Tiles merged into the piece.
    int tiles = 0;
};

/// The pieces of one tile layer (tiles of a tileset picture without a kind make none). Returns the error
/// (naming the map, the layer, the cell and the property), empty on success.
std::string mergeLayer(const Map& map, const TileLayer& layer, std::vector<TerrainPiece>& out);

}  // namespace ef::tiled
