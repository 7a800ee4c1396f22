#pragma once
// The driving HUD: shows the numbers the player car's handler keeps for the run (score,
// speed, distance to the finish, time left, near-miss combo, overspeed and opposite-lane
// stretches, bomb health) and slides its badges into view while they mean something.
// A scene that holds one is a driving scene: the player handler stays off without it.

#include <array>
#include <optional>

#include "platform/engine.h"
#include "platform/ui.h"

namespace levelplay {
class PlayerHandler;

class DrivingHud : public engine::Component {
public:
    enum class DisplayType { Full, Customization, TopButtonsOnly, Off };

    /// Written by the scene manager; the readouts and badges behave the same whatever it is.
    DisplayType displayType = DisplayType::Full;
    /// The player car's handler, as last announced; none until a car spawns.
    engine::Ref<PlayerHandler> player;

    // The readouts (scene data); a missing one is skipped.
    engine::Ref<engine::Text> score;
    engine::Ref<engine::Text> timeLeft;
    engine::Ref<engine::Text> combo;
    engine::Ref<engine::Text> speed;
    engine::Ref<engine::Text> distance;
    engine::Ref<engine::Text> highSpeed;
    engine::Ref<engine::Text> oppositeDirection;
    engine::Ref<engine::Slider> bombSlider;

    // Found at creation: each badge is the nearest image on its text's object or above it,
    // and its place on screen is where it stands at creation (canvas units).
    engine::Ref<engine::Image> comboBadge;
    engine::Vec2 comboPlace;
    engine::Ref<engine::Image> highSpeedBadge;
    engine::Vec2 highSpeedPlace;
    engine::Ref<engine::Image> oppositeDirectionBadge;
    engine::Vec2 oppositeDirectionPlace;
    engine::Ref<engine::Image> timeAttackBadge;
    engine::Ref<engine::RectTransform> bombRect;
    engine::Vec2 bombPlace;

    /// How far a hidden badge is parked off its place, canvas units.
    static constexpr double kParkingOffset = 500;
    /// Badges move this share of the way to their target per second of game time.
    static constexpr double kSlideRate = 5;
    /// The readouts are rewritten this often, game seconds.
    static constexpr double kRefreshPeriod = 0.04;

    void setDisplayType(DisplayType type) { displayType = type; }

    /// "mm:ss" of a time left in seconds: 119.6 -> "01:59". Negative times show "00:00".
    /// Writes at most `size` bytes including the terminator.
    static void formatTimeLeft(double seconds, char* out, int size);
    /// What the distance readout shows in a level after `travelledKm`: the way left to the
    /// level's finish (negative past it), the distance itself where the level counts up, and
    /// nothing in any other scene (the readout keeps its text).
    static std::optional<double> distanceShown(int level, double travelledKm);

    void describe(engine::Fields& f) override;
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

private:
    /// With the vehicle manager's switch on, shown only while a player vehicle drives.
    void followPlayerVehicle();
    engine::Sequence refreshReadouts();
    void writeReadouts(const PlayerHandler& p);
    void restartRefresh();

    engine::SubscriptionId spawnedSubscription_ = 0;
    engine::SequenceId refresh_ = 0;
};

}  // namespace levelplay

template <>
struct engine::EnumNames<levelplay::DrivingHud::DisplayType> {
    static constexpr std::array names{"Full", "Customization", "TopButtonsOnly", "Off"};
};
