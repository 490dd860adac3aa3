// Window classes. One table for the process: PM's classes are registered on
// an anchor block, but every anchor block of a process sees the same ones.
#include "Classes.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "AnchorBlock.h"
#include "Errors.h"
#include "Queue.h"
#include "Handles.h"
#include "Window.h"
#include "SystemClasses.h"

namespace pm::win {
namespace {

// Guards g_classes. Entries are never erased, so a class pointer handed out stays valid after the
// lock is released.
std::mutex g_classLock;
std::map<std::string, std::unique_ptr<WindowClass>> g_classes;

// True for the WC_* values, which are integers in pointer form: 0xFFFF0003 >> 16 is 0xFFFF. Such a
// value must never be dereferenced.
bool IsIntAtom(PCSZ psz) { return (uintptr_t(psz) >> 16) == 0xFFFFu; }

WindowClass* Register(const std::string& name, PFNWP pfn, ULONG flStyle, ULONG cbWindowData) {
    std::lock_guard lock(g_classLock);
    auto& slot = g_classes[name];
    // Windows keep a pointer to their class, so a class registered again is
    // updated in place rather than replaced.
    if (!slot) slot = std::make_unique<WindowClass>();
    slot->name = name;
    slot->pfn = pfn;
    slot->flStyle = flStyle;
    slot->cbWindowData = cbWindowData;
    return slot.get();
}

}  // namespace

std::string ClassNameOf(PCSZ pszClass) {
    if (!pszClass) return {};
    // Keeps the low 16 bits as decimal, so 0xFFFF0003 becomes "#3", the same key that the plain
    // string "#3" gives.
    if (IsIntAtom(pszClass)) return "#" + std::to_string(uintptr_t(pszClass) & 0xFFFFu);
    return pszClass;
}

const WindowClass* FindClass(PCSZ pszClass) {
    if (!pszClass) return nullptr;
    const std::string name = ClassNameOf(pszClass);
    std::lock_guard lock(g_classLock);
    auto it = g_classes.find(name);
    return it == g_classes.end() ? nullptr : it->second.get();
}

void RegisterSystemClasses() {
    // The table ends at the row whose pszClass is null.
    for (const SystemClass* c = aSystemClasses; c->pszClass; ++c)
        Register(ClassNameOf(c->pszClass), c->pfn, c->flStyle, c->cbWindowData);
}

// Goes by the class's style bit, not its name, so a program's own class registered with CS_FRAME
// counts too.
bool IsFrame(const Window* w) { return w && w->cls && (w->cls->flStyle & CS_FRAME); }

}  // namespace pm::win

using namespace pm::win;

PMAPI BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
    // The calling thread needs an anchor block; NULLHANDLE is accepted in place of its handle.
    if (!CurrentAnchorBlock() || (hab != NULLHANDLE && hab != CurrentAnchorBlock()->hab)) {
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    // The atom test comes first because reading the first character of a WC_* value would follow
    // an integer as an address.
    if (!pszClassName || (!IsIntAtom(pszClassName) && !*pszClassName)) {
        SetError(PMERR_INVALID_ATOM_NAME);
        return FALSE;
    }
    if (!pfnWndProc) {
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    Register(ClassNameOf(pszClassName), pfnWndProc, flStyle, cbWindowData);
    return TRUE;
}

PMAPI BOOL APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch) {
    Window* w = Check(hwnd);
    if (!w || !pch || cchMax <= 0) {
        // For a bad handle, Check has already set the error.
        if (w) SetError(PMERR_INVALID_PARAMETER);
        return 0;
    }
    const std::string& name = w->cls->name;
    // One byte is kept for the terminating zero: with cchMax 3, "#12" is cut to "#1" and 2 is
    // returned.
    const size_t n = std::min(name.size(), size_t(cchMax - 1));
    std::memcpy(pch, name.data(), n);
    pch[n] = 0;
    return BOOL(n);
}
