/*
 * Supplies the vehicle settings as one shared record. instance() loads it by path on first use and
 * then hands out the kept pointer, while describe() ties each member to the label it has in the
 * record's data. Readers get a const pointer, so mobileController, which is declared mutable, is
 * the one setting they can change.
 */
#include "vehicle/VehicleSettings.h"

namespace vehicle {
namespace {
// The record lives in the engine's record cache for the whole process; the class-wide
// pointer only saves the look-up by path (a fresh engine clears it).
engine::ClassField<const VehicleSettings*> cached{nullptr};
}  // namespace

const VehicleSettings* VehicleSettings::instance() {
    // A failed load leaves the pointer null, so the next call tries again. Callers have to check
    // for nullptr before reading a setting.
    if (!cached.get()) cached = engine::loadRecord<VehicleSettings>("VMX Assets/VMX_Settings");
    return cached.get();
}

// The labels are the data's names and need not match the members. Changing a label breaks the link
// to existing data; renaming a member does not.
void VehicleSettings::describe(engine::Fields& f) {
    f("VMXVersion", kitVersion);
    f("overrideFixedTimeStep", overrideFixedTimeStep);
    // In seconds: the default 0.02 gives 50 physics steps per second.
    f("fixedTimeStep", fixedTimeStep);
    f("maxAngularVelocity", maxAngularVelocity);
    f("behaviorType", behaviorType);
    f("useFixedWheelColliders", useFixedWheelColliders);
    f("controllerType", controllerType);
    f("verticalInput", verticalInput);
    f("horizontalInput", horizontalInput);
    f("handbrakeKB", handbrakeKB);
    f("startEngineKB", startEngineKB);
    f("lowBeamHeadlightsKB", lowBeamHeadlightsKB);
    f("highBeamHeadlightsKB", highBeamHeadlightsKB);
    f("rightIndicatorKB", rightIndicatorKB);
    f("leftIndicatorKB", leftIndicatorKB);
    f("hazardIndicatorKB", hazardIndicatorKB);
    f("shiftGearUp", shiftGearUp);
    f("shiftGearDown", shiftGearDown);
    // Labelled apart from the other key settings, which end in KB or match their member name.
    f("NGear", neutralGearKB);
    f("boostKB", boostKB);
    f("slowMotionKB", slowMotionKB);
    f("changeCameraKB", changeCameraKB);
    f("recordKB", recordKB);
    f("playbackKB", playbackKB);
    f("lookBackKB", lookBackKB);
    f("useAutomaticGear", useAutomaticGear);
    f("runEngineAtAwake", runEngineAtAwake);
    f("autoReverse", autoReverse);
    f("autoReset", autoReset);
    f("contactParticles", contactParticles);
    f("units", units);
    f("uiType", uiType);
    f("useTelemetry", useTelemetry);
    // Enum settings have their value names listed in EnumNames in the header, in declaration
    // order; a new value needs its name at the same position there.
    f("mobileController", mobileController);
    f("UIButtonSensitivity", uiButtonSensitivity);
    f("UIButtonGravity", uiButtonGravity);
    f("gyroSensitivity", gyroSensitivity);
    f("gearShiftingClips", gearShiftingClips);
    f("crashClips", crashClips);
    f("reversingClip", reversingClip);
    f("windClip", windClip);
    f("brakeClip", brakeClip);
    f("indicatorClip", indicatorClip);
    f("NOSClip", nitrousClip);
    f("turboClip", turboClip);
    // A list of clips despite the singular label, unlike turboClip above, which holds one.
    f("blowoutClip", blowoutClip);
    f("exhaustFlameClips", exhaustFlameClips);
    f("useSharedAudioSources", useSharedAudioSources);
    f("maxGearShiftingSoundVolume", maxGearShiftingSoundVolume);
    f("maxCrashSoundVolume", maxCrashSoundVolume);
    f("maxWindSoundVolume", maxWindSoundVolume);
    f("maxBrakeSoundVolume", maxBrakeSoundVolume);
    f("useLightsAsVertexLights", useLightsAsVertexLights);
    f("useLightProjectorForLightingEffect", useLightProjectorForLightingEffect);
    f("setTagsAndLayers", setTagsAndLayers);
    f("VMXLayer", carLayer);
    f("VMXTag", carTag);
    f("tagAllChildrenGameobjects", tagAllChildrenGameobjects);
    f("chassisJoint", chassisJoint);
    f("exhaustGas", exhaustGas);
    f("skidmarksManager", skidmarksManager);
    f("projector", projector);
    f("projectorIgnoreLayer", projectorIgnoreLayer);
    f("headLights", headLights);
    f("brakeLights", brakeLights);
    f("reverseLights", reverseLights);
    f("indicatorLights", indicatorLights);
    f("mirrors", mirrors);
    f("hoodCamera", hoodCamera);
    f("cinematicCamera", cinematicCamera);
    f("VMXCanvas", hudCanvas);
    f("dontUseAnyParticleEffects", dontUseAnyParticleEffects);
    // The dontUse flags are negative: true switches the feature off. With the default true here,
    // chassisJoint goes unused even when it is filled in.
    f("dontUseChassisJoint", dontUseChassisJoint);
    f("dontUseSkidmarks", dontUseSkidmarks);
}

}  // namespace vehicle
