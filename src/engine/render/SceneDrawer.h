#pragma once
// Draws one camera's view of the meshes: culling against the view frustum, choosing
// each draw's lights, sorting (opaque by material and mesh, transparent back to front)
// and submitting with as few state changes as the order allows. Projectors follow.

#include <array>
#include <vector>

#include "engine/render/GpuCache.h"
#include "engine/render/Mat4.h"
#include "engine/render/Shaders.h"
#include "platform/rendering.h"

namespace engine {

class RenderSystem;

/// One camera's placement for a frame: everything is drawn relative to `position`.
struct CameraView {
    const Camera* camera = nullptr;
    Vec3 position;
    Quat rotation;
    Mat4 view, proj, viewProj;  // camera-relative world to clip
    std::array<std::array<double, 4>, 6> planes{};  // frustum, camera-relative, inside >= 0
    int pixelWidth = 0, pixelHeight = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;

    void setup(const Camera& cam, int width, int height);
    /// True when the camera-relative box may be seen.
    bool sees(const Bounds& relative) const;
};

struct PreparedLight {
    const Light* light;
    Vec3 position;   // camera-relative
    Vec3 direction;  // where it points
    std::array<float, 3> color;  // colour × intensity
    double range;
    double cosHalfAngle;  // -2 for point lights
    uint32_t mask;
    LightRenderMode mode;
};

class SceneDrawer {
public:
    explicit SceneDrawer(GpuCache& cache) : cache_(cache) {}
    bool init(std::string& error);
    /// Draws the meshes a camera sees and the projectors onto them.
    void draw(RenderSystem& rs, const CameraView& view, const Quality::Level& quality);

private:
    struct DrawItem {
        const Renderer* renderer;
        const Mesh* mesh;
        const Material* material;
        int subMesh;
        int layer;
        Mat4 model;
        uint64_t key;
        double depth;
    };
    void collect(RenderSystem& rs, const CameraView& view);
    void prepareLights(RenderSystem& rs, const CameraView& view);
    void bindLights(const DrawItem& item, const Bounds& relBounds, int pixelLights);
    void drawProjectors(RenderSystem& rs, const CameraView& view);

    GpuCache& cache_;
    LitProgram lit_;
    ProjectorProgram projector_;
    std::vector<DrawItem> items_;
    std::vector<Bounds> itemBounds_;
    std::vector<uint32_t> order_;
    std::vector<PreparedLight> lights_;  // point and spot
    std::vector<PreparedLight> directional_;
    Material fallback_;
    RenderStats* stats_ = nullptr;
};

/// The world matrix of an object's transform, relative to `origin`.
Mat4 relativeMatrix(const Transform& t, Vec3 origin);
/// The normal matrix (upper 3 × 3) for a placement matrix.
std::array<float, 9> normalMatrix(const Mat4& m);

}  // namespace engine
