// The block pool: size classes with free lists, carved from chunks that are never given
// back. Every block carries a 16-byte header with its class, so release() needs only the
// pointer (the physics library frees that way).

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include "platform/pool.h"

#if defined(__SANITIZE_ADDRESS__)
#define HIGHWAY_POOL_PASS_THROUGH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HIGHWAY_POOL_PASS_THROUGH 1
#endif
#endif

namespace engine::pool {
namespace {

constexpr std::size_t kHeader = 16;
constexpr std::size_t kAlign = 16;
/// Classes 1..64 hold 16..1024 bytes in steps of 16; 65..68 hold 2, 4, 8 and 16 KiB.
constexpr uint32_t kFineClasses = 64;
// The extra entry is class 0, which marks direct blocks, so index 0 of the per-class arrays stays
// unused.
constexpr uint32_t kClasses = kFineClasses + 4 + 1;
// Unused when the pool passes every block through to the sanitizer's allocator.
[[maybe_unused]] constexpr std::size_t kLargestPooled = 16 * 1024;
[[maybe_unused]] constexpr std::size_t kChunkBytes = 64 * 1024;
[[maybe_unused]] constexpr uint32_t kDirect = 0;

struct alignas(kAlign) Header {
    uint32_t sizeClass;
    uint32_t offset;  // from the heap block's start to the payload (direct blocks)
};
static_assert(sizeof(Header) == kHeader);

// The link lies in the payload of a free block, which even the smallest class has room for. The
// header in front of it keeps its class while the block waits.
struct FreeBlock {
    FreeBlock* next;
};

// `waiting` holds the length of each free list and must change together with it. The mutex guards
// the lists and both counters.
struct State {
    std::mutex mutex;
    std::array<FreeBlock*, kClasses> free{};
    std::array<std::size_t, kClasses> waiting{};
    std::size_t heapRequests = 0;
};

State& state() {
    // Never destroyed: blocks may be released by other statics' destructors at exit.
    static State* s = new State();
    return *s;
}

}  // namespace

#ifdef HIGHWAY_POOL_PASS_THROUGH

void* allocate(std::size_t bytes, std::size_t alignment) {
    alignment = alignment < kAlign ? kAlign : alignment;
    // aligned_alloc expects a size that is a multiple of the alignment: 20 bytes at 16 become 32,
    // and a request for zero bytes takes one whole unit.
    std::size_t rounded = (bytes + alignment - 1) / alignment * alignment;
    void* p = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
    if (!p) throw std::bad_alloc();
    State& s = state();
    std::lock_guard lock(s.mutex);
    ++s.heapRequests;
    return p;
}

void release(void* block) noexcept { std::free(block); }

void reserve(std::size_t, std::size_t) {}

#else

namespace {

// Class 2 gives 32 bytes; class 65 gives 1024 shifted once, 2 KiB, and class 68 gives 16 KiB.
std::size_t payloadOf(uint32_t c) {
    return c <= kFineClasses ? std::size_t{c} * 16 : std::size_t{1024} << (c - kFineClasses);
}

// Rounds up: 17 bytes go to class 2 and 1025 to class 65. Callers must rule out sizes above
// kLargestPooled first, as the search would run past the last class.
uint32_t classOf(std::size_t bytes) {
    if (bytes <= 1024) return static_cast<uint32_t>(bytes == 0 ? 1 : (bytes + 15) / 16);
    uint32_t c = kFineClasses + 1;
    while (payloadOf(c) < bytes) ++c;
    return c;
}

Header& headerOf(void* block) { return *reinterpret_cast<Header*>(static_cast<char*>(block) - kHeader); }

// Room is added to shift the payload to a stricter alignment, which must be a power of two. If the
// heap block starts 16 past a 64-byte boundary and 64 is asked for, the payload lands 48 bytes in;
// that offset is stored so release can find the start again.
void* allocateDirect(std::size_t bytes, std::size_t alignment) {
    alignment = alignment < kAlign ? kAlign : alignment;
    char* raw = static_cast<char*>(::operator new(bytes + kHeader + alignment - kAlign));
    auto start = reinterpret_cast<std::uintptr_t>(raw) + kHeader;
    auto aligned = (start + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1);
    void* block = reinterpret_cast<void*>(aligned);
    headerOf(block) = {kDirect, static_cast<uint32_t>(aligned - reinterpret_cast<std::uintptr_t>(raw))};
    return block;
}

// The caller must hold the mutex. kChunkBytes is a goal, not a limit: class 1 gets 65536 / 32 =
// 2048 blocks, while the 16 KiB class would fit three and gets four.
void refill(State& s, uint32_t c) {
    const std::size_t stride = kHeader + payloadOf(c);
    const std::size_t count = kChunkBytes / stride < 4 ? 4 : kChunkBytes / stride;
    char* chunk = static_cast<char*>(::operator new(stride * count));
    ++s.heapRequests;
    // Walking backwards leaves the lowest address at the head, so a new chunk is handed out in
    // address order.
    for (std::size_t i = count; i-- > 0;) {
        char* block = chunk + i * stride + kHeader;
        headerOf(block) = {c, static_cast<uint32_t>(kHeader)};
        auto* f = reinterpret_cast<FreeBlock*>(block);
        f->next = s.free[c];
        s.free[c] = f;
    }
    s.waiting[c] += count;
}

}  // namespace

void* allocate(std::size_t bytes, std::size_t alignment) {
    State& s = state();
    // Pooled blocks promise only 16-byte alignment and hold at most kLargestPooled bytes; anything
    // else goes straight to the heap.
    if (alignment > kAlign || bytes > kLargestPooled) {
        std::lock_guard lock(s.mutex);
        ++s.heapRequests;
        return allocateDirect(bytes, alignment);
    }
    const uint32_t c = classOf(bytes);
    std::lock_guard lock(s.mutex);
    if (!s.free[c]) refill(s, c);
    FreeBlock* f = s.free[c];
    s.free[c] = f->next;
    --s.waiting[c];
    return f;
}

void release(void* block) noexcept {
    if (!block) return;
    Header& h = headerOf(block);
    // A direct block belongs to no list, so it returns to the heap without taking the lock.
    if (h.sizeClass == kDirect) {
        ::operator delete(static_cast<char*>(block) - h.offset);
        return;
    }
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto* f = static_cast<FreeBlock*>(block);
    f->next = s.free[h.sizeClass];
    s.free[h.sizeClass] = f;
    ++s.waiting[h.sizeClass];
}

// Counts blocks that are waiting, not those in use, and grows by whole chunks, so more than
// `count` may be ready afterwards. Sizes that bypass the pool are ignored.
void reserve(std::size_t bytes, std::size_t count) {
    if (bytes > kLargestPooled) return;
    const uint32_t c = classOf(bytes);
    State& s = state();
    std::lock_guard lock(s.mutex);
    while (s.waiting[c] < count) refill(s, c);
}

#endif

// Counts chunks and direct blocks, so allocations served from a free list leave it unchanged; with
// pass-through every successful allocation counts.
std::size_t heapRequests() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.heapRequests;
}

}  // namespace engine::pool
