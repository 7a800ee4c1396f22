// The glyph atlas starting over when it is full: what was in it goes, so the gaps between
// the new glyphs (which a glyph's filtered edge samples) hold nothing of the old ones.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Font.h"
#include "platform/engine.h"

namespace {

TEST(FontAtlas, StartingOverClearsTheOldGlyphs) {
    engine::Engine engine;
    engine::Font* font = engine::Font::get("DejaVuSans-Bold");
    ASSERT_NE(font, nullptr);
    // Large glyphs fill the atlas within a few dozen; the first placed above the one before
    // it is the first of the new atlas.
    engine::Font::Glyph first, previous;
    bool restarted = false;
    int made = 0;
    for (int size = 200; size <= 256 && !restarted; ++size)
        for (uint32_t c = 'A'; c <= 'Z' && !restarted; ++c) {
            const engine::Font::Glyph g = font->glyph(c, size);
            if (made++ > 0 && g.y < previous.y) first = g, restarted = true;
            previous = g;
        }
    ASSERT_TRUE(restarted) << "the atlas never filled";
    const auto& px = font->atlas()->pixels();
    const int n = font->atlasSize();
    // The solid corner that plain quads sample stays solid.
    const int solid = static_cast<int>(std::lround(engine::Font::solidUv().x * 2 * n));
    auto alpha = [&](int x, int y) { return px[(static_cast<size_t>(y) * n + static_cast<size_t>(x)) * 4 + 3]; };
    for (int y = 0; y < solid; ++y)
        for (int x = 0; x < solid; ++x) EXPECT_EQ(alpha(x, y), 255) << x << ", " << y;
    int stale = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool inside = x >= first.x && x < first.x + first.width && y >= first.y && y < first.y + first.height;
            const bool corner = x < solid && y < solid;
            if (!inside && !corner && alpha(x, y) != 0) ++stale;
        }
    EXPECT_EQ(stale, 0) << "pixels of the old glyphs left in the new atlas";
}

}  // namespace
