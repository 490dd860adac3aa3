// Handles as index plus generation: the low 16 bits pick a slot, the high
// bits count how often the slot has been reused, so a stale handle is refused
// instead of reaching the slot's new owner.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "os2def.h"

namespace pm::dos {

template <class T>
class HandleTable {
public:
    // kFirstIndex keeps the small values that the interface reserves (the
    // standard file handles, HDIR_SYSTEM) out of the table.
    explicit HandleTable(ULONG firstIndex = 16) : firstIndex_(firstIndex) {}

    // NULLHANDLE when the table is full.
    ULONG Add(T value) {
        size_t slot = 0;
        while (slot < slots_.size() && slots_[slot].value) ++slot;
        if (slot == slots_.size()) {
            if (firstIndex_ + slot > 0xFFFF) return NULLHANDLE;
            slots_.emplace_back();
        }
        Slot& s = slots_[slot];
        s.value.emplace(std::move(value));
        return (static_cast<ULONG>(s.generation) << 16) | static_cast<ULONG>(firstIndex_ + slot);
    }

    T* Get(ULONG handle) {
        Slot* s = Find(handle);
        return s ? &*s->value : nullptr;
    }

    bool Remove(ULONG handle) {
        Slot* s = Find(handle);
        if (!s) return false;
        s->value.reset();
        // Generations stay within 1..0x7FFF, so a handle is never 0 and never
        // one of the negative values that stand for predefined handles.
        s->generation = static_cast<uint16_t>(s->generation % 0x7FFF + 1);
        return true;
    }

    template <class F>
    void ForEach(F&& f) {
        for (auto& s : slots_)
            if (s.value) f(*s.value);
    }

    // The handle of the first value that pred accepts, or NULLHANDLE.
    template <class F>
    ULONG FindHandle(F&& pred) {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].value && pred(*slots_[i].value))
                return (static_cast<ULONG>(slots_[i].generation) << 16) | static_cast<ULONG>(firstIndex_ + i);
        return NULLHANDLE;
    }

    void Clear() {
        for (auto& s : slots_)
            if (s.value) {
                s.value.reset();
                s.generation = static_cast<uint16_t>(s.generation % 0x7FFF + 1);
            }
    }

private:
    struct Slot {
        uint16_t generation = 1;
        std::optional<T> value;
    };

    Slot* Find(ULONG handle) {
        const ULONG index = handle & 0xFFFF;
        const ULONG generation = handle >> 16;
        if (index < firstIndex_ || index - firstIndex_ >= slots_.size()) return nullptr;
        Slot& s = slots_[index - firstIndex_];
        if (!s.value || s.generation != generation) return nullptr;
        return &s;
    }

    ULONG firstIndex_;
    std::vector<Slot> slots_;
};

}  // namespace pm::dos
