#pragma once
// Bullet's heap is the engine's block pool: once a scene has run for a while, new
// contact pairs, algorithms, manifolds and recycled bodies reuse freed blocks instead
// of calling the allocator in the middle of a physics step.

namespace engine {

/// Routes Bullet's allocations through the pool. Call before any Bullet object exists;
/// idempotent.
void installBulletAllocator();

}  // namespace engine
