#include "shell/GameComponents.h"

#include "levelplay/LevelplayComponents.h"
#include "streaming/StreamingComponents.h"
#include "vehicle/VehicleComponents.h"
#include "visuals/VisualsComponents.h"

void registerGameComponents() {
    registerLevelplayComponents();
    registerStreamingComponents();
    registerVehicleComponents();
    registerVisualsComponents();
}
