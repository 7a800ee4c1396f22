#include "levelplay/LevelplayComponents.h"

#include "levelplay/KX_Bomb.h"
#include "levelplay/KX_GamePlayHandler.h"
#include "levelplay/KX_PlayerHandler.h"

void registerLevelplayComponents() {
    engine::registerComponent<KX_GamePlayHandler>("KX_GamePlayHandler");
    engine::registerComponent<KX_PlayerHandler>("KX_PlayerHandler");
    engine::registerComponent<KX_Bomb>("KX_Bomb");
}
