/*
 * Loads fonts through FreeType, rasterises glyphs on demand into one atlas per font, and breaks
 * text into lines by measured width. Font::get hands out one cached font per name; glyph() looks
 * in the hash table first, and on a miss renders, copies the coverage into the atlas at the pen
 * and stores the metrics. Strings are walked as UTF-8 by nextCodepoint for measure, which
 * breakLines relies on, so even layout fills the atlas. A face has a single current pixel size, so
 * setSize must come before any metric or glyph is read from it.
 */
#include "engine/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "engine/core/AssetPaths.h"
#include "platform/log.h"

namespace engine {

namespace {

FT_Library library() {
    // Set up once, on first use; a failed start is remembered as null, which callers test for.
    // Nothing here shuts the library down, so fonts destroyed at exit can still close their faces.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// A name with a font extension goes to the asset resolver; any other is tried as a .ttf in each
// system folder in turn. Empty means that no folder has it.
std::string fontFile(std::string_view name) {
    if (name.ends_with(".ttf") || name.ends_with(".otf")) return resolveAssetPath(name);
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/system/fonts/"}) {
        std::string file = std::string(dir) + std::string(name) + ".ttf";
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return {};
}

/// Where a glyph's search starts in a table of `size` slots (a power of two).
size_t slotOf(uint64_t key, size_t size) {
    // The product mixes the key's bits into its upper half, which the shift brings down. The mask
    // stands in for a modulo, which is right only for a power of two.
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (size - 1);
}

/// Room for every glyph of several sizes of text from the start.
constexpr size_t kFirstGlyphSlots = 4096;

}  // namespace

// `i` must be below s.size(). The lead byte tells how many continuation bytes follow, and each
// adds six bits: for C3 A9, extra is 1, C3 & 1F gives 3, and (3 << 6) | 29 gives E9. A bad or
// cut-off sequence moves `i` by just one byte, so decoding picks up again at the next byte and a
// loop over the text still ends.
uint32_t nextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = byte(i + static_cast<size_t>(k));
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

std::string Font::fault(std::string_view name) {
    if (!name.ends_with(".ttf") && !name.ends_with(".otf")) return {};
    std::string file = fontFile(name);
    if (file.empty()) return "no font file '" + std::string(name) + "' in the content or generated folders";
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FT_Face face = nullptr;
    if (!library()) return {};  // no FreeType at all: every text is skipped alike, not this file's fault
    // An empty or unreadable file ends here too, before FreeType is given a buffer with nothing in
    // it.
    if (bytes.empty() ||
        FT_New_Memory_Face(library(), bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0)
        return file + ": not a font FreeType can open";
    FT_Done_Face(face);
    return {};
}

// The result is cached under the requested name, failures included: a null entry is returned later
// without opening the file or logging again. The lock covers lookup and loading; the returned
// font's own methods take none.
Font* Font::get(std::string_view name) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::unique_ptr<Font>> fonts;
    std::lock_guard lock(mutex);
    std::string key(name.empty() ? "DejaVuSans" : name);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second.get();
    std::string file = fontFile(key);
    if (file.empty()) {
        logLine("Font ", key, ": not found; using DejaVuSans");
        file = fontFile("DejaVuSans");
    }
    std::unique_ptr<Font> font(new Font());
    std::ifstream in(file, std::ios::binary);
    // FreeType reads from this memory for as long as the face is open and makes no copy, so the
    // font owns the bytes and must not change them.
    font->fileData_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    FT_Face face = nullptr;
    if (!library() || font->fileData_.empty() ||
        FT_New_Memory_Face(library(), font->fileData_.data(), static_cast<FT_Long>(font->fileData_.size()), 0, &face) != 0) {
        logLine("Font ", key, ": cannot be opened (is fonts-dejavu-core installed?)");
        fonts.emplace(key, nullptr);
        return nullptr;
    }
    font->face_ = face;
    std::vector<uint8_t> pixels(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4, 0);
    // Colour is white everywhere and only alpha varies, so filtering at a glyph's edge blends
    // coverage without pulling in a dark fringe.
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
    for (int y = 0; y < kSolidSize; ++y)
        for (int x = 0; x < kSolidSize; ++x) pixels[(static_cast<size_t>(y) * kAtlasSize + static_cast<size_t>(x)) * 4 + 3] = 255;
    font->atlas_ = Texture::fromPixels(kAtlasSize, kAtlasSize, std::move(pixels));
    font->atlas_->repeat = false;
    font->atlas_->mipmaps = false;  // glyphs are rasterised at the size they are drawn
    Font* raw = font.get();
    fonts.emplace(key, std::move(font));
    return raw;
}

Font::~Font() {
    // Runs before the members are destroyed, so fileData_ is still there while the face closes.
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

void Font::setSize(int pixelSize) {
    // currentSize_ starts at 0, which no clamped size equals, so the first call does reach
    // FreeType.
    if (pixelSize == currentSize_) return;
    FT_Set_Pixel_Sizes(static_cast<FT_Face>(face_), 0, static_cast<FT_UInt>(pixelSize));
    currentSize_ = pixelSize;
}

// The reference points into the table, and a later call that adds a glyph may grow or clear it, so
// copy what must outlast the next call. Size and code point share one key: size 16 and 'A' (0x41)
// give 0x1000000041. Clamping the size to at least 1 keeps the key from being 0, the mark of an
// empty slot.
const Font::Glyph& Font::glyph(uint32_t codepoint, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 256);
    const uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | codepoint;
    if (!glyphs_.empty())
        for (size_t i = slotOf(key, glyphs_.size());; i = (i + 1) & (glyphs_.size() - 1)) {
            if (glyphs_[i].key == key) return glyphs_[i].glyph;
            // An empty slot ends the probe, as insertion would have used it. The table is never
            // full, so there is always one to stop at.
            if (glyphs_[i].key == 0) break;
        }
    Glyph g;
    bool restarted = false;
    setSize(pixelSize);
    auto face = static_cast<FT_Face>(face_);
    // If loading fails, the zeroed glyph is still stored below: it draws nothing, advances nothing
    // and is not tried again.
    if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER) == 0) {
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.bearingX = slot->bitmap_left;
        g.bearingY = slot->bitmap_top;
        // FreeType counts in 1/64 pixel, so an advance of 640 is 10 pixels.
        g.advance = slot->advance.x / 64.0;
        // Glyphs are packed left to right in rows as tall as their tallest glyph, with one free
        // pixel between neighbours so that filtering does not mix them.
        if (penX_ + g.width + 1 > kAtlasSize) {
            penX_ = 1;
            penY_ = std::max(penY_ + rowHeight_ + 1, kSolidSize + 1);  // below the solid corner
            rowHeight_ = 0;
        }
        if (penY_ + g.height + 1 > kAtlasSize) {
            // A full atlas starts over: glyphs drawn this frame may show garbage once,
            // then everything is rasterised again as it is used. The old coverage goes too,
            // or the gaps between the new glyphs would keep pieces of the old ones, which
            // the filtering at a glyph's edge then draws as lines through the text.
            clearGlyphs();
            restarted = true;
            penX_ = kSolidSize + 1;
            penY_ = 1;
            rowHeight_ = 0;
            auto& old = TextureAccess::pixels(*atlas_);
            for (size_t i = 3; i < old.size(); i += 4) old[i] = 0;
            for (int y = 0; y < kSolidSize; ++y)  // the solid corner stays
                for (int x = 0; x < kSolidSize; ++x) old[(static_cast<size_t>(y) * kAtlasSize + static_cast<size_t>(x)) * 4 + 3] = 255;
        }
        g.x = penX_;
        g.y = penY_;
        auto& px = TextureAccess::pixels(*atlas_);
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col)
                px[(static_cast<size_t>(g.y + row) * kAtlasSize + static_cast<size_t>(g.x + col)) * 4 + 3] =
                    bm.buffer[row * bm.pitch + col];
        penX_ += g.width + 1;
        rowHeight_ = std::max(rowHeight_, g.height);
        // After a restart the whole picture has changed; otherwise marking the glyph's own rows is
        // enough.
        if (restarted) TextureAccess::touched(*atlas_);
        else TextureAccess::touchedRows(*atlas_, g.y, g.y + g.height);
    }
    return insertGlyph(key, g);
}

