// The Window List and the desktop's input hook.
#include "WindowList.h"

#include <algorithm>

#include "win/Hooks.h"
#include "win/SwitchList.h"
#include "Lockup.h"
#include "SystemEvents.h"

namespace pm::wp {

namespace {

constexpr char kWindowListClass[] = "WPWindowList";
constexpr char kWindowListTitle[] = "Window List";
constexpr USHORT kListBoxId = 1;
constexpr LONG kListCx = 280, kItemCy = 18, kMaxItemsShown = 12;

HWND g_hwndFrame = NULLHANDLE;
// The entries the list shows, this process's first; an item's handle is
// its index here.
std::vector<SystemSwitchEntry> g_shown;

// The anchor block and queue the hook was set with, kept because WinReleaseHook has to be given
// the same pair.
struct HookPlace {
    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
};
HookPlace g_hook;

bool Shown(const SWCNTRL& c) {
    return c.uchVisibility != SWL_INVISIBLE && c.hwnd != NULLHANDLE && WinIsWindow(NULLHANDLE, c.hwnd);
}

// The list holds the entries of every process of the system: this one's,
// then those of the others on the prefix.
void FillList(HWND hwndList) {
    WinSendMsg(hwndList, LM_DELETEALL, nullptr, nullptr);
    g_shown.clear();
    for (const win::SwitchEntry& e : win::SwitchEntries())
        if (Shown(e.control)) g_shown.push_back(SystemSwitchEntry{0, e.hsw, e.control.szSwtitle});
    for (SystemSwitchEntry& e : OtherProcessesSwitchEntries()) g_shown.push_back(std::move(e));
    for (size_t i = 0; i < g_shown.size(); ++i) {
        const LONG index =
            LONGFROMMR(WinSendMsg(hwndList, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(g_shown[i].title.c_str())));
        // The handle ties the row to its place in g_shown. Should one insertion fail, later rows
        // move up but still lead to the right entry, which the row number alone would not.
        if (index >= 0) WinSendMsg(hwndList, LM_SETITEMHANDLE, MPFROMSHORT(index), MPFROMLONG(LONG(i)));
    }
    // Selecting the first row gives Enter something to choose as soon as the list appears.
    if (LONGFROMMR(WinSendMsg(hwndList, LM_QUERYITEMCOUNT, nullptr, nullptr)) > 0)
        WinSendMsg(hwndList, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
}

void ChooseSelected(HWND hwndList) {
    const LONG index = LONGFROMMR(WinSendMsg(hwndList, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr));
    if (index < 0) return;
    const size_t i = size_t(LONGFROMMR(WinSendMsg(hwndList, LM_QUERYITEMHANDLE, MPFROMSHORT(index), nullptr)));
    // A negative handle turns into a huge size_t, so this one test refuses it as well as an index
    // past the end.
    if (i >= g_shown.size()) return;
    // A copy, so that the choice holds even if g_shown is refilled before the switch is made.
    const SystemSwitchEntry chosen = g_shown[i];
    // The list goes first, so that the chosen frame is what stays active.
    CloseWindowList();
    if (chosen.pid == 0)
        SwitchToEntry(chosen.hsw);
    else
        SwitchToOtherProcessEntry(chosen.pid, chosen.hsw);
}

MRESULT EXPENTRY WindowListProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        // Made with no size; WM_SIZE stretches it over the client. LS_NOADJUSTPOS keeps the list
        // box from rounding its height to whole items, which would leave a gap.
        WinCreateWindow(hwnd, WC_LISTBOX, "", WS_VISIBLE | LS_NOADJUSTPOS, 0, 0, 0, 0, hwnd, HWND_TOP, kListBoxId,
                        nullptr, nullptr);
        return MRFROMLONG(FALSE);
    case WM_SIZE:
        WinSetWindowPos(WinWindowFromID(hwnd, kListBoxId), HWND_TOP, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2),
                        SWP_MOVE | SWP_SIZE);
        return MRFROMLONG(0);
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == kListBoxId && SHORT2FROMMP(mp1) == LN_ENTER)
            ChooseSelected(WinWindowFromID(hwnd, kListBoxId));
        return MRFROMLONG(0);
    case WM_CHAR:
        // The list box hands on the keys it does not use; Esc closes the list.
        if (!(SHORT1FROMMP(mp1) & KC_KEYUP) && (SHORT1FROMMP(mp1) & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_ESC) {
            CloseWindowList();
            return MRFROMLONG(TRUE);
        }
        break;
    // Closing goes through CloseWindowList so that g_hwndFrame is cleared too; PM's default
    // handling would post WM_QUIT to the queue.
    case WM_CLOSE: CloseWindowList(); return MRFROMLONG(0);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// True for the release as well as the press; the caller tells them apart by KC_KEYUP.
bool IsCtrlEsc(const QMSG& q) {
    const USHORT fs = SHORT1FROMMP(q.mp1);
    return q.msg == WM_CHAR && (fs & KC_CTRL) && (fs & KC_VIRTUALKEY) && SHORT2FROMMP(q.mp2) == VK_ESC;
}

BOOL EXPENTRY DesktopInputHook(HAB, PQMSG pqmsg, ULONG) {
    // FALSE lets the message go on to its window, TRUE swallows it. The lockup's routing runs
    // first for each message, and while the system is locked Ctrl+Esc never gets as far as showing
    // the list.
    if (!pqmsg || RouteInputWhileLocked(pqmsg) || IsLocked()) return FALSE;
    if (IsCtrlEsc(*pqmsg)) {
        // Both the press and the release are taken; the press shows the list.
        if (!(SHORT1FROMMP(pqmsg->mp1) & KC_KEYUP)) ShowWindowList();
        return TRUE;
    }
    return FALSE;
}

}  // namespace

void InstallDesktopInputHook(HWND hwndDesktop) {
    const HMQ hmq = HMQ(WinQueryWindowULong(hwndDesktop, QWL_HMQ));
    const HAB hab = WinQueryAnchorBlock(hwndDesktop);
    // A repeated call for the same queue must stop here, or the hook would be set on it twice.
    if (hmq == NULLHANDLE || (hmq == g_hook.hmq && hab == g_hook.hab)) return;
    if (g_hook.hmq != NULLHANDLE) WinReleaseHook(g_hook.hab, g_hook.hmq, HK_INPUT, PFN(DesktopInputHook), NULLHANDLE);
    // If setting fails, the empty HookPlace records that no hook is in place, so a later call for
    // the same queue tries again.
    if (WinSetHook(hab, hmq, HK_INPUT, PFN(DesktopInputHook), NULLHANDLE))
        g_hook = HookPlace{hab, hmq};
    else
        g_hook = HookPlace{};
}

HWND WindowListFrame() {
    return g_hwndFrame != NULLHANDLE && WinIsWindow(NULLHANDLE, g_hwndFrame) ? g_hwndFrame : NULLHANDLE;
}

HWND WindowListBox() {
    HWND frame = WindowListFrame();
    return frame ? WinWindowFromID(WinWindowFromID(frame, FID_CLIENT), kListBoxId) : NULLHANDLE;
}

HWND ShowWindowList() {
    HWND frame = WindowListFrame();
    if (!frame) {
        const HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
        WinRegisterClass(hab, kWindowListClass, WindowListProc, 0, 0);
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
        HWND hwndClient = NULLHANDLE;
        // Created without WS_VISIBLE: the frame appears only with the SWP_SHOW below, when it is
        // filled, sized and centred.
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kWindowListClass, kWindowListTitle, 0, NULLHANDLE, 0,
                                   &hwndClient);
        if (!frame) return NULLHANDLE;
        g_hwndFrame = frame;
    }
    HWND hwndList = WindowListBox();
    FillList(hwndList);
    const LONG cItems = LONGFROMMR(WinSendMsg(hwndList, LM_QUERYITEMCOUNT, nullptr, nullptr));
    const LONG cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // Room for 3 to 12 rows: 1 item gives 3 * 18 = 54, 5 give 90 and 40 give 216, with the rest
    // reached by scrolling. Title bar, both borders and 4 more are added to that.
    const LONG cy = std::clamp<LONG>(cItems, 3, kMaxItemsShown) * kItemCy +
                    WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) + 2 * WinQuerySysValue(HWND_DESKTOP, SV_CYDLGFRAME) +
                    4;
    WinSetWindowPos(frame, HWND_TOP, (cxScreen - kListCx) / 2, (cyScreen - cy) / 2, kListCx, cy,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    WinSetFocus(HWND_DESKTOP, hwndList);
    return frame;
}

void CloseWindowList() {
    HWND frame = WindowListFrame();
    // Cleared before the window is destroyed, so code that runs during the destruction already
    // finds no list.
    g_hwndFrame = NULLHANDLE;
    if (frame) WinDestroyWindow(frame);
}

bool SwitchToEntry(HSWITCH hsw) {
    const std::vector<win::SwitchEntry> entries = win::SwitchEntries();
    auto it = std::find_if(entries.begin(), entries.end(), [&](const win::SwitchEntry& e) { return e.hsw == hsw; });
    if (it == entries.end() || !WinIsWindow(NULLHANDLE, it->control.hwnd)) return false;
    const HWND hwnd = it->control.hwnd;
    ULONG fl = SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE;
    // SWP_RESTORE is added only for a minimised frame, since it would also take a maximised one
    // back to its normal size.
    if (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED) fl |= SWP_RESTORE;
    // The zeros are ignored, as neither SWP_MOVE nor SWP_SIZE is set; the frame keeps its place.
    WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, fl);
    WinSetActiveWindow(HWND_DESKTOP, hwnd);
    return true;
}

}  // namespace pm::wp
