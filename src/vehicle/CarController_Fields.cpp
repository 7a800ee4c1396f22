// The controller's field list, for templates, copies and dumps. Values computed at run time
// (speeds, engine state, aid states) are listed too, so a copied car carries its state.

#include "platform/rendering.h"
#include "road/RoadPool.h"
#include "vehicle/CarController.h"
#include "vehicle/CarWheel.h"

namespace vehicle {
void CarController::describe(engine::Fields& f) {
    f("canControl", canControl);
    f("engineRunning", engineRunning);
    f("speed", speed);
    f("maxspeed", maxspeed);
    f("engineTorque", engineTorque);
    f("minEngineRPM", minEngineRPM);
    f("maxEngineRPM", maxEngineRPM);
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
    f("COM", COM);
    f("currentGear", currentGear);
    f("direction", direction);
    f("NGear", NGear);
    f("useNOS", useNOS);
    f("NoS", NoS);

    f("rigid", rigid);
    f("isSleeping", isSleeping);
    f("externalController", externalController);
    f("FrontLeftWheelTransform", FrontLeftWheelTransform);
    f("FrontRightWheelTransform", FrontRightWheelTransform);
    f("RearLeftWheelTransform", RearLeftWheelTransform);
    f("RearRightWheelTransform", RearRightWheelTransform);
    f("FrontLeftWheelCollider", FrontLeftWheelCollider);
    f("FrontRightWheelCollider", FrontRightWheelCollider);
    f("RearLeftWheelCollider", RearLeftWheelCollider);
    f("RearRightWheelCollider", RearRightWheelCollider);
    f("allWheelColliders", allWheelColliders);
    f("ExtraRearWheelsTransform", ExtraRearWheelsTransform);
    f("ExtraRearWheelsCollider", ExtraRearWheelsCollider);
    f("applyEngineTorqueToExtraRearWheelColliders", applyEngineTorqueToExtraRearWheelColliders);
    f("SteeringWheel", SteeringWheel);
    f("orgSteeringWheelRot", orgSteeringWheelRot);
    f("steeringWheelRotateAround", steeringWheelRotateAround);
    f("steeringWheelAngleMultiplier", steeringWheelAngleMultiplier);
    f("_wheelTypeChoise", driveLayout);
    f("biasedWheelTorque", biasedWheelTorque);

    f("semiAutomaticGear", semiAutomaticGear);
    f("canGoReverseNow", canGoReverseNow);
    f("engineTorqueCurve", engineTorqueCurve);
    f("targetSpeedForGear", targetSpeedForGear);
    f("maxSpeedForGear", maxSpeedForGear);
    f("brakeTorque", brakeTorque);
    f("useRevLimiter", useRevLimiter);
    f("useExhaustFlame", useExhaustFlame);
    f("useClutchMarginAtFirstGear", useClutchMarginAtFirstGear);
    f("steerAngle", steerAngle);
    f("highspeedsteerAngle", highspeedsteerAngle);
    f("highspeedsteerAngleAtspeed", highspeedsteerAngleAtspeed);
    f("antiRollFrontHorizontal", antiRollFrontHorizontal);
    f("antiRollRearHorizontal", antiRollRearHorizontal);
    f("antiRollVertical", antiRollVertical);
    f("downForce", downForce);
    f("orgMaxSpeed", orgMaxSpeed);
    f("resetTime", resetTime);
    f("orgSteerAngle", orgSteerAngle);
    f("useFuelConsumption", useFuelConsumption);
    f("fuelTankCapacity", fuelTankCapacity);
    f("fuelTank", fuelTank);
    f("fuelConsumptionRate", fuelConsumptionRate);
    f("useEngineHeat", useEngineHeat);
    f("engineHeat", engineHeat);
    f("engineCoolingWaterThreshold", engineCoolingWaterThreshold);
    f("engineHeatRate", engineHeatRate);
    f("engineCoolRate", engineCoolRate);
    f("totalGears", totalGears);
    f("gearShiftingDelay", gearShiftingDelay);
    f("gearShiftingThreshold", gearShiftingThreshold);
    f("clutchInertia", clutchInertia);
    f("orgGearShiftingThreshold", orgGearShiftingThreshold);
    f("changingGear", changingGear);
    f("launched", launched);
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
    f("cutGas", cutGas);
    f("idleInput", idleInput);
    f("minGasInput", minGasInput);
    f("rawEngineRPM", rawEngineRPM);
    f("engineRPM", engineRPM);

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
    f("localVector", localVector);
    f("rot", rot);

    f("ABS", ABS);
    f("TCS", TCS);
    f("ESP", ESP);
    f("steeringHelper", steeringHelper);
    f("tractionHelper", tractionHelper);
    f("ABSThreshold", ABSThreshold);
    f("TCSThreshold", TCSThreshold);
    f("TCSStrength", TCSStrength);
    f("ESPThreshold", ESPThreshold);
    f("ESPStrength", ESPStrength);
    f("steerHelperLinearVelStrength", steerHelperLinearVelStrength);
    f("steerHelperAngularVelStrength", steerHelperAngularVelStrength);
    f("tractionHelperStrength", tractionHelperStrength);
    f("applyCounterSteering", applyCounterSteering);
    f("counterSteeringFactor", counterSteeringFactor);
    f("NoSConsumption", NoSConsumption);
    f("NoSRegenerateTime", NoSRegenerateTime);
    f("useTurbo", useTurbo);

    f("verticalAngle", verticalAngle);
    f("a", a);
    f("aa", aa);
    f("bb", bb);
    f("cc", cc);
    f("dd", dd);
}

}  // namespace vehicle
