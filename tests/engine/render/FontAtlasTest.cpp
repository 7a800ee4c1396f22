// The glyph atlas starting over when it is full: what was in it goes, so the gaps between
// the new glyphs (which a glyph's filtered edge samples) hold nothing of the old ones.

#include <gtest/gtest.h>

#include "engine/render/Font.h"
#include "platform/engine.h"

namespace {

TEST(FontAtlas, StartingOverClearsTheOldGlyphs) {
    engine::Engine engine;
    engine::Font* font = engine::Font::get("DejaVuSans-Bold");
    ASSERT_NE(font, nullptr);
    // Large glyphs fill the atlas within a few dozen; the first to land at the top-left
    // corner again is the first of the new atlas.
    engine::Font::Glyph first;
    bool restarted = false;
    int made = 0;
    for (int size = 200; size <= 256 && !restarted; ++size)
        for (uint32_t c = 'A'; c <= 'Z' && !restarted; ++c) {
            const engine::Font::Glyph g = font->glyph(c, size);
            if (made++ > 0 && g.x == 1 && g.y == 1) first = g, restarted = true;
        }
    ASSERT_TRUE(restarted) << "the atlas never filled";
    const auto& px = font->atlas()->pixels();
    const int n = font->atlasSize();
    int stale = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool inside = x >= first.x && x < first.x + first.width && y >= first.y && y < first.y + first.height;
            if (!inside && px[(static_cast<size_t>(y) * n + static_cast<size_t>(x)) * 4 + 3] != 0) ++stale;
        }
    EXPECT_EQ(stale, 0) << "pixels of the old glyphs left in the new atlas";
}

}  // namespace
