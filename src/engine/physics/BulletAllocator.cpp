#include "engine/physics/BulletAllocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>

#include "platform/pool.h"

namespace engine {

namespace {
void* allocate(size_t size) { return pool::allocate(size); }
void* allocateAligned(size_t size, int alignment) { return pool::allocate(size, static_cast<size_t>(alignment)); }
void release(void* p) { pool::release(p); }
}  // namespace

void installBulletAllocator() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // A stock of small blocks up front: contact pairs come and go all through a drive,
    // and their peak should not be found by allocating in a step (about 1 MB).
    for (size_t size = 32; size <= 1024; size *= 2) pool::reserve(size, 512);
    btAlignedAllocSetCustom(allocate, release);
    btAlignedAllocSetCustomAligned(allocateAligned, release);
}

}  // namespace engine
