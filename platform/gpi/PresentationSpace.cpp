// Presentation spaces: drawing states bound to a target surface, reached by
// checked handles.
#include "PSData.h"

#include "dos/HandleTable.h"
#include "pmgpi.h"

namespace pm::gpi {
namespace {

pm::dos::HandleTable<std::unique_ptr<PresentationSpace>>& Spaces() {
    static pm::dos::HandleTable<std::unique_ptr<PresentationSpace>> table(pm::dos::TaggedHandles(0x50000000u));
    return table;
}

}  // namespace

HPS CreatePS(const PSTarget& target) {
    auto ps = std::make_unique<PresentationSpace>();
    ps->target = target;
    ps->color = CLR_DEFAULT;
    ps->backColor = CLR_DEFAULT;
    ps->resetColor = SYSCLR_WINDOW;
    return Spaces().Add(std::move(ps));
}

// Swaps only the target: the handle, colours and other drawing state carry over. An unknown handle
// changes nothing and returns false.
bool RetargetPS(HPS hps, const PSTarget& target) {
    PresentationSpace* ps = Spaces().Object(hps);
    if (!ps) return false;
    ps->target = target;
    return true;
}

bool DestroyPS(HPS hps) { return Spaces().Remove(hps); }

HWND WindowOfPS(HPS hps) {
    PresentationSpace* ps = Spaces().Object(hps);
    return ps ? ps->target.hwnd : NULLHANDLE;
}

// The space still belongs to the table, so the address must not be kept past DestroyPS. Callers
// test for null, as WinDrawPointer does.
PresentationSpace* LookupPS(HPS hps) { return Spaces().Object(hps); }

}  // namespace pm::gpi
