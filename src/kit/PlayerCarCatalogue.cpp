/*
 * Loads the record of player cars on first request, keeps it for later calls, and names its fields
 * for the data file.
 */
#include "kit/PlayerCarCatalogue.h"

namespace kit {
const PlayerCarCatalogue* PlayerCarCatalogue::instance() {
    // As long as loading yields null, each call tries again.
    if (!loaded.get()) loaded = engine::loadRecord<PlayerCarCatalogue>("KX_Assets/KX_PlayerCars");
    return loaded.get();
}

void PlayerCarCatalogue::describe(engine::Fields& f) {
    f("bombedVehicleForBombMode", bombModeCar);
    f("cars", cars);
}

void PlayerCarCatalogue::Car::describe(engine::Fields& f) {
    f("playerCar", playerCar);
    f("maxSpeed", maxSpeed);
    f("maxHandling", maxHandling);
    f("maxBraking", maxBraking);
    f("unlocked", unlocked);
    f("price", price);
}

}  // namespace kit
