/*
 * Drives one lamp of a car: its light, and where fitted its projected pattern, lens flare, trail
 * and indicator tick. Set-up on the first frame finds the car, turns the lamp to face outwards,
 * and records whether the car has separate park and high beam lamps, since other lamps stand in
 * for those that are absent. Each frame then reads the car's switches and brake, picks a target by
 * lamp type and lets the intensity glide towards it. Indicators share the blink timer held by the
 * car, which keeps them in step.
 */
#include "vehicle/CarLamp.h"

#include <cmath>
#include <vector>

#include "platform/window.h"
#include "vehicle/CarAudioSources.h"
#include "vehicle/VehicleSceneManager.h"
#include "vehicle/VehicleSettings.h"

namespace vehicle {
using namespace engine;

namespace {

using IndicatorsOn = CarController::IndicatorsOn;

constexpr double kLowBeam = 0.6;           ///< head light intensity of the low beam
constexpr double kLowBeamRange = 50;       ///< m
constexpr double kLowBeamSpot = 90;        ///< degrees
constexpr double kLowBeamPitch = 10;       ///< degrees down
constexpr double kHighBeamRange = 200;     ///< m
constexpr double kHighBeamSpot = 45;       ///< degrees
constexpr double kTailGlow = 0.25;         ///< brake or park light intensity as a tail light
constexpr double kBrakeThreshold = 0.1;    ///< effective brake input that lights the brake lights
constexpr double kBlinkHalfPeriod = 0.5;   ///< s lit, then as long dark
constexpr double kTickWindow = 0.05;       ///< s at the start of a period in which the tick starts
constexpr double kTrailIntensity = 0.1;    ///< a trail shows above this intensity
constexpr double kProjectorPitch = 20;     ///< degrees down

}  // namespace

void CarLamp::describe(Fields& f) {
    f("carController", carController);
    f("_light", lampLight);
    f("projector", projector);
    f("lensFlare", lensFlare);
    f("mainCamera", mainCamera);
    f("flareBrightness", flareBrightness);
    f("finalFlareBrightness", finalFlareBrightness);
    f("lightType", lightType);
    f("inertia", inertia);
    f("flare", flare);
    f("trailRenderer", trailRenderer);
    f("parkLightFound", parkLightFound);
    f("highBeamLightFound", highBeamLightFound);
    f("indicatorsOn", indicatorsOn);
    f("indicatorSound", indicatorSound);
}

const VehicleSettings* CarLamp::settings() const {
    // The lookup is repeated while the pointer is null, so a record that becomes available later
    // is still picked up.
    if (!settingsInstance) settingsInstance = VehicleSettings::instance();
    // Without the shared record the lamps still work, with the kit's default switches.
    static const VehicleSettings defaults;
    return settingsInstance ? settingsInstance : &defaults;
}

// Brightness falls with distance and with the angle off the lamp's axis: 1.5 at 4 m on the axis
// gives 0.5, and at 8 m 0.25. The angle term reaches zero just past 90 degrees and max() holds it
// there, so a lamp seen from behind has no flare. The distance must not be 0.
double CarLamp::flareFactor(double distance, double angle, double brightness) {
    return std::max(0.0, (4.0 / distance) * brightness * ((100.0 - 1.11 * angle) / 100.0) / 3.0);
}

// Measured in the car's frame however deeply the lamp is nested; without a car the position
// relative to its own parent has to serve.
Vec3 CarLamp::positionOnCar() const {
    const CarController* car = carController.get();
    return car ? car->transform().inverseTransformPoint(transform().position()) : transform().localPosition();
}

void CarLamp::setLocalAngles(Vec3 degrees) {
    const Quat q = Quat::euler(degrees);
    // Setting the same rotation again would still mark the lamp as moved every frame.
    if (transform().localRotation() != q) transform().setLocalRotation(q);
}

// ---- Set-up ---------------------------------------------------------------------------

void CarLamp::onEnable() {
    if (!lampLight) lampLight = getComponent<Light>();
    if (Light* light = lampLight.get()) light->setEnabled(true);
}

// The order matters: the car and light are found first because the helpers below rely on them.
void CarLamp::onFirstFrame() {
    carController = getComponentInParent<CarController>(true);
    lampLight = getComponent<Light>();
    if (Light* light = lampLight.get()) light->setEnabled(true);
    // Read before checkFlare() can add a flare, so an added one is not recorded here and
    // updateFlare() leaves it dark.
    lensFlare = getComponent<LensFlare>();
    if (!carController) logLine("VMX_Light: ", name(), " has no car controller among its parents; it stays as it is");
    if (!lampLight) logLine("VMX_Light: ", name(), " has no light on its object; it stays dark");

    faceBackwardsIfRear();
    checkFlare();
    const VehicleSettings& s = *settings();
    if (lightType == LightType::HeadLight && s.useLightProjectorForLightingEffect) makeProjector();
    if (Light* light = lampLight.get())
        light->renderMode = s.useLightsAsVertexLights ? LightRenderMode::ForceVertex : LightRenderMode::ForcePixel;
    if (lightType == LightType::Indicator) findIndicatorSound();

    if (CarController* car = carController.get()) {
        std::vector<CarLamp*> lamps;
        car->object().getComponentsInChildren(lamps, true);
        // The lamp finds itself in this list too. The flags tell brake lamps whether to supply the
        // tail glow and head lamps whether to serve as high beam.
        for (const CarLamp* lamp : lamps) {
            if (lamp->lightType == LightType::ParkLight) parkLightFound = true;
            if (lamp->lightType == LightType::HighBeamHeadLight) highBeamLightFound = true;
        }
    }
    trailRenderer = getComponentInChildren<TrailRenderer>(true);
}

void CarLamp::faceBackwardsIfRear() {
    if (!carController) return;
    const bool rear = positionOnCar().z <= 0;
    // This is the y component of the quaternion, not degrees: for a pure yaw it is 0 facing
    // forwards and 1 at 180 degrees, and 0.5 corresponds to a 60 degree turn.
    const double yaw = std::abs(transform().localRotation().y);
    if (rear && yaw < 0.5) transform().setLocalRotation(Quat::euler(0, 180, 0));
    else if (!rear && yaw > 0.5) transform().setLocalRotation(Quat::identity());
}

void CarLamp::checkFlare() {
    LensFlare* lens = getComponent<LensFlare>();
    // A flare added here stays dark: only a flare the template gave the lamp is driven.
    if (!lens) {
        lens = object().addComponent<LensFlare>();
        lens->brightness = 0;
        lens->color = Color::white();
        lens->fadeSpeed = 20;
    }
    // The lamp's own flare only fills a gap; one already set on the component is kept.
    if (!lens->flare) lens->flare = flare;
    // The flare belongs to the LensFlare component, so the light's own is cleared to avoid a
    // second one.
    if (Light* light = lampLight.get()) light->flare = nullptr;
}

void CarLamp::makeProjector() {
    const VehicleSettings& s = *settings();
    Projector* p = getComponent<Projector>();
    // A projector already on the lamp takes precedence; the shared template is instantiated only
    // when there is none.
    if (!p && !s.projector.empty()) {
        SceneObject* made = instantiate(s.projector, transform().position(), transform().rotation());
        if (made) {
            made->setParent(&object(), true);
            p = made->getComponent<Projector>();
            if (!p) p = made->getComponentInChildren<Projector>(true);
        }
    }
    // A lamp without a projector goes on working, as updateProjector() returns when the reference
    // is empty.
    if (!p) return;
    p->ignoreLayers = static_cast<uint32_t>(s.projectorIgnoreLayer);
    p->transform().setLocalRotation(Quat::euler(kProjectorPitch, 0, 0));
    // Its own material, so colouring one lamp's pattern leaves the others alone.
    if (p->material) p->material = p->material->clone();
    projector = p;
}

void CarLamp::findIndicatorSound() {
    CarController* car = carController.get();
    if (!car) return;
    // The car is searched first so that its indicators can share one tick source instead of each
    // adding another.
    SceneObject* existing = car->object().findChild("All Audio Sources/Indicator Sound AudioSource");
    AudioSource* source = existing ? existing->getComponent<AudioSource>() : nullptr;
    if (!source)
        source = CarAudioSources::newAudioSource(car->object(), "Indicator Sound AudioSource", 1, 3, 1,
                                                       settings()->indicatorClip, false, false, false);
    indicatorSound = source;
}

// ---- Every frame ------------------------------------------------------------------------

void CarLamp::lighting(double target) {
    Light* light = lampLight.get();
    if (!light) return;
    // The share of the gap closed this frame: 0.4 for a frame of 0.02 s with inertia 1. The cap at
    // 1 makes a long frame land on the target instead of overshooting it.
    const double k = std::min(1.0, Time::deltaTime() * inertia * 20);
    light->intensity += (target - light->intensity) * k;
}

void CarLamp::lighting(double target, double range, double spotAngle) {
    lighting(target);
    if (Light* light = lampLight.get()) {
        // Range and cone change at once; only the intensity glides.
        light->range = range;
        light->spotAngle = spotAngle;
    }
}

void CarLamp::onFrame() {
    // The update helpers below dereference the car or the light without testing them, so they
    // depend on this guard.
    if (!carController || !lampLight) return;
    // Pattern, flare and trail run before the switch and so show the intensity reached in the
    // previous frame.
    updateProjector();
    updateFlare();
    updateTrail();

    const CarController& car = *carController.get();
    switch (lightType) {
    case LightType::HeadLight: updateHeadLight(); break;
    case LightType::BrakeLight: {
        // From the threshold up the lamp burns fully. Below it, the lamp gives a tail glow only
        // with the low beams on and no park lamp on the car to do that job.
        double target = 1;
        if (car.effectiveBrake() < kBrakeThreshold)
            target = !parkLightFound && car.lowBeamHeadLightsOn ? kTailGlow : 0.0;
        lighting(target);
        break;
    }
    case LightType::ReverseLight: lighting(car.state.direction == -1 ? 1.0 : 0.0); break;
    case LightType::Indicator: updateIndicator(); break;
    case LightType::ParkLight: lighting(car.lowBeamHeadLightsOn ? kTailGlow : 0.0); break;
    case LightType::HighBeamHeadLight:
        lighting(car.highBeamHeadLightsOn ? 1.0 : 0.0, kHighBeamRange, kHighBeamSpot);
        break;
    // An external lamp keeps the intensity it was given, though its flare and trail are still
    // updated above.
    case LightType::External: break;
    }
}

void CarLamp::updateProjector() {
    if (lightType != LightType::HeadLight || !settings()->useLightProjectorForLightingEffect) return;
    Projector* p = projector.get();
    if (!p) return;
    const Light& light = *lampLight.get();
    if (!light.enabled()) {
        if (p->enabled()) p->setEnabled(false);
        return;
    }
    if (!p->enabled()) p->setEnabled(true);
    if (p->material) {
        // The pattern takes the light's colour at half its intensity, so it fades together with
        // the beam.
        const float k = static_cast<float>(light.intensity * 0.5);
        p->material->color = {light.color.r * k, light.color.g * k, light.color.b * k, light.color.a * k};
    }
    // Longer and narrower as the beam reaches further.
    const double t = mathf::clamp01((light.range - 50) / 150);
    p->farClipPlane = mathf::lerp(10, 40, t);
    p->fieldOfView = mathf::lerp(40, 30, t);
}

void CarLamp::updateFlare() {
    LensFlare* lens = lensFlare.get();
    // A flare is only seen drawn.
    if (!lens || !Window::keepsLooks()) return;
    // Fetched on each frame so that the flare follows a change of camera.
    mainCamera = VehicleSceneManager::instance()->activeMainCamera;
    const Camera* camera = mainCamera.get();
    if (!camera) return;
    const Light& light = *lampLight.get();
    const Vec3 toCamera = camera->transform().position() - transform().position();
    const double d = toCamera.length();
    // An external lamp uses a fixed angle of 1 degree, so its flare looks the same from all sides
    // and depends on distance alone.
    const double a = lightType == LightType::External ? 1.0 : angleBetween(transform().forward(), toCamera);
    // Exactly on the axis (or at the lamp itself) the factor is kept as it was.
    if (a != 0 && d > 0) finalFlareBrightness = flareFactor(d, a, flareBrightness);
    // Scaling by intensity makes the flare fade in and out with the lamp.
    lens->brightness = finalFlareBrightness * light.intensity;
    lens->color = light.color;
}

void CarLamp::updateTrail() {
    TrailRenderer* trail = trailRenderer.get();
    if (!trail) return;
    const Light& light = *lampLight.get();
    const bool show = light.enabled() && light.intensity > kTrailIntensity;
    if (trail->enabled() != show) trail->setEnabled(show);
}

void CarLamp::updateHeadLight() {
    const CarController& car = *carController.get();
    const bool low = car.lowBeamHeadLightsOn, high = car.highBeamHeadLightsOn;
    // A lamp that is the high beam too skips the low-beam step while the high beam is on:
    // both steps in one frame would hold it at a mix of the two, short of full brightness
    // (and no brighter than the low beam with the low beams off).
    const bool servingAsHighBeam = high && !highBeamLightFound;
    if (!servingAsHighBeam) lighting(low ? kLowBeam : 0.0, kLowBeamRange, kLowBeamSpot);
    // With a separate high beam lamp on the car, this one stays a plain low beam and its angles
    // are left alone.
    if (highBeamLightFound) return;
    if (!low && !high) {
        // A second step towards the same target in one frame, so the lamp dims faster: where one
        // step closes 0.4 of the gap, two close 0.64. The low beam case below doubles up in the
        // same way.
        lighting(0);
    } else if (high) {
        lighting(1, kHighBeamRange, kHighBeamSpot);
        // The high beam points straight ahead, while the low beam below tips down towards the
        // road.
        setLocalAngles({0, 0, 0});
    } else {
        lighting(kLowBeam, kLowBeamRange, kLowBeamSpot);
        setLocalAngles({kLowBeamPitch, 0, 0});
    }
}

void CarLamp::updateIndicator() {
    CarController& car = *carController.get();
    indicatorsOn = car.indicatorsOn;
    if (indicatorsOn == IndicatorsOn::Off) {
        lighting(0);
        // Clearing the car's timer makes the next signal begin with a full lit half.
        car.indicatorTimer = 0;
        return;
    }
    const double x = positionOnCar().x;
    // Negative x is the left side, so a lamp on the side opposite to the signal stays dark. Any
    // state other than Left, Right or Off lights both sides, and a lamp at exactly 0 blinks for
    // either.
    if ((indicatorsOn == IndicatorsOn::Right && x < 0) || (indicatorsOn == IndicatorsOn::Left && x > 0)) {
        lighting(0);
        return;
    }
    AudioSource* tick = indicatorSound.get();
    // A period lasts 1 s, lit up to 0.5 and dark after that. The timer is only read and reset in
    // this method.
    if (car.indicatorTimer >= kBlinkHalfPeriod) {
        lighting(0);
        if (tick && tick->isPlaying()) tick->stop();
    } else {
        lighting(1);
        // Starting only in the first 0.05 s gives one tick per blink; without the window a short
        // clip would start again while the lamp is still lit.
        if (tick && !tick->isPlaying() && car.indicatorTimer <= kTickWindow) tick->play();
    }
    // The first lamp to see a full period restarts it for the whole car, and lamps updated after
    // it already read 0.
    if (car.indicatorTimer >= 1) car.indicatorTimer = 0;
}

}  // namespace vehicle
