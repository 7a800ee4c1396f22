#pragma once
// Shared assets by path (loaded once per process) and by id (assets made at run time,
// which copies of live objects refer to while the process lives).

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/rendering.h"

namespace engine {

struct AssetAccess {
    static void setPath(Asset& a, std::string path) { a.path_ = std::move(path); }
};

/// Keeps a weak link to every asset that was written to data by id, so reading the
/// data back (copying a live object) finds the same asset again.
void rememberLiveAsset(const std::shared_ptr<Asset>& asset);
std::shared_ptr<Asset> findLiveAsset(uint64_t id);

/// "#asset:<id>" for assets without a path, the path otherwise.
std::string assetReference(const std::shared_ptr<Asset>& asset);
/// The live asset an "#asset:<id>" reference names, or nullptr when `text` is no such reference.
std::shared_ptr<Asset> resolveLiveReference(const std::string& text, bool& isLiveReference);

}  // namespace engine
