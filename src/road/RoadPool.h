#pragma once
// The endless highway: a fixed chain of road segment copies laid end to end along z when
// the pool is created, and every segment that fell two of its lengths behind the camera
// moved to the front. No segment is created or destroyed after that. The cars read the
// road's half-width from here.

#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "road/RoadSegment.h"

namespace road {
class RoadPool : public engine::Component {
public:
    // ---- Set by the scene --------------------------------------------------------------
    /// Recycling on or off; nothing changes it while the level runs.
    bool animateNow = true;
    /// Copies laid of each template.
    int copiesPerTemplate = 10;
    /// Measure each template's length from its asphalt; else every template is manualRoadLength long.
    bool automaticRoadLength = true;
    /// m
    double manualRoadLength = 60;
    /// The layer (one) of the parts of a road template that count for its length.
    engine::LayerMask asphaltLayer = 0;
    /// The road templates, in chain order.
    std::vector<RoadSegment> roadTemplates;
    /// Half-width of the drivable road from the centre line x = 0, m. Beyond it a car's
    /// driver can only steer back towards the road. The pool itself never reads it.
    double roadWidth = 13.5;

    // ---- Made at creation --------------------------------------------------------------
    /// The main camera.
    engine::Ref<engine::SceneObject> reference;
    /// One length per template, m.
    std::vector<double> roadLengths;
    /// The laid copies in chain order: road k is a copy of template k mod n.
    std::vector<engine::Ref<engine::SceneObject>> roads;
    /// Template index of the road being visited in a pass.
    int templateIndex = 0;

    void describe(engine::Fields& f) override;
    void onCreate() override;
    void onFrame() override;

    /// Length of template `roadIndex` along z, m, measured from a temporary copy.
    double measureRoadLength(int roadIndex);
    /// Lays the copies under "All Roads" and copies the templates' baked lighting to them.
    void createRoads();
    /// Moves every road two of its lengths behind the camera to the front of the chain.
    void animateRoads();

private:
    void chainRoads();
    int templateCount() const { return static_cast<int>(roadTemplates.size()); }
};

}  // namespace road
