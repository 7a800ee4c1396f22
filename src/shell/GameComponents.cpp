#include "shell/GameComponents.h"

#include "ads/AdsComponents.h"
#include "levelplay/LevelplayComponents.h"
#include "levels/LevelsComponents.h"
#include "streaming/StreamingComponents.h"
#include "vehicle/VehicleComponents.h"
#include "visuals/VisualsComponents.h"

void registerGameComponents() {
    registerAdsComponents();
    registerLevelplayComponents();
    registerLevelsComponents();
    registerStreamingComponents();
    registerVehicleComponents();
    registerVisualsComponents();
}
