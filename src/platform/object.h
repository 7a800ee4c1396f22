#pragma once
// Scene objects and their transforms.
//
// A scene object has a name, a tag, a layer, an active flag, a parent with
// ordered children, a transform and components. "Active in the scene" means it
// and all its ancestors are active. Objects are created and destroyed through
// the functions in platform/world.h; destruction takes effect at the end of the frame.

#include <cstdint>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/pool.h"
#include "platform/ref.h"

namespace engine {

class Component;
class SceneObject;
struct MessageArg;

enum class Space { World, Self };

class Transform {
public:
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);
    void setLocalPositionAndRotation(Vec3 p, Quat q);

    /// World-space values, derived from the parent chain (cached until something moves).
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setPositionAndRotation(Vec3 p, Quat q);

    /// Euler angles in degrees, each in 0..360.
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }
    void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg)); }

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }
    Vec3 transformVector(Vec3 local) const { return rotation() * scale(lossyScale(), local); }

    void translate(Vec3 delta, Space space = Space::Self);
    void rotate(Vec3 eulerDeg, Space space = Space::Self);
    void rotateAround(Vec3 point, Vec3 axis, double degrees);
    void lookAt(Vec3 target, Vec3 worldUp = Vec3::up());

    /// True once this transform or an ancestor moved since the flag was last cleared.
    bool hasChanged() const { return changed_; }
    void clearChanged() { changed_ = false; }

    /// Every write to a transform's local values, or a change of its parent, takes the next
    /// number of one count kept for all transforms. Code that remembers something worked out
    /// from a chain of transforms can tell it still holds when no transform of the chain
    /// was written after it: a cheap test that never misses a change.
    static uint64_t writeCount() { return writes_; }
    /// The count when this transform's position, rotation, scale or parent last changed.
    uint64_t lastWrite() const { return lastWrite_; }
    /// The count when its scale or parent last changed.
    uint64_t lastScaleWrite() const { return lastScaleWrite_; }

    SceneObject& object() const { return *object_; }

private:
    friend class SceneObject;
    friend struct EngineAccess;
    void markDirty();
    void updateWorld() const;
    void wrote() { lastWrite_ = ++writes_; }
    void wroteScale() { lastScaleWrite_ = lastWrite_ = ++writes_; }

    static inline uint64_t writes_ = 0;

    SceneObject* object_ = nullptr;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    mutable Vec3 worldPosition_{};
    mutable Quat worldRotation_{};
    mutable Vec3 worldScale_{1, 1, 1};
    mutable bool worldDirty_ = true;
    bool changed_ = true;
    uint64_t lastWrite_ = 0;
    uint64_t lastScaleWrite_ = 0;
};

class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string_view name() const { return name_; }
    void setName(std::string_view name) { name_.assign(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string_view tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    /// It and every ancestor are active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Runs onEnable/onDisable down the subtree at once when the effective state changes.
    void setActive(bool active);
    /// Destruction was requested; the object goes at the end of the frame.
    bool isBeingDestroyed() const { return destroyRequested_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    SceneObject* parent() const { return parent_; }
    /// Re-parents; keepWorld keeps the world pose, otherwise the local values stay.
    void setParent(SceneObject* parent, bool keepWorld = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    SceneObject* child(int index) const;
    std::span<SceneObject* const> children() const { return children_; }
    int siblingIndex() const;
    /// Moves this object to place `index` among its parent's children (clamped to the list);
    /// the others keep their order. Nothing happens at the root.
    void setSiblingIndex(int index);
    /// A descendant by slash-separated path of names ("Wheels/FrontLeft"); inactive ones too.
    SceneObject* findChild(std::string_view path) const;
    /// The topmost ancestor.
    SceneObject& root();
    bool isChildOf(const SceneObject& ancestor) const;

    std::span<Component* const> components() const { return components_; }
    template <class T> T* getComponent() const;
    template <class T> void getComponents(std::vector<T*>& out) const;
    /// On this object or its descendants, depth first; active objects only unless asked.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    /// On this object or its ancestors; active objects only unless asked.
    template <class T> T* getComponentInParent(bool includeInactive = false) const;
    /// Adds a component; runs its onCreate and onEnable at once when the object is active.
    template <class T> T* addComponent();

    /// Calls the named handler on every component of this object that answers it.
    void sendMessage(std::string_view name, const MessageArg& arg);
    void sendMessage(std::string_view name);
    /// Like sendMessage, for this object and its whole subtree (active objects only).
    void broadcastMessage(std::string_view name, const MessageArg& arg);
    void broadcastMessage(std::string_view name);

    uint32_t handleIndex() const { return handle_; }
    uint32_t handleGeneration() const { return generation_; }
    /// A unique id of this object for the process (never reused).
    uint64_t instanceId() const { return instanceId_; }

private:
    friend struct EngineAccess;
    friend class Transform;
    SceneObject() = default;
    ~SceneObject() = default;
    // Objects come and go during play: their memory comes from the block pool.
    static void* operator new(std::size_t size) { return pool::allocate(size); }
    static void operator delete(void* p) noexcept { pool::release(p); }
    Component* attach(Component* c);

    pool::String name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyRequested_ = false;
    bool live_ = false;  // part of the running world (not a staged load)
    bool keepAcrossLoads_ = false;
    int sceneId_ = 0;
    Transform transform_;
    SceneObject* parent_ = nullptr;
    pool::Vector<SceneObject*> children_;
    pool::Vector<Component*> components_;
    uint32_t handle_ = 0;
    uint32_t generation_ = 0;
    uint64_t instanceId_ = 0;
};

}  // namespace engine
