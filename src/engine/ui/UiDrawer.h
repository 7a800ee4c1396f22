#pragma once
// Draws every canvas over the frame: images (plain, filled) and texts as quads in
// screen pixels, batched while the texture stays the same; plain images take the text's
// atlas, so a panel and its label share a draw.

#include <memory>
#include <vector>

#include "engine/render/GpuCache.h"
#include "engine/render/ScreenOverlay.h"
#include "engine/render/Shaders.h"

namespace engine {

class Font;
class Image;
class Text;
class UiSystem;

class UiDrawer final : public ScreenOverlay {
public:
    UiDrawer(UiSystem& ui, GpuCache& cache, UnlitProgram& program);
    ~UiDrawer() override;
    /// Lays out and draws the interface; returns the draw calls made.
    int draw(int width, int height) override;

private:
    void addImage(const Image& image, float alpha);
    void addText(const Text& text, float alpha);
    void useTexture(const Texture* t);
    void useFont(Font* font);

    UiSystem& ui_;
    GpuCache& cache_;
    UnlitProgram& program_;
    std::unique_ptr<QuadBatch> batch_;
    struct Range {
        int first, count;
        const Texture* texture;
    };
    std::vector<Range> ranges_;
    std::vector<std::string_view> lines_;
    Font* rangeFont_ = nullptr;  // whose atlas the last range draws with, if a font's
    Font* lastFont_ = nullptr;   // the font of the last text drawn, kept from frame to frame
};

}  // namespace engine
