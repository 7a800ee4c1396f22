#pragma once
// The player car catalogue: the selectable cars in garage order and the car of Bomb mode.
// Loaded once from "KX_Assets/KX_PlayerCars"; no code writes it.

#include <vector>

#include "platform/engine.h"

namespace kit {
class PlayerCarCatalogue : public engine::Record {
public:
    /// One selectable car.
    struct Car {
        /// A car template: a vehicle controller and a modification applier on its root.
        engine::TemplateRef playerCar;
        /// Shown by the garage's gauges; the game itself does not read them.
        double maxSpeed = 0, maxHandling = 0, maxBraking = 0;
        /// Owned from the start.
        bool unlocked = false;
        /// Price in money; 0 or less is free.
        int price = 0;
        void describe(engine::Fields& f);
    };

    /// The car driven in Bomb mode.
    engine::TemplateRef bombModeCar;
    std::vector<Car> cars;

    void describe(engine::Fields& f) override;

    /// The catalogue, loaded on first use and kept; nullptr when the resource is missing or
    /// faulty (the loader logs why).
    static const PlayerCarCatalogue* instance();
    /// Where instance() keeps the loaded catalogue.
    static inline engine::ClassField<const PlayerCarCatalogue*> loaded{nullptr};
};

}  // namespace kit
