// Input: raw events from the display become PM messages on the queue of the
// window concerned. Translation runs on a thread that looks at its queue, so
// hit-testing and activation see the tree as the window threads leave it.
//
// Mouse: the capture window, else the visible window under the pointer;
// events over a disabled window (or one inside a disabled window) are
// dropped. A button press activates the top-level frame under it (bringing
// it to the top) before WM_BUTTONnDOWN is queued; a second press of the same
// button on the same window within SV_DBLCLKTIME and SV_CXDBLCLK/SV_CYDBLCLK
// is WM_BUTTONnDBLCLK (to the capture window, if there is one). A release over the window that was pressed is followed
// by WM_BUTTONnCLICK, and for button 2 by WM_CONTEXTMENU (fPointer TRUE).
// Keys: WM_CHAR to the focus window, else to the active window; Shift+F10
// and the context-menu key give WM_CONTEXTMENU (fPointer FALSE) instead. The
// release of a key pressed and released with nothing else between carries
// KC_LONEKEY.
#include "TranslateInput.h"

#include <atomic>
#include <cstdlib>
#include <set>

#include "dos/Clock.h"
#include "AnchorBlock.h"
#include "Classes.h"
#include "Handles.h"
#include "MousePointer.h"
#include "Queue.h"
#include "Timers.h"
#include "Tree.h"
#include "Window.h"
#include "win/Input.h"

