#pragma once
// The wheel sets the garage offers, in shop order. Loaded once from "KX_Assets/KX_Wheels";
// no code writes it.

#include <vector>

#include "platform/engine.h"

namespace kit {
class WheelCatalogue : public engine::Record {
public:
    struct Wheel {
        /// A wheel-model template, drawn as a left-hand wheel (right-hand copies are mirrored).
        engine::TemplateRef wheel;
        /// Owned from the start.
        bool unlocked = false;
        /// Price in money; 0 or less is free.
        int price = 0;
        void describe(engine::Fields& f);
    };

    std::vector<Wheel> wheels;

    void describe(engine::Fields& f) override;

    /// The entry at `index`, or nullptr when there is none.
    const Wheel* at(int index) const;

    /// The catalogue, loaded on first use and kept; nullptr when the resource is missing or
    /// faulty (the loader logs why).
    static const WheelCatalogue* instance();
    static inline engine::ClassField<const WheelCatalogue*> loaded{nullptr};
};

}  // namespace kit
