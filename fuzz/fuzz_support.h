#pragma once
// Shared by the fuzz targets: a scratch folder of this process, and writing an input into it.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

/// An asset root under the scratch folder, called `name`, of links to the shipped assets except at
/// the paths in `own` (relative to the root): those are left free for the target to write its
/// input to, in real folders of their own.
inline std::filesystem::path linkedAssets(const std::string& name, const std::vector<std::filesystem::path>& own) {
    namespace fs = std::filesystem;
    fs::path root = scratch() / name;
    auto holdsOwn = [&](const fs::path& rel) {
        for (const fs::path& o : own) {
            auto [a, b] = std::mismatch(rel.begin(), rel.end(), o.begin(), o.end());
            if (a == rel.end()) return true;
        }
        return false;
    };
    auto fill = [&](auto& self, const fs::path& rel) -> void {
        fs::create_directories(root / rel);
        for (auto& e : fs::directory_iterator(fs::path(shippedAssets()) / rel)) {
            fs::path sub = rel / e.path().filename();
            if (!holdsOwn(sub))
                fs::create_symlink(e.path(), root / sub);
            else if (e.is_directory())
                self(self, sub);
        }
    };
    fill(fill, "");
    return root;
}

}  // namespace effuzz
