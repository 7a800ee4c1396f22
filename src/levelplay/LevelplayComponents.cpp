/*
 * Ties each level-play component class to the string by which data files refer to it, one template
 * call per class. The function keeps no state of its own and takes its whole list from the lines
 * below.
 */
#include "levelplay/LevelplayComponents.h"

#include "levelplay/KX_Bomb.h"
#include "levelplay/KX_ButtonShortcut.h"
#include "levelplay/KX_ButtonSlideAnimation.h"
#include "levelplay/KX_CountAnimation.h"
#include "levelplay/KX_DynamicScoreDisplayer.h"
#include "levelplay/KX_GameOverPanel.h"
#include "levelplay/KX_GamePlayHandler.h"
#include "levelplay/KX_Mission_Complete.h"
#include "levelplay/KX_OptionsHandler.h"
#include "levelplay/KX_PlayerHandler.h"

// The strings are written out by hand beside the types, so renaming a class leaves its string as
// it is. Changing a string cuts off data files that still carry the old one.
void registerLevelplayComponents() {
    engine::registerComponent<KX_GamePlayHandler>("KX_GamePlayHandler");
    engine::registerComponent<KX_PlayerHandler>("KX_PlayerHandler");
    engine::registerComponent<KX_Bomb>("KX_Bomb");
    engine::registerComponent<KX_GameOverPanel>("KX_GameOverPanel");
    engine::registerComponent<KX_Mission_Complete>("KX_Mission_Complete");
    engine::registerComponent<KX_ButtonSlideAnimation>("KX_ButtonSlideAnimation");
    engine::registerComponent<KX_CountAnimation>("KX_CountAnimation");
    engine::registerComponent<KX_DynamicScoreDisplayer>("KX_DynamicScoreDisplayer");
    engine::registerComponent<KX_OptionsHandler>("KX_OptionsHandler");
    engine::registerComponent<KX_ButtonShortcut>("KX_ButtonShortcut");
}
