#pragma once
// Components: behaviour attached to scene objects.
//
// The engine calls, per frame and in this order (see Engine::runFrame):
//   physics steps  -> onPhysicsStep, then world step, then contact and trigger callbacks
//   onFirstFrame   -> once, before a component's first frame or physics step
//   onFrame        -> every frame
//   scheduled calls and resumed sequences
//   onLateFrame    -> after every frame's updates
// onCreate runs once, when the object is first active; onEnable/onDisable follow
// activation; onDestroy runs when the object or component is destroyed.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "platform/fields.h"
#include "platform/object.h"
#include "platform/sequence.h"

namespace engine {

class Collider;
struct Contact;
struct ComponentType;

/// The optional argument of a named message.
struct MessageArg {
    std::variant<std::monostate, long long, double, std::string> value;
    MessageArg() = default;
    MessageArg(int v) : value(static_cast<long long>(v)) {}
    MessageArg(long long v) : value(v) {}
    MessageArg(double v) : value(v) {}
    MessageArg(std::string v) : value(std::move(v)) {}
    MessageArg(const char* v) : value(std::string(v)) {}
    bool empty() const { return value.index() == 0; }
    double number() const;
    const std::string& text() const;
};

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    // Components come and go during play: their memory comes from the block pool.
    static void* operator new(std::size_t size) { return pool::allocate(size); }
    static void operator delete(void* p) noexcept { pool::release(p); }

    // Callbacks. Only those a class overrides are ever called (see registerComponent).
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onFirstFrame() {}
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    virtual void onPhysicsStep() {}
    virtual void onDestroy() {}
    virtual void onContactEnter(const Contact&) {}
    virtual void onContactStay(const Contact&) {}
    virtual void onContactExit(const Contact&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    /// Lists the fields that scenes and templates set, for loading, copying and dumps.
    virtual void describe(Fields&) {}

    SceneObject& object() const { return *object_; }
    Transform& transform() const { return object_->transform(); }
    std::string_view name() const { return object_->name(); }
    bool compareTag(std::string_view tag) const { return object_->compareTag(tag); }

    bool enabled() const { return enabled_; }
    /// Runs onEnable/onDisable at once when the object is active.
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }
    const ComponentType& type() const { return *type_; }

    template <class T> T* getComponent() const { return object_->getComponent<T>(); }
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        return object_->getComponentInChildren<T>(includeInactive);
    }
    template <class T> T* getComponentInParent(bool includeInactive = false) const {
        return object_->getComponentInParent<T>(includeInactive);
    }

    // Scheduled calls in game time. They outlive deactivation and end with the component.
    template <class T> void invoke(void (T::*method)(), double delay) {
        schedule(static_cast<Method>(method), delay, -1.0);
    }
    template <class T> void invokeRepeating(void (T::*method)(), double delay, double period) {
        schedule(static_cast<Method>(method), delay, period);
    }
    template <class T> void cancelInvoke(void (T::*method)()) { cancelScheduled(static_cast<Method>(method), true); }
    void cancelInvoke() { cancelScheduled(nullptr, false); }
    template <class T> bool isInvoking(void (T::*method)()) const { return hasScheduled(static_cast<Method>(method), true); }
    bool isInvoking() const { return hasScheduled(nullptr, false); }

    /// Starts a timed sequence owned by this component; it runs until its first wait at once.
    /// Sequences end when the object is deactivated or destroyed. Returns 0 if not started.
    SequenceId startSequence(Sequence sequence);
    void stopSequence(SequenceId id);
    void stopAllSequences();

    uint32_t handleIndex() const { return handle_; }
    uint32_t handleGeneration() const { return generation_; }

    using Method = void (Component::*)();

private:
    friend struct EngineAccess;
    void schedule(Method method, double delay, double period);
    void cancelScheduled(Method method, bool matchMethod);
    bool hasScheduled(Method method, bool matchMethod) const;

    SceneObject* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;        // onCreate ran
    bool enabledCalled_ = false;  // onEnable ran without a matching onDisable
    bool firstFrameDone_ = false;
    bool firstFrameQueued_ = false;
    bool destroyRequested_ = false;
    uint32_t handle_ = 0;
    uint32_t generation_ = 0;
};

// ---- Component types -------------------------------------------------------

enum CallbackFlag : uint32_t {
    kOnFrame = 1u << 0,
    kOnLateFrame = 1u << 1,
    kOnPhysicsStep = 1u << 2,
    kOnFirstFrame = 1u << 3,
    kOnContact = 1u << 4,
    kOnTrigger = 1u << 5,
};

using MessageHandler = void (*)(Component& target, const MessageArg& arg);

struct MessageEntry {
    std::string name;
    MessageHandler handler;
};

/// What the engine knows of a component class: its name in data files, how to make one,
/// which callbacks it overrides and which named messages it answers.
struct ComponentType {
    std::string name;
    Component* (*create)() = nullptr;
    uint32_t callbacks = 0;
    std::vector<MessageEntry> messages;
    const std::type_info* typeInfo = nullptr;
};

