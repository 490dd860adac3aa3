// Accelerator tables: loaded from the program's resources, attached to a
// frame (or to the queue, for hwndFrame NULLHANDLE), and matched against
// WM_CHAR messages by WinTranslateAccel.
//
// A table handle is (generation << 16) | slot, checked on every use, so a
// destroyed table's handle fails instead of reaching another table.
#include <map>
#include <mutex>
#include <vector>

#include "res/Resources.h"
#include "../Errors.h"
#include "../WindowQueries.h"

namespace pm::win {

namespace {

struct AccelTable {
    USHORT generation = 0;
    bool used = false;
    std::vector<res::AccelEntry> entries;
};

std::mutex g_accelLock;
std::vector<AccelTable> g_tables(1);    // slot 0 is never a table
std::map<HWND, HACCEL> g_windowTables;  // frame -> table
std::map<HMQ, HACCEL> g_queueTables;    // the tables of whole queues

AccelTable* FindTable(HACCEL haccel) {
    size_t slot = haccel & 0xFFFF;
    if (slot == 0 || slot >= g_tables.size()) return nullptr;
    AccelTable& t = g_tables[slot];
    if (!t.used || t.generation != USHORT(haccel >> 16)) return nullptr;
    return &t;
}

HACCEL AddTable(std::vector<res::AccelEntry> entries) {
    size_t slot = 1;
    while (slot < g_tables.size() && g_tables[slot].used) ++slot;
    if (slot == g_tables.size()) g_tables.emplace_back();
    if (slot > 0xFFFF) return NULLHANDLE;
    AccelTable& t = g_tables[slot];
    t.used = true;
    t.generation = USHORT(t.generation + 1);
    if (t.generation == 0) t.generation = 1;
    t.entries = std::move(entries);
    return (HACCEL(t.generation) << 16) | HACCEL(slot);
}

// Does one entry match the key? Characters are compared exactly as typed
// (a table lists "O" and "o" apart); the Ctrl and Alt states must agree,
// and Shift too except for characters, where Shift is part of the character.
bool Matches(const res::AccelEntry& e, USHORT fs, USHORT chr, USHORT vk, UCHAR scan) {
    bool wantShift = e.fs & AF_SHIFT, wantCtrl = e.fs & AF_CONTROL, wantAlt = e.fs & AF_ALT;
    bool hasShift = fs & KC_SHIFT, hasCtrl = fs & KC_CTRL, hasAlt = fs & KC_ALT;
    if (wantCtrl != hasCtrl || wantAlt != hasAlt) return false;
    if (e.fs & AF_LONEKEY) return (fs & KC_LONEKEY) && vk == e.key;
    if (e.fs & AF_VIRTUALKEY) return (fs & KC_VIRTUALKEY) && vk == e.key && wantShift == hasShift;
    if (e.fs & AF_SCANCODE) return (fs & KC_SCANCODE) && scan == e.key && wantShift == hasShift;
    if (e.fs & AF_CHAR) return chr != 0 && chr == e.key && (!wantShift || hasShift);
    return false;
}

}  // namespace

}  // namespace pm::win

using namespace pm::win;

PMAPI HACCEL APIENTRY WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable) {
    (void)hab;
    pm::res::AccelTemplate tpl;
    if (!pm::res::LoadAccel(hmod, idAccelTable, &tpl)) {
        SetError(PMERR_RESOURCE_NOT_FOUND);
        return NULLHANDLE;
    }
    std::lock_guard lock(g_accelLock);
    return AddTable(std::move(tpl.entries));
}

PMAPI BOOL APIENTRY WinDestroyAccelTable(HACCEL haccel) {
    std::lock_guard lock(g_accelLock);
    AccelTable* t = FindTable(haccel);
    if (!t) {
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    t->used = false;
    t->entries.clear();
    // Nobody keeps a destroyed table.
    std::erase_if(g_windowTables, [&](const auto& kv) { return kv.second == haccel; });
    std::erase_if(g_queueTables, [&](const auto& kv) { return kv.second == haccel; });
    return TRUE;
}

PMAPI BOOL APIENTRY WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame) {
    (void)hab;
    std::lock_guard lock(g_accelLock);
    if (haccel && !FindTable(haccel)) {
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hwndFrame) {
        if (!IsWindowHandle(hwndFrame)) {
            SetError(PMERR_INVALID_HWND);
            return FALSE;
        }
        if (haccel)
            g_windowTables[hwndFrame] = haccel;
        else
            g_windowTables.erase(hwndFrame);
    } else {
        HMQ hmq = CallerQueueHandle();
        if (!hmq) {
            SetError(PMERR_NO_MSG_QUEUE);
            return FALSE;
        }
        if (haccel)
            g_queueTables[hmq] = haccel;
        else
            g_queueTables.erase(hmq);
    }
    return TRUE;
}

PMAPI HACCEL APIENTRY WinQueryAccelTable(HAB hab, HWND hwndFrame) {
    (void)hab;
    std::lock_guard lock(g_accelLock);
    if (hwndFrame) {
        auto it = g_windowTables.find(hwndFrame);
        // A stale entry (the frame died and its handle is gone) answers nothing.
        if (it == g_windowTables.end() || !IsWindowHandle(hwndFrame) || !FindTable(it->second)) return NULLHANDLE;
        return it->second;
    }
    auto it = g_queueTables.find(CallerQueueHandle());
    return it == g_queueTables.end() ? NULLHANDLE : it->second;
}

PMAPI BOOL APIENTRY WinTranslateAccel(HAB hab, HWND hwnd, HACCEL haccel, PQMSG pqmsg) {
    (void)hab;
    if (!pqmsg || pqmsg->msg != WM_CHAR) return FALSE;
    USHORT fs = CHARMSG_FS(pqmsg->mp1);
    if (fs & KC_KEYUP) return FALSE;  // a key is translated when it goes down
    USHORT chr = CHARMSG_CHR(pqmsg->mp2), vk = CHARMSG_VKEY(pqmsg->mp2);
    UCHAR scan = CHAR4FROMMP(pqmsg->mp1);
    pm::res::AccelEntry hit{};
    {
        std::lock_guard lock(g_accelLock);
        AccelTable* t = FindTable(haccel);
        if (!t) return FALSE;
        bool found = false;
        for (const auto& e : t->entries) {
            if (Matches(e, fs, chr, vk, scan)) {
                hit = e;
                found = true;
                break;
            }
        }
        if (!found) return FALSE;
    }
    // The command goes to the frame's client, or to the window itself when
    // it has none (a dialog); a system command goes to the frame.
    HWND target = hwnd;
    if (!(hit.fs & AF_SYSCOMMAND)) {
        if (HWND client = WinWindowFromID(hwnd, FID_CLIENT)) target = client;
    }
    // The message is rewritten in place: the loop then dispatches the command.
    pqmsg->hwnd = target;
    pqmsg->msg = (hit.fs & AF_SYSCOMMAND) ? WM_SYSCOMMAND : (hit.fs & AF_HELP) ? WM_HELP : WM_COMMAND;
    pqmsg->mp1 = MPFROMSHORT(hit.cmd);
    pqmsg->mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
    return TRUE;
}
