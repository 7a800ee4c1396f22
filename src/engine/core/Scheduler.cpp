// Scheduled calls and timed sequences.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

#include "engine/core/EngineState.h"

namespace engine {

using A = EngineAccess;
using Handle = Sequence::Handle;

// ---- Scheduled calls --------------------------------------------------------

void Component::schedule(Method method, double delay, double period) {
    EngineState& s = state();
    // A negative delay counts as zero. The sign of `period` picks the mode in runInvocations:
    // below zero the call runs once, at zero it is due again as soon as game time moves on, above
    // zero it repeats.
    s.invocations.push_back({this, method, Time::time() + std::max(0.0, delay), period, false});
}

// Entries are flagged, not erased, because runInvocations may be walking the list by index when a
// called method cancels something. With `matchMethod` false, `method` is ignored and every call of
// this component goes.
void Component::cancelScheduled(Method method, bool matchMethod) {
    for (auto& inv : state().invocations)
        if (inv.target.get() == this && (!matchMethod || inv.method == method)) inv.cancelled = true;
}

// Flagged entries stay in the list until the end of a runInvocations pass, so they must be skipped
// here. A one-shot call is flagged before it runs and so does not count as scheduled inside its
// own method.
bool Component::hasScheduled(Method method, bool matchMethod) const {
    for (const auto& inv : state().invocations)
        if (!inv.cancelled && inv.target.get() == this && (!matchMethod || inv.method == method)) return true;
    return false;
}

void runInvocations() {
    EngineState& s = state();
    const double now = s.time.time;
    // Calls scheduled while this runs wait for the next frame: only the first n are due now.
    const size_t n = s.invocations.size();
    for (size_t i = 0; i < n; ++i) {
        // Work on a copy: the called method may schedule more, and the growing list could move its
        // entries.
        Invocation inv = s.invocations[i];
        if (inv.cancelled || inv.due > now) continue;
        Component* target = inv.target.get();
        if (!target) {
            s.invocations[i].cancelled = true;
            continue;
        }
        // The entry is updated before the call, so a method that cancels its own repeat keeps that
        // flag. With due 10.0, period 0.1 and now 10.5, the new due is max(10.1, 10.5) = 10.5: the
        // missed calls are dropped, not run in a burst.
        if (inv.period >= 0) {
            // Catch up at most once per frame, so a short period cannot stall a slow frame.
            s.invocations[i].due = std::max(inv.due + std::max(inv.period, 1e-6), now);
            if (inv.period == 0) s.invocations[i].due = now + 1e-9;
        } else {
            s.invocations[i].cancelled = true;
        }
        (target->*inv.method)();
    }
    std::erase_if(s.invocations, [](const Invocation& inv) { return inv.cancelled || !inv.target; });
}

// ---- Sequence frames: a small pool, so steady play does not allocate ------------

namespace {
constexpr size_t kClassSize = 128;
constexpr size_t kClasses = 16;  // frames up to 2 KiB are pooled
// The lists start out null, meaning empty. No lock guards them, so frames must be made and freed
// on one thread.
std::array<void*, kClasses>& freeLists() {
    static std::array<void*, kClasses> lists{};
    return lists;
}
}  // namespace

namespace detail {
void* allocateSequenceFrame(std::size_t size) {
    // Rounds up to a class: 300 bytes give (300 + 127) / 128 = 3, a 384-byte block kept in list 2.
    size_t cls = (size + kClassSize - 1) / kClassSize;
    if (cls == 0 || cls > kClasses) return ::operator new(size);
    void*& head = freeLists()[cls - 1];
    if (head) {
        void* p = head;
        // A free block holds the pointer to the next free one in its own first bytes, so the lists
        // need no memory of their own.
        head = *static_cast<void**>(p);
        return p;
    }
    // Allocate the full class size, not `size`, since any frame of this class may reuse the block
    // later.
    return ::operator new(cls * kClassSize);
}

// `size` must be the value given at allocation: it alone decides whether the block joins a list,
// and which one, or goes back to the heap.
void freeSequenceFrame(void* p, std::size_t size) {
    size_t cls = (size + kClassSize - 1) / kClassSize;
    if (cls == 0 || cls > kClasses) return ::operator delete(p);
    void*& head = freeLists()[cls - 1];
    *static_cast<void**>(p) = head;
    head = p;
}
}  // namespace detail

// ---- Sequences --------------------------------------------------------------

namespace {

// Takes over the coroutine handle; freeRecord destroys it. Slot 0 stands for "no sequence" in
// `parent` and is skipped by the loops, so the table must already hold an entry there. Slots are
// reused but ids keep growing, which tells an old sequence from a new one in the same slot.
uint32_t newRecord(Handle h, Component* owner, uint32_t parent) {
    EngineState& s = state();
    uint32_t slot;
    if (!s.freeSequenceSlots.empty()) {
        slot = s.freeSequenceSlots.back();
        s.freeSequenceSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(s.sequences.size());
        s.sequences.emplace_back();
    }
    SequenceRecord& r = s.sequences[slot];
    r = SequenceRecord{};
    r.frame = h.address();
    r.owner = owner;
    r.ownerObject = &owner->object();
    r.parent = parent;
    r.id = s.nextSequenceId++;
    h.promise().slot = slot;
    return slot;
}

void freeRecord(uint32_t slot) {
    EngineState& s = state();
    SequenceRecord& r = s.sequences[slot];
    // Without this check a second call would put the slot on the free list twice, and two
    // sequences would share it.
    if (!r.frame) return;
    Handle::from_address(r.frame).destroy();
    r = SequenceRecord{};
    s.freeSequenceSlots.push_back(slot);
}

/// Resumes the sequence in `slot` and handles its end or a kill requested while it ran.
void resumeRecord(uint32_t slot) {
    EngineState& s = state();
    {
        SequenceRecord& r = s.sequences[slot];
        if (!r.frame || r.killed) return;
        if (!r.owner || !r.ownerObject->activeInHierarchy()) {
            killSequence(slot);
            return;
        }
        // Cleared before the resume, because the coroutine records its next wait while it runs.
        r.wait = WaitKind::None;
        r.running = true;
    }
    Handle::from_address(s.sequences[slot].frame).resume();
    SequenceRecord& r = s.sequences[slot];  // the table may have grown
    // Must come before the kill below: killSequence merely sets the flag again on a record still
    // marked as running.
    r.running = false;
    bool finished = Handle::from_address(r.frame).done();
    if (r.killed) {
        killSequence(slot);
        return;
    }
    if (finished) {
        // Read the parent first, as freeRecord resets the record. The parent goes on within this
        // same call, so if C ends, then B that waited on it, then A, all three finish in one pass.
        uint32_t parent = r.parent;
        freeRecord(slot);
        if (parent && s.sequences[parent].frame && s.sequences[parent].wait == WaitKind::Child) resumeRecord(parent);
    }
}

}  // namespace

void killSequence(uint32_t slot) {
    EngineState& s = state();
    if (slot == 0 || slot >= s.sequences.size() || !s.sequences[slot].frame) return;
    if (s.sequences[slot].running) {
        // Destroying a running coroutine frame is undefined: finish it when it parks.
        s.sequences[slot].killed = true;
        return;
    }
    // Children go with their parent.
    for (uint32_t i = 1; i < s.sequences.size(); ++i)
        if (s.sequences[i].frame && s.sequences[i].parent == slot) killSequence(i);
    freeRecord(slot);
}

// Frees frames whether or not they are marked as running and resumes no parent, so it must not be
// called from inside a sequence.
void killAllSequences() {
    EngineState& s = state();
    for (uint32_t i = 1; i < s.sequences.size(); ++i) {
        s.sequences[i].running = false;
        if (s.sequences[i].frame) freeRecord(i);
    }
}

void stopSequencesOf(SceneObject& o) {
    EngineState& s = state();
    for (uint32_t i = 1; i < s.sequences.size(); ++i)
        if (s.sequences[i].frame && s.sequences[i].ownerObject == &o) killSequence(i);
}

namespace detail {

void waitSequence(uint32_t slot, WaitKind kind, double amount) {
    EngineState& s = state();
    SequenceRecord& r = s.sequences[slot];
    r.wait = kind;
    switch (kind) {
        case WaitKind::GameTime: r.wakeTime = Time::time() + amount; break;
        case WaitKind::RealTime: r.wakeTime = s.time.unscaledTime + amount; break;
        default: break;
    }
    // The stamp keeps a sequence from waking in the frame it parked in: parked in frame 12, it
    // resumes in frame 13 at the earliest, even for a wait of zero seconds. Physics waits count
    // steps the same way.
    r.stamp = kind == WaitKind::PhysicsStep ? s.time.physicsStepCount : s.time.frameCount;
}

// Returns false when the parent has nothing to wait for: the child is empty, the owner is gone, or
// the child ran to its end without waiting.
bool startChildSequence(uint32_t parentSlot, Sequence&& child) {
    EngineState& s = state();
    Handle h = child.release();
    if (!h) return false;
    Component* owner = s.sequences[parentSlot].owner.get();
    if (!owner) {
        h.destroy();
        return false;
    }
    s.sequences[parentSlot].wait = WaitKind::Child;
    uint32_t slot = newRecord(h, owner, parentSlot);
    // The parent is running; the child runs to its first wait now.
    s.sequences[slot].running = true;
    // Resumed directly, not through resumeRecord: that would resume the waiting parent if the
    // child ended at once, while the parent is still inside this call.
    h.resume();
    SequenceRecord& r = s.sequences[slot];
    r.running = false;
    if (r.killed) {
        killSequence(slot);
        return true;
    }
    if (h.done()) {
        freeRecord(slot);
        s.sequences[parentSlot].wait = WaitKind::None;
        return false;
    }
    return true;
}

}  // namespace detail

// Runs the sequence up to its first wait before returning. Zero means it did not start; one that
// finishes at once still returns its id, which then matches nothing.
SequenceId Component::startSequence(Sequence sequence) {
    Handle h = sequence.release();
    if (!h) return 0;
    if (!object_->activeInHierarchy() || destroyRequested_) {
        logLine("A sequence cannot start on ", object_->name(), ": the object is inactive");
        h.destroy();
        return 0;
    }
    uint32_t slot = newRecord(h, this, 0);
    // Read the id now, since the record may be freed during the resume.
    SequenceId id = state().sequences[slot].id;
    resumeRecord(slot);
    return id;
}

void Component::stopSequence(SequenceId id) {
    EngineState& s = state();
    for (uint32_t i = 1; i < s.sequences.size(); ++i)
        if (s.sequences[i].frame && s.sequences[i].id == id && s.sequences[i].owner.get() == this) killSequence(i);
}

void Component::stopAllSequences() {
    EngineState& s = state();
    for (uint32_t i = 1; i < s.sequences.size(); ++i)
        if (s.sequences[i].frame && s.sequences[i].owner.get() == this) killSequence(i);
}

void resumeSequences(WaitKind phase) {
    EngineState& s = state();
    // Collect first: a resumed sequence may park again, start others or kill some.
    auto& due = s.resumeScratch;
    // The scratch list is shared, so a nested call would overwrite the pass in progress.
    due.clear();
    for (uint32_t i = 1; i < s.sequences.size(); ++i) {
        const SequenceRecord& r = s.sequences[i];
        if (!r.frame || r.running) continue;
        bool ready = false;
        switch (phase) {
            case WaitKind::PhysicsStep:
                ready = r.wait == WaitKind::PhysicsStep && r.stamp < s.time.physicsStepCount;
                break;
            case WaitKind::EndOfFrame:
                // No stamp check here: a sequence that parked earlier in this frame resumes at its
                // end. One that parks again during the pass is not in `due` and waits for the
                // next.
                ready = r.wait == WaitKind::EndOfFrame;
                break;
            default:  // the frame's resume point
                ready = (r.wait == WaitKind::NextFrame && r.stamp < s.time.frameCount) ||
                        (r.wait == WaitKind::GameTime && r.stamp < s.time.frameCount && r.wakeTime <= s.time.time) ||
                        (r.wait == WaitKind::RealTime && r.stamp < s.time.frameCount &&
                         r.wakeTime <= s.time.unscaledTime);
                break;
        }
        if (ready) due.emplace_back(i, r.id);
    }
    // Resume in start order (ids grow), so two sequences started together run in that order.
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (size_t k = 0; k < due.size(); ++k) {
        auto [slot, id] = due[k];
        // Skip one that ended, or whose slot was reused, while earlier ones ran.
        if (s.sequences[slot].frame && s.sequences[slot].id == id) resumeRecord(slot);
    }
}

}  // namespace engine
