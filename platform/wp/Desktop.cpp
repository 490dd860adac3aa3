// The desktop window and the desktop object's settings.
//
// EnsureDesktopWindow is registered with the window manager as the library
// loads (win/Extensions.h), which calls it once the first message queue
// exists, so the desktop is there before a program creates its first window.
#include "Desktop.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "dos/Prefix.h"
#include "win/Extensions.h"
#include "dos/Settings.h"
#include "pmgpi.h"
#include "pmwp.h"
#include "win/WindowTree.h"
#include "Background.h"
#include "BackgroundLoader.h"
#include "FirstStart.h"
#include "host/HostDesktop.h"
#include "host/HostSession.h"
#include "Lockup.h"
#include "ObjectSettings.h"
#include "SystemEvents.h"
#include "WindowList.h"
#include "ModuleStart.h"

namespace pm::wp {

namespace {

constexpr char kDesktopClass[] = "WPDesktopWindow";

HWND g_hwndDesktop = NULLHANDLE;
// Until the desktop's first picture is ready: that one is also the host's
// at the start.
bool g_startPicturePending = false;
// Made from the prefix's entries when first asked for.
std::optional<DesktopObject> g_object;

void ForgetPrefix() {
    // Another prefix is another system: this one's picture goes, and the
    // other's is read from its profile when its desktop starts.
    g_object.reset();
    CancelBackgroundRequests();
    ClearBackground();
    if (HWND hwnd = DesktopWindow()) WinInvalidateRect(hwnd, nullptr, FALSE);
}

}  // namespace

void StartDesktop() {
    dos::OnPrefixReset(&ForgetPrefix);
    win::SetDesktopStart([] { EnsureDesktopWindow(); });
}

namespace {

DesktopObject& Object() {
    if (!g_object) {
        const DesktopEntries& entries = SetUpWorkplace();
        g_object =
            DesktopObject{entries.title, std::string(1, dos::BootDrive()) + ":\\", StoredBackground(), entries.handle};
    }
    return *g_object;
}

// The desktop's own pop-up menu: "Lockup now" locks the system. The menu is
// made once and shown again at every request.
void ShowDesktopMenu(HWND hwnd, LONG x, LONG y) {
    static HWND s_hwndMenu = NULLHANDLE;
    if (!s_hwndMenu || !WinIsWindow(NULLHANDLE, s_hwndMenu)) {
        s_hwndMenu = WinCreateWindow(hwnd, WC_MENU, nullptr, 0, 0, 0, 0, 0, hwnd, HWND_TOP, 0, nullptr, nullptr);
        MENUITEM mi{};
        mi.iPosition = MIT_END;
        mi.afStyle = MIS_TEXT;
        mi.id = WPMENUID_LOCKUP;
        WinSendMsg(s_hwndMenu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP("~Lockup now"));
    }
    WinPopupMenu(hwnd, hwnd, s_hwndMenu, x, y, WPMENUID_LOCKUP,
                 PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_KEYBOARD);
}

MRESULT EXPENTRY DesktopWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: {
        RECTL rclPaint, rclWindow;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rclPaint);
        if (hps) {
            WinQueryWindowRect(hwnd, &rclWindow);
            PaintBackground(hps, rclPaint, rclWindow);
            WinEndPaint(hps);
        }
        return MRFROMLONG(0);
    }
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == WPMENUID_LOCKUP) {
            LockupSystem(WinQueryAnchorBlock(hwnd));
            return MRFROMLONG(0);
        }
        return MRFROMLONG(0);
    case WM_CLOSE:
        // Closing the desktop would end the shell; it is refused.
        return MRFROMLONG(0);
    case WM_CONTEXTMENU:
        ShowDesktopMenu(hwnd, SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1)));
        return MRFROMLONG(TRUE);
    case kMsgLoadBackground: {
        // The picture is read now, so the latest content of the file shows;
        // it is decoded and scaled on the loader's thread, and this window
        // goes on with its messages until kMsgBackgroundReady brings it.
        const std::string path = QueryDesktopObject().background;
        if (path.empty()) {
            CancelBackgroundRequests();
            ClearBackground();
            WinInvalidateRect(hwnd, nullptr, TRUE);
        } else {
            RECTL rcl;
            WinQueryWindowRect(hwnd, &rcl);
            RequestBackground(hwnd, path, rcl.xRight - rcl.xLeft, rcl.yTop - rcl.yBottom);
        }
        return MRFROMLONG(0);
    }
    case kMsgBackgroundReady: {
        // A picture that cannot be shown after all leaves the picture shown
        // (or, at the start, the last one kept) and the kept background as
        // it is, for when the file is back; a result that a later request
        // overtook changes nothing.
        std::optional<LoadedBackground> loaded = TakeBackground(LONGFROMMP(mp1));
        if (!loaded) return MRFROMLONG(0);
        const bool atStart = std::exchange(g_startPicturePending, false);
        if (loaded->picture) {
            SetBackground(std::move(*loaded->picture), !loaded->fromKept, std::move(loaded->source));
            if (atStart) HostDesktopStarted(loaded->path);
        } else {
            const char* instead = BackgroundPicture() ? "; the desktop keeps the picture it shows"
                                  : loaded->kept      ? "; the last picture shown is shown instead"
                                                      : "";
            std::fprintf(stderr, "pm: desktop background %s cannot be shown: %s%s\n", loaded->path.c_str(),
                         loaded->error.c_str(), instead);
            if (!BackgroundPicture() && loaded->kept) SetBackground(std::move(*loaded->kept), false);
        }
        WinInvalidateRect(hwnd, nullptr, TRUE);
        return MRFROMLONG(0);
    }
    case kMsgBackgroundKept: BackgroundKept(ULONG(LONGFROMMP(mp1))); return MRFROMLONG(0);
    case WM_DESTROY: CancelBackgroundRequests(); break;
    }
    if (HandleSystemEvent(hwnd, msg, mp1, mp2)) return MRFROMLONG(0);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

