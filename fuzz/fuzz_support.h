#pragma once
// Shared by the fuzz targets: a scratch folder of this process, and writing an input into it.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace effuzz {

/// A folder of this process's own under the temporary folder, made on first use. Not removed: a
/// fuzzer ends by exit() from inside libFuzzer, and the folder holds a few small files.
inline const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ef_fuzz_XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        return std::filesystem::path(tmpl);
    }();
    return dir;
}

/// Writes the input to `path`, byte for byte.
inline void writeInput(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
}

/// The shipped assets, read by the scene and map targets (prefabs, tilesets, the level kit).
inline std::string shippedAssets() {
    return EF_SOURCE_DIR "/assets";
}

}  // namespace effuzz
