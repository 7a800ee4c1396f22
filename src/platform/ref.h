#pragma once
// Weak references to scene objects and components.
//
// Anything that can be destroyed is addressed by a slot index plus a generation
// count. A reference to a destroyed target reads as empty instead of dangling,
// which is what "if the reference is empty" in game code tests.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class SceneObject;
class Component;

namespace detail {

struct HandleSlot {
    void* target = nullptr;  // SceneObject* or Component*, never anything derived
    uint32_t generation = 1;
};

/// The one handle table of the process; slot 0 is never used.
std::vector<HandleSlot>& handleTable();
uint32_t allocateHandle(void* target);
void releaseHandle(uint32_t index);

/// The table's slots and their number, kept up to date as it grows, so resolving a
/// reference (done all the time) is two loads. Set at compile time, so they hold before
/// the table first exists, too.
inline constinit const HandleSlot* handleSlots = nullptr;
inline constinit size_t handleCount = 0;

inline void* resolveHandle(uint32_t index, uint32_t generation) {
    if (index == 0 || index >= handleCount) return nullptr;
    const HandleSlot& slot = handleSlots[index];
    return slot.generation == generation ? slot.target : nullptr;
}

}  // namespace detail

/// A weak reference to a SceneObject or a Component (or a class derived from it).
template <class T>
class Ref {
    // T may still be incomplete where a Ref<T> member is declared (a component that
    // refers to its own class), so every use of its base class waits for the members.
    template <class U>
    static auto* asBase(U* p) {
        static_assert(std::is_base_of_v<SceneObject, U> || std::is_base_of_v<Component, U>,
                      "Ref<T> refers to scene objects and components only");
        if constexpr (std::is_base_of_v<Component, U>)
            return static_cast<Component*>(p);
        else
            return static_cast<SceneObject*>(p);
    }

public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit like a pointer
        if (target) {
            auto* base = asBase(target);
            index_ = base->handleIndex();
            generation_ = base->handleGeneration();
        }
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    /// The target, or nullptr once it has been destroyed. One table look-up.
    T* get() const {
        void* raw = detail::resolveHandle(index_, generation_);
        if (!raw) return nullptr;
        using Base = std::remove_pointer_t<decltype(asBase(static_cast<T*>(nullptr)))>;
        return static_cast<T*>(static_cast<Base*>(raw));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { index_ = generation_ = 0; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
