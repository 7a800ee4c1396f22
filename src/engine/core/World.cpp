// The live object tree: creation, activation, component lists, destruction, look-ups.

#include <algorithm>

#include "engine/core/EngineState.h"

namespace engine {

using A = EngineAccess;

// Makes a bare object with a handle but no place in the live lists; registerLive adds that.
// Without engine state the instance id is 0.
SceneObject* EngineAccess::newObject() {
    auto* o = new SceneObject();
    o->transform_.object_ = o;
    uint32_t index = detail::allocateHandle(o);
    o->handle_ = index;
    o->generation_ = detail::handleTable()[index].generation;
    o->instanceId_ = hasState() ? state().nextInstanceId++ : 0;
    return o;
}

namespace {

using ListSlots = EngineState::ListSlots;

// Grows the table on demand. Treat the reference as short-lived, since a later call with a higher
// handle may resize the table.
ListSlots& slotsOf(uint32_t handle) {
    auto& slots = state().listSlots;
    if (handle >= slots.size()) slots.resize(handle + 1);
    return slots[handle];
}

// Remembers the item's index in `slot`, so clearTracked can remove it without a search.
template <class T>
void pushTracked(std::vector<T*>& list, T* item, uint32_t& slot) {
    slot = static_cast<uint32_t>(list.size());
    list.push_back(item);
}

/// Clears the entry `slot` names when it still holds `item`; false when it does not.
template <class T>
bool clearTracked(std::vector<T*>& list, const T* item, uint32_t& slot) {
    bool held = slot < list.size() && list[slot] == item;
    // The entry becomes null instead of being erased, so a loop walking the list by index keeps
    // its place. Readers must skip nulls until compactLists runs.
    if (held) list[slot] = nullptr;
    slot = ListSlots::kNone;
    return held;
}

/// Drops the empty entries and moves each survivor's slot with it.
template <class T>
void compactTracked(std::vector<T*>& list, uint32_t ListSlots::*slot) {
    // Keeps the order: [a, null, b] becomes [a, b], and the slot of b changes from 2 to 1.
    size_t kept = 0;
    for (T* item : list) {
        if (!item) continue;
        slotsOf(item->handleIndex()).*slot = static_cast<uint32_t>(kept);
        list[kept++] = item;
    }
    list.resize(kept);
}

// A component gets its first frame once in its life, so enabling it again later does not queue it
// again.
void queueFirstFrame(Component& c) {
    if (A::firstFrameDone(c) || A::firstFrameQueued(c)) return;
    A::firstFrameQueued(c) = true;
    pushTracked(state().firstFrameQueue, &c, slotsOf(c.handleIndex()).firstFrame);
}

// The flag pairs onEnable with onDisable. It is set before the callback, so a nested call from
// inside onEnable cannot run onEnable twice.
void enableComponent(Component& c) {
    if (A::enabledCalled(c)) return;
    A::enabledCalled(c) = true;
    c.onEnable();
    queueFirstFrame(c);
}

void disableComponent(Component& c) {
    if (!A::enabledCalled(c)) return;
    A::enabledCalled(c) = false;
    c.onDisable();
}

void addToLists(Component& c) {
    EngineState& s = state();
    ListSlots& slots = slotsOf(c.handleIndex());
    pushTracked(s.components, &c, slots.entry);
    // The type's callback flags choose the per-frame lists, so a component without a given
    // callback costs nothing in that pass.
    uint32_t flags = c.type().callbacks;
    if (flags & kOnFrame) pushTracked(s.frameList, &c, slots.frame);
    if (flags & kOnLateFrame) pushTracked(s.lateList, &c, slots.late);
    if (flags & kOnPhysicsStep) pushTracked(s.physicsList, &c, slots.physics);
}

void removeFromLists(Component* c) {
    EngineState& s = state();
    ListSlots& slots = slotsOf(c->handleIndex());
    clearTracked(s.components, c, slots.entry);
    clearTracked(s.frameList, c, slots.frame);
    clearTracked(s.lateList, c, slots.late);
    clearTracked(s.physicsList, c, slots.physics);
    // A component waits for its first frame in the queue, or in the pass now running
    // when the queue was handed to it.
    if (A::firstFrameQueued(*c)) {
        // clearTracked resets the slot it is given even when it fails, so the first try uses a
        // copy and the second still has the index.
        uint32_t slot = slots.firstFrame;
        if (!clearTracked(s.firstFrameQueue, c, slot)) clearTracked(s.firstFrameRunning, c, slots.firstFrame);
        slots.firstFrame = ListSlots::kNone;
    }
    s.listsDirty = true;
}

void releaseComponent(Component* c) {
    // The handle index is read from the component, so this must come before the delete.
    detail::releaseHandle(c->handleIndex());
    delete c;
}

// Compares from the last name upwards and stops when the path runs out, so "b/c" also matches an
// object c under b under a. The path need not start at a root.
bool nameMatchesPath(const SceneObject& o, std::string_view path) {
    // "a/b/c" names the object c whose parent is b whose parent is a.
    const SceneObject* cur = &o;
    while (true) {
        size_t slash = path.rfind('/');
        std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (!cur || cur->name() != last) return false;
        if (slash == std::string_view::npos) return true;
        path = path.substr(0, slash);
        cur = cur->parent();
    }
}

}  // namespace

// Adds the whole subtree to the lists, parents before children, but runs no callbacks;
// activateTree does that afterwards.
void registerLive(SceneObject& o) {
    A::live(o) = true;
    pushTracked(state().objects, &o, slotsOf(o.handleIndex()).entry);
    for (Component* c : A::components(o)) addToLists(*c);
    for (SceneObject* child : A::children(o)) registerLive(*child);
}

void activateTree(SceneObject& o, bool parentActive) {
    bool want = parentActive && o.activeSelf() && A::live(o);
    // An unchanged state ends the walk here, because the objects below depend on this one's state
    // and their own flag.
    if (want == o.activeInHierarchy()) return;
    A::activeInHierarchy(o) = want;
    auto& comps = A::components(o);
    // Loop by index, as callbacks may attach components and grow the list. One attached meanwhile
    // has already been created by attachComponent, so reaching it here does not repeat its
    // callbacks.
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i];
        if (A::destroyRequested(*c)) continue;
        if (want) {
            if (!A::created(*c)) {
                A::created(*c) = true;
                c->onCreate();
                if (!o.activeInHierarchy()) return;  // onCreate deactivated its own object
            }
            if (c->enabled()) enableComponent(*c);
        } else {
            disableComponent(*c);
        }
        if (o.activeInHierarchy() != want) return;  // a callback flipped the state again
    }
    // Sequences stop after the onDisable calls of this object and before its children are
    // deactivated.
    if (!want) stopSequencesOf(o);
    auto& kids = A::children(o);
    for (size_t i = 0; i < kids.size(); ++i) activateTree(*kids[i], want);
}

