/*
 * Hands out table indices that stand for objects and reuses released ones, latest first. Index 0
 * is filled at creation and is not handed out. Releasing clears the target and raises the slot's
 * generation, so a handle that recorded the old generation can be told from the slot's next user.
 */
#include <cassert>

#include "platform/ref.h"

namespace engine::detail {
namespace {
std::vector<uint32_t>& freeSlots() {
    static std::vector<uint32_t> list;
    return list;
}
}  // namespace

std::vector<HandleSlot>& handleTable() {
    static std::vector<HandleSlot> table(1);
    return table;
}

uint32_t allocateHandle(void* target) {
    auto& table = handleTable();
    auto& free = freeSlots();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(table.size());
        table.push_back({});
        // Growing the table may move it, so the published pointer and count must be refreshed
        // together.
        handleSlots = table.data();
        handleCount = table.size();
    }
    table[index].target = target;
    return index;
}

void releaseHandle(uint32_t index) {
    auto& table = handleTable();
    assert(index > 0 && index < table.size() && "releasing a handle that was never allocated");
    table[index].target = nullptr;
    ++table[index].generation;
    freeSlots().push_back(index);
}

}  // namespace engine::detail
