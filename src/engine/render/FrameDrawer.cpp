/*
 * Draws a whole frame: each camera's shadows, scene, weather and effects, then flares and
 * overlays, into the window or a picture that can be read back. The scene may pass through up to
 * three targets, multisampled, scene-sized and final, and draw() picks the chain from quality,
 * scale and whether the picture is kept. Flares and overlays come after the resolve and scaling,
 * at full output size. readPixels returns the final picture only if the last draw kept one. All of
 * it needs the GL context current, destruction included.
 */
#include "engine/render/FrameDrawer.h"

#include <chrono>

#include "engine/render/RenderSystem.h"
#include "platform/time.h"

namespace engine {

void RenderTarget::resize(int w, int h, int sampleCount) {
    if (w == width && h == height && sampleCount == samples && fbo) return;
    // Must run before `samples` changes, since the old value tells whether `color` is a
    // renderbuffer or a texture.
    release();
    width = w;
    height = h;
    samples = sampleCount;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &depth);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // A multisampled colour buffer is only ever resolved by a blit, so a renderbuffer will do; the
    // single-sampled one is a texture so that a shader can sample it.
    if (samples > 0) {
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    } else {
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
}

void RenderTarget::release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) {
        if (samples > 0) glDeleteRenderbuffers(1, &color);
        else glDeleteTextures(1, &color);
    }
    if (depth) glDeleteRenderbuffers(1, &depth);
    // Zeroed names make a second release() do nothing and make the next resize() build afresh.
    fbo = color = depth = 0;
    width = height = samples = 0;
}

FrameDrawer::FrameDrawer(ScreenOverlayFactory overlay)
    : scene_(cache_), effects_(cache_), makeOverlay_(std::move(overlay)) {}

FrameDrawer::~FrameDrawer() {
    // The overlays were built on cache_ and the unlit program, so they go first, while both still
    // exist.
    overlay_.reset();
    statsOverlay_.reset();
    multisampled_.release();
    sceneTarget_.release();
    finalTarget_.release();
}

bool FrameDrawer::init(std::string& error) {
    if (!scene_.init(error) || !effects_.init(error) || !weather_.init(error) || !smoother_.init(error) ||
        !shadow_.init(error))
        return false;
    // Comes after effects_.init, as both overlays are handed its unlit program.
    if (makeOverlay_) overlay_ = makeOverlay_(OverlayTools{cache_, effects_.unlit()});
    statsOverlay_ = std::make_unique<StatsOverlay>(cache_, effects_.unlit());
    glFrontFace(GL_CW);  // the engine's meshes wind clockwise seen from the front
    glCullFace(GL_BACK);
    return true;
}

