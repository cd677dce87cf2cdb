/*
 * Turns a tile layer into a short list of terrain pieces in two passes. The first reads each
 * cell's gid into a checked tile definition, using the tileset's type and properties; the second
 * walks the rows from the top, joins alike neighbours into runs and grows boxes downwards where
 * the row below repeats them. Errors can arise only in the first pass, so the output list is
 * untouched when one is returned. The second pass relies on the checks of the first, such as a
 * slope's two ends being different.
 */
#include "platform/tiled/tiled_terrain.h"

#include <algorithm>
#include <optional>

namespace ef::tiled {

namespace {

std::string inQuotes(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// A fraction of a tile, read from a float (or int) property.
std::string readFraction(const Property& p, float low, bool lowIncluded, float& out) {
    if (p.type != "float" && p.type != "int") return "expected a float, got a " + p.type + " property";
    float v = p.value.get<float>();
    // Zero is a fair height for one end of a slope, but a ledge or hazard of zero height would
    // have no area, so the caller chooses whether the lower bound counts.
    bool aboveLow = lowIncluded ? v >= low : v > low;
    // Testing for "not above" also refuses NaN, which fails both comparisons. For a thickness of
    // 1.5 the message reads "must lie in (0.0, 1], got 1.5".
    if (!aboveLow || v > 1)
        return std::string("must lie in ") + (lowIncluded ? "[" : "(") + std::to_string(low).substr(0, 3) +
               ", 1], got " + p.value.dump();
    out = v;
    return {};
}

std::string readText(const Property& p, std::string& out) {
    if (p.type != "string") return "expected a string, got a " + p.type + " property";
    out = p.value.get<std::string>();
    return {};
}

// `def` means something only when `filled` is set; otherwise it holds the defaults, which would
// read as a solid tile.
struct Cell {
    TileDef def;
    bool filled = false;
};

// Only pieces that fill their tile to the top can join the row above without a gap. A hazard of
// height 0.5 stays a strip of its own in each row.
bool mergesVertically(const TileDef& s) {
    return s.kind == TileKind::Solid || (s.kind == TileKind::Hazard && s.height == 1);
}

// Whether cell b continues the run that cell a ends.
bool continues(const TileDef& a, const TileDef& b) {
    // Slopes continue when the surface meets at the same height with the same rise: 0 to 0.5 goes
    // on with 0.5 to 1, but not with another 0 to 0.5. The comparison is exact, so rounded
    // fractions such as 0.33 and 0.34 split a run.
    if (a.kind != TileKind::Slope) return a == b;
    return b.kind == TileKind::Slope && a.look == b.look && a.baseLook == b.baseLook && a.tag == b.tag &&
           a.friction == b.friction && b.left == a.right && (b.right - b.left) == (a.right - a.left);
}

}  // namespace

std::string readTileDef(const TileInfo* info, const std::string& where, TileDef& out) {
    // Resetting first lets each absent property keep its default, whatever `out` held before.
    out = TileDef{};
    if (!info || info->type.empty())
        return where + ": the tile has no kind: set its type (class) to solid, slope, ledge or hazard";
    if (info->type == "solid")
        out.kind = TileKind::Solid;
    else if (info->type == "slope")
        out.kind = TileKind::Slope;
    else if (info->type == "ledge")
        out.kind = TileKind::Ledge;
    else if (info->type == "hazard")
        out.kind = TileKind::Hazard;
    else
        return where + ": unknown tile kind " + inQuotes(info->type) + " (solid, slope, ledge or hazard)";
    // Absence must be tracked apart from the value, as 0 is both the default and a valid end of a
    // slope.
    bool hasLeft = false, hasRight = false;
    // The kind must be known by now, because the branches test it along with the name. A property
    // of another kind, such as 'thickness' on a solid tile, falls through to the error at the end.
    for (const Property& p : info->properties) {
        std::string err;
        if (p.name == "look") {
            err = readText(p, out.look);
        } else if (p.name == "baseLook" && out.kind == TileKind::Slope) {
            err = readText(p, out.baseLook);
        } else if (p.name == "friction" && out.kind != TileKind::Hazard) {
            if (p.type != "float" && p.type != "int") {
                err = "expected a float, got a " + p.type + " property";
            } else {
                // Friction may exceed 1, so it does not go through `readFraction`. Negative values
                // are refused because below 0 means "keep the engine's default".
                out.friction = p.value.get<float>();
                if (out.friction < 0) err = "must not be negative";
            }
        } else if (p.name == "tag") {
            err = readText(p, out.tag);
        } else if (p.name == "left" && out.kind == TileKind::Slope) {
            err = readFraction(p, 0, true, out.left);
            hasLeft = true;
        } else if (p.name == "right" && out.kind == TileKind::Slope) {
            err = readFraction(p, 0, true, out.right);
            hasRight = true;
        } else if (p.name == "thickness" && out.kind == TileKind::Ledge) {
            err = readFraction(p, 0, false, out.thickness);
        } else if (p.name == "height" && out.kind == TileKind::Hazard) {
            err = readFraction(p, 0, false, out.height);
        } else {
            err = "unknown property for a " + info->type + " tile";
        }
        if (!err.empty()) return where + ": property " + inQuotes(p.name) + ": " + err;
    }
    if (out.kind == TileKind::Slope) {
        if (!hasLeft || !hasRight)
            return where + ": a slope tile needs the float properties 'left' and 'right'";
        if (out.left == out.right)
            return where + ": a slope tile's 'left' and 'right' must differ (a flat tile is solid)";
    }
    if (out.kind == TileKind::Hazard && out.tag.empty())
        return where + ": property 'tag': a hazard tile needs the tag its trigger area carries";
    return {};
}

// Appends to `out`, which may already hold the pieces of other layers. The layer's gids must cover
// width times height cells, row by row from the top.
std::string mergeLayer(const Map& map, const TileLayer& layer, std::vector<TerrainPiece>& out) {
    const int w = layer.width, h = layer.height;
    std::vector<Cell> cells(static_cast<size_t>(w) * h);
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            uint32_t gid = layer.gids[static_cast<size_t>(r) * w + c];
            std::string cellAt = map.file + ": layer " + inQuotes(layer.name) + ", column " +
                                 std::to_string(c) + ", row " + std::to_string(r);
            std::string err;
            PlacedTile t = map.tile(gid, err);
            if (!err.empty()) return cellAt + ": " + err;
            if (!t.tileset) continue;
            // A tile of a picture without a kind is a picture only: drawn, never collided with.
            if (!t.tileset->image.empty() && (!t.info || t.info->type.empty())) continue;
            Cell& cell = cells[static_cast<size_t>(r) * w + c];
            err = readTileDef(
                t.info, cellAt + ": tileset " + inQuotes(t.tileset->name) + " tile " + std::to_string(t.id),
                cell.def);
            if (!err.empty()) return err;
            // A solid tile looks the same to a collider however it is turned. The other kinds have
            // a top and a bottom, which their definition cannot express upside down.
            if ((t.flipV || t.flipD) && cell.def.kind != TileKind::Solid)
                return cellAt + ": only solid tiles may be flipped vertically or rotated";
            // Mirroring a ramp swaps its ends: 0 to 0.5 becomes 0.5 to 0.
            if (t.flipH && cell.def.kind == TileKind::Slope) std::swap(cell.def.left, cell.def.right);
            cell.filled = true;
        }
    }

