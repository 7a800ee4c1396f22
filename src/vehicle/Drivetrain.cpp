/*
 * Works out what each wheel of a car does in one physics step and hands it over as a WheelCommand.
 * The first step sorts the wheels into places, which then decide who drives, steers and brakes.
 * For each usable wheel, step refreshes its report, lets command combine the pedals, the drive
 * layout and the slip values that DrivingAids::stabilityCheck left in car.state, and passes the
 * result to drive. The traction and anti-lock helpers also write their active flags back to
 * car.state, so building a command changes the car.
 */
#include "vehicle/Drivetrain.h"

#include "road/RoadPool.h"
#include "vehicle/CarController.h"
#include "vehicle/CarWheel.h"

namespace vehicle {
using namespace engine;

void Drivetrain::findPositions(const CarController& car) {
    slots_.clear();
    for (const Ref<CarWheel>& ref : car.allWheels) {
        const CarWheel* wheel = ref.get();
        if (!wheel) continue;
        // A wheel that matches no role stays Other: it gets no drive and no steering, just the
        // pedal brake at the rear rate. The four named wheels are tested first, so one also listed
        // as an extra keeps its named place.
        Position where = Position::Other;
        if (car.frontLeftWheel.get() == wheel)
            where = Position::FrontLeft;
        else if (car.frontRightWheel.get() == wheel)
            where = Position::FrontRight;
        else if (car.rearLeftWheel.get() == wheel)
            where = Position::RearLeft;
        else if (car.rearRightWheel.get() == wheel)
            where = Position::RearRight;
        else
            for (const auto& extra : car.extraRearWheels)
                if (extra.get() == wheel) where = Position::ExtraRear;
        slots_.push_back({ref, where});
    }
    positionsKnown_ = true;
}

void Drivetrain::step(CarController& car) {
    if (!positionsKnown_) findPositions(car);
    const double scaleY = car.transform().lossyScale().y;
    for (const Slot& slot : slots_) {
        CarWheel* wheel = slot.wheel.get();
        // An inactive or disabled wheel is left where it was, like one of another car.
        if (!wheel || !wheel->isActiveAndEnabled() || !wheel->physicsWheel() || wheel->carController.get() != &car)
            continue;
        // Must come before command, because motorTorque reads the wheel's speed from this report.
        wheel->refreshReport(scaleY);
        wheel->drive(command(car, *wheel, slot.position));
    }
}

WheelCommand Drivetrain::command(CarController& car, const CarWheel& wheel, Position where) {
    const CarTuning& tuning = car.tuning;
    const CarState& state = car.state;
    const bool front = where == Position::FrontLeft || where == Position::FrontRight;
    const bool rear = where == Position::RearLeft || where == Position::RearRight;
    WheelCommand command;

    // Drive: one share per driven wheel.
    const double t0 = tuning.engineTorque;
    auto drive = [&](double torque) {
        command.drives = true;
        command.motorTorque = motorTorque(car, wheel, torque);
    };
    switch (tuning.driveLayout) {
        case DriveLayout::FWD:
            if (front) drive(t0);
            break;
        case DriveLayout::RWD:
            if (rear) drive(t0);
            break;
        case DriveLayout::AWD:
            if (front || rear) drive(t0 * 0.5);
            break;
        case DriveLayout::BIASED:
            // biasedWheelTorque is the percentage sent to the rear. With 2000 and 60, each front
            // wheel gets 2000 * 40 / 100 * 0.5 = 400 and each rear one 600.
            if (front) drive(t0 * (100 - tuning.biasedWheelTorque) / 100 * 0.5);
            if (rear) drive(t0 * tuning.biasedWheelTorque / 100 * 0.5);
            break;
    }
    if (where == Position::ExtraRear && tuning.applyEngineTorqueToExtraRearWheels) drive(t0);
    command.driveCut = state.speed > tuning.maxSpeed || !car.engineRunning;

    if (front) {
        command.steers = true;
        command.steerAngle = steerAngle(car);
    }

    // Brakes: the pedal on every wheel, or the handbrake on the rear pair; then the
    // stability control brakes single wheels against a slide.
    const double handbrake = car.effectiveHandbrake();
    auto brake = [&](double torque) {
        // Each call replaces the torque set before it; nothing is added up.
        command.brakes = true;
        command.brakeTorque = brakeTorque(car, wheel, torque);
    };
    if (handbrake <= 0.1) {
        // With a brake torque of 2000 and the pedal at half, the front wheels get 1000 and the
        // others 500. A full handbrake gives the rear pair 3000 instead.
        const double full = tuning.brakeTorque * mathf::clamp01(car.effectiveBrake());
        brake(front ? full : full * 0.5);
    } else if (rear) {
        brake(tuning.brakeTorque * 1.5 * handbrake);
    }
    if (tuning.esp && handbrake < 0.5) {
        // The sign of the pair's slip picks the side: a rearSlip of 0.4 gives the right rear wheel
        // 0.4 * k and the left one 0. These torques pass through the anti-lock check as well.
        const double k = tuning.brakeTorque * tuning.espStrength;
        if (state.underSteering) {
            if (where == Position::RearLeft) brake(k * std::max(0.0, -state.rearSlip));
            if (where == Position::RearRight) brake(k * std::max(0.0, state.rearSlip));
        }
        if (state.overSteering) {
            if (where == Position::FrontLeft) brake(k * std::max(0.0, -state.frontSlip));
            if (where == Position::FrontRight) brake(k * std::max(0.0, state.frontSlip));
        }
    }

    command.handbrakeGrip = rear && handbrake > 0.7 ? 0.7 : 1.0;
    command.updateGrip = !state.isSleeping;
    return command;
}

double Drivetrain::motorTorque(CarController& car, const CarWheel& wheel, double torque) {
    const CarTuning& tuning = car.tuning;
    CarState& state = car.state;
    if (tuning.tcs) {
        const double s = wheel.forwardSlip();
        // Below 100 rpm the aid stays out, so pulling away from rest keeps its torque despite the
        // slip.
        if (std::fabs(wheel.rpm()) >= 100) {
            if (s > 0.25) {
                state.tcsActive = true;
                // With slip 0.5, strength 1 and torque 2000 this takes off 1000. The clamp keeps
                // the cut between 0 and the full engine torque.
                torque -= mathf::clamp(s * torque * tuning.tcsStrength, 0, tuning.engineTorque);
            } else {
                state.tcsActive = false;
                // The upper bound of 0 means this can only lower a positive torque, and does so
                // for negative slip; slip from 0 to 0.25 leaves it unchanged.
                torque += mathf::clamp(s * torque * tuning.tcsStrength, -tuning.engineTorque, 0);
            }
        } else {
            state.tcsActive = false;
        }
    }
    if (state.speed > tuning.maxSpeed || !car.engineRunning) torque = 0;

    const int gear = state.currentGear;
    const auto& curves = tuning.gearTorqueCurves;
    // A gear without a curve gives factor 0, so no drive. Direction enters twice: at -1, a wheel
    // doing -20 km/h reads the curve at 20 and the final torque turns negative.
    const double factor = gear >= 0 && gear < static_cast<int>(curves.size())
                              ? curves[gear].evaluate(wheel.report().speedKmh * state.direction)
                              : 0.0;
    return torque * (1 - state.clutchInput) * car.effectiveBoost() * car.effectiveGas() * factor * state.direction;
}

double Drivetrain::brakeTorque(CarController& car, const CarWheel& wheel, double brake) {
    if (car.tuning.abs && car.effectiveHandbrake() <= 0.1) {
        // The clamp makes a torque of 1 or more count as 1, so for real braking the slip alone is
        // compared with the threshold. The brake is then let go completely and judged afresh next
        // step.
        car.state.absActive = std::fabs(wheel.forwardSlip()) * mathf::clamp01(brake) >= car.tuning.absThreshold;
        if (car.state.absActive) brake = 0;
    }
    return brake;
}

double Drivetrain::steerAngle(const CarController& car) {
    const CarState& state = car.state;
    // Not limited here: steerInput may exceed 1, as DrivingControls adds up buttons, wheel and
    // tilt.
    double angle = state.steerAngle * car.steerInput + state.headingError * 20;
    if (const road::RoadPool* road = car.roadPool.get()) {
        // Beyond the road edge the driver may only steer back towards the road.
        const double x = car.transform().position().x;
        // roadWidth is measured from x = 0 to either edge. Past the right edge, a limit of 30 with
        // full right input gives 30, clamped to 0, and just the roadAngle term remains.
        if (x > road->roadWidth)
            angle = mathf::clamp(angle, -state.steerAngle, 0) + state.roadAngle * 20;
        else if (x < -road->roadWidth)
            angle = mathf::clamp(angle, 0, state.steerAngle) + state.roadAngle * 20;
    }
    return angle;
}

}  // namespace vehicle
