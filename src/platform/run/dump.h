#pragma once
// The headless dump: the world's state as one JSON object (docs/headless.md). The same run gives the
// same bytes: objects in creation order, floats in their shortest exact text.

#include <string>

#include <nlohmann/json.hpp>

namespace ef {

class World;

/// frame, build, scene, clockRate, objects, statics, settings, log — in that order.
nlohmann::ordered_json makeDump(World& world);
/// Writes makeDump(world) to a file (two-space indent, trailing newline). Returns an error, empty on success.
std::string writeDump(World& world, const std::string& path);

}  // namespace ef
