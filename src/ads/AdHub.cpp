#include "ads/AdHub.h"

namespace ads {
void AdHub::Banner::Hide() const { engine::logLine("AdHub: ", name_, ".Hide(): no ad network is connected yet"); }

AdHub* AdHub::Instance() {
    if (!instance_.get()) {
        AdHub* hub = engine::findObjectOfType<AdHub>();
        if (!hub) return nullptr;
        engine::keepAcrossLoads(hub->object().root());
        instance_ = engine::Ref<AdHub>(hub);
    }
    return instance_.get().get();
}

void AdHub::__GamePausedFailedCompleted() {
    engine::log("AdHub: __GamePausedFailedCompleted(): no ad network is connected yet");
}

}  // namespace ads
