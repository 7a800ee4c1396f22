#include "shell/PictureEffects.h"

#include "kit/HighwaySettings.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace shell {
using namespace engine;

// Found when created; listed for copies and dumps.
void PictureEffects::describe(Fields& f) { f("directionalLightRT", directionalLightRT); }

void PictureEffects::messages(MessageTable<PictureEffects>& t) { t.on<&PictureEffects::apply>("Check"); }

void PictureEffects::onCreate() {
    // A first run takes the kit's defaults; a stored choice is never overwritten.
    if (const kit::HighwaySettings* kit = kit::HighwaySettings::instance()) {
        const struct {
            const char* key;
            bool on;
        } defaults[] = {{kMotionBlur, kit->defaultBlur},
                        {kBloom, kit->defaultBloom},
                        {kAO, kit->defaultAO},
                        {kHQLights, kit->defaultHQLights}};
        for (const auto& d : defaults)
            if (!Prefs::hasKey(d.key)) Prefs::setInt(d.key, d.on ? 1 : 0);
    }
    if (!directionalLightRT) directionalLightRT = find("KX_DirectionalLight_RT");
    apply();
}

void PictureEffects::apply() {
    if (SceneObject* light = directionalLightRT.get()) {
        const int hq = Prefs::getInt(kHQLights);
        if (hq == 0) light->setActive(false);
        else if (hq == 1) light->setActive(true);
    }
    // Motion blur, bloom and ambient occlusion belong to a post-processing stage, which the
    // camera does not have: their settings are kept for a renderer that draws them.
    log("Post Processing Behaviour not found for image effects!");
}

}  // namespace shell
