#pragma once
// The highway kit's settings: scoring and crash thresholds, money rates, default picture
// and camera switches, default body colours, shared templates and clips. Loaded once from
// "KX_Assets/KX_TarvossProperties"; no code writes it.

#include <array>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace kit {
class HighwaySettings : public engine::Record {
public:
    bool usePostProcessingImageEffects = true;
    /// Speed at or above which score accrues, km/h; a near miss needs more than this.
    int minimumSpeedForGainScore = 60;
    /// Overspeed threshold, km/h; half of it is the opposite-direction threshold.
    int minimumSpeedForHighSpeed = 120;
    /// Impact speed that counts as a crash, m/s.
    int minimumCollisionForGameOver = 10;
    /// Default body colours of player cars 1 to 13 (index 0 is car 1).
    std::array<engine::Color, 13> defaultBodyColor{};
    bool defaultBloom = false;
    bool defaultAO = false;
    bool defaultBlur = false;
    bool defaultHQLights = false;
    bool shakeCamera = true;
    bool tiltCamera = true;
    int distanceMoneyPerKm = 0;                ///< money per km
    /// Money per near miss in the kit; not read: the results show what a level's near misses paid.
    int moneyPerNearMiss = 50;
    int overspeedMoneyPerSecond = 0;           ///< money per second at overspeed
    int oppositeDirectionMoneyPerSecond = 0;   ///< money per second in the opposite lanes
    engine::TemplateRef attachableSiren;
    engine::TemplateRef explosionEffect;
    std::vector<std::shared_ptr<engine::AudioClip>> mainMenuClips;
    std::vector<std::shared_ptr<engine::AudioClip>> gameplayClips;
    std::shared_ptr<engine::AudioClip> buttonClickAudioClip;
    std::shared_ptr<engine::AudioClip> nearMissAudioClip;
    std::shared_ptr<engine::AudioClip> labelSlideAudioClip;
    std::shared_ptr<engine::AudioClip> countingPointsAudioClip;
    std::shared_ptr<engine::AudioClip> bombTimerAudioClip;
    /// Played by cars with a fitted siren instead of their horn.
    std::shared_ptr<engine::AudioClip> sirenAudioClip;
    /// The physics layer of traffic cars (exactly one layer).
    engine::LayerMask trafficCarsLayer = engine::layerBit(8);

    void describe(engine::Fields& f) override;

    /// The loaded record; nullptr when the resource is missing or faulty (the loader logs why).
    static const HighwaySettings* instance();
};

}  // namespace kit
