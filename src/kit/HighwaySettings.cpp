/*
 * Loads the settings record when it is first asked for and keeps the pointer for later calls.
 * describe ties each member to its spelling in the data file, with the numbered body colours bound
 * in a loop.
 */
#include "kit/HighwaySettings.h"

#include <string>

namespace kit {
namespace {
engine::ClassField<const HighwaySettings*> cached{nullptr};
// One field name per colour, as the kit's data files spell them.
const std::array<std::string, 13> colorNames = [] {
    std::array<std::string, 13> names;
    // Names count from 1 and the array from 0: index 0 is "_defaultBodyColor1" and index 12 is
    // "_defaultBodyColor13".
    for (size_t i = 0; i < names.size(); ++i) names[i] = "_defaultBodyColor" + std::to_string(i + 1);
    return names;
}();
}  // namespace

const HighwaySettings* HighwaySettings::instance() {
    // Only a successful load is kept; after a failure the pointer is still null and the next call
    // tries again.
    if (!cached.get()) cached = engine::loadRecord<HighwaySettings>("KX_Assets/KX_TarvossProperties");
    return cached.get();
}

void HighwaySettings::describe(engine::Fields& f) {
    f("usePostProcessingImageEffects", usePostProcessingImageEffects);
    f("_minimumSpeedForGainScore", minimumSpeedForGainScore);
    f("_minimumSpeedForHighSpeed", minimumSpeedForHighSpeed);
    f("_minimumCollisionForGameOver", minimumCollisionForGameOver);
    // Indexes colorNames by the size of the other array, so both must keep the same length.
    for (size_t i = 0; i < defaultBodyColor.size(); ++i) f(colorNames[i].c_str(), defaultBodyColor[i]);
    f("_defaultBloom", defaultBloom);
    f("_defaultAO", defaultAO);
    f("_defaultBlur", defaultBlur);
    f("_defaultHQLights", defaultHQLights);
    f("_shakeCamera", shakeCamera);
    f("_tiltCamera", tiltCamera);
    // Here the data's name differs from the member's; the string is what has to match the file.
    f("_totalDistanceMoneyMP", distanceMoneyPerKm);
    f("_totalNearMissMoneyMP", moneyPerNearMiss);
    f("_totalOverspeedMoneyMP", overspeedMoneyPerSecond);
    f("_totalOppositeDirectionMP", oppositeDirectionMoneyPerSecond);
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
