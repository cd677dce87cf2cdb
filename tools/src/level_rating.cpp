// ef_level_rating ASSETS BUILD SCRIPT: rates one level by its solution script and prints the rating
// as one line of JSON (tools/level_table runs it for every level). Exit code 1 with the error on
// stderr when the solution does not load or does not win.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "play/level_rating.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: ef_level_rating ASSETS BUILD SCRIPT\n", stderr);
        return 2;
    }
    int build = 0;
    try {
        build = std::stoi(argv[2]);
    } catch (const std::exception&) {
        std::fprintf(stderr, "ef_level_rating: the build number '%s' is no number\n", argv[2]);
        return 2;
    }
    std::ifstream in(argv[3]);
    if (!in) {
        std::fprintf(stderr, "ef_level_rating: cannot read %s\n", argv[3]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    rating::Rating r = rating::rateLevel({argv[1], build, ""}, text.str(), argv[3]);
    if (!r.error.empty()) {
        std::fprintf(stderr, "ef_level_rating: %s\n", r.error.c_str());
        return 1;
    }
    nlohmann::json j = {{"build", build},           {"frames", r.frames},     {"swaps", r.swaps},
                        {"handOvers", r.handOvers}, {"together", r.together}, {"tolerance", r.tolerance},
                        {"route", r.route},         {"score", r.score}};
    std::puts(j.dump().c_str());
    return 0;
}
