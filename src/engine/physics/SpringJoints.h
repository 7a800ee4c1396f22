#pragma once
// A spring joint as a Bullet 6-dof spring constraint between its body and the connected
// one (or a fixed frame): limits per axis, springs and dampers, built when both bodies
// are in the world and dropped when either leaves.

#include "engine/physics/PhysicsEntries.h"

namespace engine {

/// Builds the joint's constraint and adds it to `world`; leaves it unbuilt while a body
/// it needs has no Bullet body yet.
void buildSpringJoint(JointEntry& j, const BodyTable& bodies, btDynamicsWorld& world);
/// Takes the joint's constraint out of `world`, if it has one.
void dropSpringJoint(JointEntry& j, btDynamicsWorld& world);

}  // namespace engine
