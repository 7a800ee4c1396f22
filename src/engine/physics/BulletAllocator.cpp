#include "engine/physics/BulletAllocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace engine {

namespace {

// Size classes of 32 bytes doubling to 16 KiB; larger blocks go straight to the heap.
constexpr int kClasses = 10;
constexpr size_t kSmallest = 32;
constexpr uint32_t kLarge = 0xFFFFFFFFu;

// Each block starts with its class so free() knows where it goes; 16 bytes keep the
// caller's memory aligned for doubles and SIMD loads.
struct alignas(16) Header {
    uint32_t sizeClass;
    Header* next;  // while free
};

Header* gFree[kClasses] = {};

int classOf(size_t size) {
    size_t c = kSmallest;
    for (int i = 0; i < kClasses; ++i, c *= 2)
        if (size <= c) return i;
    return -1;
}

void* poolAlloc(size_t size) {
    int c = classOf(size);
    if (c < 0) {
        auto* h = static_cast<Header*>(::operator new(sizeof(Header) + size));
        h->sizeClass = kLarge;
        return h + 1;
    }
    Header* h = gFree[c];
    if (h) {
        gFree[c] = h->next;
    } else {
        h = static_cast<Header*>(::operator new(sizeof(Header) + (kSmallest << c)));
        h->sizeClass = static_cast<uint32_t>(c);
    }
    return h + 1;
}

void poolFree(void* p) {
    if (!p) return;
    Header* h = static_cast<Header*>(p) - 1;
    if (h->sizeClass == kLarge) {
        ::operator delete(h);
        return;
    }
    h->next = gFree[h->sizeClass];
    gFree[h->sizeClass] = h;
}

}  // namespace

void installBulletAllocator() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // A stock of small blocks up front: contact pairs come and go all through a drive,
    // and their peak should not be found by allocating in a step (about 1 MB).
    for (int c = 0; c < 6; ++c) {
        for (int i = 0; i < 512; ++i) {
            auto* h = static_cast<Header*>(::operator new(sizeof(Header) + (kSmallest << c)));
            h->sizeClass = static_cast<uint32_t>(c);
            h->next = gFree[c];
            gFree[c] = h;
        }
    }
    btAlignedAllocSetCustom(poolAlloc, poolFree);
}

}  // namespace engine
