/*
 * Computes the content fingerprint by hashing relative file names and file bytes in a fixed order.
 * The result is cached on first use, so later changes to the folder go unnoticed by the process.
 */
#include "app/BuildIdentity.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/engine.h"

namespace app {
namespace {

struct Fnv64 {
    uint64_t hash = 0xcbf29ce484222325ull;
    void add(const char* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            // The cast keeps bytes above 127 from being sign-extended, which would alter the upper
            // bits of the hash.
            hash ^= static_cast<unsigned char>(data[i]);
            hash *= 0x100000001b3ull;
        }
    }
    void add(const std::string& text) {
        add(text.data(), text.size());
        add("", 1);  // a separator, so "ab"+"c" and "a"+"bc" differ
    }
};

std::string fingerprintOf(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), folder, ec).generic_string());
    // Directory order differs between file systems; sorting makes equal content hash equally.
    std::sort(files.begin(), files.end());
    Fnv64 fnv;
    for (const std::string& name : files) {
        fnv.add(name);
        std::ifstream in(folder / name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fnv.add(bytes);
    }
    // Sixteen zero-padded digits and the terminator.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv.hash));
    return hex;
}

}  // namespace

const std::string& contentFingerprint() {
    // The first call picks the folder: the engine's if one exists by then, otherwise the built-in
    // path.
    static const std::string fingerprint =
        fingerprintOf(engine::Engine::exists() ? engine::Engine::get().config().contentDir : HIGHWAY_CONTENT_DIR);
    return fingerprint;
}

}  // namespace app
