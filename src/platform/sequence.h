#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//     engine::Sequence Fader::fadeOut() {
//         co_await engine::WaitSeconds{1.0};      // game time: stops at time scale 0
//         co_await engine::WaitRealSeconds{0.5};  // real time: runs on while paused
//         co_await engine::NextFrame{};
//         co_await engine::EndOfFrame{};
//         co_await engine::NextPhysicsStep{};
//         co_await otherSequence();               // runs it and waits for its end
//     }
//     startSequence(fadeOut());
//
// A sequence ends when its owner's object is deactivated or destroyed; the owner
// is re-checked every time it resumes. Frames come from a pooled allocator, so
// starting sequences in a steady game does not touch the heap.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace engine {

using SequenceId = uint64_t;

struct WaitSeconds { double seconds; };
struct WaitRealSeconds { double seconds; };
struct NextFrame {};
struct EndOfFrame {};
struct NextPhysicsStep {};

enum class WaitKind : uint8_t { None, GameTime, RealTime, NextFrame, EndOfFrame, PhysicsStep, Child };

class Sequence;

namespace detail {
void* allocateSequenceFrame(std::size_t size);
void freeSequenceFrame(void* p, std::size_t size);
/// Parks the running sequence in `slot` until the wait is over.
void waitSequence(uint32_t slot, WaitKind kind, double amount);
/// Starts `child` under the running sequence in `slot`; false if it already finished.
bool startChildSequence(uint32_t slot, Sequence&& child);
}  // namespace detail

class Sequence {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    template <WaitKind K>
    struct Awaiter {
        double amount;
        uint32_t slot;
        bool await_ready() const noexcept { return false; }
        // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): the analyzer misses the slot set at start.
        void await_suspend(std::coroutine_handle<>) const { detail::waitSequence(slot, K, amount); }
        void await_resume() const noexcept {}
    };
    struct ChildAwaiter {
        bool ready;
        bool await_ready() const noexcept { return ready; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };

    struct promise_type {
        uint32_t slot = 0;  // the scheduler's record, set when started
        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
        static void* operator new(std::size_t size) { return detail::allocateSequenceFrame(size); }
        static void operator delete(void* p, std::size_t size) { detail::freeSequenceFrame(p, size); }

        Awaiter<WaitKind::GameTime> await_transform(WaitSeconds w) { return {w.seconds, slot}; }
        Awaiter<WaitKind::RealTime> await_transform(WaitRealSeconds w) { return {w.seconds, slot}; }
        Awaiter<WaitKind::NextFrame> await_transform(NextFrame) { return {0, slot}; }
        Awaiter<WaitKind::EndOfFrame> await_transform(EndOfFrame) { return {0, slot}; }
        Awaiter<WaitKind::PhysicsStep> await_transform(NextPhysicsStep) { return {0, slot}; }
        ChildAwaiter await_transform(Sequence&& child) {
            return {!detail::startChildSequence(slot, static_cast<Sequence&&>(child))};
        }
    };

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }

    /// Hands the coroutine over to the scheduler.
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

}  // namespace engine