    // Pieces still open for a vertical merge: those whose lowest row is the row above.
    std::vector<size_t> open;
    for (int r = 0; r < h; ++r) {
        // With 10 rows, row 0 has its bottom at y 9 and row 9 at y 0.
        const float y = static_cast<float>(h - 1 - r);  // bottom of this row, y up
        std::vector<size_t> nowOpen;
        for (int c = 0; c < w;) {
            const Cell& first = cells[static_cast<size_t>(r) * w + c];
            if (!first.filled) {
                ++c;
                continue;
            }
            int end = c + 1;
            // A run of slopes is compared tile by tile with its latest member, since the height to
            // match moves along with it.
            TileDef last = first.def;
            while (end < w) {
                const Cell& next = cells[static_cast<size_t>(r) * w + end];
                if (!next.filled || !continues(last, next.def)) break;
                last = next.def;
                ++end;
            }
            const TileDef& s = first.def;
            const float x0 = static_cast<float>(c), x1 = static_cast<float>(end);
            // Growing needs the same definition, left edge and width as a box ending in the row
            // above. Exact float comparison works here because the edges are whole tile counts.
            std::optional<size_t> merged;
            if (mergesVertically(s))
                for (size_t i : open)
                    if (out[i].def == s && out[i].min.x == x0 && out[i].size.x == x1 - x0) merged = i;
            if (merged) {
                TerrainPiece& p = out[*merged];
                // The top stays where it was: a box at y 9 of height 1 becomes one at y 8 of
                // height 2.
                p.min.y = y;
                p.size.y += 1;
                p.tiles += end - c;
                nowOpen.push_back(*merged);
            } else {
                TerrainPiece p;
                p.def = s;
                p.tiles = end - c;
                p.min = {x0, y};
                p.size = {x1 - x0, 1};
                if (s.kind == TileKind::Ledge) {
                    // The plank hangs from the tile's top: at y 3 with thickness 0.25 it spans
                    // 3.75 to 4.
                    p.min.y = y + 1 - s.thickness;
                    p.size.y = s.thickness;
                } else if (s.kind == TileKind::Hazard) {
                    p.size.y = s.height;
                } else if (s.kind == TileKind::Slope) {
                    // For two tiles from x 4 to 6 rising 0 to 0.5 and 0.5 to 1, `a` is 0 and `b`
                    // is 1, giving the triangle (4, y), (6, y), (6, y + 1). A corner at height 0
                    // is left out, as it would repeat a bottom corner.
                    const float a = s.left, b = last.right;
                    p.def.right = b;
                    p.outline.push_back({x0, y});
                    p.outline.push_back({x1, y});
                    if (b > 0) p.outline.push_back({x1, y + b});
                    if (a > 0) p.outline.push_back({x0, y + a});
                    p.size.y = std::max(a, b);
                }
                out.push_back(std::move(p));
                // Indices are stored, not pointers, because push_back may move the pieces.
                if (mergesVertically(s)) nowOpen.push_back(out.size() - 1);
            }
            c = end;
        }
        // A box not extended in this row drops out here, so nothing can merge across a gap.
        open = std::move(nowOpen);
    }
    return {};
}

}  // namespace ef::tiled
