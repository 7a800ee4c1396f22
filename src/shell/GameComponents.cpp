/*
 * Registers the game's component types with the engine under the names that data files use. The
 * shell's own types are listed here one by one, while the other modules each supply a function
 * that is called in turn. Registration has to be finished before a scene that uses the types is
 * loaded.
 */
#include "shell/GameComponents.h"

#include "ads/AdsComponents.h"
#include "levelplay/LevelplayComponents.h"
#include "levels/LevelsComponents.h"
#include "menus/LevelPicker.h"
#include "shell/KX_ButtonSound.h"
#include "shell/KX_Controller_Type.h"
#include "shell/KX_GraphicsLevel.h"
#include "shell/KX_ImageEffects.h"
#include "shell/KX_ImageEffectsToggle.h"
#include "shell/KX_Soundz.h"
#include "shell/LoadingScreen.h"
#include "streaming/StreamingComponents.h"
#include "vehicle/VehicleComponents.h"
#include "visuals/VisualsComponents.h"

namespace {

/// The sound, steering and picture settings and the button click.
void registerShellComponents() {
    // The string is the name looked up from data, separate from the C++ type: renaming the class
    // alone is harmless, but changing the string breaks the data that uses it.
    engine::registerComponent<KX_Soundz>("KX_Soundz");
    engine::registerComponent<KX_Controller_Type>("KX_Controller_Type");
    engine::registerComponent<KX_ImageEffects>("KX_ImageEffects");
    engine::registerComponent<KX_ImageEffects_MotionBlur>("KX_ImageEffects_MotionBlur");
    engine::registerComponent<KX_ImageEffects_Bloom>("KX_ImageEffects_Bloom");
    engine::registerComponent<KX_ImageEffects_AO>("KX_ImageEffects_AO");
    engine::registerComponent<KX_ImageEffects_HQLights>("KX_ImageEffects_HQLights");
    engine::registerComponent<KX_GraphicsLevel>("KX_GraphicsLevel");
    engine::registerComponent<KX_ButtonSound>("KX_ButtonSound");
    engine::registerComponent<LoadingScreen>("LoadingScreen");
}

}  // namespace

// The single entry point for all modules. A module whose call is left out here stays unknown to
// data files, even though its code is built in.
void registerGameComponents() {
    registerShellComponents();
    registerAdsComponents();
    registerLevelplayComponents();
    registerLevelsComponents();
    registerMenusComponents();
    registerStreamingComponents();
    registerVehicleComponents();
    registerVisualsComponents();
}
