/*
 * Keeps one showroom object per catalogue entry and switches between them, with ownership, money
 * and the chosen car held in Prefs. onCreate makes the objects and shows the stored car; later
 * changes set carIndex and then call spawnCar, which updates the buttons and swaps the visible
 * object. onFrame stores an owned car on show as the chosen one and answers the level catalogue's
 * request. The catalogue, createdCars and ownedKeys_ share one index, so their order and length
 * have to stay in step.
 */
#include "menus/Garage.h"

#include <string>

#include "kit/PlayerCarCatalogue.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "shell/InterfaceSound.h"
#include "shell/SoundSetting.h"
#include "vehicle/CarController.h"
#include "vehicle/Vehicles.h"

namespace menus {
using namespace engine;

namespace {
// Null stands for both a missing catalogue and an index out of range. The pointer leads into the
// catalogue's own vector, so it must not be kept across a change to that vector.
const kit::PlayerCarCatalogue::Car* entry(int index) {
    const kit::PlayerCarCatalogue* catalogue = kit::PlayerCarCatalogue::instance();
    if (!catalogue || index < 0 || index >= static_cast<int>(catalogue->cars.size())) return nullptr;
    return &catalogue->cars[static_cast<size_t>(index)];
}

void setActive(const Ref<SceneObject>& o, bool active) {
    if (SceneObject* p = o.get()) p->setActive(active);
}
}  // namespace

void Garage::describe(Fields& f) {
    f("carSpawnLocation", carSpawnLocation);
    f("buyCarButton", buyCarButton);
    f("selectCarButton", selectCarButton);
    f("modCarPanel", modCarPanel);
    f("CarIndexNumber", carIndexNumber);
    f("purchaseClip", purchaseClip);
}

void Garage::messages(MessageTable<Garage>& t) {
    t.on<&Garage::createCars>("CreateCars");
    t.on<&Garage::spawnCar>("SpawnCar");
    t.on<&Garage::buyCar>("BuyCar");
    t.on<&Garage::selectCar>("SelectCar");
    t.on<&Garage::positiveCarIndex>("PositiveCarIndex");
    t.on<&Garage::negativeCarIndex>("NegativeCarIndex");
}

// Purchases are saved under the object's name, so renaming a car's object makes an earlier
// purchase unreadable.
std::string Garage::ownedKey(const SceneObject& car) { return std::string(car.name()) + "Owned"; }

// An empty key marks an entry whose car could not be spawned; it counts as not owned.
bool Garage::isOwned(int index) const {
    if (index < 0 || index >= static_cast<int>(ownedKeys_.size()) || ownedKeys_[static_cast<size_t>(index)].empty())
        return false;
    return Prefs::getInt(ownedKeys_[static_cast<size_t>(index)]) == 1;
}

// The stored index can be checked only after createCars(), which sets the size of the list. Failed
// spawns keep their places, so the check is against the catalogue's length and not the number of
// cars really made.
void Garage::onCreate() {
    carIndex = Prefs::getInt("SelectedPlayerCarIndex");
    createCars();
    if (carIndex < 0 || carIndex >= static_cast<int>(createdCars.size())) {
        // A saved game from another catalogue: show the first car rather than none.
        logLine("KX_MainMenuHandler: stored car index ", carIndex, " is not in the catalogue; car 0 is shown");
        carIndex = 0;
    }
    spawnCar();
}

// The flag belongs to the class and outlives a single garage, so a request left from before is
// dropped here.
void Garage::onFirstFrame() { recommendedCarRequested = false; }

void Garage::createCars() {
    if (!createdCars.empty()) return;  // browsing switches the cars made at the start
    const kit::PlayerCarCatalogue* catalogue = kit::PlayerCarCatalogue::instance();
    if (!catalogue) return;
    const SceneObject* spot = carSpawnLocation.get();
    const Vec3 at = spot ? spot->transform().position() : transform().position();
    const Quat facing = spot ? spot->transform().rotation() : transform().rotation();
    // Both lists get their full size first, so a car that fails to spawn leaves an empty place and
    // the later ones keep their catalogue index.
    createdCars.resize(catalogue->cars.size());
    ownedKeys_.resize(catalogue->cars.size());
    for (size_t i = 0; i < catalogue->cars.size(); ++i) {
        vehicle::CarController* car = vehicle::Vehicles::spawn(catalogue->cars[i].playerCar, at, facing, false, false, false);
        if (!car) continue;  // the spawn call logged why
        // On show, not on the road: the car stands where it is put.
        if (PhysicsBody* body = car->getComponent<PhysicsBody>()) body->isKinematic = true;
        car->object().setActive(false);
        createdCars[i] = &car->object();
        ownedKeys_[i] = ownedKey(car->object());
    }
}

// Without a catalogue entry or a showroom object it returns before touching anything, so the
// buttons and the car on show stay as they were.
void Garage::spawnCar() {
    const kit::PlayerCarCatalogue::Car* car = entry(carIndex);
    SceneObject* shown = carIndex >= 0 && carIndex < static_cast<int>(createdCars.size())
                             ? createdCars[static_cast<size_t>(carIndex)].get()
                             : nullptr;
    if (!car || !shown) return;
    const std::string& owned = ownedKeys_[static_cast<size_t>(carIndex)];
    // The grant has to come before the isOwned() test below, or a free car would show a buy button
    // the first time. A car with price 0 gets its key set to 1 here and goes straight to the owned
    // branch.
    if ((car->price <= 0 || car->unlocked) && Prefs::getInt(owned) != 1) Prefs::setInt(owned, 1);

    SceneObject* buy = buyCarButton.get();
    Text* price = buy ? buy->getComponentInChildren<Text>(true) : nullptr;
    if (isOwned(carIndex)) {
        if (price) price->text.clear();
        setActive(buyCarButton, false);
        setActive(selectCarButton, true);
        setActive(modCarPanel, true);
    } else {
        setActive(selectCarButton, false);
        setActive(buyCarButton, true);
        setActive(modCarPanel, false);
        if (price) price->text = " " + std::to_string(car->price);
    }

    const SceneObject* spot = carSpawnLocation.get();
    // Hides whichever car is active without relying on currentCar, and puts it back on the spot
    // for its next showing. If the car to show is already active, as after a purchase, it is
    // switched off here and on again below.
    for (const Ref<SceneObject>& ref : createdCars) {
        SceneObject* o = ref.get();
        if (!o || !o->activeSelf()) continue;
        o->setActive(false);
        if (spot) o->transform().setPositionAndRotation(spot->transform().position(), spot->transform().rotation());
    }
    shown->setActive(true);
    currentCar = shown->getComponent<vehicle::CarController>();
}

void Garage::buyCar() {
    const kit::PlayerCarCatalogue::Car* car = entry(carIndex);
    // entry() has already ruled out a negative index, so only the upper end is tested here.
    if (!car || carIndex >= static_cast<int>(createdCars.size()) || !createdCars[static_cast<size_t>(carIndex)]) return;
    // Read, changed and written at once, so nothing else's change of the balance is lost.
    const int money = Prefs::getInt("Currency");
    // Having exactly the price is enough: 500 with a price of 500 leaves a balance of 0.
    if (money < car->price) return;
    Prefs::setInt("Currency", money - car->price);
    Prefs::setInt(ownedKeys_[static_cast<size_t>(carIndex)], 1);
    // Shows the same car again, which now reads as owned and so swaps the buy button for the
    // select button.
    spawnCar();
    if (shell::SoundSetting::isOn())
        if (AudioSource* sound = shell::InterfaceSound::shared(purchaseClip, false, false)) sound->play();
}

void Garage::selectCar() { Prefs::setInt("SelectedPlayerCarIndex", carIndex); }

void Garage::positiveCarIndex() {
    const int count = static_cast<int>(createdCars.size());
    if (count == 0) return;
    // With 5 cars, index 4 goes on to 0.
    carIndex = carIndex + 1 >= count ? 0 : carIndex + 1;
    spawnCar();
}

void Garage::negativeCarIndex() {
    const int count = static_cast<int>(createdCars.size());
    if (count == 0) return;
    // With 5 cars, index 0 goes back to 4.
    carIndex = carIndex - 1 < 0 ? count - 1 : carIndex - 1;
    spawnCar();
}

// shownNumber_ starts at -1, which no car number equals, so the first label found gets written. It
// is updated only after the text is set, so a label without a Text is tried again on the next
// frame.
void Garage::showCarNumber() {
    if (!carIndexNumber) carIndexNumber = find("CarIndexNumber");
    SceneObject* label = carIndexNumber.get();
    if (!label || shownNumber_ == carIndex + 1) return;
    if (Text* text = label->getComponent<Text>()) {
        text->text = "Car " + std::to_string(carIndex + 1);
        shownNumber_ = carIndex + 1;
    }
}

void Garage::onFrame() {
    showCarNumber();
    // The car on show is the one to drive once it is the player's; a car still for sale
    // leaves the stored choice on the last owned one, so no level starts in a car not bought.
    if (isOwned(carIndex) && Prefs::getInt("SelectedPlayerCarIndex") != carIndex)
        Prefs::setInt("SelectedPlayerCarIndex", carIndex);
    // Comes after the store above on purpose of order: recommendedCar() has already written its
    // car as the chosen one, and when the car on show is owned, that step puts the owned index
    // back first. The recommended car is then stored on a later frame only if it is owned.
    if (recommendedCarRequested.get()) {
        // Levels count from 1 and cars from 0: level 3 shows car index 2. An unset level of 0
        // gives -1, which falls back to car 0.
        carIndex = Prefs::getInt("lvldesc") - 1;
        logLine("carIndex : ", carIndex);
        if (carIndex < 0 || carIndex >= static_cast<int>(createdCars.size())) carIndex = 0;
        spawnCar();
        recommendedCarRequested = false;
    }
}

}  // namespace menus
