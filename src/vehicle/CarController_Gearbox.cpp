// The gearbox: reverse engagement, automatic shifts, gear changes as timed sequences.

#include "platform/random.h"
#include "vehicle/CarController.h"
#include "vehicle/CarAudioSources.h"
#include "vehicle/CarWheel.h"

namespace vehicle {
using namespace engine;

void CarController::shiftGears() {
    const double forward = forwardVelocity();
    if (!externalController) {
        // Reverse needs the brake nearly full, almost no forward motion and the permission kept by
        // updateEngine(). Leaving it needs the brake below 0.1, so values in between keep the
        // present direction.
        if (brakeInput > 0.9 && forward < 1 && canGoReverseNow && automaticGearbox() && !changingGear && direction != -1)
            changeGear(-1);
        if (brakeInput < 0.1 && forward > -1 && direction == -1 && !changingGear && automaticGearbox())
            changeGear(0);
    }

    if (automaticGear()) {
        const int n = totalGears;
        const CarWheel* frontLeft = frontLeftWheel.get();
        const bool rollingForward = frontLeft && frontLeft->rpm() > 0;
        // Shifting up at 0.9 of the target and back down below 0.7 of the same entry keeps the box
        // from hunting: for a target of 64 the limits are 57.6 and 44.8. The wheel must also be
        // rolling forward.
        if (currentGear < n - 1 && !changingGear && currentGear < static_cast<int>(targetSpeedForGear.size()) &&
            speed >= targetSpeedForGear[currentGear] * 0.9 && rollingForward && !(semiAutomaticGear && direction == -1))
            changeGear(currentGear + 1);
        if (currentGear > 0 && !changingGear && currentGear - 1 < static_cast<int>(targetSpeedForGear.size()) &&
            speed < 0.7 * targetSpeedForGear[currentGear - 1] && direction != -1)
            changeGear(currentGear - 1);
    }

    if (AudioSource* reverse = reversingSound.get()) {
        if (direction == -1) {
            // The lower bound of 1e-6 avoids a division by zero when the first shift speed is 0.
            reverse->volume = reverse->pitch = mathf::lerp(0, 1, speed / std::max(firstGearTargetSpeed(), 1e-6));
            if (!reverse->isPlaying()) reverse->play();
        } else {
            if (reverse->isPlaying()) reverse->stop();
            reverse->volume = reverse->pitch = 0;
        }
    }
}

void CarController::changeGear(int gear) { startSequence(changeGearSequence(gear)); }

// Takes -1 for reverse and otherwise a gear index from 0. The flag is raised before the wait and
// lowered at the end, and the old gear and direction stay in force during the delay.
Sequence CarController::changeGearSequence(int gear) {
    changingGear = true;
    const VehicleSettings& shared = settings();
    if (shared.useTelemetry) logLine("Shifted to: ", gear);
    if (!shared.gearShiftingClips.empty()) {
        const auto& clips = shared.gearShiftingClips;
        gearShiftingSound = CarAudioSources::newAudioSource(
            object(), "Gear Shifting AudioSource", 0, 0.5, shared.maxGearShiftingSoundVolume,
            clips[Random::range(0, static_cast<int>(clips.size()))], false, true, true);
    }
    co_await WaitSeconds{gearShiftingDelay};
    if (gear == -1) {
        currentGear = 0;
        // neutralGear is read after the wait, so pressing or releasing it during the delay still
        // counts.
        direction = neutralGear ? 0 : -1;
    } else {
        // A gear outside the box (a stale button, a table that shrank) takes the nearest one.
        currentGear = std::clamp(gear, 0, std::max(totalGears - 1, 0));
        direction = neutralGear ? 0 : 1;
    }
    changingGear = false;
}

void CarController::gearShiftUp() {
    if (currentGear >= totalGears - 1 || changingGear) return;
    // Reverse keeps currentGear at 0, so adding one would skip first gear; shifting up from
    // reverse asks for gear 0 instead.
    if (direction == -1)
        changeGear(0);
    else
        changeGear(currentGear + 1);
}

void CarController::gearShiftDown() {
    if (currentGear < 0) return;
    // From gear 0 this asks for -1, which the sequence takes as reverse.
    changeGear(currentGear - 1);
}

}  // namespace vehicle
