#include "shell/GameComponents.h"

#include "ads/AdsComponents.h"
#include "levelplay/LevelplayComponents.h"
#include "levels/LevelsComponents.h"
#include "menus/LevelPicker.h"
#include "streaming/StreamingComponents.h"
#include "vehicle/VehicleComponents.h"
#include "visuals/VisualsComponents.h"

void registerGameComponents() {
    registerAdsComponents();
    registerLevelplayComponents();
    registerLevelsComponents();
    registerMenusComponents();
    registerStreamingComponents();
    registerVehicleComponents();
    registerVisualsComponents();
}
