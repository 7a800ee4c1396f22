#pragma once
// Path finding on a navigation mesh.
//
// A NavMeshSurface builds a walkable mesh from the static box and mesh colliders
// inside its region, once before its first frame (and again on rebuild()). A
// NavMeshAgent finds a path on it to a destination and steers along it: it reports
// the velocity it wants, and moves its own object there unless told not to.

#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace engine {

class NavMeshSurface final : public Component {
public:
    /// Centre and size of the region whose colliders are walked on, m, in the object's frame.
    Vec3 center;
    Vec3 size{40, 10, 600};
    /// Layers whose colliders count (bit n = layer n); triggers never count.
    uint32_t includeLayers = 0xFFFFFFFFu;
    double agentRadius = 1.0;    ///< m, kept clear of walls
    double agentHeight = 1.0;    ///< m
    double agentMaxClimb = 0.4;  ///< m, steps an agent walks up
    double agentMaxSlope = 40;   ///< degrees
    double cellSize = 0.5;       ///< m, horizontal resolution of the mesh
    double cellHeight = 0.2;     ///< m

    void describe(Fields& f) override;
    void onFirstFrame() override;
    void onDisable() override;
    void onDestroy() override;

    /// Builds the mesh from the colliders now (tens of ms for a road); false (and a log
    /// line) when nothing walkable is inside the region.
    bool rebuild();
    bool isBuilt() const { return built_; }
    /// Polygons of the built mesh, for checks and debug views.
    int polygonCount() const;

private:
    bool built_ = false;
};

class NavMeshAgent final : public Component {
public:
    double radius = 0.5;         ///< m
    double height = 2.0;         ///< m
    double speed = 3.5;          ///< m/s, top speed along the path
    double acceleration = 8.0;   ///< m/s^2
    double stoppingDistance = 0; ///< m, the agent stops this close to its destination
    int avoidancePriority = 50;  ///< 0..99, kept for scene data; lower goes first
    /// Moves the object along the path each frame; off, it only reports desiredVelocity().
    bool updatePosition = true;

    void describe(Fields& f) override;
    void onFrame() override;

    /// Plans a path from the agent's position to the nearest walkable point of `target`.
    /// False when either end is off every mesh; the agent then stands still.
    bool setDestination(Vec3 target);
    Vec3 destination() const { return destination_; }
    bool hasPath() const { return hasPath_; }
    /// The velocity the agent wants now: along the path at `speed`, slowing to a stop at
    /// the destination, m/s (world). Zero without a path.
    Vec3 desiredVelocity() const { return desiredVelocity_; }
    Vec3 velocity() const { return velocity_; }
    /// Distance left along the path, m; 0 without a path.
    double remainingDistance() const;
    /// The path's corners from the agent onwards, world, m.
    const std::vector<Vec3>& corners() const { return corners_; }
    /// Puts the agent at `position` without walking there.
    void warp(Vec3 position);
    void resetPath();

private:
    void replan();
    Vec3 destination_;
    Vec3 desiredVelocity_;
    Vec3 velocity_;
    std::vector<Vec3> corners_;
    bool hasPath_ = false;
    double sinceReplan_ = 0;
};

/// Adds the navigation component types to the registry (called at engine start).
void registerNavigationComponents();

}  // namespace engine