// The key must not be in the table yet, as no duplicate is looked for. With 4096 slots, 2048
// glyphs fit and the next one doubles the table.
Font::Glyph& Font::insertGlyph(uint64_t key, const Glyph& g) {
    // Kept at most half full; the table grows (the only time it takes memory) by doubling.
    if ((glyphCount_ + 1) * 2 > glyphs_.size()) {
        std::vector<Slot> old = std::move(glyphs_);
        glyphs_.assign(std::max<size_t>(kFirstGlyphSlots, old.size() * 2), Slot{});
        glyphCount_ = 0;
        // Slots depend on the table's size, so every entry is placed anew. The doubled table has
        // room for all of them, so these inner calls do not grow it again.
        for (const Slot& s : old)
            if (s.key) insertGlyph(s.key, s.glyph);
    }
    size_t i = slotOf(key, glyphs_.size());
    while (glyphs_[i].key != 0) i = (i + 1) & (glyphs_.size() - 1);
    glyphs_[i] = {key, g};
    ++glyphCount_;
    return glyphs_[i].glyph;
}

void Font::clearGlyphs() {
    // The slots stay allocated, so refilling after an atlas restart takes no new memory.
    std::fill(glyphs_.begin(), glyphs_.end(), Slot{});
    glyphCount_ = 0;
}

