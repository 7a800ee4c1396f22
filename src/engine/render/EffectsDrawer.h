#pragma once
// What is made on the CPU every frame and drawn unlit: particles, light trails, 3D
// text (in the camera's view) and lens flares (over it, in screen space).

#include "engine/render/GpuCache.h"
#include "engine/render/SceneDrawer.h"
#include "engine/render/Shaders.h"

namespace engine {

class RenderSystem;

class EffectsDrawer {
public:
    explicit EffectsDrawer(GpuCache& cache) : cache_(cache) {}
    bool init(std::string& error);
    /// Particles, trails and 3D text seen by the camera.
    void drawWorld(RenderSystem& rs, const CameraView& view, const Quality::Level& quality);
    /// Flares of the main view, additive over everything drawn so far.
    void drawFlares(RenderSystem& rs, const CameraView& view, const Quality::Level& quality, double seconds);

    UnlitProgram& unlit() { return unlit_; }

private:
    struct Range {
        int first, count;
        const Material* material;
        const Texture* texture;
    };
    void addParticles(const ParticleSystem& ps, const CameraView& view);
    void addTrail(const TrailRenderer& tr, const CameraView& view);
    void addText(const TextMesh& tm, const CameraView& view);

    GpuCache& cache_;
    UnlitProgram unlit_;
    std::unique_ptr<QuadBatch> batch_;
    std::vector<Range> ranges_;
    Material particleMaterial_, textMaterial_;
    std::shared_ptr<Texture> glow_;
};

/// A soft round spot: white with alpha falling off from the centre.
std::shared_ptr<Texture> softSpotTexture();

}  // namespace engine
