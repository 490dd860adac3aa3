// Handles as index plus generation, for every kind of handle the platform
// hands out (files, searches, modules, profiles, presentation spaces,
// bitmaps, pointers, windows). A handle holds a slot's index and the
// generation of the slot, which counts how often it has been reused, so a
// stale handle is refused instead of reaching the slot's new owner; a kind
// that shares its number space with others also carries a tag, so a handle
// of another kind is refused too.
//
// Each kind keeps the layout of its handles (HandleLayout): programs see the
// values, the window tree's dump shows window handles, and the layouts keep
// handles away from the values the interface reserves (the standard files,
// the predefined profiles, the system pointers).
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "os2def.h"

namespace pm::dos {

struct HandleLayout {
    ULONG tag;                 // the bits every handle of the kind has under tagMask
    ULONG tagMask;             // 0: no tag
    unsigned indexShift;       // where the slot's index lies in the handle
    ULONG indexMask;           // its width there
    ULONG firstIndex;          // the first slot's index
    ULONG lastIndex;           // the last slot's: the table holds lastIndex - firstIndex + 1
    unsigned generationShift;  // where the generation lies
    ULONG lastGeneration;      // generations count 1, 2, ... lastGeneration, then 1 again
    bool roundRobin;           // a new handle takes the slot after the last one given (else the first free)
};

// Files, searches, modules and profiles: the index in the low 16 bits from
// 16 up, above the standard file handles and HDIR_SYSTEM; the generation in
// the high bits within 1..0x7FFF, so a handle is never 0 and never one of the
// negative values that stand for predefined handles.
inline constexpr HandleLayout kBaseHandles{0, 0, 0, 0xFFFF, 16, 0xFFFF, 16, 0x7FFF, false};

// Kinds that share one number space, told apart by a tag in the top four
// bits: the index (1..0xFFF) in bits 16..27, the generation in the low 16.
constexpr HandleLayout TaggedHandles(ULONG tag) { return {tag, 0xF0000000u, 16, 0xFFF, 1, 0xFFF, 0, 0xFFFF, false}; }

// Handles that a program may hold on to long after they die (windows): the
// index in the low 16 bits from 1, the generation in the high bits, and each
// new handle in the slot after the last one given, so a slot is reused as
// late as can be. Dumps of the window tree show these values.
inline constexpr HandleLayout kRoundRobinHandles{0, 0, 0, 0xFFFF, 1, 0xFFFF, 16, 0xFFFF, true};

template <class T>
class HandleTable {
public:
    // constexpr: a table at namespace scope is ready before any initialiser of the library runs.
    constexpr explicit HandleTable(const HandleLayout& layout = kBaseHandles) : layout_(layout) {}
    ~HandleTable() {
        for (auto& chunk : chunks_) delete chunk.load();
    }
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // The new value's handle; NULLHANDLE when the table is full.
    template <class V>
    ULONG Add(V&& value) {
        std::lock_guard lock(mutex_);
        const size_t cSlots = layout_.lastIndex - layout_.firstIndex + 1;
        size_t start = layout_.roundRobin ? next_ : 0;
        for (size_t n = 0; n < cSlots; ++n) {
            const size_t i = (start + n) % cSlots;
            Slot& s = SlotAt(i);
            if (s.used) continue;
            if (layout_.roundRobin) next_ = (i + 1) % cSlots;
            s.used = true;
            s.value = std::forward<V>(value);
            const ULONG handle = HandleOf(i, s.generation);
            s.handle.store(handle, std::memory_order_release);
            return handle;
        }
        return NULLHANDLE;
    }

    // The value the handle reaches, or nullptr for a stale handle or one of
    // another kind. Needs no lock: a lookup may run beside Add and Remove.
    T* Get(ULONG handle) {
        Slot* s = Find(handle);
        return s ? &s->value : nullptr;
    }

    // For a table of owning pointers: the object the handle reaches, or nullptr.
    auto Object(ULONG handle) {
        T* p = Get(handle);
        return p ? p->get() : nullptr;
    }

