// WinDefDlgProc: what a dialog does with the messages its dialog procedure
// leaves alone. Keys first: Enter presses the default button, Esc cancels,
// Tab and Shift+Tab move among the tab stops, the arrow keys move within a
// group, and a letter (with or without Alt) goes to the control whose
// mnemonic it is. Everything else goes to the frame's own procedure.
#include <string_view>
#include <vector>

#include "../Errors.h"
#include "../WindowQueries.h"
#include "Dialog.h"

namespace pm::win {

namespace {

std::vector<HWND> Items(HWND hwndDlg) {
    std::vector<HWND> items;
    for (HWND h = WinQueryWindow(hwndDlg, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) items.push_back(h);
    return items;
}

ULONG StyleOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }

bool CanFocus(HWND hwnd) { return WinIsWindowVisible(hwnd) && WinIsWindowEnabled(hwnd); }

bool IsButtonClass(HWND hwnd) {
    char cls[16] = {};
    WinQueryClassName(hwnd, sizeof cls, cls);
    return std::string_view(cls) == "#3";
}

bool IsPushButton(HWND hwnd) { return IsButtonClass(hwnd) && (StyleOf(hwnd) & BS_PRIMARYSTYLES) == BS_PUSHBUTTON; }

// The item of the dialog that holds the focus (the focus window itself or
// its ancestor among the dialog's children); -1 when the focus is elsewhere.
int FocusIndex(HWND hwndDlg, const std::vector<HWND>& items) {
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    while (focus && WinQueryWindow(focus, QW_PARENT) != hwndDlg) {
        focus = WinQueryWindow(focus, QW_PARENT);
        if (focus == HWND_DESKTOP) return -1;
    }
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == focus) return int(i);
    return -1;
}

void PostCommand(HWND hwndDlg, USHORT cmd, USHORT source) {
    WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(source, FALSE));
}

// Enter: the push button with the focus, else the default push button,
// else DID_OK.
void PressDefault(HWND hwndDlg) {
    auto items = Items(hwndDlg);
    int at = FocusIndex(hwndDlg, items);
    if (at >= 0 && IsPushButton(items[size_t(at)])) {
        WinSendMsg(items[size_t(at)], BM_CLICK, MPFROMSHORT(TRUE), nullptr);
        return;
    }
    for (HWND h : items) {
        if (IsPushButton(h) && (StyleOf(h) & BS_DEFAULT) && CanFocus(h)) {
            WinSendMsg(h, BM_CLICK, MPFROMSHORT(TRUE), nullptr);
            return;
        }
    }
    PostCommand(hwndDlg, DID_OK, CMDSRC_OTHER);
}

// Gives the focus to an item; an auto radio button reached by the arrow
// keys is also chosen, as the user expects of a group of them.
void FocusItem(HWND item, bool choose) {
    WinSetFocus(HWND_DESKTOP, item);
    if (choose && IsButtonClass(item) && (StyleOf(item) & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON)
        WinSendMsg(item, BM_CLICK, MPFROMSHORT(TRUE), nullptr);
}

// Tab and Shift+Tab: the next or previous tab stop, wrapping around.
bool MoveTab(HWND hwndDlg, int step) {
    HWND h = WinEnumDlgItem(hwndDlg, WinQueryFocus(HWND_DESKTOP), step > 0 ? EDI_NEXTTABITEM : EDI_PREVTABITEM);
    if (!h) return false;
    FocusItem(h, false);
    return true;
}

// Arrow keys: the next or previous item of the focus item's group (from a
// WS_GROUP item up to the next one), wrapping within the group.
bool MoveInGroup(HWND hwndDlg, int step) {
    auto items = Items(hwndDlg);
    int at = FocusIndex(hwndDlg, items);
    if (at < 0) return false;
    int first = at;
    while (first > 0 && !(StyleOf(items[size_t(first)]) & WS_GROUP)) --first;
    int last = at;
    while (last + 1 < int(items.size()) && !(StyleOf(items[size_t(last + 1)]) & WS_GROUP)) ++last;
    int n = last - first + 1;
    for (int k = 1; k < n; ++k) {
        HWND h = items[size_t(first + ((at - first + step * k) % n + n) % n)];
        if (CanFocus(h)) {
            char cls[16] = {};
            WinQueryClassName(h, sizeof cls, cls);
            if (std::string_view(cls) == "#5") continue;  // static texts take no focus
            FocusItem(h, true);
            return true;
        }
    }
    return false;
}

// A mnemonic: the control that claims the character is clicked if it is a
// button; a label passes the focus to the next tab stop after it.
bool Mnemonic(HWND hwndDlg, USHORT ch) {
    auto items = Items(hwndDlg);
    for (size_t i = 0; i < items.size(); ++i) {
        HWND h = items[i];
        if (!CanFocus(h) || !LONGFROMMR(WinSendMsg(h, WM_MATCHMNEMONIC, MPFROMSHORT(ch), nullptr))) continue;
        if (IsButtonClass(h)) {
            WinSetFocus(HWND_DESKTOP, h);
            WinSendMsg(h, BM_CLICK, MPFROMSHORT(TRUE), nullptr);
            return true;
        }
        for (size_t j = i + 1; j < items.size(); ++j) {
            if ((StyleOf(items[j]) & WS_TABSTOP) && CanFocus(items[j])) {
                WinSetFocus(HWND_DESKTOP, items[j]);
                return true;
            }
        }
        return true;
    }
    return false;
}

bool DialogKey(HWND hwndDlg, MPARAM mp1, MPARAM mp2) {
    USHORT fs = CHARMSG_FS(mp1);
    if (fs & KC_KEYUP) return false;
    if (fs & KC_VIRTUALKEY) {
        switch (CHARMSG_VKEY(mp2)) {
        case VK_ENTER:
        case VK_NEWLINE: PressDefault(hwndDlg); return true;
        case VK_ESC: PostCommand(hwndDlg, DID_CANCEL, CMDSRC_OTHER); return true;
        case VK_TAB: return MoveTab(hwndDlg, (fs & KC_SHIFT) ? -1 : 1);
        case VK_BACKTAB: return MoveTab(hwndDlg, -1);
        case VK_UP:
        case VK_LEFT: return MoveInGroup(hwndDlg, -1);
        case VK_DOWN:
        case VK_RIGHT: return MoveInGroup(hwndDlg, 1);
        default: break;
        }
    }
    USHORT ch = CHARMSG_CHR(mp2);
    if (ch > ' ' && !(fs & KC_CTRL)) return Mnemonic(hwndDlg, ch);
    return false;
}

}  // namespace

}  // namespace pm::win

