/*
 * Loads the player car catalogue on first use, keeps it for later calls and names its stored
 * fields.
 */
#include "levelplay/KX_PlayerCars.h"

const KX_PlayerCars* KX_PlayerCars::Instance() {
    // While the cache is empty, each call tries the load again.
    if (!instance.get()) instance = engine::loadRecord<KX_PlayerCars>("KX_Assets/KX_PlayerCars");
    return instance.get();
}

void KX_PlayerCars::describe(engine::Fields& f) {
    f("bombedVehicleForBombMode", bombedVehicleForBombMode);
    f("cars", cars);
}

void KX_PlayerCars::Cars::describe(engine::Fields& f) {
    f("playerCar", playerCar);
    f("maxSpeed", maxSpeed);
    f("maxHandling", maxHandling);
    f("maxBraking", maxBraking);
    f("unlocked", unlocked);
    f("price", price);
}
