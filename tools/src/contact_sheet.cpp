// Composes PNG pictures into one sheet: a grid of thumbnails, each with a caption under it. Used by
// tools/level_pictures for docs/levels.png and the README's picture of play.
//
//   ef_contact_sheet --out sheet.png [--columns N] [--width W] PICTURE[=CAPTION] ...
//   ef_contact_sheet --list assets/scenes/build.json   (prints "<build> <name> <path> [title]" per scene)
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

// Turns the command line into either a printed scene list or a PNG grid of pictures. For the grid,
// the arguments are first gathered into entries, the sheet is sized from their number, and then
// each picture is loaded, scaled into its cell and captioned before the sheet is saved. Errors go
// to stderr through one helper whose result, 1, is returned as the exit code.
int fail(const std::string& what) {
    std::fprintf(stderr, "ef_contact_sheet: %s\n", what.c_str());
    return 1;
}

int list(const std::string& path) {
    std::ifstream in(path);
    if (!in) return fail("cannot open " + path);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    // Parsing without exceptions yields a discarded value on bad JSON, which is no object, so
    // unreadable text and a missing list end in the same message.
    if (!j.is_object() || !j["scenes"].is_array()) return fail(path + ": no \"scenes\" list");
    for (const auto& s : j["scenes"]) {
        if (!s["build"].is_number_integer() || !s["name"].is_string() || !s["path"].is_string())
            return fail(path + ": a scene without build, name and path");
        std::string title = s.contains("title") && s["title"].is_string() ? s["title"].get<std::string>() : "";
        std::printf("%d %s %s %s\n", s["build"].get<int>(), s["name"].get<std::string>().c_str(),
                    s["path"].get<std::string>().c_str(), title.c_str());
    }
    return 0;
}

struct Entry {
    std::string file, caption;
};

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    int columns = 4, width = 320;
    std::vector<Entry> entries;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the option's value and moves i past it, so it is not read again as a picture. At
        // the end of the arguments it gives an empty string, which atoi turns into 0, and the
        // check after the loop refuses that.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--list") return list(next());
        if (a == "--out") {
            out = next();
        } else if (a == "--columns") {
            columns = std::atoi(next().c_str());
        } else if (a == "--width") {
            width = std::atoi(next().c_str());
        } else {
            // Splits at the first '=', so a caption may contain more of them but a file name none:
            // "a.png=x=y" gives the caption "x=y".
            size_t eq = a.find('=');
            entries.push_back({a.substr(0, eq), eq == std::string::npos ? "" : a.substr(eq + 1)});
        }
    }
    if (out.empty() || entries.empty() || columns < 1 || width < 16)
        return fail("usage: ef_contact_sheet --out SHEET.png [--columns N] [--width W] PICTURE[=CAPTION]...");

    if (TTF_Init() != 0) return fail(TTF_GetError());
    TTF_Font* font = TTF_OpenFont(EF_FONT_PATH, 14);
    if (!font) return fail(std::string("cannot open the font: ") + TTF_GetError());
    // One caption is enough to reserve the strip under every picture, which keeps the rows evenly
    // spaced.
    bool captions = false;
    for (const Entry& e : entries) captions = captions || !e.caption.empty();

    // Cells are 16:9, so width 320 gives height 180; a picture of another shape is stretched to
    // fit.
    const int height = width * 9 / 16, gap = 6, captionH = captions ? 20 : 0;
    // Rounds up: 10 pictures in 4 columns make 13 / 4 = 3 rows. With fewer pictures than columns,
    // the sheet is only as wide as the pictures need.
    const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
    const int cols = std::min(columns, static_cast<int>(entries.size()));
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, gap + cols * (width + gap),
                                                        gap + rows * (height + captionH + gap), 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!sheet) return fail(SDL_GetError());
    SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, 24, 26, 34));
    for (size_t i = 0; i < entries.size(); ++i) {
        // With 4 columns, width 320 and captions, picture 5 (from 0) is in column 1, row 1: x = 6
        // + 326 = 332, y = 6 + 206 = 212.
        int x = gap + static_cast<int>(i) % columns * (width + gap);
        int y = gap + static_cast<int>(i) / columns * (height + captionH + gap);
        SDL_Surface* pic = IMG_Load(entries[i].file.c_str());
        if (!pic) return fail("cannot read " + entries[i].file + ": " + IMG_GetError());
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(pic, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(pic);
        if (!argb) return fail(SDL_GetError());
        SDL_Rect dst{x, y, width, height};
        // Without blending, the picture's pixels replace the background, alpha included.
        SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_NONE);
        SDL_BlitScaled(argb, nullptr, sheet, &dst);
        SDL_FreeSurface(argb);
        if (!entries[i].caption.empty()) {
            SDL_Surface* t = TTF_RenderUTF8_Blended(font, entries[i].caption.c_str(), SDL_Color{230, 230, 235, 255});
            // A caption that cannot be rendered is left out and the sheet is still written.
            if (t) {
                SDL_Rect at{x + 2, y + height + 2, t->w, t->h};
                SDL_BlitSurface(t, nullptr, sheet, &at);
                SDL_FreeSurface(t);
            }
        }
    }
    // The result is kept rather than returned here, so the cleanup below also runs when saving
    // fails.
    int rc = IMG_SavePNG(sheet, out.c_str()) == 0 ? 0 : fail("cannot write " + out + ": " + IMG_GetError());
    SDL_FreeSurface(sheet);
    TTF_CloseFont(font);
    TTF_Quit();
    return rc;
}
