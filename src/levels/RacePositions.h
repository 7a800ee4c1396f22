#pragma once
// Keeps the position markers of a race up to date while it runs: every racing car (the
// player's, tagged "Player", and the rivals, tagged "RaceCar") carries a marker tagged
// "3dText" whose text is its place, "1" for the leader. A car that has crossed the finish
// keeps the number the finish line gave it (its marker's background is shown then); the
// others follow in the order they lie along the road. The player car comes without a marker
// and gets a copy of `marker` as its first child, which is where the knockout rules read it.

#include <vector>

#include "platform/engine.h"

namespace levels {

class RacePositions : public engine::Component {
public:
    /// The marker a racing car without one gets: a holder whose first child is the background
    /// and whose first grandchild is the "3dText" label.
    engine::TemplateRef marker;
    /// Height of the marker above the car's origin, m.
    double markerHeight = 2.2;

    void describe(engine::Fields& f) override;
    void onFrame() override;

    /// A racing car and its marker.
    struct Racer {
        engine::Ref<engine::SceneObject> car;
        engine::Ref<engine::SceneObject> label;
    };
    const std::vector<Racer>& racers() const { return racers_; }

private:
    void findRacers();
    engine::SceneObject* labelOf(engine::SceneObject& car);

    std::vector<Racer> racers_;
    std::vector<size_t> order_;
    bool playerFound_ = false;
};

}  // namespace levels
