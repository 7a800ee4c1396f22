#pragma once
// A finish line of a race that ends it at once: the player crossing it opens the
// mission-complete panel, a rival crossing it the game-over panel. Nothing counts while the
// game is paused or in slow motion.

#include "platform/engine.h"

namespace levels {

class RaceFinishLine : public engine::Component {
public:
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace levels
