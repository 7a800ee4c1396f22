// Images through stb_image, and the small textures the renderer makes itself.

#include <stb_image.h>

#include <mutex>
#include <unordered_map>

#include "engine/core/AssetPaths.h"
#include "engine/render/AssetRegistry.h"
#include "platform/log.h"

namespace engine {

std::shared_ptr<Texture> Texture::load(std::string_view path) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<Texture>> cache;
    // Held through the decoding as well, so two threads asking for the same path decode it once.
    std::lock_guard lock(mutex);
    std::string key(path);
    // The key is the path as asked for, not the resolved file. Failures are not stored, so a later
    // call tries again; textures that load stay in the cache for the life of the process.
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string file = resolveAssetPath(path);
    if (file.empty()) {
        logLine("Texture ", path, ": no such file in the content or generated folders");
        return nullptr;
    }
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file has, so the copy below may count
    // on w * h * 4 bytes.
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!data) {
        logLine("Texture ", file, ": cannot be decoded (", stbi_failure_reason(), ")");
        return nullptr;
    }
    std::vector<uint8_t> rgba(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    auto tex = fromPixels(w, h, std::move(rgba));
    AssetAccess::setPath(*tex, key);
    cache.emplace(key, tex);
    return tex;
}

std::shared_ptr<Texture> Texture::fromPixels(int width, int height, std::vector<uint8_t> rgba) {
    auto tex = std::make_shared<Texture>();
    tex->width_ = width;
    tex->height_ = height;
    // Pads a short buffer with zeros or cuts a long one, so the pixels fit the size exactly: 2 × 2
    // gives 16 bytes.
    rgba.resize(static_cast<size_t>(width) * height * 4);
    tex->rgba_ = std::move(rgba);
    return tex;
}

}  // namespace engine
