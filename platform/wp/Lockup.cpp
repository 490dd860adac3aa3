// The lockup and its window. The lockup screen covers the whole screen on
// top of every window and shows the desktop's background picture, read
// again whenever its file changes while locked; the password field is
// drawn by the lockup window itself, so the typed text is in no window's
// text for anyone to query.
#include "Lockup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "display/Display.h"
#include "dos/CodePage.h"
#include "gpi/Bitmap.h"
#include "pmgpi.h"
#include "pmwp.h"
#include "win/Hooks.h"
#include "Desktop.h"
#include "host/HostDesktop.h"
#include "wp/LockupPassword.h"
#include "LockupPicture.h"
#include "SystemEvents.h"

namespace pm::wp {

namespace {

constexpr char kLockupClass[] = "WPLockupScreen";
constexpr size_t kMaxPasswordChars = 128;
constexpr LONG kBoxCx = 260, kBoxCy = 84;  // the box's least width, and its height
constexpr LONG kMessageMargin = 12;        // between the box's edges and its message

constexpr char kWrongPassword[] = "Wrong password; the system stays locked.";
constexpr char kUnusableHash[] = "The stored password hash cannot be read.";

// While locked the picture file is looked at once a second (and once when
// the lockup's notices have been handled), so that a picture installed
// while the screen is up is the one it shows.
constexpr ULONG kIdWatchPicture = 1;
constexpr ULONG kWatchMs = 1000;

struct LockState {
    HWND hwnd = NULLHANDLE;
    std::string path;                     // the picture file, as the desktop keeps it
    FileStamp stamp;                      // that file when it was read
    std::optional<gpi::Surface> picture;  // at screen size
    std::optional<std::string> hash;      // the password's hash, when there is one
    std::string typed;
    std::string message;
};

LockState g_lock;

// The password box, centred in the window: as wide as its longer message
// needs in the font it is drawn in, with a margin each side.
RECTL PasswordBox(HWND hwnd) {
    RECTL rcl;
    WinQueryWindowRect(hwnd, &rcl);
    LONG cx = kBoxCx;
    if (const HPS hps = WinGetPS(hwnd)) {
        for (const char* text : {kWrongPassword, kUnusableHash}) {
            POINTL aptl[TXTBOX_COUNT]{};
            if (GpiQueryTextBox(hps, LONG(std::strlen(text)), const_cast<PCH>(text), TXTBOX_COUNT, aptl))
                cx = std::max(cx, aptl[TXTBOX_CONCAT].x + 2 * kMessageMargin);
        }
        WinReleasePS(hps);
    }
    const LONG x = (rcl.xRight - cx) / 2, y = (rcl.yTop - kBoxCy) / 2;
    return RECTL{x, y, x + cx, y + kBoxCy};
}

void PaintPasswordBox(HPS hps, const RECTL& box) {
    RECTL rcl = box;
    WinFillRect(hps, &rcl, SYSCLR_DIALOGBACKGROUND);
    POINTL ptl{box.xLeft, box.yBottom};
    GpiSetColor(hps, CLR_BLACK);
    GpiMove(hps, &ptl);
    ptl = POINTL{box.xRight - 1, box.yTop - 1};
    GpiBox(hps, DRO_OUTLINE, &ptl, 0, 0);

    RECTL rclPrompt{box.xLeft + 10, box.yTop - 26, box.xRight - 10, box.yTop - 6};
    WinDrawText(hps, -1, "Password:", &rclPrompt, CLR_BLACK, SYSCLR_DIALOGBACKGROUND, DT_LEFT | DT_VCENTER);

    RECTL rclField{box.xLeft + 10, box.yTop - 50, box.xRight - 10, box.yTop - 28};
    WinFillRect(hps, &rclField, SYSCLR_ENTRYFIELD);
    // One mark per typed character; the characters themselves are never shown.
    const std::string marks(g_lock.typed.size(), '*');
    RECTL rclText{rclField.xLeft + 4, rclField.yBottom, rclField.xRight - 4, rclField.yTop};
    WinDrawText(hps, -1, marks.c_str(), &rclText, CLR_BLACK, SYSCLR_ENTRYFIELD, DT_LEFT | DT_VCENTER);

    if (!g_lock.message.empty()) {
        RECTL rclMessage{box.xLeft + 1, box.yBottom + 4, box.xRight - 1, box.yBottom + 26};
        WinDrawText(hps, -1, g_lock.message.c_str(), &rclMessage, CLR_RED, SYSCLR_DIALOGBACKGROUND,
                    DT_CENTER | DT_VCENTER);
    }
}

void Paint(HWND hwnd) {
    RECTL rclPaint;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rclPaint);
    if (!hps) return;
    RECTL rcl = rclPaint;
    WinFillRect(hps, &rcl, CLR_BLACK);
    if (g_lock.picture) gpi::DrawSurface(hps, *g_lock.picture, &rclPaint, rclPaint);
    if (g_lock.hash) PaintPasswordBox(hps, PasswordBox(hwnd));
    WinEndPaint(hps);
}

// Reads the picture file for the screen; a missing or damaged one gives
// plain black.
void ReadPicture(int cx, int cy) {
    g_lock.stamp = StampOf(g_lock.path);
    g_lock.picture.reset();
    if (g_lock.path.empty()) return;
    std::string why;
    g_lock.picture = LoadScreenPicture(g_lock.path, cx, cy, &why);
    if (!g_lock.picture)
        std::fprintf(stderr, "pm: the lockup screen shows no picture: %s: %s\n", g_lock.path.c_str(), why.c_str());
}

// Reads the picture again when its file is not the one read before.
void CheckPicture(HWND hwnd) {
    if (g_lock.path.empty() || StampOf(g_lock.path) == g_lock.stamp) return;
    RECTL rcl;
    WinQueryWindowRect(hwnd, &rcl);
    ReadPicture(int(rcl.xRight - rcl.xLeft), int(rcl.yTop - rcl.yBottom));
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

void RepaintBox(HWND hwnd) {
    RECTL box = PasswordBox(hwnd);
    WinInvalidateRect(hwnd, &box, FALSE);
}

void TryPassword(HWND hwnd) {
    // The field holds characters of the code page; the hash is of the
    // password as the host writes it (UTF-8), as tamrind-passwd read it.
    std::string utf8 = dos::CodePageToUtf8(g_lock.typed);
    const bool right = PasswordMatches(utf8, *g_lock.hash);
    // The typed text is dropped either way; it is kept no longer than needed.
    utf8.assign(utf8.size(), '\0');
    g_lock.typed.assign(g_lock.typed.size(), '\0');
    g_lock.typed.clear();
    if (right) {
        Unlock();
        return;
    }
    g_lock.message = HashIsUsable(*g_lock.hash) ? kWrongPassword : kUnusableHash;
    WinAlarm(HWND_DESKTOP, WA_ERROR);
    RepaintBox(hwnd);
}

// A key for the password field: characters are typed, Backspace takes the
// last one back, Esc clears the field, Enter tries the password.
void PasswordKey(HWND hwnd, USHORT fs, USHORT chr, USHORT vk) {
    if (fs & KC_VIRTUALKEY) {
        switch (vk) {
        case VK_NEWLINE:
        case VK_ENTER: TryPassword(hwnd); return;
        case VK_BACKSPACE:
            if (!g_lock.typed.empty()) g_lock.typed.pop_back();
            RepaintBox(hwnd);
            return;
        case VK_ESC:
            g_lock.typed.clear();
            RepaintBox(hwnd);
            return;
        default: break;
        }
    }
    if ((fs & KC_CHAR) && chr >= 0x20 && chr <= 0xFF && !(fs & (KC_CTRL | KC_ALT)) &&
        g_lock.typed.size() < kMaxPasswordChars) {
        g_lock.typed.push_back(char(chr));
        g_lock.message.clear();
        RepaintBox(hwnd);
    }
}

MRESULT EXPENTRY LockupWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: Paint(hwnd); return MRFROMLONG(0);
    case WM_TIMER:
        if (SHORT1FROMMP(mp1) != kIdWatchPicture) break;
        CheckPicture(hwnd);
        return MRFROMLONG(0);
    case kMsgCheckLockupPicture: CheckPicture(hwnd); return MRFROMLONG(0);
    case WM_CHAR: {
        const USHORT fs = SHORT1FROMMP(mp1);
        // A key ends the lockup when it goes down: the release of the key that
        // started the lockup must not end it at once.
        if (fs & KC_KEYUP) return MRFROMLONG(TRUE);
        if (g_lock.hash)
            PasswordKey(hwnd, fs, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
        else
            Unlock();
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
        // A press, not the release: the click that chose "Lockup" ends on this screen.
        if (!g_lock.hash) Unlock();
        return MRFROMLONG(TRUE);
    case WM_CLOSE:
        // The lockup screen is not closed like a window; only Unlock ends it.
        return MRFROMLONG(0);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

bool IsKeyOrClick(ULONG msg) { return msg == WM_CHAR || (msg >= WM_MOUSEMOVE && msg <= WM_BUTTON3DBLCLK); }

}  // namespace

bool IsLocked() { return g_lock.hwnd != NULLHANDLE && WinIsWindow(NULLHANDLE, g_lock.hwnd); }

HWND LockupWindow() { return IsLocked() ? g_lock.hwnd : NULLHANDLE; }

const gpi::Surface* LockupPicture() { return IsLocked() && g_lock.picture ? &*g_lock.picture : nullptr; }

bool LockupWantsPassword() { return IsLocked() && g_lock.hash.has_value(); }

std::string LockupMessage() { return IsLocked() ? g_lock.message : std::string(); }

namespace {

// Locks this process's screen and calls its lockup hooks. A lockup begun
// here is announced to the other processes on the prefix, which lock too;
// one they announced is not announced again, and the host was told (when it
// is to be) by the process where it began.
bool Lock(HAB hab, bool fFromSystem) {
    if (IsLocked()) return true;
    WinRegisterClass(hab, kLockupClass, LockupWndProc, 0, 0);
    SWP swpScreen{};
    WinQueryWindowPos(HWND_DESKTOP, &swpScreen);
    LONG cx = swpScreen.cx, cy = swpScreen.cy;

    // The picture and the password are read anew at every lockup; the
    // picture is the desktop's background as the profile keeps it, so a
    // lockup in a new session shows what the last one installed.
    g_lock = LockState{};
    g_lock.path = StoredBackground();
    ReadPicture(int(cx), int(cy));
    g_lock.hash = LockPasswordHash();
    if (g_lock.hash && !HashIsUsable(*g_lock.hash)) {
        std::fprintf(stderr, "pm: the lockup password hash is not one crypt reads\n");
        g_lock.message = kUnusableHash;
    }

    HWND hwnd = WinCreateWindow(HWND_DESKTOP, kLockupClass, "", WS_VISIBLE, 0, 0, cx, cy, NULLHANDLE, HWND_TOP, 0,
                                nullptr, nullptr);
    if (hwnd == NULLHANDLE) {
        g_lock = LockState{};
        return false;
    }
    g_lock.hwnd = hwnd;
    WinSetFocus(HWND_DESKTOP, hwnd);
    WinStartTimer(hab, hwnd, kIdWatchPicture, kWatchMs);
    pm::win::CallLockupHooks(hwnd);
    // The notices the hooks posted are ahead of this check in the queue, so
    // a picture they install shows as soon as they have been handled.
    WinPostMsg(hwnd, kMsgCheckLockupPicture, MPVOID, MPVOID);
    if (!fFromSystem) {
        HostLockupStarted();
        AnnounceLockup();
    }
    return true;
}

void EndLock(bool fFromSystem) {
    HWND hwnd = g_lock.hwnd;
    g_lock = LockState{};
    if (hwnd != NULLHANDLE && WinIsWindow(NULLHANDLE, hwnd)) {
        WinDestroyWindow(hwnd);
        if (!fFromSystem) AnnounceUnlock();
    }
}

}  // namespace

bool LockupSystem(HAB hab) { return Lock(hab, false); }

bool LockupFromSystem() { return Lock(WinQueryAnchorBlock(HWND_DESKTOP), true); }

void UnlockFromSystem() { EndLock(true); }

bool LockupFromOutside() { return LockupSystem(WinQueryAnchorBlock(HWND_DESKTOP)); }

void Unlock() { EndLock(false); }

bool RouteInputWhileLocked(QMSG* qmsg) {
    if (!IsLocked() || !IsKeyOrClick(qmsg->msg) || qmsg->hwnd == g_lock.hwnd) return false;
    // The lockup window covers the screen from (0, 0): screen and window
    // coordinates are the same there.
    if (qmsg->msg != WM_CHAR) qmsg->mp1 = MPFROM2SHORT(qmsg->ptl.x, qmsg->ptl.y);
    qmsg->hwnd = g_lock.hwnd;
    return true;
}

}  // namespace pm::wp

PMAPI BOOL APIENTRY WinLockupSystem(HAB hab) { return pm::wp::LockupSystem(hab) ? TRUE : FALSE; }
