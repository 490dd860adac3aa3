// A table of objects reached by handles that hold a tag, a slot index and a
// generation, so that stale handles and handles of another kind are refused.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "os2def.h"

namespace pm::gpi {

// Objects live in slots, each owned by the table until Remove. A handle packs the tag in its top
// four bits, slot index plus one in bits 16 to 27 and the slot's generation in the low 16.
template <typename T>
class HandleTable {
public:
    explicit HandleTable(ULONG tag) : tag_(tag) {}

    ULONG Add(std::unique_ptr<T> object) {
        std::lock_guard lock(mutex_);
        // The first free slot is reused before the table grows; a full table of 4095 slots returns
        // 0, which callers treat as no handle.
        size_t index = 0;
        while (index < slots_.size() && slots_[index].object) ++index;
        if (index == slots_.size()) {
            if (index >= kMaxSlots) return 0;
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.generation = USHORT(slot.generation + 1 == 0 ? 1 : slot.generation + 1);
        slot.object = std::move(object);
        // With tag 0x50000000, the first object in slot 0 has generation 1 and gets 0x50010001.
        return tag_ | (ULONG(index + 1) << 16) | slot.generation;
    }

    // The lock covers only the lookup. The object stays the table's, so the pointer must not be
    // used after Remove; growth of slots_ moves the owning pointers, not the objects.
    T* Find(ULONG handle) {
        std::lock_guard lock(mutex_);
        Slot* slot = SlotOf(handle);
        return slot ? slot->object.get() : nullptr;
    }

    bool Remove(ULONG handle) {
        std::lock_guard lock(mutex_);
        Slot* slot = SlotOf(handle);
        if (!slot) return false;
        // The emptied slot keeps its generation, so the next Add there hands out a different
        // handle.
        slot->object.reset();
        return true;
    }

private:
    static constexpr ULONG kMaxSlots = 0x0FFF;
    struct Slot {
        std::unique_ptr<T> object;
        USHORT generation = 0;
    };

    // Callers must hold mutex_. Index 0 is refused because Add stores the index plus one.
    Slot* SlotOf(ULONG handle) {
        if ((handle & 0xF0000000u) != tag_) return nullptr;
        size_t index = (handle >> 16) & kMaxSlots;
        if (index == 0 || index > slots_.size()) return nullptr;
        Slot& slot = slots_[index - 1];
        return slot.object && slot.generation == (handle & 0xFFFF) ? &slot : nullptr;
    }

    ULONG tag_;
    std::mutex mutex_;
    std::vector<Slot> slots_;
};

}  // namespace pm::gpi
