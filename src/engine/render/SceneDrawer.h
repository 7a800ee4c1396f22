#pragma once
// Draws one camera's view of the meshes: culling against the view frustum, choosing
// each draw's lights and with them its program, sorting (opaque roughly front to back,
// then by program, material and mesh; transparent back to front) and submitting with as
// few state changes as the order allows. Projectors follow.

#include <array>
#include <vector>

#include "engine/render/GpuCache.h"
#include "engine/render/Mat4.h"
#include "engine/render/Shaders.h"
#include "platform/rendering.h"

namespace engine {

class RenderSystem;
class ShadowMap;

/// One camera's placement for a frame: everything is drawn relative to `position`.
struct CameraView {
    const Camera* camera = nullptr;
    Vec3 position;
    Quat rotation;
    Mat4 view, proj, viewProj;  // camera-relative world to clip
    std::array<std::array<double, 4>, 6> planes{};  // frustum, camera-relative, inside >= 0
    int pixelWidth = 0, pixelHeight = 0;
    int pixelX = 0, pixelY = 0;  // where the view starts in the target
    uint32_t cullingMask = 0xFFFFFFFFu;

    void setup(const Camera& cam, int width, int height);
    /// True when the camera-relative box may be seen.
    bool sees(const Bounds& relative) const;
    /// The target pixels a camera-relative box covers (x, y, width, height); false when
    /// part of it lies behind the camera.
    bool screenRect(const Bounds& relative, std::array<int, 4>& rect) const;
};

struct PreparedLight {
    const Light* light;
    Vec3 position;   // camera-relative
    Vec3 direction;  // where it points
    Bounds reach;    // camera-relative, lightReach()
    std::array<float, 3> color;  // colour × intensity
    double range;
    double cosHalfAngle;  // -2 for point lights
    uint32_t mask;
    LightRenderMode mode;
};

/// The lights of one draw: the directional one, and point or spot lights with the
/// per-pixel ones first.
struct DrawLights {
    const PreparedLight* sun = nullptr;
    std::array<const PreparedLight*, kMaxLightsPerDraw> lights{};
    int count = 0;
    int pixelCount = 0;
    /// Per-pixel lights that reach only a small part of the screen: they are added in passes
    /// of their own over the pixels where they meet the draw, so the rest of a large draw
    /// never pays for them. Lights whose parts overlap share a pass (up to kMaxAddedLights).
    std::array<const PreparedLight*, kMaxLightsPerDraw> local{};
    int localCount = 0;
    struct AddedPass {
        std::array<int, 4> rect;  // x, y, width, height in target pixels
        int first, count;         // lights local[first, first + count)
        bool operator==(const AddedPass&) const = default;
    };
    std::array<AddedPass, kMaxLightsPerDraw> passes{};
    int passCount = 0;
    bool operator==(const DrawLights&) const = default;
};

/// Where a point or spot light can reach, camera-relative: the range's cube, and for a spot
/// light the box of its cone inside that range.
Bounds lightReach(const PreparedLight& light);
/// The overlap of two boxes; false when they do not meet.
bool overlap(const Bounds& a, const Bounds& b, Bounds& out);

class SceneDrawer {
public:
    explicit SceneDrawer(GpuCache& cache) : cache_(cache) {}
    ~SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;
    bool init(std::string& error);
    /// Draws the meshes a camera sees and the projectors onto them; with an active `shadow`,
    /// what lies under its casters takes the sun's shadow from it.
    void draw(RenderSystem& rs, const CameraView& view, const Quality::Level& quality,
              const ShadowMap* shadow = nullptr);

    /// Programs: unlit, every light per vertex, then 0 to 8 lights per pixel, then one or two
    /// lights added onto what is drawn; each without and then with a texture.
    static constexpr int kShadings = 3 + kMaxLightsPerDraw + kMaxAddedLights + kMaxLightsPerDraw;
    static constexpr int kProgramCount = 2 * kShadings;
    /// Then the per-pixel ones (0 to 8 lights) that take the sun's shadow from the shadow
    /// map, without and then with a texture.
    static constexpr int kShadowedPrograms = 2 * (kMaxLightsPerDraw + 1);
    static constexpr int kAllPrograms = kProgramCount + kShadowedPrograms;

private:
    struct DrawItem {
        const Renderer* renderer;
        const Mesh* mesh;
        const Material* material;
        int subMesh;
        int layer;
        int program;
        Mat4 model;
        uint64_t key;
        double depth;
        DrawLights lights;
    };
    void collect(RenderSystem& rs, const CameraView& view, const Quality::Level& quality);
    void prepareLights(RenderSystem& rs, const CameraView& view);
    /// With a `view`, per-pixel lights that reach only a small part of it get passes of their own.
    DrawLights chooseLights(int layer, const Bounds& relBounds, int pixelLights, const CameraView* view) const;
    void addLocalLights(const DrawItem& item, RenderStats& stats);
    /// The program of an index, built on first use; nullptr when it cannot be built.
    LitProgram* program(int index);
    void bindLights(const LitProgram& p, const DrawLights& lights);
    void drawProjectors(RenderSystem& rs, const CameraView& view);

    /// The environment's air and ground for this frame's programs.
    struct Air {
        std::array<float, 3> fog{0, 0, 0}, fogColor{0, 0, 0}, horizon{0, 0, 0}, sky{0, 0, 0};
        std::array<float, 4> cover{0, 0, 0, 0};
        float wetness = 0;
        double fogEnd = 0;  // m; 0: no fog
        bool sky_ = false;
        uint32_t groundLayers = 0;
    };
    void prepareAir();
    void drawSky(const CameraView& view);

    GpuCache& cache_;
    Air air_;
    SkyProgram sky_;
    GLuint skyVao_ = 0;
    std::array<LitProgram, kAllPrograms> programs_;
    std::array<bool, kAllPrograms> prepared_{};  // per-frame uniforms set this draw() call
    const float* viewProj_ = nullptr;
    Color ambient_;
    void use(int index, LitProgram& p);
    std::array<bool, kAllPrograms> built_{}, failed_{};
    const ShadowMap* shadow_ = nullptr;  // this draw's, when active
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
