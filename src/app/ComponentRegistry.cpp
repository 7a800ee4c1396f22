/*
 * Ties the game's component classes to the strings that scene data uses for them. Every call in
 * the one function pairs a C++ type, given as the template argument, with a name, given as text;
 * the calls pass nothing to one another, and the function keeps no state of its own. The compiler
 * checks the type but not the text, so a misspelt name still builds and shows up only when data
 * asks for the component. A new component needs its header included here and a line in the group
 * of its namespace.
 */
#include "app/ComponentRegistry.h"

#include "ads/AdHub.h"
#include "ads/SecondaryInterstitialAds.h"
#include "kit/RunState.h"
#include "levelplay/BombSignal.h"
#include "levelplay/ButtonShortcut.h"
#include "levelplay/ChaseCamera.h"
#include "levelplay/CountUpAnimation.h"
#include "levelplay/DrivingHud.h"
#include "levelplay/GameOverPanel.h"
#include "levelplay/GhostCar.h"
#include "levelplay/ReplayActions.h"
#include "levelplay/LevelFlow.h"
#include "levelplay/MissionCompletePanel.h"
#include "levelplay/PauseMenu.h"
#include "levelplay/PlayerHandler.h"
#include "levelplay/ReviveOffer.h"
#include "levelplay/ScorePopups.h"
#include "levelplay/SlideInAnimation.h"
#include "levels/ConeSpreader.h"
#include "levels/DragRace.h"
#include "levels/FinishOrder.h"
#include "levels/IntroCamera.h"
#include "levels/LevelScenery.h"
#include "levels/RaceFinishLine.h"
#include "levels/PoliceCar.h"
#include "levels/PoliceRoofLights.h"
#include "levels/RacePositions.h"
#include "levels/RescueTruck.h"
#include "levels/RowOfCopies.h"
#include "levels/WaypointLoop.h"
#include "menus/BackNavigation.h"
#include "menus/Garage.h"
#include "menus/ModButtons.h"
#include "menus/ModHandler.h"
#include "menus/LevelButton.h"
#include "menus/ChallengeEntry.h"
#include "menus/LevelCatalogue.h"
#include "menus/LevelDescriptionPanel.h"
#include "menus/MainMenu.h"
#include "menus/PanelCloser.h"
#include "menus/ShowroomCameraSwitch.h"
#include "menus/TurntableCamera.h"
#include "road/BakedLightingCopy.h"
#include "road/RoadPool.h"
#include "shell/ButtonClickSound.h"
#include "shell/ControlTypeButton.h"
#include "shell/GameServicesBridge.h"
#include "shell/GameServicesClient.h"
#include "shell/GameServicesScreen.h"
#include "shell/LoadingOverlay.h"
#include "shell/MenuFocus.h"
#include "shell/PictureEffectToggle.h"
#include "shell/PictureEffects.h"
#include "shell/DesktopSettingButton.h"
#include "shell/QualityButton.h"
#include "shell/SettingsPanel.h"
#include "shell/BindingsPage.h"
#include "shell/ModApplier.h"
#include "shell/SoundButton.h"
#include "shell/SplashScreen.h"
#include "traffic/BarrierGuard.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficPool.h"
#include "vehicle/AiDriver.h"
#include "vehicle/AiWaypoints.h"
#include "vehicle/CarController.h"
#include "vehicle/CarLamp.h"
#include "vehicle/CarWheel.h"
#include "vehicle/ChassisLean.h"
#include "vehicle/ControlButton.h"
#include "vehicle/DashboardButton.h"
#include "vehicle/DragSteeringWheel.h"
#include "vehicle/DrivingControls.h"
#include "vehicle/GaugeNeedles.h"
#include "vehicle/HoodCameraMarker.h"
#include "vehicle/LampGlow.h"
#include "vehicle/VehicleSceneManager.h"
#include "vehicle/WheelCameraMarker.h"
#include "visuals/CarShadows.h"
#include "visuals/Exhaust.h"
#include "visuals/NightFillLight.h"
#include "visuals/SkidMarks.h"
#include "visuals/TyreEffects.h"
#include "visuals/Weather.h"

