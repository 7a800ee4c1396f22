// Asset identity and the references data files use for them.

#include <atomic>
#include <charconv>

#include "engine/render/AssetRegistry.h"

namespace engine {

namespace {
// Counting starts at 1, so id 0 belongs to no asset. The atomic increment keeps ids distinct when
// assets are made on several threads.
std::atomic<uint64_t> gNextAssetId{1};
std::mutex gLiveMutex;
// Callers must hold gLiveMutex for as long as they use the returned map.
std::unordered_map<uint64_t, std::weak_ptr<Asset>>& liveAssets() {
    static std::unordered_map<uint64_t, std::weak_ptr<Asset>> map;
    return map;
}
constexpr std::string_view kLivePrefix = "#asset:";
}  // namespace

Asset::Asset() : id_(gNextAssetId++) {}
Asset::~Asset() = default;

void rememberLiveAsset(const std::shared_ptr<Asset>& asset) {
    std::lock_guard lock(gLiveMutex);
    auto& map = liveAssets();
    // Drop links to assets that are gone so the map stays as small as what lives.
    if (map.size() > 256)
        std::erase_if(map, [](const auto& entry) { return entry.second.expired(); });
    map[asset->assetId()] = asset;
}

std::shared_ptr<Asset> findLiveAsset(uint64_t id) {
    std::lock_guard lock(gLiveMutex);
    auto it = liveAssets().find(id);
    // An entry may outlive its asset until the next sweep; lock() then gives null, the same answer
    // as for an unknown id.
    return it == liveAssets().end() ? nullptr : it->second.lock();
}

std::string assetReference(const std::shared_ptr<Asset>& asset) {
    if (!asset->path().empty()) return asset->path();
    rememberLiveAsset(asset);
    return std::string(kLivePrefix) + std::to_string(asset->assetId());
}

std::shared_ptr<Asset> resolveLiveReference(const std::string& text, bool& isLiveReference) {
    isLiveReference = text.starts_with(kLivePrefix);
    if (!isLiveReference) return nullptr;
    uint64_t id = 0;
    const char* begin = text.data() + kLivePrefix.size();
    // The number must fill the rest of the text: "#asset:12" gives 12, while "#asset:" and
    // "#asset:12x" give null. isLiveReference stays true for these, so the caller can tell a
    // broken reference from a path.
    auto [end, ec] = std::from_chars(begin, text.data() + text.size(), id);
    if (ec != std::errc() || end != text.data() + text.size()) return nullptr;
    return findLiveAsset(id);
}

}  // namespace engine
