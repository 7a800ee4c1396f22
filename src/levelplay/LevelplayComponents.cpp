#include "levelplay/LevelplayComponents.h"

#include "levelplay/KX_GamePlayHandler.h"

void registerLevelplayComponents() { engine::registerComponent<KX_GamePlayHandler>("KX_GamePlayHandler"); }