namespace app {

// A data file names a type by its class name, without the namespace.
void registerGameComponents() {
    using engine::registerComponent;

    // The text is the contract with the data files, and the class name beside it is not. Renaming
    // the C++ class is free as long as the string stays; changing the string means changing the
    // data that uses it. Code reaches class-wide state without this name: runLevel reads
    // kit::RunState::cannotGoOn directly after its loop, and a non-empty text there makes the run
    // end as "stopped" with exit code 1, unless another cause had stopped it first.
    registerComponent<kit::RunState>("RunState");

    registerComponent<road::RoadPool>("RoadPool");
    registerComponent<road::BakedLightingCopy>("BakedLightingCopy");

    // The namespace is dropped from the text, so class names have to differ across all the groups
    // here: a vehicle::Panel and a menus::Panel would both become "Panel", and a data file could
    // not tell them apart.
    registerComponent<vehicle::CarController>("CarController");
    registerComponent<vehicle::CarWheel>("CarWheel");
    registerComponent<vehicle::VehicleSceneManager>("VehicleSceneManager");
    registerComponent<vehicle::CarLamp>("CarLamp");
    registerComponent<vehicle::LampGlow>("LampGlow");
    registerComponent<vehicle::GaugeNeedles>("GaugeNeedles");
    registerComponent<vehicle::DrivingControls>("DrivingControls");
    registerComponent<vehicle::ControlButton>("ControlButton");
    registerComponent<vehicle::DashboardButton>("DashboardButton");
    registerComponent<vehicle::DragSteeringWheel>("DragSteeringWheel");
    registerComponent<vehicle::ChassisLean>("ChassisLean");
    // autopilot::Autopilot has no entry in this list. runLevel creates its object in code and adds
    // the component by type, so no data file has to name it.
    registerComponent<vehicle::AiDriver>("AiDriver");
    registerComponent<vehicle::AiWaypoints>("AiWaypoints");
    // There is no include of this name above; the class is declared in a header that bears another
    // name, and that include must stay for this line to compile.
    registerComponent<vehicle::AiBrakeZone>("AiBrakeZone");
    registerComponent<vehicle::HoodCameraMarker>("HoodCameraMarker");
    registerComponent<vehicle::WheelCameraMarker>("WheelCameraMarker");

    registerComponent<visuals::SkidMarks>("SkidMarks");
    registerComponent<visuals::TyreEffects>("TyreEffects");
    registerComponent<visuals::Exhaust>("Exhaust");
    registerComponent<visuals::NightFillLight>("NightFillLight");
    registerComponent<visuals::Weather>("Weather");
    registerComponent<visuals::CarShadows>("CarShadows");

    registerComponent<traffic::TrafficPool>("TrafficPool");
    registerComponent<traffic::TrafficCar>("TrafficCar");
    registerComponent<traffic::BarrierGuard>("BarrierGuard");

    registerComponent<ads::AdHub>("AdHub");
    registerComponent<ads::SecondaryInterstitialAds>("SecondaryInterstitialAds");

    registerComponent<shell::SoundButton>("SoundButton");
    registerComponent<shell::ModApplier>("ModApplier");
    registerComponent<shell::ControlTypeButton>("ControlTypeButton");
    registerComponent<shell::PictureEffects>("PictureEffects");
    // This toggle and the three after it are separate types with separate names, though none has
    // an include of its own name. Data picks the effect by picking the type, so a further toggle
    // needs a line of its own here.
    registerComponent<shell::MotionBlurToggle>("MotionBlurToggle");
    registerComponent<shell::BloomToggle>("BloomToggle");
    registerComponent<shell::AmbientOcclusionToggle>("AmbientOcclusionToggle");
    registerComponent<shell::HqLightsToggle>("HqLightsToggle");
    registerComponent<shell::QualityButton>("QualityButton");
    registerComponent<shell::DesktopSettingButton>("DesktopSettingButton");
    registerComponent<shell::SettingsPanel>("SettingsPanel");
    registerComponent<shell::BindingsPage>("BindingsPage");
    registerComponent<shell::ButtonClickSound>("ButtonClickSound");
    registerComponent<shell::LoadingOverlay>("LoadingOverlay");
    registerComponent<shell::SplashScreen>("SplashScreen");
    registerComponent<shell::MenuFocus>("MenuFocus");
    registerComponent<shell::GameServicesClient>("GameServicesClient");
    registerComponent<shell::GameServicesBridge>("GameServicesBridge");
    registerComponent<shell::GameServicesScreen>("GameServicesScreen");

    registerComponent<levelplay::LevelFlow>("LevelFlow");
    // runLevel subscribes to this class's playerDied and missionCompleted events. Only the first
    // one counts, since the result changes only while it is still "running": a crash after a win
    // leaves the run won.
    registerComponent<levelplay::PlayerHandler>("PlayerHandler");
    registerComponent<levelplay::BombSignal>("BombSignal");
    registerComponent<levelplay::GhostCar>("GhostCar");
    // runLevel listens to this class's save and watch requests only while the run is being
    // recorded, and to the watch request only if the caller gave a place for the replay. After a
    // successful save it calls saved() on the instances it finds; a failed save is logged and they
    // are not told.
    registerComponent<levelplay::ReplayActions>("ReplayActions");
    registerComponent<levelplay::GameOverPanel>("GameOverPanel");
    // The reward is paid after the result is known, so runLevel takes the run's figures at the
    // result but its currency from a second reading at the end.
    registerComponent<levelplay::MissionCompletePanel>("MissionCompletePanel");
    // A run under headless rules looks for active instances that have been started but have not
    // ended, and waits for them. It can end 1.5 real seconds after the result if none is moving,
    // and at 21.5 seconds (1.5 + 20) even if one still is.
    registerComponent<levelplay::SlideInAnimation>("SlideInAnimation");
    registerComponent<levelplay::CountUpAnimation>("CountUpAnimation");
    registerComponent<levelplay::ScorePopups>("ScorePopups");
    registerComponent<levelplay::PauseMenu>("PauseMenu");
    registerComponent<levelplay::ButtonShortcut>("ButtonShortcut");
    // When a frozen run is explained, the revive offer is recognised by the scene object
    // "RewardedVideoPanel" and its first two children, not by this component's name. The two
    // strings are independent, and changing one does not carry over to the other.
    registerComponent<levelplay::ReviveOffer>("ReviveOffer");
    registerComponent<levelplay::ChaseCamera>("ChaseCamera");
    registerComponent<levelplay::DrivingHud>("DrivingHud");

    registerComponent<levels::LevelScenery>("LevelScenery");
    registerComponent<levels::ConeSpreader>("ConeSpreader");
    registerComponent<levels::RowOfCopies>("RowOfCopies");
    registerComponent<levels::WaypointLoop>("WaypointLoop");
    registerComponent<levels::IntroCamera>("IntroCamera");
    registerComponent<levels::DragRace>("DragRace");
    registerComponent<levels::RaceFinishLine>("RaceFinishLine");
    registerComponent<levels::FinishOrder>("FinishOrder");
    registerComponent<levels::RacePositions>("RacePositions");
    registerComponent<levels::PoliceCar>("PoliceCar");
    registerComponent<levels::PoliceRoofLights>("PoliceRoofLights");
    // This type and the next come from a header named after neither of them, so removing an
    // include because its name appears nowhere in the list would break the build.
    registerComponent<levels::TruckKeeper>("TruckKeeper");
    registerComponent<levels::TruckLoader>("TruckLoader");

    registerComponent<menus::MainMenu>("MainMenu");
    registerComponent<menus::Garage>("Garage");
    registerComponent<menus::ModHandler>("ModHandler");
    // The three modification types are registered one by one, because a data file can name only a
    // concrete type listed here.
    registerComponent<menus::ModificationColor>("ModificationColor");
    registerComponent<menus::ModificationWheel>("ModificationWheel");
    registerComponent<menus::ModificationUpgrade>("ModificationUpgrade");
    registerComponent<menus::LevelCatalogue>("LevelCatalogue");
    registerComponent<menus::ChallengeEntry>("ChallengeEntry");
    registerComponent<menus::LevelButton>("LevelButton");
    registerComponent<menus::LevelDescriptionPanel>("LevelDescriptionPanel");
    registerComponent<menus::BackNavigation>("BackNavigation");
    registerComponent<menus::PanelCloser>("PanelCloser");
    registerComponent<menus::TurntableCamera>("TurntableCamera");
    registerComponent<menus::ShowroomCameraSwitch>("ShowroomCameraSwitch");
}

}  // namespace app