double Font::lineHeight(int pixelSize) {
    setSize(std::clamp(pixelSize, 1, 256));
    return static_cast<FT_Face>(face_)->size->metrics.height / 64.0;
}

double Font::ascender(int pixelSize) {
    setSize(std::clamp(pixelSize, 1, 256));
    return static_cast<FT_Face>(face_)->size->metrics.ascender / 64.0;
}

double Font::measure(std::string_view utf8, int pixelSize) {
    double w = 0;
    // Adds up advances without kerning. Glyphs not seen before are rasterised here, so measuring
    // can itself restart the atlas.
    for (size_t i = 0; i < utf8.size();) w += glyph(nextCodepoint(utf8, i), pixelSize).advance;
    return w;
}

// The views point into `text`, which must outlive them, and `lines` is added to, not cleared.
// Empty text gives one empty line, and "a\n" gives "a" and an empty line, because lineStart may
// equal the size.
void breakLines(Font& font, int pixelSize, std::string_view text, double maxWidth, bool wrap,
                std::vector<std::string_view>& lines) {
    size_t lineStart = 0;
    while (lineStart <= text.size()) {
        size_t newline = text.find('\n', lineStart);
        std::string_view para = text.substr(lineStart, newline == std::string_view::npos ? std::string_view::npos
                                                                                         : newline - lineStart);
        if (!wrap || font.measure(para, pixelSize) <= maxWidth) {
            lines.push_back(para);
        } else {
            size_t start = 0;
            while (start < para.size()) {
                // Take words while they fit; a single word wider than the line stays whole.
                size_t end = start, lastFit = std::string_view::npos;
                while (end <= para.size()) {
                    size_t space = para.find(' ', end);
                    size_t wordEnd = space == std::string_view::npos ? para.size() : space;
                    // The run from the line's start is measured again with each word added. With
                    // room for "aa bb" only, "aa bb cc" stops at "cc" and keeps lastFit at 5.
                    // While lastFit is unset the word is taken whatever its width, so each line
                    // makes progress.
                    if (font.measure(para.substr(start, wordEnd - start), pixelSize) > maxWidth &&
                        lastFit != std::string_view::npos)
                        break;
                    lastFit = wordEnd;
                    if (space == std::string_view::npos) break;
                    end = space + 1;
                }
                // The spaces at the break belong to neither line: the next one starts at the first
                // character after them.
                lines.push_back(para.substr(start, lastFit - start));
                start = lastFit;
                while (start < para.size() && para[start] == ' ') ++start;
            }
        }
        if (newline == std::string_view::npos) break;
        lineStart = newline + 1;
    }
}

}  // namespace engine
