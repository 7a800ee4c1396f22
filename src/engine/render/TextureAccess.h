#pragma once
// The engine's side of a texture: its pixels to change in place, and which rows changed,
// so the renderer uploads a few new glyphs rather than their whole atlas.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/rendering.h"

namespace engine {

struct TextureAccess {
    static std::vector<uint8_t>& pixels(Texture& t) { return t.rgba_; }
    /// Rows [begin, end) of the image (from the top) have changed.
    static void touchedRows(Texture& t, int begin, int end) {
        ++t.version_;
        t.changes_[t.version_ % t.changes_.size()] = {t.version_, std::max(begin, 0), std::min(end, t.height_)};
    }
    /// All of the image has changed.
    static void touched(Texture& t) { touchedRows(t, 0, t.height_); }
    /// The rows changed since `version`, [begin, end); false when the changes are too many
    /// to tell (the whole image is to be uploaded).
    static bool rowsChangedSince(const Texture& t, uint64_t version, int& begin, int& end) {
        if (version >= t.version_ || t.version_ - version > t.changes_.size()) return false;
        begin = t.height_, end = 0;
        for (uint64_t v = version + 1; v <= t.version_; ++v) {
            const Texture::RowChange& c = t.changes_[v % t.changes_.size()];
            if (c.version != v) return false;
            begin = std::min(begin, c.begin), end = std::max(end, c.end);
        }
        return true;
    }
};

}  // namespace engine
