/*
 * Turns an asset path into an existing regular file by probing the disk afresh on each call.
 */
#include "engine/core/AssetPaths.h"

#include <filesystem>

#include "platform/engine.h"

namespace engine {

std::string resolveAssetPath(std::string_view path) {
    namespace fs = std::filesystem;
    // Passing ec makes a failed probe count as not found instead of throwing.
    std::error_code ec;
    fs::path p{std::string(path)};
    if (p.is_absolute()) return fs::is_regular_file(p, ec) ? p.string() : std::string();
    // Works before an Engine exists, using the compiled-in folder.
    std::string content = Engine::exists() ? Engine::get().config().contentDir : std::string(HIGHWAY_CONTENT_DIR);
    for (const std::string& root : {content, std::string(HIGHWAY_GENERATED_DIR)}) {
        fs::path candidate = fs::path(root) / p;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return {};
}

}  // namespace engine
