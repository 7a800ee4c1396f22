#include "kit/PlayerCarCatalogue.h"

namespace kit {
const PlayerCarCatalogue* PlayerCarCatalogue::Instance() {
    if (!instance.get()) instance = engine::loadRecord<PlayerCarCatalogue>("KX_Assets/KX_PlayerCars");
    return instance.get();
}

void PlayerCarCatalogue::describe(engine::Fields& f) {
    f("bombedVehicleForBombMode", bombedVehicleForBombMode);
    f("cars", cars);
}

void PlayerCarCatalogue::Cars::describe(engine::Fields& f) {
    f("playerCar", playerCar);
    f("maxSpeed", maxSpeed);
    f("maxHandling", maxHandling);
    f("maxBraking", maxBraking);
    f("unlocked", unlocked);
    f("price", price);
}

}  // namespace kit
