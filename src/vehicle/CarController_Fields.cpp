// The controller's field list, for templates, copies and dumps. Values computed at run time
// (speeds, engine state, aid states) are listed too, so a copied car carries its state.

#include "platform/rendering.h"
#include "road/RoadPool.h"
#include "vehicle/CarController.h"
#include "vehicle/CarWheel.h"

namespace vehicle {
// Pairs a string with a member, one call per field and without conditions, so the same list is
// visited whatever state the car is in. Many strings differ from their members, such as "NoS" for
// nitrous and "COM" for centreOfMass, so renaming a member leaves its string alone and the two
// must not be aligned by habit.
void CarController::describe(engine::Fields& f) {
    f("canControl", canControl);
    f("engineRunning", engineRunning);
    // A copied value lasts only until updateEngine() next computes it from the body's velocity.
    f("speed", speed);
    f("maxspeed", maxSpeed);
    f("engineTorque", engineTorque);
    f("minEngineRPM", minEngineRpm);
    f("maxEngineRPM", maxEngineRpm);
    f("engineInertia", engineInertia);
    f("gasInput", gasInput);
    f("brakeInput", brakeInput);
    f("steerInput", steerInput);
    f("handbrakeInput", handbrakeInput);
    f("boostInput", boostInput);
    f("fuelInput", fuelInput);
    f("permanentGas", permanentGas);
    f("lowBeamHeadLightsOn", lowBeamHeadLightsOn);
    f("highBeamHeadLightsOn", highBeamHeadLightsOn);
    f("useDamage", useDamage);
    f("minimumSpeed", minimumSpeed);
    f("useHelpersForHighway", useHelpersForHighway);
    f("highwaySteeringHelper", highwaySteeringHelper);
    f("highwayBrakingHelper", highwayBrakingHelper);
    f("COM", centreOfMass);
    // Gears count from 0 and reverse has no number of its own: it is gear 0 with direction -1. A
    // copy needs both fields to be in the same gear.
    f("currentGear", currentGear);
    f("direction", direction);
    f("NGear", neutralGear);
    f("useNOS", useNitrous);
    // updateNitrous() refills it up to 100 and starts a boost only above 5.
    f("NoS", nitrous);

    f("rigid", rigid);
    f("isSleeping", isSleeping);
    f("externalController", externalController);
    f("FrontLeftWheelTransform", frontLeftWheelTransform);
    f("FrontRightWheelTransform", frontRightWheelTransform);
    f("RearLeftWheelTransform", rearLeftWheelTransform);
    f("RearRightWheelTransform", rearRightWheelTransform);
    f("FrontLeftWheelCollider", frontLeftWheel);
    f("FrontRightWheelCollider", frontRightWheel);
    f("RearLeftWheelCollider", rearLeftWheel);
    f("RearRightWheelCollider", rearRightWheel);
    f("allWheelColliders", allWheels);
    f("ExtraRearWheelsTransform", extraRearWheelTransforms);
    f("ExtraRearWheelsCollider", extraRearWheels);
    f("applyEngineTorqueToExtraRearWheelColliders", applyEngineTorqueToExtraRearWheels);
    f("SteeringWheel", steeringWheel);
    // A copied rest rotation other than identity stops turnSteeringWheel() from taking a wheel
    // that is already turned as its rest pose.
    f("orgSteeringWheelRot", steeringWheelRestRotation);
    f("steeringWheelRotateAround", steeringWheelRotateAround);
    f("steeringWheelAngleMultiplier", steeringWheelAngleMultiplier);
    f("_wheelTypeChoise", driveLayout);
    f("biasedWheelTorque", biasedWheelTorque);

    f("semiAutomaticGear", semiAutomaticGear);
    // Holds its value between steps whenever neither test in updateEngine() applies, so it is real
    // state and cannot be worked out again from the speed alone.
    f("canGoReverseNow", canGoReverseNow);
    f("engineTorqueCurve", gearTorqueCurves);
    // Has one entry fewer than maxSpeedForGear, and shiftGears() checks the index against its size
    // before reading it.
    f("targetSpeedForGear", targetSpeedForGear);
    f("maxSpeedForGear", maxSpeedForGear);
    f("brakeTorque", brakeTorque);
    f("useRevLimiter", useRevLimiter);
    f("useExhaustFlame", useExhaustFlame);
    f("useClutchMarginAtFirstGear", useClutchMarginAtFirstGear);
    // Recomputed in updateEngine() from baseSteerAngle, listed below as "orgSteerAngle". A lasting
    // change belongs there, not here.
    f("steerAngle", steerAngle);
    f("highspeedsteerAngle", highSpeedSteerAngle);
    f("highspeedsteerAngleAtspeed", highSpeedSteerAngleAtSpeed);
    f("antiRollFrontHorizontal", antiRollFrontHorizontal);
    f("antiRollRearHorizontal", antiRollRearHorizontal);
    f("antiRollVertical", antiRollVertical);
    f("downForce", downForce);
    // Together with gearTablesShiftingThreshold this records what the gear curves were built from.
    // Copied along with the curves, the pair lets setTorqueCurves() skip the rebuild, which would
    // put the car back into first gear.
    f("orgMaxSpeed", gearTablesMaxSpeed);
    f("resetTime", stuckTime);
    f("orgSteerAngle", baseSteerAngle);
    f("useFuelConsumption", useFuelConsumption);
    f("fuelTankCapacity", fuelTankCapacity);
    f("fuelTank", fuelTank);
    f("fuelConsumptionRate", fuelConsumptionRate);
    f("useEngineHeat", useEngineHeat);
    // Held between 15 and 120 by updateEngineHeat(), so a value outside that range lasts only
    // until its next call.
    f("engineHeat", engineHeat);
    f("engineCoolingWaterThreshold", engineCoolingWaterThreshold);
    f("engineHeatRate", engineHeatRate);
    f("engineCoolRate", engineCoolRate);
    f("totalGears", totalGears);
    f("gearShiftingDelay", gearShiftingDelay);
    // Clamped to 0..1 where the target speeds are computed, but compared unclamped when deciding
    // whether to rebuild the curves.
    f("gearShiftingThreshold", gearShiftingThreshold);
    f("clutchInertia", clutchInertia);
    f("orgGearShiftingThreshold", gearTablesShiftingThreshold);
    // True from the start of a gear change until its delay has passed; automatic shifts are held
    // back meanwhile.
    f("changingGear", changingGear);
    // Below 0.25, and with the first-gear margin in use, updateClutch() takes its target from 1 /
    // speed.
    f("launched", launchProgress);
    f("autoGenerateGearCurves", autoGenerateGearCurves);
    f("autoGenerateTargetSpeedsForChangingGear", autoGenerateTargetSpeedsForChangingGear);

    f("audioType", audioType);
    f("autoCreateEngineOffSounds", autoCreateEngineOffSounds);
    f("engineStartClip", engineStartClip);
    f("engineClipHigh", engineClipHigh);
    f("engineClipMed", engineClipMed);
    f("engineClipLow", engineClipLow);
    f("engineClipIdle", engineClipIdle);
    f("engineClipHighOff", engineClipHighOff);
    f("engineClipMedOff", engineClipMedOff);
    f("engineClipLowOff", engineClipLowOff);
    f("hornClip", hornClip);
    f("minEngineSoundPitch", minEngineSoundPitch);
    f("maxEngineSoundPitch", maxEngineSoundPitch);
    f("minEngineSoundVolume", minEngineSoundVolume);
    f("maxEngineSoundVolume", maxEngineSoundVolume);

    f("clutchInput", clutchInput);
    // Between 95% and 100% of maxEngineRpm the limiter leaves this as it was, so the revs alone do
    // not tell its value.
    f("cutGas", cutGas);
    f("idleInput", idleInput);
    f("minGasInput", minGasInput);
    // The raw value is the one engineRpm is smoothed towards. With both copied, the engine carries
    // on from the same point without a jump in revs.
    f("rawEngineRPM", rawEngineRpm);
    f("engineRPM", engineRpm);

    f("chassis", chassis);
    f("chassisVerticalLean", chassisVerticalLean);
    f("chassisHorizontalLean", chassisHorizontalLean);
    f("indicatorsOn", indicatorsOn);
    f("indicatorTimer", indicatorTimer);

    f("deformableMeshFilters", deformableMeshFilters);
    f("damageFilter", damageFilter);
    f("randomizeVertices", randomizeVertices);
    f("damageRadius", damageRadius);
    f("minimumVertDistanceForDamagedMesh", minimumVertDistanceForDamagedMesh);
    f("repairNow", repairNow);
    f("repaired", repaired);
    f("maximumDamage", maximumDamage);
    f("minimumCollisionForce", minimumCollisionForce);
    f("damageMultiplier", damageMultiplier);
    f("maximumContactSparkle", maximumContactSparkle);
    f("localVector", dentPush);
    f("rot", dentRotation);

    f("ABS", abs);
    f("TCS", tcs);
    f("ESP", esp);
    f("steeringHelper", steeringHelper);
    f("tractionHelper", tractionHelper);
    f("ABSThreshold", absThreshold);
    f("TCSThreshold", tcsThreshold);
    f("TCSStrength", tcsStrength);
    // Compared with the summed slip of an axle, so two wheels at 0.125 each already reach a
    // threshold of 0.25.
    f("ESPThreshold", espThreshold);
    f("ESPStrength", espStrength);
    f("steerHelperLinearVelStrength", steerHelperLinearVelStrength);
    f("steerHelperAngularVelStrength", steerHelperAngularVelStrength);
    // At 0 the front wheels keep their full sideways stiffness whatever the yaw rate.
    f("tractionHelperStrength", tractionHelperStrength);
    f("applyCounterSteering", applyCounterSteering);
    f("counterSteeringFactor", counterSteeringFactor);
    f("NoSConsumption", nitrousConsumption);
    // Counts seconds since the last boost, which resets it to 0; refilling needs more than 5.
    f("NoSRegenerateTime", nitrousRegenerateTime);
    f("useTurbo", useTurbo);

    f("verticalAngle", headingError);
    // These last lines all read from booster, so a copy takes the running flag and the saved
    // engine values together.
    f("a", booster.running);
    f("aa", booster.savedMaxSpeed);
    f("bb", booster.savedEngineTorque);
    f("cc", booster.savedMaxEngineRpm);
    f("dd", booster.savedMinEngineRpm);
}

}  // namespace vehicle
