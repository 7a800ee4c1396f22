#pragma once
// Class-wide multicast events and class-wide fields.
//
// Both register themselves for reset: a freshly constructed Engine starts with
// the class-wide state of a fresh process, which tests rely on.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
/// Adds a function that puts one piece of class-wide state back to its initial value;
/// returns an id for unregisterClassStateReset.
uint64_t registerClassStateReset(std::function<void()> reset);
void unregisterClassStateReset(uint64_t id);
}  // namespace detail

using SubscriptionId = uint64_t;

/// Subscribers run at once, in subscription order. Unsubscribing during a dispatch is
/// safe (the removed subscriber is not called again); subscribers added during a
/// dispatch are first called by the next one.
template <class... Args>
class Event {
public:
    Event() : resetId_(detail::registerClassStateReset([this] { clear(); })) {}
    ~Event() { detail::unregisterClassStateReset(resetId_); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Adds a subscriber; keep the id to unsubscribe.
    SubscriptionId subscribe(std::function<void(Args...)> fn) {
        subs_.push_back({++lastId_, std::move(fn), false});
        return lastId_;
    }
    void unsubscribe(SubscriptionId id) {
        for (auto& s : subs_)
            if (s.id == id && !s.removed) {
                s.removed = true;
                ++removedCount_;
            }
        compact();
    }
    /// Calls every subscriber in order.
    void operator()(Args... args) {
        ++depth_;
        const size_t n = subs_.size();
        for (size_t i = 0; i < n; ++i)
            if (!subs_[i].removed) subs_[i].fn(args...);
        --depth_;
        compact();
    }
    size_t subscriberCount() const { return subs_.size() - removedCount_; }
    void clear() {
        if (depth_ > 0) {
            for (auto& s : subs_) s.removed = true;
            removedCount_ = subs_.size();
        } else {
            subs_.clear();
            removedCount_ = 0;
        }
    }

private:
    struct Sub {
        SubscriptionId id;
        std::function<void(Args...)> fn;
        bool removed;
    };
    void compact() {
        if (depth_ > 0 || removedCount_ == 0) return;
        std::erase_if(subs_, [](const Sub& s) { return s.removed; });
        removedCount_ = 0;
    }
    uint64_t resetId_;
    std::vector<Sub> subs_;
    SubscriptionId lastId_ = 0;
    size_t removedCount_ = 0;
    int depth_ = 0;
};

/// A class-wide (static) field that a fresh engine puts back to its initial value.
///     static inline engine::ClassField<std::string> ReasonOfGameOver{""};
template <class T>
class ClassField {
public:
    ClassField(T initial = T{})
        : initial_(initial), value_(std::move(initial)),
          resetId_(detail::registerClassStateReset([this] { value_ = initial_; })) {}
    ~ClassField() { detail::unregisterClassStateReset(resetId_); }
    ClassField(const ClassField&) = delete;
    ClassField& operator=(const T& v) {
        value_ = v;
        return *this;
    }
    operator const T&() const { return value_; }
    T& get() { return value_; }
    const T& get() const { return value_; }
    T* operator->() { return &value_; }

private:
    T initial_;
    T value_;
    uint64_t resetId_;
};

}  // namespace engine
