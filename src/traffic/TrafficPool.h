#pragma once
// The level's traffic: a fixed set of traffic cars made once before the first frame and
// recycled around the camera, so the highway ahead always holds traffic while no car is
// created or destroyed during the run. The pool decides where a car appears, in which lane
// and facing which way; TrafficCar drives it from there. Distances in metres along z,
// the direction of travel.

#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "traffic/TrafficTemplate.h"

namespace traffic {
class TrafficCar;

class TrafficPool : public engine::Component {
public:
    /// A car further behind the camera than this is recycled, m.
    static constexpr double kBehindLimit = 15;
    /// A car further ahead of the camera than this is recycled, m.
    static constexpr double kAheadLimit = 325;
    /// A recycled car appears a whole number of metres ahead, from the first up to but
    /// not including the second.
    static constexpr int kRespawnMin = 100;
    static constexpr int kRespawnMax = 300;

    /// The main camera, taken before the first frame; every distance is measured from its z.
    engine::Ref<engine::SceneObject> reference;
    /// Lane markers in ascending x; only each marker's world x is used, as a lane's centre.
    std::vector<engine::Ref<engine::SceneObject>> laneMarkers;
    /// The level's traffic templates.
    std::vector<TrafficTemplate> carTemplates;
    /// The pool, in creation order; filled once.
    std::vector<engine::Ref<TrafficCar>> pooledCars;

    void describe(engine::Fields& f) override;
    void onFirstFrame() override;
    void onFrame() override;

    /// The scene's pool, searched once and cached; nullptr when the scene has none.
    static TrafficPool* instance();
    /// Recycling runs only while the run is on.
    bool animateNow() const;

    /// Copies every template `frequency` times and parks the copies inactive.
    void createTraffic();
    /// Moves every car that fell out of the window around the camera ahead of it.
    void animateTraffic();
    /// Puts a car in a random lane 100-299 m ahead of the camera, facing its lane's way.
    void realign(TrafficCar& trafficCar);
    /// Whether the trigger volume overlaps that of another active pooled car.
    bool overlapsAnotherCar(const engine::BoxCollider& trafficCarBound) const;

private:
    static inline engine::ClassField<engine::Ref<TrafficPool>> instance_{};
};

}  // namespace traffic
