// Presentation spaces: a handle table (index plus generation, checked on
// every use) of drawing states bound to a target surface.
#include "gpi/PSData.h"

#include <memory>
#include <mutex>
#include <vector>

#include "pmgpi.h"

namespace pm::gpi {
namespace {

// Handles look like 0x5nnn gggg: a tag, the slot index and its generation,
// so that a handle of another kind or a stale one is refused.
constexpr ULONG kTag = 0x50000000u;
constexpr ULONG kTagMask = 0xF0000000u;
constexpr ULONG kMaxSlots = 0x0FFF;

struct Slot {
    std::unique_ptr<PresentationSpace> ps;
    USHORT generation = 0;
};

std::mutex g_mutex;
std::vector<Slot> g_slots;

HPS MakeHandle(size_t index, USHORT generation) {
    return kTag | (ULONG(index + 1) << 16) | generation;
}

Slot* SlotOf(HPS hps) {
    if ((hps & kTagMask) != kTag)
        return nullptr;
    size_t index = ((hps >> 16) & kMaxSlots);
    if (index == 0 || index > g_slots.size())
        return nullptr;
    Slot& slot = g_slots[index - 1];
    if (!slot.ps || slot.generation != (hps & 0xFFFF))
        return nullptr;
    return &slot;
}

}  // namespace

HPS CreatePS(const PSTarget& target) {
    auto ps = std::make_unique<PresentationSpace>();
    ps->target = target;
    ps->color = CLR_DEFAULT;
    ps->backColor = CLR_DEFAULT;
    ps->resetColor = SYSCLR_WINDOW;
    std::lock_guard lock(g_mutex);
    size_t index = 0;
    while (index < g_slots.size() && g_slots[index].ps)
        ++index;
    if (index == g_slots.size()) {
        if (index >= kMaxSlots)
            return NULLHANDLE;
        g_slots.emplace_back();
    }
    Slot& slot = g_slots[index];
    slot.generation = USHORT(slot.generation + 1 == 0 ? 1 : slot.generation + 1);
    slot.ps = std::move(ps);
    return MakeHandle(index, slot.generation);
}

bool RetargetPS(HPS hps, const PSTarget& target) {
    std::lock_guard lock(g_mutex);
    Slot* slot = SlotOf(hps);
    if (!slot)
        return false;
    slot->ps->target = target;
    return true;
}

bool DestroyPS(HPS hps) {
    std::lock_guard lock(g_mutex);
    Slot* slot = SlotOf(hps);
    if (!slot)
        return false;
    slot->ps.reset();
    return true;
}

HWND WindowOfPS(HPS hps) {
    std::lock_guard lock(g_mutex);
    Slot* slot = SlotOf(hps);
    return slot ? slot->ps->target.hwnd : NULLHANDLE;
}

PresentationSpace* LookupPS(HPS hps) {
    std::lock_guard lock(g_mutex);
    Slot* slot = SlotOf(hps);
    return slot ? slot->ps.get() : nullptr;
}

}  // namespace pm::gpi