    bool Remove(ULONG handle) {
        std::unique_lock lock(mutex_);
        Slot* s = Find(handle);
        if (!s) return false;
        [[maybe_unused]] const auto old = Take(s);  // destroyed after the unlock
        lock.unlock();
        return true;
    }

    // f must not call the table.
    template <class F>
    void ForEach(F&& f) {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < cAllocated_; ++i)
            if (Slot& s = SlotAt(i); s.used) f(s.value);
    }

    // The handle of the first value that pred accepts, or NULLHANDLE; pred
    // must not call the table.
    template <class F>
    ULONG FindHandle(F&& pred) {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < cAllocated_; ++i)
            if (Slot& s = SlotAt(i); s.used && pred(s.value)) return s.handle.load(std::memory_order_relaxed);
        return NULLHANDLE;
    }

    void Clear() {
        std::vector<Taken> old;  // destroyed once the table is unlocked
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < cAllocated_; ++i)
            if (Slot& s = SlotAt(i); s.used) old.push_back(Take(&s));
    }

private:
    // Slots live in chunks that never move, so a lookup without the lock
    // reads a slot that stays where it is while the table grows.
    static constexpr size_t kChunkSlots = 256;
    static constexpr size_t kMaxChunks = 0x10000 / kChunkSlots;

    struct Slot {
        std::atomic<ULONG> handle{NULLHANDLE};  // the slot's live handle, NULLHANDLE when free
        bool used = false;
        ULONG generation = 1;
        T value{};
    };
    struct Chunk {
        std::array<Slot, kChunkSlots> slots;
    };

    ULONG HandleOf(size_t i, ULONG generation) const {
        return layout_.tag | (ULONG(layout_.firstIndex + i) << layout_.indexShift) |
               (generation << layout_.generationShift);
    }

    // Under the lock: slot i, its chunk made when it is first reached.
    Slot& SlotAt(size_t i) {
        std::atomic<Chunk*>& chunk = chunks_[i / kChunkSlots];
        if (!chunk.load(std::memory_order_relaxed)) {
            chunk.store(new Chunk, std::memory_order_release);
            cAllocated_ = std::max(cAllocated_, (i / kChunkSlots + 1) * kChunkSlots);
        }
        return chunk.load(std::memory_order_relaxed)->slots[i % kChunkSlots];
    }

    Slot* Find(ULONG handle) {
        if ((handle & layout_.tagMask) != layout_.tag) return nullptr;
        const ULONG index = (handle >> layout_.indexShift) & layout_.indexMask;
        if (index < layout_.firstIndex || index > layout_.lastIndex) return nullptr;
        const size_t i = index - layout_.firstIndex;
        Chunk* chunk = chunks_[i / kChunkSlots].load(std::memory_order_acquire);
        if (!chunk) return nullptr;
        Slot& s = chunk->slots[i % kChunkSlots];
        return handle != NULLHANDLE && s.handle.load(std::memory_order_acquire) == handle ? &s : nullptr;
    }

    template <class P>
    static P TakeValue(std::atomic<P>& value) {
        return value.exchange(P{});
    }
    template <class V>
    static V TakeValue(V& value) {
        return std::exchange(value, V{});
    }
    using Taken = decltype(TakeValue(std::declval<T&>()));

    // Under the lock: frees the slot for its next generation and hands back its value.
    Taken Take(Slot* s) {
        s->handle.store(NULLHANDLE, std::memory_order_release);
        s->used = false;
        s->generation = s->generation % layout_.lastGeneration + 1;
        return TakeValue(s->value);
    }

    const HandleLayout layout_;
    std::mutex mutex_;
    std::array<std::atomic<Chunk*>, kMaxChunks> chunks_{};
    size_t cAllocated_ = 0;  // slots in the chunks made so far
    size_t next_ = 0;        // for a round robin: the slot to try first
};

}  // namespace pm::dos
