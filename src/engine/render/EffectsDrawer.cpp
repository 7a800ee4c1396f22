/*
 * Turns particles, trails, world text and lens flares into textured quads that share one batch.
 * drawWorld() and drawFlares() each clear the batch, append quads while noting a range per object,
 * upload once, and then draw range by range so that each can have its own texture. They reuse the
 * same batch and range list, so one pass must finish before the other starts. init() has to
 * succeed before either, since it makes the shader, the batch and the fallback texture.
 */
#include "engine/render/EffectsDrawer.h"

#include "engine/render/Font.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {

// Adding 0.5 before the cut rounds to nearest: 0.5 becomes 128. The clamp keeps 1.0 at 255 and
// stops brighter colours from wrapping round.
uint8_t byte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }

// World positions arrive here already relative to the camera, so the narrowing to float loses
// little precision far from the world's origin.
QuadVertex vertex(Vec3 p, Color c, double u, double v) {
    return {float(p.x), float(p.y), float(p.z), byte(c.r), byte(c.g), byte(c.b), byte(c.a), float(u), float(v)};
}

// Both modes weight the new colour by its alpha. Additive leaves what is behind at full strength,
// so overlaps brighten; every other mode gets ordinary alpha blending.
void blendFor(BlendMode mode) {
    glEnable(GL_BLEND);
    if (mode == BlendMode::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

std::shared_ptr<Texture> softSpotTexture() {
    // Built at the first call and shared by all later ones, so a change to this texture shows
    // wherever it is used.
    static std::shared_ptr<Texture> tex = [] {
        const int n = 64;
        std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Sampling at texel centres, hence the 0.5, keeps the spot symmetric.
                double dx = (x + 0.5) / n * 2 - 1, dy = (y + 0.5) / n * 2 - 1;
                double r = std::sqrt(dx * dx + dy * dy);
                double a = std::clamp(1.0 - r, 0.0, 1.0);
                size_t i = (static_cast<size_t>(y) * n + static_cast<size_t>(x)) * 4;
                px[i] = px[i + 1] = px[i + 2] = 255;
                // Squaring makes the edge fade gently: halfway out a is 0.5, the square 0.25 and
                // the stored alpha 64. The corners lie beyond radius 1, where the clamp has
                // already made them fully transparent.
                px[i + 3] = byte(a * a);
            }
        auto t = Texture::fromPixels(n, n, std::move(px));
        t->repeat = false;
        return t;
    }();
    return tex;
}

bool EffectsDrawer::init(std::string& error) {
    if (!unlit_.build(error)) return false;
    batch_ = std::make_unique<QuadBatch>();
    batch_->vertices().reserve(4096);
    ranges_.reserve(64);
    // These materials serve objects that bring none of their own; text uses textMaterial_ in every
    // case.
    particleMaterial_.blend = BlendMode::Transparent;
    particleMaterial_.lit = false;
    particleMaterial_.texture = softSpotTexture();
    textMaterial_.blend = BlendMode::Transparent;
    textMaterial_.lit = false;
    glow_ = softSpotTexture();
    return true;
}

void EffectsDrawer::addParticles(const ParticleSystem& ps, const CameraView& view) {
    // Spanning the quads with the camera's own right and up axes keeps each particle facing the
    // view.
    Vec3 right = view.rotation * Vec3::right(), up = view.rotation * Vec3::up();
    for (const ParticleSystem::Particle& p : ps.particles()) {
        // A particle without a lifetime counts as fully aged, which makes it transparent and
        // avoids a division by zero.
        double t = p.lifetime > 0 ? p.age / p.lifetime : 1.0;
        // Half the side, since the corners lie this far to either side of the centre. With size 2,
        // endSizeFactor 3 and t = 0.5 the factor is 2, so this gives 2 and the quad is 4 wide.
        double size = p.size * mathf::lerp(1.0, ps.endSizeFactor, t) * 0.5;
        Color c = p.color;
        c.a *= static_cast<float>(1.0 - t);
        Vec3 centre = p.position - view.position;
        Vec3 r = right * size, u = up * size;
        batch_->quad(vertex(centre - r - u, c, 0, 0), vertex(centre - r + u, c, 0, 1), vertex(centre + r + u, c, 1, 1),
                     vertex(centre + r - u, c, 1, 0));
    }
}

void EffectsDrawer::addTrail(const TrailRenderer& tr, const CameraView& view) {
    const auto& pts = tr.points();
    double now = Time::time();
    // Written as i + 1 < size because size() - 1 would wrap round for an empty trail.
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vec3 a = pts[i].position - view.position, b = pts[i + 1].position - view.position;
        Vec3 along = b - a;
        // The camera sits at the origin here, so the segment's midpoint is also the line of sight.
        // The cross product is perpendicular to both, which turns the ribbon's flat side to the
        // viewer.
        Vec3 side = cross(along, (a + b) * 0.5).normalized();
        // A segment without length, or one pointing straight at the camera, has no sideways
        // direction and is left out.
        if (side.sqrLength() == 0) continue;
        // Points are kept newest last: the newest end is the head of the trail.
        auto ageOf = [&](size_t k) { return tr.time > 0 ? std::clamp((now - pts[k].bornAt) / tr.time, 0.0, 1.0) : 1.0; };
        // Width and colour depend on each point's own age, so neighbouring segments agree on both
        // at the point they share.
        double ta = ageOf(i), tb = ageOf(i + 1);
        double wa = mathf::lerp(tr.startWidth, tr.endWidth, ta) * 0.5, wb = mathf::lerp(tr.startWidth, tr.endWidth, tb) * 0.5;
        Color ca = lerp(tr.startColor, tr.endColor, ta), cb = lerp(tr.startColor, tr.endColor, tb);
        batch_->quad(vertex(a - side * wa, ca, 0, 0), vertex(a + side * wa, ca, 0, 1), vertex(b + side * wb, cb, 1, 1),
                     vertex(b - side * wb, cb, 1, 0));
    }
}

