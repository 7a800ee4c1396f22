#pragma once
// The block pool: memory for what comes and goes during play — scene objects,
// components, their names and lists, and the physics library's bodies, shapes and
// contact pairs. A freed block waits in a list for the next request of its size, so
// once the pool has grown to the game's working set, a frame that creates and destroys
// objects (a one-shot sound, a popup, a recycled traffic car) takes nothing from the heap.
//
// Blocks up to 16 KiB are pooled; larger ones go straight to the heap. The pool keeps
// its memory for the life of the process. Sanitizer builds pass every request through
// to the heap, so use-after-free and leaks stay visible there.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::pool {

/// A block of at least `bytes`, aligned to `alignment` (a power of two).
void* allocate(std::size_t bytes, std::size_t alignment = 16);
/// Gives back a block from allocate(); null is ignored.
void release(void* block) noexcept;

/// Makes sure at least `count` blocks of `bytes` wait in the pool, so a known peak
/// (contact pairs in a crowded step) is not found by allocating mid-frame.
void reserve(std::size_t bytes, std::size_t count);

/// Blocks taken from the heap for the pool so far (pooled chunks and large blocks),
/// for tests and benchmarks that watch the pool settle.
std::size_t heapRequests();

/// A standard allocator over the pool, for containers that live in pooled objects.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    // NOLINTNEXTLINE(bugprone-sizeof-expression): T may itself be a pointer, and then sizeof(T) is right.
    T* allocate(std::size_t n) { return static_cast<T*>(pool::allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t) noexcept { pool::release(p); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

using String = std::basic_string<char, std::char_traits<char>, Allocator<char>>;
template <class T>
using Vector = std::vector<T, Allocator<T>>;

}  // namespace engine::pool
