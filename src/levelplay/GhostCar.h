#pragma once
// The ghost of an earlier run: a see-through copy of the player car's look that drives
// the earlier run's poses by the level's clock. It has no body and no colliders, so it
// touches nothing and changes nothing of the run; it only reads the player car once, for
// its look, when the car first appears.

#include <vector>

#include "platform/engine.h"

namespace levelplay {

class GhostCar : public engine::Component {
public:
    struct Pose {
        engine::Vec3 position;
        engine::Quat rotation;
    };
    /// Where the earlier run's car was, every `interval` seconds from the level's start.
    std::vector<Pose> track;
    double interval = 0.1;  ///< s
    /// How much of the car shows through, 0..1.
    double opacity = 0.35;

    void describe(engine::Fields& f) override;
    /// After the frame's updates: the pose of this frame's time (the last one past the end).
    void onLateFrame() override;

    /// The pose at `seconds` into the level: between the two nearest, the last past the end.
    Pose poseAt(double seconds) const;
    /// The look has been copied from the player car.
    bool hasLook() const { return lookCopied_; }

private:
    void copyLook();
    bool lookCopied_ = false;
};

}  // namespace levelplay