/// Collects the named messages of a class: static void messages(MessageTable<T>& t) { t.on("Animate", &T::Animate); }
template <class T>
class MessageTable {
public:
    explicit MessageTable(ComponentType& type) : type_(type) {}
    template <void (T::*M)()>
    void on(const char* name) {
        type_.messages.push_back({name, [](Component& c, const MessageArg&) { (static_cast<T&>(c).*M)(); }});
    }
    template <void (T::*M)(const MessageArg&)>
    void onWithArg(const char* name) {
        type_.messages.push_back({name, [](Component& c, const MessageArg& a) { (static_cast<T&>(c).*M)(a); }});
    }

private:
    ComponentType& type_;
};

namespace detail {
ComponentType& registerType(const std::type_info& info, const char* name);
const ComponentType* findType(const std::type_info& info);
Component* attachComponent(SceneObject& object, Component* component, const ComponentType& type);
}  // namespace detail

#define ENGINE_OVERRIDES(T, fn) (!std::is_same_v<decltype(&T::fn), decltype(&::engine::Component::fn)>)

/// Makes a component class known under `name` for data files and addComponent.
template <class T>
const ComponentType& registerComponent(const char* name) {
    static_assert(std::is_base_of_v<Component, T>);
    static_assert(alignof(T) <= 16, "the block pool aligns components to 16 bytes");
    ComponentType& type = detail::registerType(typeid(T), name);
    if (type.create) return type;
    type.create = []() -> Component* { return new T(); };
    uint32_t flags = 0;
    if (ENGINE_OVERRIDES(T, onFrame)) flags |= kOnFrame;
    if (ENGINE_OVERRIDES(T, onLateFrame)) flags |= kOnLateFrame;
    if (ENGINE_OVERRIDES(T, onPhysicsStep)) flags |= kOnPhysicsStep;
    if (ENGINE_OVERRIDES(T, onFirstFrame)) flags |= kOnFirstFrame;
    if (ENGINE_OVERRIDES(T, onContactEnter) || ENGINE_OVERRIDES(T, onContactStay) ||
        ENGINE_OVERRIDES(T, onContactExit))
        flags |= kOnContact;
    if (ENGINE_OVERRIDES(T, onTriggerEnter) || ENGINE_OVERRIDES(T, onTriggerStay) ||
        ENGINE_OVERRIDES(T, onTriggerExit))
        flags |= kOnTrigger;
    type.callbacks = flags;
    if constexpr (requires(MessageTable<T>& t) { T::messages(t); }) {
        MessageTable<T> table(type);
        T::messages(table);
    }
    return type;
}

/// The registered name of a component class, or its C++ name if not registered.
template <class T>
const char* componentTypeName() {
    const ComponentType* t = detail::findType(typeid(T));
    return t ? t->name.c_str() : typeid(T).name();
}

// ---- Template members of SceneObject ----------------------------------------

namespace detail {
/// The registered type of T once it is registered (types are never unregistered).
template <class T>
const ComponentType* registeredType() {
    static const ComponentType* type = nullptr;
    if (!type) type = findType(typeid(T));
    return type;
}

/// `c` as a T, or nullptr. A final class is told by its registered type, which costs a
/// pointer compare where a failing dynamic_cast compares type names; the layout and the
/// look-ups ask every frame.
template <class T>
T* componentAs(Component* c) {
    if constexpr (std::is_final_v<T>) {
        const ComponentType* type = registeredType<T>();
        return type && &c->type() == type ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}
}  // namespace detail

template <class T>
T* SceneObject::getComponent() const {
    for (Component* c : components_)
        if (T* t = detail::componentAs<T>(c)) return t;
    return nullptr;
}

template <class T>
void SceneObject::getComponents(std::vector<T*>& out) const {
    for (Component* c : components_)
        if (T* t = detail::componentAs<T>(c)) out.push_back(t);
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (SceneObject* child : children_)
        if (T* t = child->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void SceneObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    getComponents<T>(out);
    for (SceneObject* child : children_) child->getComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* SceneObject::getComponentInParent(bool includeInactive) const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (!includeInactive && !o->activeInHierarchy_) continue;
        if (T* t = o->getComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
T* SceneObject::addComponent() {
    const ComponentType* type = detail::findType(typeid(T));
    if (!type) type = &registerComponent<T>(typeid(T).name());
    return static_cast<T*>(detail::attachComponent(*this, new T(), *type));
}

template <class T>
void FieldCodec<Ref<T>>::read(const nlohmann::json& v, Ref<T>& m, FieldReader& r) {
    SceneObject* object = r.resolveObject(v);
    if (!object) {
        m = nullptr;
    } else if constexpr (std::is_base_of_v<SceneObject, T>) {
        m = object;
    } else {
        Component* c = detail::findComponentNamed(*object, v, r);
        T* typed = c ? dynamic_cast<T*>(c) : object->template getComponent<T>();
        if (!typed) r.fail("the referenced object has no component of the field's type");
        m = typed;
    }
}

template <class T>
void FieldCodec<Ref<T>>::write(nlohmann::json& v, const Ref<T>& m, FieldWriter& w) {
    T* target = m.get();
    if constexpr (std::is_base_of_v<SceneObject, T>) {
        w.writeObject(v, target);
    } else {
        w.writeObject(v, target ? &static_cast<Component*>(target)->object() : nullptr);
    }
}

}  // namespace engine
