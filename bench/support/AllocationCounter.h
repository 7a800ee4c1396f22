#pragma once
// Counts heap allocations of the whole process, for benchmarks that must not allocate
// in a steady frame. Include in exactly one source file of a benchmark executable.

#include <atomic>
#include <cstdlib>
#include <new>

#include <execinfo.h>
#include <unistd.h>

namespace benchsupport {
inline std::atomic<long long> allocationCount{0};
/// While set, every allocation prints its call stack to stderr (to find the ones a
/// steady frame should not make).
inline std::atomic<bool> traceAllocations{false};
}

// These replace the global operators, so malloc and free do pair up here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    benchsupport::allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (benchsupport::traceAllocations.exchange(false)) {
        void* frames[24];
        const int n = backtrace(frames, 24);
        backtrace_symbols_fd(frames, n, STDERR_FILENO);
        (void)!write(STDERR_FILENO, "--\n", 3);
        benchsupport::traceAllocations = true;
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The no-throw forms too: a library that allocates with them (the software renderer's
// compiler does) must free into the same heap, or a checked build reports a mismatch.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