namespace detail {
// On an object that is not live the component is just stored; its lists and onCreate wait for
// registerLive and activateTree. On a live, active object, onCreate and onEnable run before this
// returns.
Component* attachComponent(SceneObject& o, Component* c, const ComponentType& type) {
    A::object(*c) = &o;
    A::type(*c) = &type;
    uint32_t index = allocateHandle(c);
    A::setHandle(*c, index, handleTable()[index].generation);
    A::components(o).push_back(c);
    if (A::live(o)) {
        addToLists(*c);
        if (o.activeInHierarchy()) {
            A::created(*c) = true;
            c->onCreate();
            // Check again, since onCreate may have disabled the component, deactivated the object
            // or asked for destruction.
            if (c->enabled() && o.activeInHierarchy() && !A::destroyRequested(*c)) enableComponent(*c);
        }
    }
    return c;
}
}  // namespace detail

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // On an inactive object the new flag is merely stored; activateTree reads it when the object
    // becomes active.
    if (!A::live(*object_) || !object_->activeInHierarchy()) return;
    if (enabled)
        enableComponent(*this);
    else
        disableComponent(*this);
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (live_) activateTree(*this, parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::setTag(std::string_view tag) { tag_ = std::string(tag); }

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
    if (parent == parent_) return;
    // The walk starts at the new parent itself, so making an object its own parent is refused as
    // well. A cycle would make the walks up and down the tree endless.
    for (SceneObject* p = parent; p; p = p->parent_)
        if (p == this) {
            logLine("setParent: ", name_, " cannot become a child of its own descendant ", parent->name_);
            return;
        }
    // Read the world pose before relinking, because it is derived from the old parent.
    Vec3 pos = transform_.position();
    Quat rot = transform_.rotation();
    Vec3 lossy = transform_.lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    // Without `keepWorld` the local values stay and the object moves into the new parent's space.
    // With it, new local values are worked out: a world scale of 6 under a parent scaled by 2
    // becomes a local 3.
    if (keepWorld) {
        transform_.worldDirty_ = true;
        transform_.setPosition(pos);
        transform_.setRotation(rot);
        if (parent_) {
            Vec3 ps = parent_->transform_.lossyScale();
            auto d = [](double a, double b) { return std::abs(b) > 1e-12 ? a / b : 0.0; };
            transform_.setLocalScale({d(lossy.x, ps.x), d(lossy.y, ps.y), d(lossy.z, ps.z)});
        } else {
            transform_.setLocalScale(lossy);
        }
    }
    transform_.wroteScale();
    transform_.markDirty();
    // The new parent may be active where the old one was not, or the reverse, so enable and
    // disable callbacks can run here.
    if (live_) activateTree(*this, parent_ ? parent_->activeInHierarchy_ : true);
}

