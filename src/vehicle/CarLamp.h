#pragma once
// One lamp of a drivable car: a light below the car whose intensity follows the car's
// switches and driving (low and high beam, brake, reverse, indicators), with the lens
// flare, headlight projector and light trail of the lamp kept in step. Rear lamps are
// turned to face backwards at start. Intensities are the light's own (0..1 here), ranges
// m, angles degrees, times game seconds.

#include <array>
#include <memory>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "vehicle/CarController.h"

namespace vehicle {
class VehicleSettings;

class CarLamp : public engine::Component {
public:
    enum class LightType { HeadLight, BrakeLight, ReverseLight, Indicator, ParkLight, HighBeamHeadLight, External };

    /// The shared kit settings, fetched on first use.
    mutable const VehicleSettings* settingsInstance = nullptr;
    /// The controller on the lamp's parents, found before the first frame.
    engine::Ref<CarController> carController;
    /// The light on the same object.
    engine::Ref<engine::Light> lampLight;
    /// Headlight projector (head lights only, when the settings ask for projectors).
    engine::Ref<engine::Projector> projector;
    /// The flare drawn for this lamp: only one the template put on the object is driven.
    engine::Ref<engine::LensFlare> lensFlare;
    /// The scene manager's active camera, refreshed every frame.
    engine::Ref<engine::Camera> mainCamera;
    /// Scales the flare's brightness.
    double flareBrightness = 1;
    /// The flare factor last computed from the camera's distance and angle.
    double finalFlareBrightness = 0;
    LightType lightType = LightType::HeadLight;
    /// How fast the intensity follows its target: a fraction inertia x 20 per second.
    double inertia = 1;
    /// Flare image given to a lens flare that has none.
    std::shared_ptr<engine::Texture> flare;
    engine::Ref<engine::TrailRenderer> trailRenderer;
    /// The car carries a separate park light (the brake lights then are not tail lights).
    bool parkLightFound = false;
    /// The car carries a separate high beam (the head lights then stay low beams).
    bool highBeamLightFound = false;
    CarController::IndicatorsOn indicatorsOn = CarController::IndicatorsOn::Off;
    /// The car's indicator tick.
    engine::Ref<engine::AudioSource> indicatorSound;

    void describe(engine::Fields& f) override;
    void onEnable() override;
    void onFirstFrame() override;
    void onFrame() override;

    /// Moves the intensity towards `target` by min(1, frame time x inertia x 20) of the way.
    void lighting(double target);
    /// The same, then sets the light's range (m) and spot angle (degrees).
    void lighting(double target, double range, double spotAngle);

    /// The flare factor of a lamp seen from `distance` m at `angle` degrees off its axis,
    /// before the light's intensity: 4 / distance x brightness x (100 - 1.11 angle) / 100 / 3,
    /// never below 0 (a lamp seen from behind shows no flare).
    static double flareFactor(double distance, double angle, double brightness);

private:
    const VehicleSettings* settings() const;
    void faceBackwardsIfRear();
    void checkFlare();
    void makeProjector();
    void findIndicatorSound();
    void updateProjector();
    void updateFlare();
    void updateTrail();
    void updateHeadLight();
    void updateIndicator();
    /// Where the lamp sits in the car's frame, m.
    engine::Vec3 positionOnCar() const;
    void setLocalAngles(engine::Vec3 degrees);
};

}  // namespace vehicle

template <>
struct engine::EnumNames<vehicle::CarLamp::LightType> {
    static constexpr std::array names{"HeadLight",  "BrakeLight",        "ReverseLight", "Indicator",
                                      "ParkLight", "HighBeamHeadLight", "External"};
};