void EffectsDrawer::addText(const TextMesh& tm, const CameraView& view) {
    Font* font = Font::get(tm.font);
    if (!font || tm.text.empty()) return;
    const int px = std::clamp(tm.fontSize, 4, 256);
    double lineHeight = font->lineHeight(px);
    double unit = tm.characterSize / lineHeight;  // metres per glyph pixel
    // Kept between calls to reuse its memory. The views point into text owned elsewhere, so they
    // are good only within this call.
    thread_local std::vector<std::string_view> lines;
    lines.clear();
    breakLines(*font, px, tm.text, 0, false, lines);
    // Anchors count row by row, three to a row: value 5 gives column 2 and row 1, the right edge
    // at middle height.
    int col = static_cast<int>(tm.anchor) % 3, row = static_cast<int>(tm.anchor) / 3;
    double blockHeight = lineHeight * static_cast<double>(lines.size());
    // Height of the block's top above the object's origin. Two lines of 40 pixels make a block of
    // 80; the middle row starts it at 40, so it reaches down to -40.
    double top = row == 0 ? 0 : row == 1 ? blockHeight * 0.5 : blockHeight;
    Mat4 model = relativeMatrix(tm.transform(), view.position);
    const double inv = 1.0 / font->atlasSize();
    double baseline = top - font->ascender(px);
    for (std::string_view line : lines) {
        double width = font->measure(line, px);
        double x = col == 0 ? 0 : col == 1 ? -width * 0.5 : -width;
        for (size_t i = 0; i < line.size();) {
            // nextCodepoint() moves i past the bytes it reads, which is why the loop header has no
            // step. One character may take several bytes.
            const Font::Glyph& g = font->glyph(nextCodepoint(line, i), px);
            // A glyph without width, such as a space, draws nothing but still advances x below.
            if (g.width > 0) {
                double x0 = x + g.bearingX, x1 = x0 + g.width;
                double y1 = baseline + g.bearingY, y0 = y1 - g.height;
                // Atlas rows run from the top; the GPU copy is flipped, so v = 1 - row / size.
                double u0 = g.x * inv, u1 = (g.x + g.width) * inv;
                double v1 = 1.0 - g.y * inv, v0 = 1.0 - (g.y + g.height) * inv;
                auto at = [&](double gx, double gy) { return model.transformPoint({gx * unit, gy * unit, 0}); };
                batch_->quad(vertex(at(x0, y0), tm.color, u0, v0), vertex(at(x0, y1), tm.color, u0, v1),
                             vertex(at(x1, y1), tm.color, u1, v1), vertex(at(x1, y0), tm.color, u1, v0));
            }
            x += g.advance;
        }
        baseline -= lineHeight;
    }
}