SceneObject* SceneObject::child(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// A root gives 0, the same as a first child.
int SceneObject::siblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void SceneObject::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    std::erase(siblings, this);
    // The index counts without the object itself: moving a in [a, b, c] to 5 clamps to 2 and gives
    // [b, c, a].
    const auto at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), this);
}

SceneObject* SceneObject::findChild(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (SceneObject* c : children_) {
        if (c->name_ != head) continue;
        if (slash == std::string_view::npos) return c;
        // Siblings may share a name, so when the rest of the path fails under one, the search goes
        // on with the next.
        if (SceneObject* found = c->findChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

// An object counts as a child of itself.
bool SceneObject::isChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* p = this; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

// ---- Destruction ------------------------------------------------------------

namespace {
void markDestroyRequested(SceneObject& o) {
    A::destroyRequested(o) = true;
    for (SceneObject* c : A::children(o)) markDestroyRequested(*c);
}

void destroySubtree(SceneObject& o) {
    auto& kids = A::children(o);
    // Each child removes itself from `kids` at the end of its own call, which is what ends this
    // loop.
    while (!kids.empty()) {
        SceneObject* c = kids.back();
        destroySubtree(*c);
    }
    auto& comps = A::components(o);
    // Two passes: every onDestroy runs before a component is deleted, so it can still reach the
    // others on the same object. Components that never had onCreate get no onDestroy.
    for (Component* c : comps) {
        A::destroyRequested(*c) = true;
        if (A::created(*c)) c->onDestroy();
    }
    for (Component* c : comps) {
        removeFromLists(c);
        releaseComponent(c);
    }
    comps.clear();
    stopSequencesOf(o);
    if (SceneObject* p = A::parent(o)) {
        // Children go last first, so this is the last entry but for a lone destroyed child.
        auto& siblings = A::children(*p);
        if (!siblings.empty() && siblings.back() == &o)
            siblings.pop_back();
        else
            std::erase(siblings, &o);
    }
    EngineState& s = state();
    clearTracked(s.objects, &o, slotsOf(o.handleIndex()).entry);
    s.listsDirty = true;
    detail::releaseHandle(o.handleIndex());
    A::deleteObject(&o);
}
}  // namespace

void destroyNow(SceneObject& o) {
    markDestroyRequested(o);
    // Deactivate first so every component sees onDisable before onDestroy.
    if (o.activeInHierarchy()) {
        A::activeSelf(o) = false;
        activateTree(o, false);
    }
    destroySubtree(o);
}

void destroyComponentNow(Component& c) {
    disableComponent(c);
    if (A::created(c)) c.onDestroy();
    std::erase(A::components(c.object()), &c);
    removeFromLists(&c);
    // Sequences of the component lose their owner instead of being killed here; resumeRecord kills
    // them when they next come due.
    for (auto& rec : state().sequences)
        if (rec.frame && rec.owner.get() == &c) rec.owner = nullptr;
    releaseComponent(&c);
}

// For trees that were never registered: no callbacks run and no live lists are touched. The root's
// own parent, if it has one, is not told.
void deleteStaged(SceneObject* root) {
    if (!root) return;
    for (SceneObject* c : A::children(*root)) deleteStaged(c);
    A::children(*root).clear();
    for (Component* c : A::components(*root)) releaseComponent(c);
    A::components(*root).clear();
    detail::releaseHandle(root->handleIndex());
    A::deleteObject(root);
}

void processDestroyQueue() {
    EngineState& s = state();
    double now = s.time.time;
    for (size_t i = 0; i < s.delayedDestroys.size();) {
        if (s.delayedDestroys[i].due <= now) {
            if (SceneObject* o = s.delayedDestroys[i].object.get()) destroy(o);
            // The last entry fills the gap and `i` stays, so the moved entry is checked too. Order
            // does not matter, as each entry has its own due time.
            s.delayedDestroys[i] = s.delayedDestroys.back();
            s.delayedDestroys.pop_back();
        } else {
            ++i;
        }
    }
    // onDestroy may destroy more: run until both queues stay empty.
    while (!s.componentDestroyQueue.empty() || !s.destroyQueue.empty()) {
        // Swapping lets callbacks add to the queue while the other list is walked. A reference
        // that comes back null belongs to something an earlier entry already destroyed.
        s.componentDestroyRunning.swap(s.componentDestroyQueue);
        for (auto& ref : s.componentDestroyRunning)
            if (Component* c = ref.get()) destroyComponentNow(*c);
        s.componentDestroyRunning.clear();
        s.destroyRunning.swap(s.destroyQueue);
        for (auto& ref : s.destroyRunning)
            if (SceneObject* o = ref.get()) destroyNow(*o);
        s.destroyRunning.clear();
    }
    compactLists();
}

// Moves entries, so it must not run while one of these lists is being walked. firstFrameRunning is
// left out because runFirstFrames clears it itself.
void compactLists() {
    EngineState& s = state();
    if (!s.listsDirty) return;
    compactTracked(s.objects, &ListSlots::entry);
    compactTracked(s.components, &ListSlots::entry);
    compactTracked(s.frameList, &ListSlots::frame);
    compactTracked(s.lateList, &ListSlots::late);
    compactTracked(s.physicsList, &ListSlots::physics);
    compactTracked(s.firstFrameQueue, &ListSlots::firstFrame);
    s.listsDirty = false;
}

void runFirstFrames() {
    EngineState& s = state();
    // New components may appear in onFirstFrame; they get theirs in the same pass.
    for (int round = 0; round < 8 && !s.firstFrameQueue.empty(); ++round) {
        s.firstFrameRunning.swap(s.firstFrameQueue);
        for (size_t i = 0; i < s.firstFrameRunning.size(); ++i) {
            Component* c = s.firstFrameRunning[i];
            // removeFromLists clears the entry of a component destroyed during this pass.
            if (!c) continue;
            // Reset before the checks, so a component skipped because it is disabled can be queued
            // again when it is next enabled.
            A::firstFrameQueued(*c) = false;
            if (A::firstFrameDone(*c) || !c->isActiveAndEnabled() || A::destroyRequested(*c)) continue;
            A::firstFrameDone(*c) = true;
            if (c->type().callbacks & kOnFirstFrame) c->onFirstFrame();
        }
        s.firstFrameRunning.clear();
    }
}

// ---- Public world functions -------------------------------------------------

SceneObject& createObject(std::string_view name, SceneObject* parent) {
    SceneObject* o = A::newObject();
    o->setName(name);
    if (parent) {
        // Linked directly, not through setParent, as a new object has no world pose to keep.
        A::parent(*o) = parent;
        A::children(*parent).push_back(o);
    }
    registerLive(*o);
    activateTree(*o, parent ? parent->activeInHierarchy() : true);
    return *o;
}

void destroy(SceneObject* object, double delay) {
    if (!object || object->isBeingDestroyed()) return;
    EngineState& s = state();
    // A delayed request does not mark the object, so it goes on as normal until due and can still
    // be destroyed sooner.
    if (delay > 0) {
        // Sounds that end themselves come and go all through a run: room for plenty of them
        // at once, made the first time, so one more rarely has to make more.
        if (s.delayedDestroys.size() == s.delayedDestroys.capacity())
            s.delayedDestroys.reserve(std::max<size_t>(64, 2 * s.delayedDestroys.capacity()));
        s.delayedDestroys.push_back({object, s.time.time + delay});
        return;
    }
    // The object stays in memory until processDestroyQueue runs, so pointers to it hold for the
    // rest of the current callback.
    markDestroyRequested(*object);
    s.destroyQueue.push_back(object);
}

void destroy(Component* component) {
    if (!component || A::destroyRequested(*component)) return;
    A::destroyRequested(*component) = true;
    state().componentDestroyQueue.push_back(component);
}

// The flag goes on the root of the tree, not on the object passed in.
void keepAcrossLoads(SceneObject& object) { A::keepAcrossLoads(object.root()) = true; }

// Returns the first match in list order and ignores inactive objects. A name with a slash is
// matched as a path by nameMatchesPath.
SceneObject* find(std::string_view name) {
    bool isPath = name.find('/') != std::string_view::npos;
    for (SceneObject* o : state().objects) {
        if (!o || !o->activeInHierarchy()) continue;
        if (isPath ? nameMatchesPath(*o, name) : o->name() == name) return o;
    }
    return nullptr;
}

SceneObject* findWithTag(std::string_view tag) {
    for (SceneObject* o : state().objects)
        if (o && o->activeInHierarchy() && o->compareTag(tag)) return o;
    return nullptr;
}

// Appends to `out` without clearing it, so a caller that reuses the vector must empty it first.
void findObjectsWithTag(std::string_view tag, std::vector<SceneObject*>& out) {
    for (SceneObject* o : state().objects)
        if (o && o->activeInHierarchy() && o->compareTag(tag)) out.push_back(o);
}

// This is the live list itself: it may hold nulls until compactLists runs, and attaching a
// component to a live object can grow it during a loop.
const std::vector<Component*>& allComponents() { return state().components; }

}  // namespace engine