HWND DesktopWindow() {
    return g_hwndDesktop != NULLHANDLE && WinIsWindow(NULLHANDLE, g_hwndDesktop) ? g_hwndDesktop : NULLHANDLE;
}

HWND EnsureDesktopWindow() {
    if (HWND hwnd = DesktopWindow()) return hwnd;
    // Every start of the desktop reads its settings anew from the profiles,
    // whatever an earlier desktop of this process showed.
    g_object.reset();
    const DesktopObject& object = Object();
    HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
    WinRegisterClass(hab, kDesktopClass, DesktopWndProc, CS_SIZEREDRAW, 0);
    SWP swpScreen{};
    WinQueryWindowPos(HWND_DESKTOP, &swpScreen);
    LONG cx = swpScreen.cx, cy = swpScreen.cy;
    g_hwndDesktop = WinCreateWindow(HWND_DESKTOP, kDesktopClass, object.title.c_str(), WS_VISIBLE | WS_CLIPSIBLINGS, 0,
                                    0, cx, cy, NULLHANDLE, HWND_BOTTOM, 0, nullptr, nullptr);
    StartHostSession();
    if (g_hwndDesktop) {
        // Beneath every other window, whatever z-order they ask for.
        win::SetBottomMost(g_hwndDesktop);
        InstallDesktopInputHook(g_hwndDesktop);
        StartSystemEvents();
        if (object.background.empty())
            ClearBackground();
        else
            g_startPicturePending = WinPostMsg(g_hwndDesktop, kMsgLoadBackground, MPVOID, MPVOID);
    }
    return g_hwndDesktop;
}

DesktopObject QueryDesktopObject() { return Object(); }

std::string StoredBackground() {
    const std::optional<std::string> kept = QueryObjectSetting(kDesktopObjectId, kBackgroundKey);
    return kept ? kept->substr(0, kept->find(',')) : std::string();
}

void SetDesktopObject(const DesktopObject& object, bool repaint) {
    Object() = object;
    if (HWND hwnd = DesktopWindow()) {
        WinSetWindowText(hwnd, object.title.c_str());
        if (repaint) WinInvalidateRect(hwnd, nullptr, FALSE);
    }
}

}  // namespace pm::wp
