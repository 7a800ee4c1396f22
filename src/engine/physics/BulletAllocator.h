#pragma once
// Bullet's heap, recycled: freed blocks go back to per-size free lists, so once a
// scene has run for a while new contact pairs, algorithms and manifolds reuse memory
// instead of calling the allocator in the middle of a physics step.

namespace engine {

/// Routes Bullet's allocations through the pool. Call before any Bullet object exists;
/// idempotent. The pool lives for the process and never shrinks.
void installBulletAllocator();

}  // namespace engine
