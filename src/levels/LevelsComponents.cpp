/*
 * Binds eight component classes to the names that data files use for them. Each name is a string
 * written apart from its class, so a class can be renamed in code, but changing a string breaks
 * data holding the old one.
 */
#include "levels/LevelsComponents.h"

#include "levels/ActivateCones.h"
#include "levels/ActivateEnvironment.h"
#include "levels/CameraM1.h"
#include "levels/MoveTo.h"
#include "levels/PositionTemplates.h"
#include "streaming/KX_CarCamera.h"
#include "vehicle/VMX_HoodCamera.h"
#include "vehicle/VMX_WheelCamera.h"

void registerLevelsComponents() {
    engine::registerComponent<ActivateEnvironment>("ActivateEnvironment");
    engine::registerComponent<ActivateCones>("ActivateCones");
    engine::registerComponent<PositionTemplates>("PositionTemplates");
    engine::registerComponent<MoveTo>("MoveTo");
    engine::registerComponent<CameraM1>("CameraM1");
    engine::registerComponent<KX_CarCamera>("KX_CarCamera");
    engine::registerComponent<VMX_HoodCamera>("VMX_HoodCamera");
    engine::registerComponent<VMX_WheelCamera>("VMX_WheelCamera");
}
