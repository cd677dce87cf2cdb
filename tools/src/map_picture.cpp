// ef_map_picture ASSETS BUILD FRAMES OUT.png: plays a level of the build's list for FRAMES frames and
// draws the whole map into one 1280 x 720 picture (the camera pulled back to fit the map, the on-screen
// controls hidden), for the contact sheet of tools/level_pictures: a map larger than the screen shows
// whole, at its true proportions.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/core/world.h"
#include "platform/media/camera.h"
#include "platform/scene/scenes.h"
#include "platform/sdl/screenshot.h"
#include "platform/tiled/tiled_map.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: ef_map_picture ASSETS BUILD FRAMES OUT.png\n", stderr);
        return 2;
    }
    int build = 0, frames = 0;
    try {
        build = std::stoi(argv[2]);
        frames = std::stoi(argv[3]);
    } catch (const std::exception&) {
        std::fprintf(stderr, "ef_map_picture: BUILD and FRAMES must be numbers, got '%s' and '%s'\n", argv[2],
                     argv[3]);
        return 2;
    }
    const std::string assets = argv[1];
    ef::World world({.assetRoot = assets});
    if (std::string err = world.scenes().loadNow(build); !err.empty()) {
        std::fprintf(stderr, "ef_map_picture: %s\n", err.c_str());
        return 1;
    }
    for (int i = 0; i < frames; ++i) world.runFrame(1.0 / 60);
    ef::tiled::Map map;
    if (std::string err = ef::tiled::readMap(assets, world.scenes().currentPath(), map); !err.empty()) {
        std::fprintf(stderr, "ef_map_picture: %s\n", err.c_str());
        return 1;
    }
    float ppu = 32;
    if (const ef::tiled::Property* p = ef::tiled::findProperty(map.properties, "pixelsPerUnit"))
        ppu = p->value.get<float>();
    const float halfW = static_cast<float>(map.width * map.tileWidth) / ppu / 2;
    const float halfH = static_cast<float>(map.height * map.tileHeight) / ppu / 2;
    ef::Camera* cam = ef::Camera::main(world);
    if (!cam) {
        std::fprintf(stderr, "ef_map_picture: %s has no camera\n", world.scenes().currentPath().c_str());
        return 1;
    }
    // The map's centre is the world origin.
    cam->orthographicSize = std::max(halfH, halfW * 720.0f / 1280.0f);
    cam->object().setPosition({0, 0, cam->object().position().z});
    if (ef::GameObject* ui = world.find("LevelRig/UI")) ui->setShown(false);
    if (std::string err = ef::renderScreenshot(world, argv[4]); !err.empty()) {
        std::fprintf(stderr, "ef_map_picture: %s\n", err.c_str());
        return 1;
    }
    return 0;
}
