/*
 * Maps window handles to windows through a fixed slot table, and holds the lock and wake counter
 * shared with the input queues. A handle carries its slot in the low 16 bits and the slot's
 * generation above them. Lookups take no lock: they compare the whole handle with the one stored
 * in the slot, so a stale handle fails once its slot is freed or reused.
 */
#include <array>
#include <atomic>

#include "Core.h"

namespace pm::win {

std::mutex g_lock;
std::condition_variable g_wake;
uint64_t g_wakeCount = 0;

namespace {

constexpr size_t kSlots = 0x10000;  // slot 0 is never used

struct Slot {
    std::atomic<HWND> hwnd{NULLHANDLE};  // the live handle of the slot, 0 when free
    std::atomic<Window*> window{nullptr};
    USHORT generation = 0;
};

std::array<Slot, kSlots> g_slots;
size_t g_nextSlot = 1;
std::atomic<Window*> g_desktop{nullptr};
std::atomic<Window*> g_object{nullptr};

}  // namespace

Window* Find(HWND hwnd) {
    if (hwnd == HWND_DESKTOP) return g_desktop.load();
    if (hwnd == HWND_OBJECT) return g_object.load();
    const size_t slot = hwnd & 0xFFFFu;
    if (slot == 0) return nullptr;
    const Slot& s = g_slots[slot];
    if (s.hwnd.load(std::memory_order_acquire) != hwnd) return nullptr;
    return s.window.load(std::memory_order_acquire);
}

Window* Check(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) SetError(PMERR_INVALID_HWND);
    return w;
}

HWND AllocHandle(Window* w) {
    std::lock_guard lock(g_lock);
    for (size_t n = 0; n < kSlots - 1; ++n) {
        const size_t slot = g_nextSlot;
        g_nextSlot = g_nextSlot + 1 < kSlots ? g_nextSlot + 1 : 1;
        Slot& s = g_slots[slot];
        if (s.hwnd.load() != NULLHANDLE) continue;
        // Skipping 0 on wrap-around keeps handles at 0x10001 or above; slot 5 on its third use
        // gives 0x00030005.
        if (++s.generation == 0) s.generation = 1;
        const HWND hwnd = (HWND(s.generation) << 16) | HWND(slot);
        w->hwnd = hwnd;
        // The window goes in before the handle, so a lookup that matches the handle also sees its
        // window.
        s.window.store(w, std::memory_order_release);
        s.hwnd.store(hwnd, std::memory_order_release);
        return hwnd;
    }
    return NULLHANDLE;
}

void FreeHandle(HWND hwnd) {
    const size_t slot = hwnd & 0xFFFFu;
    if (slot == 0 || g_slots[slot].hwnd.load() != hwnd) return;
    g_slots[slot].hwnd.store(NULLHANDLE, std::memory_order_release);
    g_slots[slot].window.store(nullptr, std::memory_order_release);
}

Window* Desktop() { return g_desktop.load(); }
Window* ObjectWindow() { return g_object.load(); }

void SetDesktop(Window* desktop, Window* object) {
    g_desktop.store(desktop);
    g_object.store(object);
}

}  // namespace pm::win
