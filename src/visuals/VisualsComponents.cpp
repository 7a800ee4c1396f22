/*
 * Registers the VMX_Chassis component with the engine under its own name.
 */
#include "visuals/VisualsComponents.h"

#include "visuals/VMX_Chassis.h"

void registerVisualsComponents() { engine::registerComponent<VMX_Chassis>("VMX_Chassis"); }
