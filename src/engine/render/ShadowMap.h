#pragma once
// The shadow map of the brightest directional light at the quality levels that have one:
// the depth of the renderers that cast shadows near the camera (the cars), seen from the
// light over a box fitted tightly around them, then sampled by the lit programs of what
// lies under them. The box is snapped to the map's texels in world space, so a shadow
// stands still on the road while the camera moves past it. The road runs along the world's
// forward axis, and so does the map's height.

#include <array>
#include <string>
#include <vector>

#include "engine/render/GpuCache.h"
#include "engine/render/Mat4.h"
#include "engine/render/SceneDrawer.h"
#include "engine/render/ShaderProgram.h"
#include "platform/rendering.h"

namespace engine {

class RenderSystem;

/// The part of the light's view a map covers: a rectangle across the light (`x0`, `y0`,
/// `width`, `height` along `right` and `up`, in world metres) and the depth along it, from
/// `nearDepth` to `farDepth`.
struct ShadowBox {
    Vec3 right, up, forward;
    double x0 = 0, y0 = 0, width = 0, height = 0;
    double nearDepth = 0, farDepth = 0;
    int mapSize = 0;
    double texelX() const { return width / mapSize; }
    double texelY() const { return height / mapSize; }
};

/// Fits a box around the world boxes of `casters` for a light shining along `direction`,
/// for a map of `mapSize` texels a side: a rim of empty texels all round, each side one of a
/// few sizes (each √2 the one below), and its corner on the world's texel grid. A side of
/// `previous` (same light, same size of map) is kept while the casters still fit and would
/// not fit two sizes smaller, so the texels do not change size with every car that moves.
/// False when there is nothing to fit.
bool fitShadowBox(Vec3 direction, const std::vector<Bounds>& casters, int mapSize, const ShadowBox* previous,
                  ShadowBox& box);

/// The matrix from camera-relative world (the camera at `origin`) to the map: x and y its
/// texture coordinates, z the depth it stores, each 0 to 1 across the box.
Mat4 shadowTextureMatrix(const ShadowBox& box, Vec3 origin);

class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;
    bool init(std::string& error);

    /// Draws the map for a camera's view, when the level has one and something near the
    /// camera casts a shadow in the light. True when it bound a framebuffer of its own: the
    /// caller sets its framebuffer and viewport again.
    bool draw(RenderSystem& rs, const CameraView& view, const Quality::Level& quality, GpuCache& cache);
    /// This view's map was drawn: the lit programs may sample it.
    bool active() const { return active_; }
    /// The light the map is drawn from.
    const Light* light() const { return light_; }
    GLuint texture() const { return texture_; }
    /// Camera-relative world to the map's texture coordinates and depth, as uploaded.
    const std::array<float, 16>& matrix() const { return matrix_; }
    /// The caster's shadow is in this view's map (and needs no other).
    bool covers(const Renderer* r) const;
    /// A camera-relative box may lie in the shadow of a caster in the map.
    bool reaches(const Bounds& relative) const;

    /// Casters farther than this from the camera, m, keep their footprints.
    static constexpr double kReach = 40;

private:
    struct Caster {
        const MeshRenderer* renderer;
        const Mesh* mesh;
    };
    void release();

    ShaderProgram depth_;
    GLint mvp_ = -1;
    GLuint fbo_ = 0, texture_ = 0;
    int size_ = 0;
    int failedSize_ = 0;  // a size whose framebuffer the driver would not take
    bool active_ = false;
    const Light* light_ = nullptr;
    ShadowBox box_;
    bool haveBox_ = false;
    Vec3 origin_;
    Mat4 toMap_;
    std::array<float, 16> matrix_{};
    std::vector<Caster> casters_;
    std::vector<Bounds> casterBounds_;
    std::vector<const Renderer*> covered_;  // sorted
};

}  // namespace engine