void FrameDrawer::draw(RenderSystem& rs, int width, int height, bool toWindow, bool keepPicture, double seconds) {
    auto started = std::chrono::steady_clock::now();
    // This frame's counts are not complete when the stats overlay is drawn, so it shows those of
    // the frame before.
    previous_ = rs.stats;
    rs.stats = {};
    const Quality::Level& quality = Quality::levels()[size_t(std::clamp(rs.qualityLevel, 0, 5))];
    const double scale = std::clamp(quality.resolutionScale * rs.renderScale, 0.1, 1.0);
    // Rounded to the nearest pixel and at least 1: a width of 1366 at scale 0.75 is 1024.5 and
    // becomes 1025.
    int sw = std::max(1, static_cast<int>(width * scale + 0.5));
    int sh = std::max(1, static_cast<int>(height * scale + 0.5));
    // A window frame that nobody reads back goes straight into the window: a copy of the
    // whole screen costs as much as a good part of the scene on a software renderer.
    const bool direct = toWindow && !keepPicture;
    if (!direct) finalTarget_.resize(width, height);
    const GLuint finalFbo = direct ? 0 : finalTarget_.fbo;
    pictureKept_ = !direct;
    // A scene drawn smaller, or smoothed, is drawn into a picture of its own first.
    const bool smooth = quality.edgeSmoothing;
    // Smoothing reads the scene as a texture, so it needs the separate picture even at full size.
    bool scaled = sw != width || sh != height || smooth;
    if (scaled) sceneTarget_.resize(sw, sh);
    else sceneTarget_.release();
    // With anti-aliasing the scene is drawn into a multisampled buffer and resolved into
    // where it would have gone; the interface is drawn after, sharp as ever.
    const int samples = std::clamp(quality.multisamples, 0, 8);
    if (samples > 0) multisampled_.resize(sw, sh, samples);
    else multisampled_.release();
    // Drawing goes to sceneFbo, resolving to resolvedFbo and scaling or smoothing to finalFbo. A
    // stage that is not needed shares the next one's framebuffer, and 0 is the window.
    const GLuint resolvedFbo = scaled ? sceneTarget_.fbo : finalFbo;
    const GLuint sceneFbo = samples > 0 ? multisampled_.fbo : resolvedFbo;

    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glViewport(0, 0, sw, sh);
    const std::vector<Camera*>& cameras = rs.sortedCameras();
    // The first camera's own clear does it when that camera covers the whole picture.
    const bool firstClearsAll = !cameras.empty() && cameras.front()->clear == ClearMode::Color &&
                                cameras.front()->viewport == Vec4{0, 0, 1, 1};
    if (!firstClearsAll) {
        // glClear leaves depth alone while depth writes are masked, so the mask is opened before
        // each depth clear.
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    CameraView mainView;
    bool haveMain = false;
    for (Camera* cam : cameras) {
        // Viewports are fractions of the scene's size, not the window's: at sw = 640, x = 0.5 and
        // z = 0.5 give vx = 320 and vw = 320.
        int vx = static_cast<int>(cam->viewport.x * sw), vy = static_cast<int>(cam->viewport.y * sh);
        int vw = std::max(1, static_cast<int>(cam->viewport.z * sw)), vh = std::max(1, static_cast<int>(cam->viewport.w * sh));
        CameraView view;
        view.setup(*cam, vw, vh);
        view.pixelX = vx, view.pixelY = vy;
        // A shadow pass may leave its own framebuffer bound, so the scene's is bound again, and
        // the viewport is set only after this.
        if (shadow_.draw(rs, view, quality, cache_)) glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glViewport(vx, vy, vw, vh);
        // A clear ignores the viewport but obeys the scissor, which keeps it off other cameras'
        // parts of the picture.
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, vy, vw, vh);
        if (cam->clear == ClearMode::Color) {
            // Under a sky the background never shows: the sky covers the view, and is the
            // fog's colour below the horizon, which the clear puts there for it.
            const Environment* env = Environment::active();
            const Color bg = env && env->sky ? env->fogColor : cam->backgroundColor;
            glClearColor(bg.r, bg.g, bg.b, 1);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam->clear == ClearMode::Depth) {
            // Keeps the colours of earlier cameras but lets this one draw over them whatever their
            // depth. With any other clear mode, both colour and depth stay.
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        scene_.draw(rs, view, quality, &shadow_);
        weather_.drawShadows(rs, view, quality, effects_.unlit(), cache_, &shadow_);
        weather_.drawLampPools(rs, view, quality, effects_.unlit(), cache_);
        effects_.drawWorld(rs, view, quality);
        weather_.drawPrecipitation(rs, view, quality, Time::time());
        // The first camera stands in until the main one comes up; cameras after that do not
        // replace it.
        if (cam == Camera::main() || !haveMain) {
            mainView = view;
            haveMain = true;
        }
    }

    if (samples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampled_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolvedFbo);
        // A multisample resolve cannot scale, so both rectangles are sw by sh, and a change of
        // size is left to the next step.
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (smooth) {
        glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
        glViewport(0, 0, width, height);
        // The viewport already spans the full output, so this pass also stretches a smaller scene
        // to it.
        smoother_.draw(sceneTarget_.color, sw, sh);
        ++rs.stats.drawCalls;
    } else if (scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneTarget_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, finalFbo);
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
    glViewport(0, 0, width, height);
    if (haveMain) {
        // The view was set up in scene pixels, while flares are drawn into the full-size output.
        mainView.pixelWidth = width;
        mainView.pixelHeight = height;
        effects_.drawFlares(rs, mainView, quality, seconds);
    }
    if (overlay_) rs.stats.drawCalls += overlay_->draw(width, height);
    if (rs.statsOverlayShown) rs.stats.drawCalls += statsOverlay_->draw(rs.clock(), previous_, width, height);

    if (toWindow && !direct) {
        // A kept picture is drawn off screen and then copied to the window; its framebuffer is
        // bound again afterwards.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, finalTarget_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, finalTarget_.fbo);
    }
    if (++frames_ % 300 == 0) cache_.sweep();
    // Covers the time spent issuing the frame; the GPU may still be working on it.
    rs.stats.cpuSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void FrameDrawer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    width = finalTarget_.width;
    height = finalTarget_.height;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    // With no kept picture, the sizes are set and the buffer is resized, but no pixels are read.
    if (!finalTarget_.fbo || !pictureKept_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, finalTarget_.fbo);
    // Rows arrive without padding, as the row arithmetic below expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's rows start at the bottom; images start at the top.
    const size_t row = static_cast<size_t>(width) * 4;
    // Swaps rows from the outside in: of 5 rows, 0 trades with 4 and 1 with 3, and the middle one
    // stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(row * size_t(y)),
                         rgba.begin() + static_cast<std::ptrdiff_t>(row * size_t(y + 1)),
                         rgba.begin() + static_cast<std::ptrdiff_t>(row * size_t(height - 1 - y)));
}

}  // namespace engine
