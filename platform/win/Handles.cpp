#include "Handles.h"

#include <atomic>

#include "Errors.h"
#include "Queue.h"
#include "Window.h"
#include "dos/HandleTable.h"

namespace pm::win {

std::mutex g_lock;
std::condition_variable g_wake;
uint64_t g_wakeCount = 0;

namespace {

// A window handle is (generation << 16) | slot, slots 1..0xFFFF, each new
// window in the slot after the last one given. HWND_DESKTOP and HWND_OBJECT
// (1 and 2) are no slot's. Never destroyed: other threads may look windows
// up while the process ends.
pm::dos::HandleTable<std::atomic<Window*>>& Windows() {
    static auto* table = new pm::dos::HandleTable<std::atomic<Window*>>(pm::dos::kRoundRobinHandles);
    return *table;
}

std::atomic<Window*> g_desktop{nullptr};
std::atomic<Window*> g_object{nullptr};

}  // namespace

Window* Find(HWND hwnd) {
    if (hwnd == HWND_DESKTOP) return g_desktop.load();
    if (hwnd == HWND_OBJECT) return g_object.load();
    std::atomic<Window*>* w = Windows().Get(hwnd);
    return w ? w->load(std::memory_order_acquire) : nullptr;
}

Window* Check(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) SetError(PMERR_INVALID_HWND);
    return w;
}

HWND AllocHandle(Window* w) {
    const HWND hwnd = Windows().Add(w);
    if (hwnd) w->hwnd = hwnd;
    return hwnd;
}

void FreeHandle(HWND hwnd) { Windows().Remove(hwnd); }

Window* Desktop() { return g_desktop.load(); }
Window* ObjectWindow() { return g_object.load(); }

void SetDesktop(Window* desktop, Window* object) {
    g_desktop.store(desktop);
    g_object.store(object);
}

}  // namespace pm::win
