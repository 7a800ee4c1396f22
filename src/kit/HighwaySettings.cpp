#include "kit/HighwaySettings.h"

#include <string>

namespace kit {
namespace {
engine::ClassField<const HighwaySettings*> cached{nullptr};
// One field name per colour, as the kit's data files spell them.
const std::array<std::string, 13> colorNames = [] {
    std::array<std::string, 13> names;
    for (size_t i = 0; i < names.size(); ++i) names[i] = "_defaultBodyColor" + std::to_string(i + 1);
    return names;
}();
}  // namespace

const HighwaySettings* HighwaySettings::Instance() {
    if (!cached.get()) cached = engine::loadRecord<HighwaySettings>("KX_Assets/KX_TarvossProperties");
    return cached.get();
}

void HighwaySettings::describe(engine::Fields& f) {
    f("usePostProcessingImageEffects", usePostProcessingImageEffects);
    f("_minimumSpeedForGainScore", _minimumSpeedForGainScore);
    f("_minimumSpeedForHighSpeed", _minimumSpeedForHighSpeed);
    f("_minimumCollisionForGameOver", _minimumCollisionForGameOver);
    for (size_t i = 0; i < _defaultBodyColor.size(); ++i) f(colorNames[i].c_str(), _defaultBodyColor[i]);
    f("_defaultBloom", _defaultBloom);
    f("_defaultAO", _defaultAO);
    f("_defaultBlur", _defaultBlur);
    f("_defaultHQLights", _defaultHQLights);
    f("_shakeCamera", _shakeCamera);
    f("_tiltCamera", _tiltCamera);
    f("_totalDistanceMoneyMP", _totalDistanceMoneyMP);
    f("_totalNearMissMoneyMP", _totalNearMissMoneyMP);
    f("_totalOverspeedMoneyMP", _totalOverspeedMoneyMP);
    f("_totalOppositeDirectionMP", _totalOppositeDirectionMP);
    f("attachableSiren", attachableSiren);
    f("explosionEffect", explosionEffect);
    f("mainMenuClips", mainMenuClips);
    f("gameplayClips", gameplayClips);
    f("buttonClickAudioClip", buttonClickAudioClip);
    f("nearMissAudioClip", nearMissAudioClip);
    f("labelSlideAudioClip", labelSlideAudioClip);
    f("countingPointsAudioClip", countingPointsAudioClip);
    f("bombTimerAudioClip", bombTimerAudioClip);
    f("sirenAudioClip", sirenAudioClip);
    f("trafficCarsLayer", trafficCarsLayer);
}

}  // namespace kit