void EffectsDrawer::drawWorld(RenderSystem& rs, const CameraView& view, const Quality::Level& quality) {
    batch_->clear();
    ranges_.clear();
    for (Renderer* r : rs.renderers) {
        // Each layer is one bit of the mask: layer 3 is tested against 8.
        if (!r->isVisible() || !(view.cullingMask & (1u << r->object().layer()))) continue;
        // Quads are only appended, so the count before and after an object marks out its range in
        // the batch.
        int first = batch_->quadCount();
        const Material* mat = nullptr;
        const Texture* tex = nullptr;
        if (auto* ps = dynamic_cast<ParticleSystem*>(r)) {
            if (!quality.particles || ps->particleCount() == 0) continue;
            Bounds b = ps->bounds();
            // The box is shifted by the camera's position, as the particles are, before the
            // visibility test.
            if (!view.sees({b.center - view.position, b.size()})) continue;
            addParticles(*ps, view);
            mat = ps->sharedMaterialAt(0).get();
            if (!mat) mat = &particleMaterial_;
            // A particle material without a texture still gets the soft spot; a trail's material
            // without one passes null on instead.
            tex = mat->texture ? mat->texture.get() : particleMaterial_.texture.get();
        } else if (auto* tr = dynamic_cast<TrailRenderer*>(r)) {
            if (!quality.trails || tr->pointCount() < 2) continue;
            addTrail(*tr, view);
            mat = tr->sharedMaterialAt(0).get();
            if (!mat) mat = &particleMaterial_;
            tex = mat->texture.get();
        } else if (auto* tm = dynamic_cast<TextMesh*>(r)) {
            addText(*tm, view);
            mat = &textMaterial_;
            Font* f = Font::get(tm->font);
            tex = f ? f->atlas().get() : nullptr;
        } else {
            continue;
        }
        int count = batch_->quadCount() - first;
        // An object may add no quads, for example text made only of spaces; it then costs no draw
        // call. The range holds bare pointers, so it must be drawn before the renderers or their
        // materials change.
        if (count > 0) ranges_.push_back({first, count, mat, tex});
    }
    if (ranges_.empty()) return;
    batch_->upload();
    glUseProgram(unlit_.program.id());
    auto vp = view.viewProj.toFloat();
    glUniformMatrix4fv(unlit_.viewProj, 1, GL_FALSE, vp.data());
    glUniform1i(unlit_.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    // Solid things still hide the effects, but effects do not write depth, so a transparent quad
    // cannot cut a hole into one drawn after it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    for (const Range& r : ranges_) {
        blendFor(r.material->blend);
        glBindTexture(GL_TEXTURE_2D, cache_.texture(r.texture));
        batch_->drawQuads(r.first, r.count);
        ++rs.stats.drawCalls;
    }
    // The mask must be opened again: while it is closed, OpenGL ignores depth writes, including
    // the clearing of the depth buffer.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void EffectsDrawer::drawFlares(RenderSystem& rs, const CameraView& view, const Quality::Level& quality,
                               double seconds) {
    batch_->clear();
    ranges_.clear();
    const double w = view.pixelWidth, h = view.pixelHeight;
    for (LensFlare* f : rs.flares) {
        if (!f->isActiveAndEnabled()) continue;
        // The shown brightness follows the asked one even while flares are not drawn.
        double k = f->fadeSpeed > 0 ? std::min(1.0, seconds * f->fadeSpeed) : 1.0;
        // The step is capped at the whole difference, so a long frame lands on the target and
        // never overshoots. With fadeSpeed 4 and frames of 0.1 s, k is 0.4: from 0 towards 1 the
        // flare shows 0.4, then 0.64. A fadeSpeed of 0 or less jumps at once.
        f->shown_ += (f->brightness - f->shown_) * k;
        if (!quality.lensFlares || f->shown_ <= 0.001) continue;
        auto clip = view.viewProj.transform4(f->transform().position() - view.position);
        // Behind the camera w is negative, and dividing by it would mirror the flare onto the
        // screen.
        if (clip[3] <= 0) continue;
        double sx = (clip[0] / clip[3] * 0.5 + 0.5) * w, sy = (clip[1] / clip[3] * 0.5 + 0.5) * h;
        // A margin of a tenth lets a flare slide out instead of vanishing as its centre crosses
        // the edge: at 1920 pixels wide, centres from -192 to 2112 are kept.
        if (sx < -w * 0.1 || sx > w * 1.1 || sy < -h * 0.1 || sy > h * 1.1) continue;
        // Half the side in pixels: at height 1080 and brightness 1 this is 324, a quad of 648.
        // Above brightness 1 the alpha stays full and only the size grows, up to brightness 4.
        double size = h * 0.3 * std::min(f->shown_, 4.0);
        Color c = f->color;
        c.a = static_cast<float>(std::min(f->shown_, 1.0));
        int first = batch_->quadCount();
        batch_->quad(vertex({sx - size, sy - size, 0}, c, 0, 0), vertex({sx - size, sy + size, 0}, c, 0, 1),
                     vertex({sx + size, sy + size, 0}, c, 1, 1), vertex({sx + size, sy - size, 0}, c, 1, 0));
        // The material is null because the loop below sets one blend mode for every flare and
        // never reads it.
        ranges_.push_back({first, 1, nullptr, f->flare ? f->flare.get() : glow_.get()});
    }
    if (ranges_.empty()) return;
    batch_->upload();
    glUseProgram(unlit_.program.id());
    auto ortho = Mat4::ortho(w, h).toFloat();
    glUniformMatrix4fv(unlit_.viewProj, 1, GL_FALSE, ortho.data());
    // Flares are laid over the finished picture in pixel coordinates, so scene depth must not cut
    // them.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    for (const Range& r : ranges_) {
        glBindTexture(GL_TEXTURE_2D, cache_.texture(r.texture));
        batch_->drawQuads(r.first, r.count);
        ++rs.stats.drawCalls;
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

}  // namespace engine
