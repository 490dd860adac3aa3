// The notebook (WC_NOTEBOOK): pages in order, each with an optional major
// or minor tab, a status line and an application window shown while the
// page is on top (sized to the page area with BKA_AUTOPAGESIZE, and shown
// again should it be hidden meanwhile). Pages turn
// by BKM_TURNTOPAGE, a click on a tab, the page buttons, Alt+PageUp and
// Alt+PageDown, the arrow keys on the focused tab, or a tab's mnemonic; the
// owner hears BKN_PAGESELECTED after every turn.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../SystemClasses.h"
#include "ControlSupport.h"
#include "Notebook.h"

namespace pm::win {

namespace {

using namespace controls;

BookState& State(HWND hwnd) { return *StateOf<BookState>(hwnd); }

void Redraw(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

// The page area in the coordinates of the page window's parent.
RECTL PageAreaFor(HWND hwndBook, HWND hwndPage, const RECTL& rcl) {
    HWND hwndParent = WinQueryWindow(hwndPage, QW_PARENT);
    if (hwndParent == hwndBook) return rcl;
    POINTL aptl[2] = {{rcl.xLeft, rcl.yBottom}, {rcl.xRight, rcl.yTop}};
    WinMapWindowPoints(hwndBook, hwndParent, aptl, 2);
    return RECTL{aptl[0].x, aptl[0].y, aptl[1].x, aptl[1].y};
}

// Sizes (BKA_AUTOPAGESIZE) and shows the top page's window.
void ShowTopWindow(HWND hwnd, BookState& st) {
    const BookPage* top = st.pages.Find(st.pages.Top());
    if (!top || !top->hwnd) return;
    if (top->style & BKA_AUTOPAGESIZE) {
        const RECTL r = PageAreaFor(hwnd, top->hwnd, LayOutBook(hwnd, st).rclPage);
        WinSetWindowPos(top->hwnd, HWND_TOP, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                        SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
    } else {
        WinShowWindow(top->hwnd, TRUE);
    }
}

// The top page's window stays in sight while its page is on top: one hidden
// meanwhile (a page dialog dismissed by Esc) is shown again when the notebook
// paints the area it left, so the page is never blank.
void ShowHiddenTopWindow(HWND hwnd, BookState& st) {
    const BookPage* top = st.pages.Find(st.pages.Top());
    if (top && top->hwnd && WinIsWindow(NULLHANDLE, top->hwnd) && WinIsWindowVisible(hwnd) &&
        !(StyleOf(top->hwnd) & WS_VISIBLE))
        ShowTopWindow(hwnd, st);
}

void HideWindow(HWND hwnd, HWND hwndPage) {
    if (!hwndPage || !WinIsWindow(NULLHANDLE, hwndPage)) return;
    // The focus does not stay in a window that goes out of sight.
    HWND hwndFocus = WinQueryFocus(HWND_DESKTOP);
    if (hwndFocus && (hwndFocus == hwndPage || WinIsChild(hwndFocus, hwndPage))) WinSetFocus(HWND_DESKTOP, hwnd);
    WinShowWindow(hwndPage, FALSE);
}

void NotifySelected(HWND hwnd, ULONG idCur, ULONG idNew) {
    HWND hwndOwner = WinQueryWindow(hwnd, QW_OWNER);
    if (!hwndOwner) return;
    PAGESELECTNOTIFY psn{hwnd, idCur, idNew};
    WinSendMsg(hwndOwner, WM_CONTROL, MPFROM2SHORT(IdOf(hwnd), BKN_PAGESELECTED), MPFROMP(&psn));
}

// Brings a page to the top. The user's turns to the page already on top
// change nothing; BKM_TURNTOPAGE (fAlways) reports even those, with the
// same id as old and new page.
bool TurnTo(HWND hwnd, BookState& st, ULONG id, bool fAlways) {
    BookPage* page = st.pages.Find(id);
    if (!page) return false;
    const ULONG idOld = st.pages.Top();
    if (id == idOld && !fAlways) return true;
    const BookPage* old = st.pages.Find(idOld);
    const HWND hwndOld = old ? old->hwnd : NULLHANDLE;
    st.pages.SetTop(id);
    if (hwndOld && hwndOld != page->hwnd) HideWindow(hwnd, hwndOld);
    ShowTopWindow(hwnd, st);
    st.rclPageShown = LayOutBook(hwnd, st).rclPage;
    Redraw(hwnd);
    NotifySelected(hwnd, idOld, id);
    return true;
}

// After anything that may move the page area: the top window follows and
// the owner hears BKN_NEWPAGESIZE.
void Relayout(HWND hwnd, BookState& st) {
    const RECTL r = LayOutBook(hwnd, st).rclPage;
    Redraw(hwnd);
    if (std::memcmp(&r, &st.rclPageShown, sizeof r) == 0) return;
    st.rclPageShown = r;
    ShowTopWindow(hwnd, st);
    NotifyOwner(hwnd, BKN_NEWPAGESIZE);
}

MRESULT Insert(HWND hwnd, BookState& st, MPARAM mp1, MPARAM mp2) {
    const bool fWasEmpty = st.pages.Count() == 0;
    const ULONG id = st.pages.Insert(LONGFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    if (!id) return 0;
    Redraw(hwnd);
    // The first page goes on top by itself, without a selection notice.
    if (fWasEmpty)
        st.rclPageShown = LayOutBook(hwnd, st).rclPage;
    else
        Relayout(hwnd, st);  // a first minor page brings the minor tab row
    return MRFROMLONG(id);
}

bool UsedByOthers(const BookState& st, HWND hwndPage) {
    for (const BookPage& p : st.pages.All())
        if (p.hwnd == hwndPage) return true;
    return false;
}

MRESULT Delete(HWND hwnd, BookState& st, MPARAM mp1, MPARAM mp2) {
    const ULONG idTopBefore = st.pages.Top();
    std::vector<BookPage> gone = st.pages.Delete(LONGFROMMP(mp1), SHORT1FROMMP(mp2));
    if (gone.empty()) return MRFROMLONG(FALSE);
    HWND hwndOwner = WinQueryWindow(hwnd, QW_OWNER);
    for (const BookPage& p : gone) {
        // The application's window is hidden, not destroyed: it may own it
        // elsewhere, and BKN_PAGEDELETED hands it back.
        if (p.hwnd && !UsedByOthers(st, p.hwnd)) HideWindow(hwnd, p.hwnd);
        if (hwndOwner) {
            DELETENOTIFY dn{hwnd, p.hwnd, p.data, NULLHANDLE};
            WinSendMsg(hwndOwner, WM_CONTROL, MPFROM2SHORT(IdOf(hwnd), BKN_PAGEDELETED), MPFROMP(&dn));
        }
    }
    Relayout(hwnd, st);
    if (st.pages.Top() != idTopBefore && st.pages.Top()) {
        // The page that was on top no longer exists, so the notice names none.
        ShowTopWindow(hwnd, st);
        NotifySelected(hwnd, 0, st.pages.Top());
    }
    return MRFROMLONG(TRUE);
}

MRESULT SetPageWindow(HWND hwnd, BookState& st, ULONG id, HWND hwndPage) {
    BookPage* page = st.pages.Find(id);
    if (!page) return MRFROMLONG(FALSE);
    const HWND hwndOld = page->hwnd;
    page->hwnd = hwndPage;
    const BookPage* top = st.pages.Find(st.pages.Top());
    const HWND hwndTop = top ? top->hwnd : NULLHANDLE;
    if (hwndOld && hwndOld != hwndTop && !UsedByOthers(st, hwndOld)) HideWindow(hwnd, hwndOld);
    if (id == st.pages.Top())
        ShowTopWindow(hwnd, st);
    else if (hwndPage && hwndPage != hwndTop)
        HideWindow(hwnd, hwndPage);
    return MRFROMLONG(TRUE);
}

// BKM_QUERYTABTEXT / BKM_QUERYSTATUSLINETEXT: the text into the caller's
// buffer (textLen its size, terminator included); the answer is the length.
MRESULT AnswerText(const std::string& text, BOOKTEXT* pbt) {
    if (!pbt || !pbt->pString || pbt->textLen == 0) return MRFROMLONG(text.size());
    const size_t n = text.size() < pbt->textLen - 1 ? text.size() : pbt->textLen - 1;
    std::memcpy(pbt->pString, text.data(), n);
    pbt->pString[n] = '\0';
    return MRFROMLONG(n);
}

MRESULT SetDimensions(HWND hwnd, BookState& st, MPARAM mp1, MPARAM mp2) {
    const LONG cx = SHORT1FROMMP(mp1), cy = SHORT2FROMMP(mp1);
    switch (SHORT1FROMMP(mp2)) {
    case BKA_MAJORTAB:
        st.dims.cxMajor = cx;
        st.dims.cyMajor = cy;
        break;
    case BKA_MINORTAB:
        st.dims.cxMinor = cx;
        st.dims.cyMinor = cy;
        break;
    case BKA_PAGEBUTTON:
        st.dims.cxButton = cx;
        st.dims.cyButton = cy;
        break;
    default: return MRFROMLONG(FALSE);
    }
    Relayout(hwnd, st);
    return MRFROMLONG(TRUE);
}

MRESULT SetColors(HWND hwnd, BookState& st, MPARAM mp1, MPARAM mp2) {
    const LONG value = LONG(LONGFROMMP(mp1));
    BookColor* target = nullptr;
    bool fRgb = false;
    switch (LONGFROMMP(mp2)) {
    case BKA_BACKGROUNDPAGECOLOR: fRgb = true; [[fallthrough]];
    case BKA_BACKGROUNDPAGECOLORINDEX: target = &st.clrPage; break;
    case BKA_BACKGROUNDMAJORCOLOR: fRgb = true; [[fallthrough]];
    case BKA_BACKGROUNDMAJORCOLORINDEX: target = &st.clrMajor; break;
    case BKA_BACKGROUNDMINORCOLOR: fRgb = true; [[fallthrough]];
    case BKA_BACKGROUNDMINORCOLORINDEX: target = &st.clrMinor; break;
    case BKA_FOREGROUNDMAJORCOLOR: fRgb = true; [[fallthrough]];
    case BKA_FOREGROUNDMAJORCOLORINDEX: target = &st.clrMajorText; break;
    case BKA_FOREGROUNDMINORCOLOR: fRgb = true; [[fallthrough]];
    case BKA_FOREGROUNDMINORCOLORINDEX: target = &st.clrMinorText; break;
    default: return MRFROMLONG(FALSE);
    }
    *target = BookColor{value, fRgb};
    Redraw(hwnd);
    return MRFROMLONG(TRUE);
}

MRESULT CalcPage(HWND hwnd, const BookState& st, MPARAM mp1, MPARAM mp2) {
    auto* prcl = static_cast<RECTL*>(PVOIDFROMMP(mp1));
    if (!prcl) return MRFROMLONG(FALSE);
    TextMeasure m(hwnd);
    *prcl = CalcPageRect(*prcl, LONGFROMMP(mp2) != 0, StyleOf(hwnd), st.dims, st.pages, m.Font().cyChar);
    return MRFROMLONG(TRUE);
}

[[noreturn]] void NotImplemented(const char* what) {
    std::fprintf(stderr, "pm: notebook %s is not implemented\n", what);
    std::abort();
}

MRESULT BookMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    BookState& st = State(hwnd);
    const ULONG id = LONGFROMMP(mp1);
    BookPage* page = st.pages.Find(id);
    switch (msg) {
    case BKM_INSERTPAGE: return Insert(hwnd, st, mp1, mp2);
    case BKM_DELETEPAGE: return Delete(hwnd, st, mp1, mp2);
    case BKM_TURNTOPAGE: return MRFROMLONG(TurnTo(hwnd, st, id, true) ? TRUE : FALSE);
    case BKM_QUERYPAGECOUNT: return MRFROMLONG(st.pages.CountFrom(id, SHORT1FROMMP(mp2)));
    case BKM_QUERYPAGEID: return MRFROMLONG(st.pages.Query(id, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)));
    case BKM_QUERYPAGEWINDOWHWND: return page ? MRFROMLONG(page->hwnd) : MRFROMLONG(BOOKERR_INVALID_PARAMETERS);
    case BKM_SETPAGEWINDOWHWND: return SetPageWindow(hwnd, st, id, HWNDFROMMP(mp2));
    case BKM_QUERYPAGESTYLE: return page ? MRFROMLONG(page->style) : MRFROMLONG(BOOKERR_INVALID_PARAMETERS);
    case BKM_SETPAGEDATA:
        if (!page) return MRFROMLONG(FALSE);
        page->data = LONGFROMMP(mp2);
        return MRFROMLONG(TRUE);
    case BKM_QUERYPAGEDATA: return page ? MRFROMLONG(page->data) : MRFROMLONG(BOOKERR_INVALID_PARAMETERS);
    case BKM_SETTABTEXT: {
        if (!page) return MRFROMLONG(FALSE);
        const char* psz = static_cast<const char*>(PVOIDFROMMP(mp2));
        page->tab = psz ? psz : "";
        Redraw(hwnd);
        return MRFROMLONG(TRUE);
    }
    case BKM_QUERYTABTEXT:
        if (!page) return MRFROMLONG(BOOKERR_INVALID_PARAMETERS);
        return AnswerText(page->tab, static_cast<BOOKTEXT*>(PVOIDFROMMP(mp2)));
    case BKM_SETSTATUSLINETEXT: {
        // Only a page inserted with BKA_STATUSTEXTON has a status line.
        if (!page || !(page->style & BKA_STATUSTEXTON)) return MRFROMLONG(FALSE);
        const char* psz = static_cast<const char*>(PVOIDFROMMP(mp2));
        page->status = psz ? psz : "";
        Redraw(hwnd);
        return MRFROMLONG(TRUE);
    }
    case BKM_QUERYSTATUSLINETEXT:
        if (!page) return MRFROMLONG(BOOKERR_INVALID_PARAMETERS);
        return AnswerText(page->status, static_cast<BOOKTEXT*>(PVOIDFROMMP(mp2)));
    case BKM_SETDIMENSIONS: return SetDimensions(hwnd, st, mp1, mp2);
    case BKM_SETNOTEBOOKCOLORS: return SetColors(hwnd, st, mp1, mp2);
    case BKM_CALCPAGERECT: return CalcPage(hwnd, st, mp1, mp2);
    case BKM_INVALIDATETABS: Redraw(hwnd); return MRFROMLONG(TRUE);
    case BKM_SETTABBITMAP: NotImplemented("tab bitmaps (BKM_SETTABBITMAP)");
    case BKM_QUERYTABBITMAP: return 0;  // no tab ever has a bitmap
    default: return 0;
    }
}

MRESULT Create(HWND hwnd) {
    WinSetWindowPtr(hwnd, kQwpControlState, new BookState);
    return 0;
}

void Destroy(HWND hwnd) {
    delete StateOf<BookState>(hwnd);
    WinSetWindowPtr(hwnd, kQwpControlState, nullptr);
}

bool TabHit(const std::vector<TabRect>& tabs, LONG x, LONG y, ULONG* pid) {
    for (const TabRect& t : tabs) {
        if (PointIn(t.rcl, x, y)) {
            *pid = t.id;
            return true;
        }
    }
    return false;
}

MRESULT ButtonDown(HWND hwnd, MPARAM mp1) {
    BookState& st = State(hwnd);
    if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
    const LONG x = (SHORT)SHORT1FROMMP(mp1), y = (SHORT)SHORT2FROMMP(mp1);
    const BookLayout l = LayOutBook(hwnd, st);
    ULONG id = 0;
    if (TabHit(l.majorTabs, x, y, &id) || TabHit(l.minorTabs, x, y, &id)) {
        WinSetFocus(HWND_DESKTOP, hwnd);
        TurnTo(hwnd, st, id, false);
        return MRFROMLONG(TRUE);
    }
    const ULONG idTop = st.pages.Top();
    if (PointIn(l.rclBack, x, y) && st.pages.Neighbour(idTop, -1))
        st.pressed = PageButton::Back;
    else if (PointIn(l.rclForward, x, y) && st.pages.Neighbour(idTop, 1))
        st.pressed = PageButton::Forward;
    if (st.pressed != PageButton::None) {
        WinSetCapture(HWND_DESKTOP, hwnd);
        Redraw(hwnd);
    }
    return MRFROMLONG(TRUE);
}

// A page button turns the page when it is let go over itself.
MRESULT ButtonUp(HWND hwnd, MPARAM mp1) {
    BookState& st = State(hwnd);
    if (st.pressed == PageButton::None) return MRFROMLONG(TRUE);
    const PageButton pressed = st.pressed;
    st.pressed = PageButton::None;
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    Redraw(hwnd);
    const LONG x = (SHORT)SHORT1FROMMP(mp1), y = (SHORT)SHORT2FROMMP(mp1);
    const BookLayout l = LayOutBook(hwnd, st);
    const bool fBack = pressed == PageButton::Back;
    if (!PointIn(fBack ? l.rclBack : l.rclForward, x, y)) return MRFROMLONG(TRUE);
    const ULONG id = st.pages.Neighbour(st.pages.Top(), fBack ? -1 : 1);
    if (id) TurnTo(hwnd, st, id, false);
    return MRFROMLONG(TRUE);
}

// Tab moves the focus from the tabs into the top page.
void FocusIntoPage(const BookState& st) {
    const BookPage* top = st.pages.Find(st.pages.Top());
    if (!top || !top->hwnd) return;
    for (HWND h = WinQueryWindow(top->hwnd, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
        if ((StyleOf(h) & WS_TABSTOP) && WinIsWindowVisible(h) && WinIsWindowEnabled(h)) {
            WinSetFocus(HWND_DESKTOP, h);
            return;
        }
    }
    WinSetFocus(HWND_DESKTOP, top->hwnd);
}

MRESULT Char(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    BookState& st = State(hwnd);
    const USHORT fs = CHARMSG_FS(mp1);
    if (fs & KC_KEYUP) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    const bool fAlt = (fs & KC_ALT) != 0;
    const bool fMine = st.fFocus;  // keys typed on the tabs, not passed up from a page
    const ULONG idTop = st.pages.Top();
    if (fs & KC_VIRTUALKEY) {
        ULONG id = 0;
        bool fUsed = true;
        switch (CHARMSG_VKEY(mp2)) {
        case VK_PAGEUP:
            if (!fAlt && !fMine)
                fUsed = false;
            else
                id = st.pages.Neighbour(idTop, -1);
            break;
        case VK_PAGEDOWN:
            if (!fAlt && !fMine)
                fUsed = false;
            else
                id = st.pages.Neighbour(idTop, 1);
            break;
        case VK_UP:
        case VK_LEFT:
            if (!fMine || fAlt)
                fUsed = false;
            else
                id = st.pages.NeighbourMajor(idTop, -1);
            break;
        case VK_DOWN:
        case VK_RIGHT:
            if (!fMine || fAlt)
                fUsed = false;
            else
                id = st.pages.NeighbourMajor(idTop, 1);
            break;
        case VK_TAB:
            if (!fMine)
                fUsed = false;
            else
                FocusIntoPage(st);
            break;
        default: fUsed = false; break;
        }
        if (fUsed) {
            if (id) TurnTo(hwnd, st, id, false);
            return MRFROMLONG(TRUE);
        }
    }
    const USHORT ch = CHARMSG_CHR(mp2);
    if ((fs & KC_CHAR) && ch > ' ' && (fAlt || fMine)) {
        for (const BookPage& p : st.pages.All()) {
            if ((p.style & (BKA_MAJOR | BKA_MINOR)) && MatchesMnemonic(p.tab, MPFROMSHORT(ch))) {
                const ULONG id = p.id;
                TurnTo(hwnd, st, id, false);
                return MRFROMLONG(TRUE);
            }
        }
    }
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT FocusChange(HWND hwnd, MPARAM mp2) {
    State(hwnd).fFocus = SHORT1FROMMP(mp2) != 0;
    Redraw(hwnd);
    return 0;
}

}  // namespace

MRESULT EXPENTRY NotebookWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg >= BKM_CALCPAGERECT && msg <= BKM_QUERYSTATUSLINETEXT) return BookMessage(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_CREATE: return Create(hwnd);
    case WM_DESTROY: Destroy(hwnd); return 0;
    case WM_PAINT:
        ShowHiddenTopWindow(hwnd, State(hwnd));
        PaintNotebook(hwnd, State(hwnd));
        return 0;
    case WM_SIZE: Relayout(hwnd, State(hwnd)); return 0;
    case WM_BUTTON1DOWN: return ButtonDown(hwnd, mp1);
    case WM_BUTTON1UP: return ButtonUp(hwnd, mp1);
    case WM_CHAR: return Char(hwnd, mp1, mp2);
    case WM_SETFOCUS: return FocusChange(hwnd, mp2);
    case WM_ENABLE: Redraw(hwnd); return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace pm::win
