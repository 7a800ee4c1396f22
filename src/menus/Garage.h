#pragma once
// The garage: every catalogue car is made once when the menu starts, through the vehicle
// kit's spawn call, and shown one at a time on the show spot. Cars are bought with
// "Currency" and owned from then on ("<car>(Clone)Owned" = 1); free cars and cars the
// catalogue marks unlocked become owned the first time they are shown. The car on show,
// once owned, is the one the levels spawn ("SelectedPlayerCarIndex").

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace vehicle {
class CarController;
}

namespace menus {
class Garage : public engine::Component {
public:
    /// Position and rotation of the show spot.
    engine::Ref<engine::SceneObject> carSpawnLocation;
    /// Shown for a car that is not owned yet; its first text label shows the price.
    engine::Ref<engine::SceneObject> buyCarButton;
    /// Shown for an owned car.
    engine::Ref<engine::SceneObject> selectCarButton;
    /// Offered for owned cars only.
    engine::Ref<engine::SceneObject> modCarPanel;
    /// The label "Car N"; found by the name "CarIndexNumber" when not set.
    engine::Ref<engine::SceneObject> carIndexNumber;
    /// Played when a car is bought (an interface sound).
    std::shared_ptr<engine::AudioClip> purchaseClip;

    /// The cars made for the show, one per catalogue entry in its order.
    std::vector<engine::Ref<engine::SceneObject>> createdCars;
    /// Catalogue index of the car on show.
    int carIndex = 0;
    /// The controller of the car on show.
    engine::Ref<vehicle::CarController> currentCar;

    /// Set by the level catalogue's recommended-car button: on its next frame the garage
    /// shows car "lvldesc" − 1.
    static inline engine::ClassField<bool> recommendedCarRequested{false};

    /// Makes the showroom cars (once; the menu calls it when it starts).
    void createCars();
    /// Shows car carIndex and sets the buy and select buttons for it.
    void spawnCar();
    /// Buys the car on show when the money is there; nothing otherwise.
    void buyCar();
    /// Stores the car on show as the one to drive.
    void selectCar();
    /// The next and the previous car, wrapping round at the ends.
    void positiveCarIndex();
    void negativeCarIndex();

    /// The car's "Owned" key: its object's name followed by "Owned".
    static std::string ownedKey(const engine::SceneObject& car);
    /// The car at `index` is owned.
    bool isOwned(int index) const;

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<Garage>& t);
    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

private:
    void showCarNumber();
    int shownNumber_ = -1;
    /// The "Owned" key of each created car, made once: the garage reads one every frame.
    std::vector<std::string> ownedKeys_;
};

}  // namespace menus
