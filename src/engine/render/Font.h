#pragma once
// FreeType fonts with one glyph atlas each. Glyphs are rasterised on first use at the
// pixel size asked for and kept; layout needs only the metrics, so it works headless.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/TextureAccess.h"
#include "platform/rendering.h"

namespace engine {

class Font {
public:
    /// "DejaVuSans", "DejaVuSans-Bold", ... (the system's DejaVu folder) or a content
    /// path to a .ttf; DejaVuSans when the name is unknown (logged once). Never null
    /// unless no font can be opened at all.
    static Font* get(std::string_view name);
    /// What is wrong with a font a data file names, or empty. A font file named by its path
    /// must exist and open; system names are not checked, as get() falls back for them.
    static std::string fault(std::string_view name);
    /// For a text field of a data file: fault() as a field check.
    static std::string checkField(const std::string& name) { return fault(name); }

    struct Glyph {
        // Atlas rectangle in pixels (rows from the top) and placement from the pen, pixels.
        int x = 0, y = 0, width = 0, height = 0;
        int bearingX = 0, bearingY = 0;
        double advance = 0;
    };
    const Glyph& glyph(uint32_t codepoint, int pixelSize);
    double lineHeight(int pixelSize);
    double ascender(int pixelSize);
    /// Width of a run of text on one line, pixels.
    double measure(std::string_view utf8, int pixelSize);

    /// The atlas: white, with the glyph coverage in alpha.
    const std::shared_ptr<Texture>& atlas() const { return atlas_; }
    int atlasSize() const { return kAtlasSize; }
    /// A texture coordinate of the atlas that samples solid white, for plain quads drawn in
    /// the same batch as text.
    static Vec2 solidUv() { return {kSolidSize * 0.5 / kAtlasSize, 1.0 - kSolidSize * 0.5 / kAtlasSize}; }

    ~Font();

private:
    static constexpr int kAtlasSize = 1024;
    /// The atlas's top left corner is solid white (solidUv()); glyphs go round it.
    static constexpr int kSolidSize = 4;
    Font() = default;
    void setSize(int pixelSize);
    void* face_ = nullptr;
    int currentSize_ = 0;
    /// The glyphs rasterised so far, by pixel size and code point: an open-addressed table,
    /// so a glyph seen for the first time in a running game (a counter growing a digit, text
    /// scaled by an animation) takes no memory of its own.
    struct Slot {
        uint64_t key = 0;  // 0: empty (no glyph has pixel size 0)
        Glyph glyph;
    };
    std::vector<Slot> glyphs_;
    size_t glyphCount_ = 0;
    Glyph& insertGlyph(uint64_t key, const Glyph& g);
    void clearGlyphs();
    std::shared_ptr<Texture> atlas_;
    int penX_ = kSolidSize + 1, penY_ = 1, rowHeight_ = 0;
    std::vector<unsigned char> fileData_;
};

/// Decodes the next UTF-8 code point at `i` and moves past it (U+FFFD on a bad byte).
uint32_t nextCodepoint(std::string_view s, size_t& i);

/// Breaks text into lines no wider than maxWidth pixels (at spaces; a word longer than
/// a line stays whole), always at '\n'. Appends string views into `text`.
void breakLines(Font& font, int pixelSize, std::string_view text, double maxWidth, bool wrap,
                std::vector<std::string_view>& lines);

}  // namespace engine