using namespace pm::win;

// The items of a window in their order (the dialog's template order), for
// any window whose children take the focus in turn, dialog or not. Tab items
// are the visible, enabled ones with WS_TABSTOP; a group runs from a
// WS_GROUP item to the item before the next one. hwnd may be an item or a
// window inside one; with none, the next tab item is the first and the
// previous one the last.
PMAPI HWND APIENTRY WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code) {
    if (!CheckWindowHandle(hwndDlg)) return NULLHANDLE;
    if (code > EDI_PREVGROUPITEM) {
        SetError(PMERR_INVALID_FLAG);
        return NULLHANDLE;
    }
    const std::vector<HWND> items = Items(hwndDlg);
    const int n = int(items.size());
    int at = -1;
    for (HWND h = hwnd; h && h != HWND_DESKTOP && at < 0; h = WinQueryWindow(h, QW_PARENT))
        for (int i = 0; i < n; ++i)
            if (items[size_t(i)] == h) at = i;
    auto tabItem = [&](int i) { return (StyleOf(items[size_t(i)]) & WS_TABSTOP) && CanFocus(items[size_t(i)]); };
    auto wrap = [](int i, int count) { return (i % count + count) % count; };
    switch (code) {
    case EDI_FIRSTTABITEM:
        for (int i = 0; i < n; ++i)
            if (tabItem(i)) return items[size_t(i)];
        return NULLHANDLE;
    case EDI_LASTTABITEM:
        for (int i = n - 1; i >= 0; --i)
            if (tabItem(i)) return items[size_t(i)];
        return NULLHANDLE;
    case EDI_NEXTTABITEM:
    case EDI_PREVTABITEM: {
        const int step = code == EDI_NEXTTABITEM ? 1 : -1;
        const int from = at >= 0 ? at : (step > 0 ? n - 1 : 0);
        for (int k = 1; k <= n; ++k)
            if (const int i = wrap(from + step * k, n); tabItem(i)) return items[size_t(i)];
        return NULLHANDLE;
    }
    default: break;
    }
    if (at < 0) return NULLHANDLE;
    int first = at;
    while (first > 0 && !(StyleOf(items[size_t(first)]) & WS_GROUP)) --first;
    int last = at;
    while (last + 1 < n && !(StyleOf(items[size_t(last + 1)]) & WS_GROUP)) ++last;
    if (code == EDI_FIRSTGROUPITEM) return items[size_t(first)];
    if (code == EDI_LASTGROUPITEM) return items[size_t(last)];
    const int count = last - first + 1, step = code == EDI_NEXTGROUPITEM ? 1 : -1;
    for (int k = 1; k <= count; ++k)
        if (const int i = first + wrap(at - first + step * k, count); CanFocus(items[size_t(i)]))
            return items[size_t(i)];
    return NULLHANDLE;
}

PMAPI MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto st = FindDialog(hwndDlg);
    PFNWP frame = st && st->pfnFrame ? st->pfnFrame : WinDefWindowProc;
    switch (msg) {
    case WM_INITDLG: return MRFROMLONG(FALSE);
    case WM_CHAR:
        if (DialogKey(hwndDlg, mp1, mp2)) return MRFROMLONG(TRUE);
        break;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK || SHORT1FROMMP(mp1) == DID_CANCEL) {
            WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
            return nullptr;
        }
        return nullptr;
    case WM_CLOSE:
        // Closing a dialog is cancelling it; it never ends the program.
        PostCommand(hwndDlg, DID_CANCEL, CMDSRC_OTHER);
        return nullptr;
    case WM_DESTROY: {
        MRESULT mr = frame(hwndDlg, msg, mp1, mp2);
        ForgetDialog(hwndDlg);
        return mr;
    }
    default: break;
    }
    return frame(hwndDlg, msg, mp1, mp2);
}
