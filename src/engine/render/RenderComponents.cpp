/*
 * Binds each rendering component type to a fixed name. RenderSystem's constructor makes the call,
 * so the names are in place before start() opens a window, and in headless runs too.
 */
#include "engine/render/RenderSystem.h"

namespace engine {

void registerRenderComponents() {
    registerComponent<MeshFilter>("MeshFilter");
    registerComponent<MeshRenderer>("MeshRenderer");
    registerComponent<Camera>("Camera");
    registerComponent<Light>("Light");
    registerComponent<LensFlare>("LensFlare");
    registerComponent<Projector>("Projector");
    registerComponent<TrailRenderer>("TrailRenderer");
    registerComponent<ParticleSystem>("ParticleSystem");
    registerComponent<Precipitation>("Precipitation");
    registerComponent<TextMesh>("TextMesh");
    registerComponent<Environment>("Environment");
}

}  // namespace engine