namespace pm::win {
namespace {

std::deque<InputEvent> g_raw;                 // guarded by g_lock
USHORT g_modifiers = 0;                       // KC_SHIFT / KC_CTRL / KC_ALT held down
bool g_altDown = false, g_altGrDown = false;  // which of the keys that give KC_ALT are held
std::set<USHORT> g_keysDown;
USHORT g_loneKey = 0;  // the key last pressed while no other was, until another key or a button goes down

struct ButtonState {
    HWND hwndDown = NULLHANDLE;
    POINTL ptDown{0, 0};
    int64_t timeDown = -1;
    HWND hwndLastDown = NULLHANDLE;  // for double clicks
    POINTL ptLastDown{0, 0};
    int64_t timeLastDown = -1000000;
};
ButtonState g_buttons[4];

const ULONG kDown[4] = {0, WM_BUTTON1DOWN, WM_BUTTON2DOWN, WM_BUTTON3DOWN};
const ULONG kUp[4] = {0, WM_BUTTON1UP, WM_BUTTON2UP, WM_BUTTON3UP};
const ULONG kDblClk[4] = {0, WM_BUTTON1DBLCLK, WM_BUTTON2DBLCLK, WM_BUTTON3DBLCLK};
const ULONG kClick[4] = {0, WM_BUTTON1CLICK, WM_BUTTON2CLICK, WM_BUTTON3CLICK};

void QueueInput(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Queue* q = w->queue ? w->queue : CurrentQueue();
    if (!q) return;
    std::lock_guard lock(g_lock);
    q->input.push_back(QMSG{w->hwnd, msg, mp1, mp2, clock::TickMs(), PointerPos(), 0});
    ++g_wakeCount;
    g_wake.notify_all();
}

bool Near(POINTL a, POINTL b) {
    return std::abs(a.x - b.x) <= WinQuerySysValue(HWND_DESKTOP, SV_CXDBLCLK) &&
           std::abs(a.y - b.y) <= WinQuerySysValue(HWND_DESKTOP, SV_CYDBLCLK);
}

bool Enabled(const Window* w) {
    for (; w; w = w->parent)
        if (w->style & WS_DISABLED) return false;
    return true;
}

Window* MouseTarget(POINTL pt) {
    if (Window* cap = Find(WinQueryCapture(HWND_DESKTOP))) return cap;
    POINTL p = pt;
    Window* w = Find(WinWindowFromPoint(HWND_DESKTOP, &p, TRUE));
    if (!w) w = Desktop();
    return (w && Enabled(w)) ? w : nullptr;
}

void TranslateMouse(const InputEvent& ev) {
    SetPointerPos(ev.ptl);
    Window* w = MouseTarget(ev.ptl);
    if (!w) return;
    const int b = (ev.button >= 1 && ev.button <= 3) ? ev.button : 1;
    if (ev.kind == InputKind::ButtonDown) {
        // Activation first, so the press arrives at a frame that is on top.
        Window* top = TopLevelOf(w);
        if (top && IsFrame(top) && WinQueryActiveWindow(HWND_DESKTOP) != top->hwnd) {
            const HWND hwnd = w->hwnd;
            WinSetActiveWindow(HWND_DESKTOP, top->hwnd);
            if (!(w = Find(hwnd))) return;
        }
    }
    const POINTL o = ScreenOrigin(w);
    const MPARAM mp1 = MPFROM2SHORT(ev.ptl.x - o.x, ev.ptl.y - o.y);
    const MPARAM mp2 = MPFROM2SHORT(0, g_modifiers);
    const int64_t now = Now64();
    ButtonState& bs = g_buttons[b];
    switch (ev.kind) {
    case InputKind::MouseMove: QueueInput(w, WM_MOUSEMOVE, mp1, mp2); break;
    case InputKind::ButtonDown: {
        g_loneKey = 0;
        // Two presses make a double click when they land on the same window,
        // even if a capture (a menu the first one opened) takes the second.
        POINTL ptUnder = ev.ptl;
        const HWND under = WinWindowFromPoint(HWND_DESKTOP, &ptUnder, TRUE);
        const bool dbl = bs.hwndLastDown == under &&
                         now - bs.timeLastDown <= WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME) &&
                         Near(bs.ptLastDown, ev.ptl);
        QueueInput(w, dbl ? kDblClk[b] : kDown[b], mp1, mp2);
        bs.hwndDown = w->hwnd;
        bs.ptDown = ev.ptl;
        bs.timeDown = now;
        // A double click does not start another one.
        bs.hwndLastDown = dbl ? NULLHANDLE : under;
        bs.ptLastDown = ev.ptl;
        bs.timeLastDown = now;
        break;
    }
    case InputKind::ButtonUp:
        QueueInput(w, kUp[b], mp1, mp2);
        if (bs.hwndDown == w->hwnd && Near(bs.ptDown, ev.ptl)) {
            QueueInput(w, kClick[b], mp1, mp2);
            if (b == 2) QueueInput(w, WM_CONTEXTMENU, mp1, MPFROM2SHORT(0, TRUE));
        }
        bs.hwndDown = NULLHANDLE;
        break;
    case InputKind::Key: break;
    }
}

USHORT ModifierOf(USHORT vk) {
    switch (vk) {
    case VK_SHIFT: return KC_SHIFT;
    case VK_CTRL: return KC_CTRL;
    case VK_ALT:
    case VK_ALTGRAF: return KC_ALT;
    default: return 0;
    }
}

void TranslateKey(const InputEvent& ev) {
    const bool up = ev.fs & KC_KEYUP;
    if (USHORT m = ModifierOf(ev.vk)) g_modifiers = up ? USHORT(g_modifiers & ~m) : USHORT(g_modifiers | m);
    if (ev.vk == VK_ALT) g_altDown = !up;
    if (ev.vk == VK_ALTGRAF) g_altGrDown = !up;
    USHORT held = g_modifiers;
    // AltGr is a shift of the layout's characters: what it types is text, not
    // an Alt command, so the character comes without KC_ALT (controls take
    // it as typed). The AltGr key itself, and other keys with it, keep it.
    if (ev.chr && !ev.vk && g_altGrDown && !g_altDown) held = USHORT(held & ~KC_ALT);
    USHORT fs = USHORT(ev.fs | held);
    if (ev.chr) fs |= KC_CHAR;
    if (ev.vk) fs |= KC_VIRTUALKEY;
    if (ev.scan) fs |= KC_SCANCODE;
    const USHORT key = ev.vk ? USHORT(0x1000 | ev.vk) : ev.chr ? ev.chr : USHORT(0x2000 | ev.scan);
    if (up) {
        g_keysDown.erase(key);
        if (key == g_loneKey) fs |= KC_LONEKEY;
        g_loneKey = 0;
    } else if (!g_keysDown.insert(key).second) {
        fs |= KC_PREVDOWN;
    } else {
        g_loneKey = g_keysDown.size() == 1 ? key : 0;
    }
    Window* w = Find(WinQueryFocus(HWND_DESKTOP));
    if (!w) w = Find(WinQueryActiveWindow(HWND_DESKTOP));
    if (!w) return;
    const bool contextKey = (ev.vk == VK_F10 && (fs & KC_SHIFT)) || (!ev.vk && !ev.chr && ev.scan == kScanContextMenu);
    if (contextKey && !up) {
        QueueInput(w, WM_CONTEXTMENU, nullptr, MPFROM2SHORT(0, FALSE));
        return;
    }
    QueueInput(w, WM_CHAR, MPFROMSH2CH(fs, 1, ev.scan), MPFROM2SHORT(ev.chr, ev.vk));
}

}  // namespace

bool TranslateNextInput() {
    InputEvent ev;
    {
        std::lock_guard lock(g_lock);
        if (g_raw.empty()) return false;
        ev = g_raw.front();
        g_raw.pop_front();
    }
    if (!Desktop()) return true;
    if (ev.kind == InputKind::Key)
        TranslateKey(ev);
    else
        TranslateMouse(ev);
    return true;
}

void PostInput(const InputEvent& ev) {
    std::lock_guard lock(g_lock);
    g_raw.push_back(ev);
    ++g_wakeCount;
    g_wake.notify_all();
}

}  // namespace pm::win
