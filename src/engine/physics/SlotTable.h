#pragma once
// Entries addressed by slot number: the physics world's bodies, colliders, wheels and
// joints. Slot 0 is never handed out, so 0 means "none" in a component's slot and in
// Bullet's user indices. A freed slot is reused before the table grows, last freed first.

#include <cstdint>
#include <vector>

namespace engine {

template <class Entry>
class SlotTable {
public:
    SlotTable() : entries_(1) {}

    /// The slot of a fresh, default entry.
    uint32_t add() {
        uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            entries_.emplace_back();
            slot = static_cast<uint32_t>(entries_.size() - 1);
            // No more slots can ever be free than there are: freeing one never allocates.
            free_.reserve(entries_.capacity());
        }
        entries_[slot] = Entry{};
        return slot;
    }
    /// Resets the entry and frees its slot.
    void remove(uint32_t slot) {
        entries_[slot] = Entry{};
        free_.push_back(slot);
    }

    Entry& operator[](uint32_t slot) { return entries_[slot]; }
    const Entry& operator[](uint32_t slot) const { return entries_[slot]; }
    /// One past the highest slot ever handed out: slots run from 1 to size() - 1, and a
    /// free one holds a default entry.
    uint32_t size() const { return static_cast<uint32_t>(entries_.size()); }

    // Every entry from slot 1 on, free ones included.
    auto begin() { return entries_.begin() + 1; }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin() + 1; }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
};

}  // namespace engine
