#pragma once
// Dents and their repair on plain vertex arrays (a mesh's own frame, m). The controller
// copies a mesh's vertices in once, works here, and writes the result back.

#include <span>

#include "platform/math.h"

namespace vehicle {
class MeshDamage {
public:
    struct Dent {
        /// Push of the impact in the mesh's frame, m (the controller's `dentPush`).
        engine::Vec3 push;
        /// Turns the push (the controller's `rot`).
        engine::Quat rot = engine::Quat::identity();
        /// Vertices nearer than this to a contact point move, m.
        double radius = 0.5;
        /// How squarely the impact met the surface, 0..1.
        double cos = 1;
        /// Scale of the pseudo-random wrinkle added to every moved vertex.
        double randomize = 1;
        /// Farthest a vertex may end up from its undeformed place, m; 0 = no limit.
        double maximumDamage = 0.5;
    };

    /// Dents `vertices` around each contact point; returns true if any vertex moved.
    static bool deform(std::span<engine::Vec3> vertices, std::span<const engine::Vec3> original,
                       std::span<const engine::Vec3> contactPoints, const Dent& dent);

    /// Moves every vertex towards its undeformed place by (original - current) x `rate`;
    /// returns true when all are now nearer than `doneDistance` (m).
    static bool repair(std::span<engine::Vec3> vertices, std::span<const engine::Vec3> original, double rate,
                       double doneDistance);
};

}  // namespace vehicle
