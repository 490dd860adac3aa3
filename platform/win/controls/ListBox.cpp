// The list box (WC_LISTBOX): items with text and a handle, kept sorted on
// request in the collating order of Collate.h, single or multiple
// selection, a vertical scroll bar always and a horizontal one with
// LS_HORZSCROLL, drawn inside the control. Only the rows in view are drawn,
// and inserting into a long list moves one block of items, not all of them.
#include <cstdint>
#include <cstring>
#include <string>

#include "../SystemClasses.h"
#include "Collate.h"
#include "ControlSupport.h"
#include "ItemList.h"
#include "ScrollBarPart.h"

namespace pm::win {

namespace {

using namespace controls;

// sel and cursor are item indexes or LIT_NONE, and ShiftIndexes must follow each insertion and
// deletion to keep them so. In a single-selection list sel matches the one item whose fSelected is
// set; with multiple selection only the items' flags count and sel stays LIT_NONE.
struct ListState {
    ItemList items;
    LONG top = 0;  // first item in view
    LONG cursor = LIT_NONE;
    LONG sel = LIT_NONE;  // the selected item of a single-selection list
    LONG cyItemSet = 0;   // LM_SETITEMHEIGHT; 0: the font's height
    LONG xScroll = 0;     // pels scrolled to the right
    LONG cxWidest = 0;    // widest item text, when !fWidthDirty
    bool fWidthDirty = true;
    bool fFocus = false;
    bool fTracking = false;   // button 1 is choosing items with the pointer
    bool fThumbVert = false;  // dragging a thumb: which bar
    ScrollHit drag = ScrollHit::None;
    LONG dragGrab = 0;  // pointer offset inside the dragged thumb
};

// Computed by LayoutOf whenever it is needed and not kept in the state, so it follows the window's
// size, the item count and the font. y grows upwards: row 0 lies at the top of rclItems.
struct Layout {
    RECTL rclItems{};
    ScrollBarPart vert, horz;
    bool fHorz = false;
    LONG cyItem = 16;
    LONG rows = 1;
};

bool IsMulti(HWND hwnd) { return (StyleOf(hwnd) & (LS_MULTIPLESEL | LS_EXTENDEDSEL)) != 0; }
LONG Count(const ListState& st) { return LONG(st.items.Size()); }
void Redraw(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

static_assert(sizeof(MPARAM) >= 8, "whole list box indexes need message parameters of 64 bits");

// The whole index that MPFROMLBINDEX and its kin put in the upper 32 bits;
// false when those bits are zero and the parameter is PM's own form.
bool WholeIndex(MPARAM mp, LONG* index) {
    const uint64_t v = uint64_t(uintptr_t(mp));
    // *index is left as it was, so QueryItemText and SearchString first load the 16-bit index and
    // let a whole one replace it.
    if ((v >> 32) == 0) return false;
    *index = LONG(ULONG(v >> 32));
    return true;
}

// Index parameters: the whole index when there is one; else 32-bit in the
// low half, where the negative LIT_* values may also come as 16-bit values
// in a zero-extended low word, as PM programs pass them.
LONG IndexFromMP(MPARAM mp) {
    LONG index = 0;
    if (WholeIndex(mp, &index)) return index;
    ULONG v = LONGFROMMP(mp);
    // 0xFFFE becomes -2 here, while 0xFFFB stays the ordinary index 65531.
    if (v >= 0xFFFCu && v <= 0xFFFFu) return (SHORT)(USHORT)v;
    return (LONG)v;
}

LONG ItemHeight(const ListState& st, const FontSize& fs) { return st.cyItemSet > 0 ? st.cyItemSet : fs.cyChar; }

LONG WidestItem(ListState& st, const TextMeasure& m) {
    // The cached width holds until an item is inserted, deleted or given another text; each of
    // those sets fWidthDirty.
    if (!st.fWidthDirty) return st.cxWidest;
    // Measures each of the 256 byte values once and then only adds, so a long list costs no
    // measuring call for each item.
    LONG advance[256];
    for (int c = 0; c < 256; ++c) {
        char ch = char(c);
        advance[c] = m.Width(std::string_view(&ch, 1));
    }
    LONG widest = 0;
    st.items.ForRange(0, st.items.Size(), [&](size_t, const ListItem& item) {
        LONG cx = 0;
        // The character must be unsigned: as a signed char, 0x80 and above would index before the
        // table.
        for (unsigned char ch : item.text) cx += advance[ch];
        if (cx > widest) widest = cx;
    });
    st.cxWidest = widest;
    st.fWidthDirty = false;
    return widest;
}

Layout LayoutOf(HWND hwnd, ListState& st) {
    TextMeasure m(hwnd);
    Layout lay;
    RECTL rcl{};
    WinQueryWindowRect(hwnd, &rcl);
    // Leaves one pel all round for the frame that Paint draws last.
    RECTL inner = Inflate(rcl, -1, -1);
    LONG cxV = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
    LONG cyH = WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL);
    // Falls back to a width that can be drawn and hit when the system value is zero or negative.
    if (cxV <= 0) cxV = 16;
    if (cyH <= 0) cyH = 16;
    lay.fHorz = (StyleOf(hwnd) & LS_HORZSCROLL) != 0;
    lay.rclItems = RECTL{inner.xLeft, inner.yBottom + (lay.fHorz ? cyH : 0), inner.xRight - cxV, inner.yTop};
    lay.cyItem = ItemHeight(st, m.Font());
    // Keeps the division below from dividing by zero.
    if (lay.cyItem < 1) lay.cyItem = 1;
    // Counts whole rows only: an area 100 high with items of 16 has 6 rows, and the 4 pels left
    // show part of a seventh.
    lay.rows = (lay.rclItems.yTop - lay.rclItems.yBottom) / lay.cyItem;
    if (lay.rows < 1) lay.rows = 1;
    lay.vert.rcl = RECTL{inner.xRight - cxV, lay.rclItems.yBottom, inner.xRight, inner.yTop};
    lay.vert.fVertical = true;
    lay.vert.page = lay.rows;
    // The largest top index that still fills the view: 20 items in 6 rows give 14, which shows
    // items 14 to 19.
    lay.vert.range = Count(st) > lay.rows ? Count(st) - lay.rows : 0;
    // Only the bar's copy is limited here; SetTop is what corrects st.top.
    lay.vert.pos = st.top < lay.vert.range ? st.top : lay.vert.range;
    if (lay.fHorz) {
        lay.horz.rcl = RECTL{inner.xLeft, inner.yBottom, inner.xRight - cxV, inner.yBottom + cyH};
        lay.horz.fVertical = false;
        LONG cxView = lay.rclItems.xRight - lay.rclItems.xLeft;
        lay.horz.page = cxView > 0 ? cxView : 1;
        // Without a horizontal bar the items are not measured at all. The 4 extra pels cover the 2
        // that Paint leaves before the text and 2 after it.
        LONG cxAll = WidestItem(st, m) + 4;
        lay.horz.range = cxAll > cxView ? cxAll - cxView : 0;
        lay.horz.pos = st.xScroll < lay.horz.range ? st.xScroll : lay.horz.range;
    }
    return lay;
}

void SetTop(HWND hwnd, ListState& st, LONG top) {
    Layout lay = LayoutOf(hwnd, st);
    if (top > lay.vert.range) top = lay.vert.range;
    if (top < 0) top = 0;
    // No change means no redraw and no LN_SCROLL, so callers may pass a value that is out of range
    // or already set.
    if (top == st.top) return;
    st.top = top;
    Redraw(hwnd);
    NotifyOwner(hwnd, LN_SCROLL);
}

void SetXScroll(HWND hwnd, ListState& st, LONG x) {
    Layout lay = LayoutOf(hwnd, st);
    if (x > lay.horz.range) x = lay.horz.range;
    if (x < 0) x = 0;
    if (x == st.xScroll) return;
    st.xScroll = x;
    Redraw(hwnd);
    NotifyOwner(hwnd, LN_SCROLL);
}

void ShowItem(HWND hwnd, ListState& st, LONG index) {
    // LIT_NONE and the other negative values name no item to show.
    if (index < 0) return;
    Layout lay = LayoutOf(hwnd, st);
    // Scrolls as little as possible: with 6 rows and top 0, item 8 makes the top 3, so it becomes
    // the last whole row.
    if (index < st.top)
        SetTop(hwnd, st, index);
    else if (index >= st.top + lay.rows)
        SetTop(hwnd, st, index - lay.rows + 1);
}

// Selects or deselects one item (LIT_NONE with !fSelect: every item); the
// owner hears LN_SELECT when anything changed.
bool Select(HWND hwnd, ListState& st, LONG index, bool fSelect) {
    bool fChanged = false;
    if (index == LIT_NONE && !fSelect) {
        // Looks for a selected item first, so that clearing an empty selection sends no LN_SELECT.
        st.items.ForRange(0, st.items.Size(), [&](size_t, const ListItem& item) { fChanged |= item.fSelected; });
        if (fChanged)
            for (size_t i = 0; i < st.items.Size(); ++i) st.items.At(i).fSelected = false;
        st.sel = LIT_NONE;
    } else {
        // The index must be checked here, since ItemList::At does no range check of its own.
        if (index < 0 || index >= Count(st)) return false;
        if (!IsMulti(hwnd) && fSelect && st.sel != LIT_NONE && st.sel != index) {
            st.items.At(size_t(st.sel)).fSelected = false;  // single selection: selecting replaces
            fChanged = true;
        }
        ListItem& item = st.items.At(size_t(index));
        fChanged |= item.fSelected != fSelect;
        item.fSelected = fSelect;
        // Deselecting some other item leaves the current selection alone.
        if (!IsMulti(hwnd)) st.sel = fSelect ? index : (st.sel == index ? LIT_NONE : st.sel);
        // Deselecting does not move the cursor; callers that want it moved set it themselves.
        if (fSelect) st.cursor = index;
    }
    // Selecting an item that is already selected succeeds without telling the owner.
    if (fChanged) {
        Redraw(hwnd);
        NotifyOwner(hwnd, LN_SELECT);
    }
    return true;
}

// Keeps the indexes that name items right across an insertion or deletion.
void ShiftIndexes(ListState& st, LONG at, LONG delta) {
    // Inserting at 3 moves an index of 3 to 4, because the old item went down one place. Deleting
    // item 3 turns an index of 3 into LIT_NONE and 5 into 4.
    for (LONG* p : {&st.sel, &st.cursor}) {
        if (*p == LIT_NONE) continue;
        if (delta < 0 && *p == at)
            *p = LIT_NONE;
        else if (*p >= at)
            *p += delta;
    }
    // When an item above the view goes, top goes down with it, so the same items stay in view. An
    // insertion leaves top as it is.
    if (delta < 0 && st.top > at) --st.top;
}

MRESULT InsertItem(HWND hwnd, ListState& st, MPARAM mp1, MPARAM mp2) {
    LONG where = IndexFromMP(mp1);
    const char* psz = static_cast<const char*>(PVOIDFROMMP(mp2));
    // A null text inserts an empty item.
    std::string text = psz ? psz : "";
    size_t index;
    if (where == LIT_END)
        index = st.items.Size();
    else if (where == LIT_SORTASCENDING)
        index = st.items.InsertSorted(std::move(text), false);
    else if (where == LIT_SORTDESCENDING)
        index = st.items.InsertSorted(std::move(text), true);
    else if (where >= 0 && where <= Count(st))
        index = size_t(where);
    else
        return MRFROMLONG(LIT_ERROR);
    // InsertSorted has already put its item in and taken the text, so only LIT_END and explicit
    // positions insert here. A position equal to the count appends.
    if (where == LIT_END || where >= 0) st.items.InsertAt(index, std::move(text));
    ShiftIndexes(st, LONG(index), 1);
    st.fWidthDirty = true;
    Redraw(hwnd);
    return MRFROMLONG(LONG(index));
}

MRESULT DeleteItem(HWND hwnd, ListState& st, MPARAM mp1) {
    LONG index = IndexFromMP(mp1);
    if (index < 0 || index >= Count(st)) return MRFROMLONG(LIT_ERROR);
    st.items.Erase(size_t(index));
    ShiftIndexes(st, index, -1);
    // Set before SetTop, whose layout may need the widest item and must not use the old width.
    st.fWidthDirty = true;
    // Brings top back into the shorter list: 20 items in 6 rows with top 14 become 19 items with
    // top 13. The owner hears LN_SCROLL if this moves the view.
    SetTop(hwnd, st, st.top);
    Redraw(hwnd);
    return MRFROMLONG(Count(st));
}

MRESULT DeleteAll(HWND hwnd, ListState& st) {
    st.items.Clear();
    // Set directly and not through SetTop, so emptying the list sends no LN_SCROLL.
    st.top = st.xScroll = 0;
    st.sel = st.cursor = LIT_NONE;
    st.fWidthDirty = true;
    Redraw(hwnd);
    return MRFROMLONG(TRUE);
}

MRESULT QuerySelection(HWND hwnd, const ListState& st, MPARAM mp1) {
    LONG after = IndexFromMP(mp1);
    // Answers the cursor whether or not its item is selected.
    if (after == LIT_CURSOR) return MRFROMLONG(st.cursor);
    // A caller that passes back the last answer gets an end to its loop: with item 4 selected, a
    // negative start answers 4, and starting from 4 answers LIT_NONE.
    if (!IsMulti(hwnd)) return MRFROMLONG(st.sel != LIT_NONE && st.sel > after ? st.sel : LIT_NONE);
    for (LONG i = after < 0 ? 0 : after + 1; i < Count(st); ++i)
        if (st.items.At(size_t(i)).fSelected) return MRFROMLONG(i);
    return MRFROMLONG(LIT_NONE);
}

MRESULT QueryItemText(const ListState& st, MPARAM mp1, MPARAM mp2) {
    // The low word holds a 16-bit index and the high word the buffer size; a whole index in the
    // upper 32 bits takes the place of the low word.
    LONG index = SHORT1FROMMP(mp1);
    WholeIndex(mp1, &index);
    ULONG cchMax = SHORT2FROMMP(mp1);
    char* buf = static_cast<char*>(PVOIDFROMMP(mp2));
    // A size of 0 has to be refused here, because cchMax is unsigned and cchMax - 1 would wrap
    // round to a huge length.
    if (index < 0 || index >= Count(st) || !buf || cchMax == 0) return MRFROMLONG(0);
    const std::string& text = st.items.At(size_t(index)).text;
    // Leaves room for the closing zero: a text of 10 characters in a buffer of 5 gives 4
    // characters, and 4 is the answer.
    size_t cch = text.size() < cchMax - 1 ? text.size() : cchMax - 1;
    std::memcpy(buf, text.data(), cch);
    buf[cch] = '\0';
    return MRFROMLONG(LONG(cch));
}

MRESULT SearchString(const ListState& st, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1);
    // Sign-extended, so that a negative LIT_* value in the 16-bit form stays negative.
    LONG start = (SHORT)SHORT2FROMMP(mp1);
    WholeIndex(mp1, &start);
    const char* psz = static_cast<const char*>(PVOIDFROMMP(mp2));
    LONG n = Count(st);
    if (!psz || n == 0) return MRFROMLONG(LIT_NONE);
    if (start >= n) return MRFROMLONG(LIT_ERROR);
    bool fCase = (fs & LSS_CASESENSITIVE) != 0;
    std::string_view want(psz);
    // From the item after start (the first item for LIT_FIRST), round the list once.
    LONG first = start < 0 ? 0 : start + 1;
    // Visits each item once, the starting one last: of 5 items with start 2 the order is 3, 4, 0,
    // 1, 2. A start at the last item makes first equal to n, which the remainder brings back to 0.
    for (LONG k = 0; k < n; ++k) {
        LONG i = (first + k) % n;
        std::string_view text = st.items.At(size_t(i)).text;
        // LSS_SUBSTRING wins when LSS_PREFIX is set as well; with neither, the whole text must
        // match.
        bool fHit = (fs & LSS_SUBSTRING) ? Contains(text, want, fCase)
                    : (fs & LSS_PREFIX)  ? StartsWith(text, want, fCase)
                    : fCase              ? text == want
                                         : EqualNoCase(text, want);
        if (fHit) return MRFROMLONG(i);
    }
    return MRFROMLONG(LIT_NONE);
}

// Moves the cursor (and a single selection with it) to index.
void MoveCursor(HWND hwnd, ListState& st, LONG index) {
    if (Count(st) == 0) return;
    // Callers may pass an index past either end, such as the cursor less a page; it stops at the
    // first or last item.
    if (index < 0) index = 0;
    if (index >= Count(st)) index = Count(st) - 1;
    // Set here as well as in Select, which is not called for a multiple-selection list.
    st.cursor = index;
    if (!IsMulti(hwnd)) Select(hwnd, st, index, true);
    ShowItem(hwnd, st, index);
    Redraw(hwnd);
}

// The next item after the cursor whose text starts with ch, round the list.
LONG NextWithLetter(const ListState& st, unsigned char ch) {
    LONG n = Count(st);
    // The cursor's own item comes last, so it is found again only when no other item matches. With
    // no cursor the search begins at item 0, and an empty list never reaches the division by n.
    for (LONG k = 1; k <= n; ++k) {
        LONG i = ((st.cursor < 0 ? -1 : st.cursor) + k) % n;
        const std::string& text = st.items.At(size_t(i)).text;
        if (!text.empty() && UpperChar((unsigned char)text[0]) == UpperChar(ch)) return i;
    }
    return LIT_NONE;
}

MRESULT Char(HWND hwnd, ListState& st, MPARAM mp1, MPARAM mp2) {
    USHORT fs = CHARMSG_FS(mp1);
    if (fs & KC_KEYUP) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    LONG page = LayoutOf(hwnd, st).rows;
    // Paging moves one row less than the view holds, so one row of the old view stays visible, but
    // it moves by at least one.
    page = page > 1 ? page - 1 : 1;
    // With no cursor this is -1, so Down goes to item 0.
    LONG cur = st.cursor < 0 ? -1 : st.cursor;
    if (fs & KC_VIRTUALKEY) {
        switch (CHARMSG_VKEY(mp2)) {
        case VK_UP: MoveCursor(hwnd, st, cur < 0 ? 0 : cur - 1); return MRFROMLONG(TRUE);
        case VK_DOWN: MoveCursor(hwnd, st, cur + 1); return MRFROMLONG(TRUE);
        case VK_PAGEUP: MoveCursor(hwnd, st, cur - page); return MRFROMLONG(TRUE);
        case VK_PAGEDOWN: MoveCursor(hwnd, st, cur < 0 ? page : cur + page); return MRFROMLONG(TRUE);
        case VK_HOME: MoveCursor(hwnd, st, 0); return MRFROMLONG(TRUE);
        // An empty list gives -1 here, and MoveCursor returns before using it.
        case VK_END: MoveCursor(hwnd, st, Count(st) - 1); return MRFROMLONG(TRUE);
        case VK_NEWLINE:
        case VK_ENTER: NotifyOwner(hwnd, LN_ENTER); return MRFROMLONG(TRUE);
        case VK_SPACE:
            if (st.cursor >= 0) {
                // Space toggles the item in a multiple-selection list and only selects in a single
                // one.
                bool fOn = IsMulti(hwnd) ? !st.items.At(size_t(st.cursor)).fSelected : true;
                Select(hwnd, st, st.cursor, fOn);
            }
            return MRFROMLONG(TRUE);
        default: return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
        }
    }
    USHORT chr = CHARMSG_CHR(mp2);
    // Space is left out because it selects and does not search. Keys with KC_VIRTUALKEY have all
    // returned above.
    if ((fs & KC_CHAR) && !(fs & (KC_CTRL | KC_ALT)) && chr > 0x20 && chr < 0x100) {
        LONG i = NextWithLetter(st, (unsigned char)chr);
        if (i != LIT_NONE) MoveCursor(hwnd, st, i);
        // The character counts as used even when no item starts with it.
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

// The item under a point of the items area, or LIT_NONE.
LONG ItemAt(const ListState& st, const Layout& lay, LONG x, LONG y) {
    // Must be tested first: a point just above the area would give a small negative distance,
    // which the division rounds to row 0.
    if (!PointIn(lay.rclItems, x, y)) return LIT_NONE;
    // The top edge is exclusive, hence the - 1: with yTop 100 and items of 16, y from 99 down to
    // 84 is row 0 and 83 is row 1.
    LONG row = (lay.rclItems.yTop - 1 - y) / lay.cyItem;
    LONG index = st.top + row;
    // The empty space below the last item belongs to no item.
    return index < Count(st) ? index : LIT_NONE;
}

void ScrollBy(HWND hwnd, ListState& st, const Layout& lay, bool fVert, ScrollHit hit) {
    // Vertical steps count items and horizontal ones pels; a horizontal line step is as many pels
    // as an item is high.
    LONG line = fVert ? 1 : lay.cyItem;
    LONG page = fVert ? (lay.rows > 1 ? lay.rows - 1 : 1) : lay.horz.page;
    // StartScroll handles the thumb and misses itself, so what is left for the last branch is a
    // page forward. SetTop and SetXScroll limit the result.
    LONG delta = hit == ScrollHit::LineBack      ? -line
                 : hit == ScrollHit::LineForward ? line
                 : hit == ScrollHit::PageBack    ? -page
                                                 : page;
    if (fVert)
        SetTop(hwnd, st, st.top + delta);
    else
        SetXScroll(hwnd, st, st.xScroll + delta);
}

bool StartScroll(HWND hwnd, ListState& st, const Layout& lay, LONG x, LONG y) {
    for (bool fVert : {true, false}) {
        if (!fVert && !lay.fHorz) continue;
        const ScrollBarPart& sb = fVert ? lay.vert : lay.horz;
        ScrollHit hit = HitTest(sb, x, y);
        // A press anywhere in a bar's rectangle is used up, even when it hits no part of it, so it
        // does not go on to the items.
        if (!PointIn(sb.rcl, x, y)) continue;
        if (hit == ScrollHit::Thumb) {
            RECTL rclThumb = ThumbRect(sb);
            st.drag = hit;
            st.fThumbVert = fVert;
            // Remembers where in the thumb it was taken, so that the thumb does not jump to the
            // pointer. For a vertical thumb with its top edge at 80, a press at y = 75 gives 4.
            st.dragGrab = fVert ? rclThumb.yTop - 1 - y : x - rclThumb.xLeft;
            WinSetCapture(HWND_DESKTOP, hwnd);
        } else if (hit != ScrollHit::None) {
            ScrollBy(hwnd, st, lay, fVert, hit);
        }
        return true;
    }
    return false;
}

MRESULT ButtonDown(HWND hwnd, ListState& st, MPARAM mp1) {
    if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
    WinSetFocus(HWND_DESKTOP, hwnd);
    LONG x = (SHORT)SHORT1FROMMP(mp1), y = (SHORT)SHORT2FROMMP(mp1);
    Layout lay = LayoutOf(hwnd, st);
    // The bars come first; only a press outside them can choose an item.
    if (StartScroll(hwnd, st, lay, x, y)) return MRFROMLONG(TRUE);
    LONG index = ItemAt(st, lay, x, y);
    if (index == LIT_NONE) return MRFROMLONG(TRUE);
    // Select moves the cursor only when it selects, so a click that turns an item off needs this.
    st.cursor = index;
    Select(hwnd, st, index, IsMulti(hwnd) ? !st.items.At(size_t(index)).fSelected : true);
    // Needed even when the selection stays the same, because the focus rectangle follows the
    // cursor.
    Redraw(hwnd);
    // Only a single selection follows the pointer while the button is down; with multiple
    // selection a press toggles one item and ends there.
    if (!IsMulti(hwnd)) {
        st.fTracking = true;
        WinSetCapture(HWND_DESKTOP, hwnd);
    }
    return MRFROMLONG(TRUE);
}

MRESULT MouseMove(HWND hwnd, ListState& st, MPARAM mp1, MPARAM mp2) {
    if (st.drag == ScrollHit::None && !st.fTracking) return WinDefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
    LONG x = (SHORT)SHORT1FROMMP(mp1), y = (SHORT)SHORT2FROMMP(mp1);
    Layout lay = LayoutOf(hwnd, st);
    if (st.drag == ScrollHit::Thumb) {
        const ScrollBarPart& sb = st.fThumbVert ? lay.vert : lay.horz;
        // Distance of the thumb's near end from the bar's start. With the bar's top at 100, a
        // thumb taken at y = 75 with a grab of 4 gives 20, just where its top edge at 80 was, so
        // an unmoved pointer moves nothing.
        LONG c = st.fThumbVert ? sb.rcl.yTop - 1 - y - st.dragGrab : x - sb.rcl.xLeft - st.dragGrab;
        LONG pos = PositionFromThumb(sb, c);
        if (st.fThumbVert)
            SetTop(hwnd, st, pos);
        else
            SetXScroll(hwnd, st, pos);
        return MRFROMLONG(TRUE);
    }
    LONG index = ItemAt(st, lay, x, y);
    // Outside the items the selection stays as it was, and moving within the selected row does no
    // work.
    if (index != LIT_NONE && index != st.sel) MoveCursor(hwnd, st, index);
    return MRFROMLONG(TRUE);
}

MRESULT ButtonUp(ListState& st) {
    // The capture is released only if a thumb drag or item tracking took it.
    if (st.drag != ScrollHit::None || st.fTracking) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    st.drag = ScrollHit::None;
    st.fTracking = false;
    return MRFROMLONG(TRUE);
}

MRESULT DoubleClick(HWND hwnd, ListState& st, MPARAM mp1) {
    LONG x = (SHORT)SHORT1FROMMP(mp1), y = (SHORT)SHORT2FROMMP(mp1);
    Layout lay = LayoutOf(hwnd, st);
    // The second press of a quick pair on a bar scrolls like the first, so fast clicking on an
    // arrow loses no steps.
    if (StartScroll(hwnd, st, lay, x, y)) return MRFROMLONG(TRUE);
    LONG index = ItemAt(st, lay, x, y);
    if (index == LIT_NONE) return MRFROMLONG(TRUE);
    // With multiple selection a double click leaves the items' selection alone and only sends
    // LN_ENTER.
    if (!IsMulti(hwnd)) Select(hwnd, st, index, true);
    NotifyOwner(hwnd, LN_ENTER);
    return MRFROMLONG(TRUE);
}

MRESULT FocusChange(HWND hwnd, ListState& st, MPARAM mp2) {
    st.fFocus = SHORT1FROMMP(mp2) != 0;
    Redraw(hwnd);
    NotifyOwner(hwnd, st.fFocus ? LN_SETFOCUS : LN_KILLFOCUS);
    return 0;
}

void Paint(HWND hwnd, ListState& st) {
    RECTL rclPaint{};
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rclPaint);
    if (!hps) return;
    Layout lay = LayoutOf(hwnd, st);
    FontSize fs = QueryFontSize(hps);
    WinFillRect(hps, &lay.rclItems, SYSCLR_WINDOW);
    LONG cyPad = (lay.cyItem - fs.cyChar) / 2;
    // Asks for one row more than the whole rows, for the one cut off at the bottom; ForRange clips
    // the count to the items there are.
    st.items.ForRange(size_t(st.top), size_t(lay.rows + 1), [&](size_t i, const ListItem& item) {
        LONG row = LONG(i) - st.top;
        LONG yTop = lay.rclItems.yTop - row * lay.cyItem;
        // When the rows fill the area exactly, the extra row has no visible part.
        if (yTop <= lay.rclItems.yBottom) return;
        RECTL rclRow{lay.rclItems.xLeft, yTop - lay.cyItem, lay.rclItems.xRight, yTop};
        // Keeps the highlight and the focus rectangle of a cut-off row inside the items area.
        if (rclRow.yBottom < lay.rclItems.yBottom) rclRow.yBottom = lay.rclItems.yBottom;
        if (item.fSelected) WinFillRect(hps, &rclRow, SYSCLR_HILITEBACKGROUND);
        GpiSetColor(hps, item.fSelected ? SYSCLR_HILITEFOREGROUND : SYSCLR_WINDOWTEXT);
        // The baseline lies above the row's bottom by the padding and the descender: a row with
        // its top at 100, 20 high, with a font of 16 and a descender of 4, gives 100 - 20 + 2 + 4
        // = 86. Scrolling right moves the text left.
        POINTL ptl{lay.rclItems.xLeft + 2 - st.xScroll, yTop - lay.cyItem + cyPad + fs.cyDescender};
        // A row whose baseline falls below the area shows its background but no text.
        if (ptl.y >= lay.rclItems.yBottom) GpiCharStringAt(hps, &ptl, LONG(item.text.size()), item.text.c_str());
        if (st.fFocus && LONG(i) == st.cursor) DrawFocusRect(hps, rclRow);
    });
    // Text that ran past the items area is covered by the bars and the border.
    PaintScrollBar(hps, lay.vert);
    if (lay.fHorz) PaintScrollBar(hps, lay.horz);
    RECTL rcl{};
    WinQueryWindowRect(hwnd, &rcl);
    DrawFrame(hps, rcl, SYSCLR_BUTTONDARK);
    WinEndPaint(hps);
}

MRESULT ListMessage(HWND hwnd, ListState& st, ULONG msg, MPARAM mp1, MPARAM mp2) {
    LONG index = IndexFromMP(mp1);
    // Worked out for every message, but used only by those whose mp1 is an item index.
    bool fValid = index >= 0 && index < Count(st);
    switch (msg) {
    case LM_QUERYITEMCOUNT: return MRFROMLONG(Count(st));
    case LM_INSERTITEM: return InsertItem(hwnd, st, mp1, mp2);
    case LM_DELETEITEM: return DeleteItem(hwnd, st, mp1);
    case LM_DELETEALL: return DeleteAll(hwnd, st);
    case LM_SELECTITEM: {
        // LIT_NONE with a zero mp2 clears the whole selection, although it is not a valid index.
        bool fOk = Select(hwnd, st, index, SHORT1FROMMP(mp2) != 0);
        if (fOk && SHORT1FROMMP(mp2)) ShowItem(hwnd, st, index);
        return MRFROMLONG(fOk ? TRUE : FALSE);
    }
    case LM_QUERYSELECTION: return QuerySelection(hwnd, st, mp1);
    case LM_QUERYITEMTEXT: return QueryItemText(st, mp1, mp2);
    case LM_QUERYITEMTEXTLENGTH: return MRFROMLONG(fValid ? LONG(st.items.At(size_t(index)).text.size()) : LIT_ERROR);
    case LM_SETITEMTEXT:
        if (!fValid || !mp2) return MRFROMLONG(FALSE);
        // Changes the text in place; the item keeps its index even if the list was filled in
        // sorted order.
        st.items.At(size_t(index)).text = static_cast<const char*>(PVOIDFROMMP(mp2));
        st.fWidthDirty = true;
        Redraw(hwnd);
        return MRFROMLONG(TRUE);
    case LM_SETITEMHANDLE:
        if (!fValid) return MRFROMLONG(FALSE);
        st.items.At(size_t(index)).handle = LONGFROMMP(mp2);
        return MRFROMLONG(TRUE);
    case LM_QUERYITEMHANDLE: return MRFROMLONG(fValid ? st.items.At(size_t(index)).handle : 0);
    case LM_SEARCHSTRING: return SearchString(st, mp1, mp2);
    case LM_SETTOPINDEX:
        if (!fValid) return MRFROMLONG(FALSE);
        SetTop(hwnd, st, index);
        return MRFROMLONG(TRUE);
    case LM_QUERYTOPINDEX: return MRFROMLONG(Count(st) ? st.top : LIT_NONE);
    case LM_SETITEMHEIGHT:
        // Zero is refused because in cyItemSet it means the font's own height.
        if (LONG(LONGFROMMP(mp1)) <= 0) return MRFROMLONG(FALSE);
        st.cyItemSet = LONG(LONGFROMMP(mp1));
        Redraw(hwnd);
        return MRFROMLONG(TRUE);
    default: return 0;
    }
}

}  // namespace

MRESULT EXPENTRY ListBoxWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Handled before the state is looked up, since this message creates it.
    if (msg == WM_CREATE) {
        WinSetWindowPtr(hwnd, kQwpControlState, new ListState);
        return 0;
    }
    auto* st = StateOf<ListState>(hwnd);
    // Without a state record there is nothing to work on, so the message gets the default
    // treatment.
    if (!st) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        delete st;
        // Clears the word so that a message arriving later meets the null test above and not the
        // freed record.
        WinSetWindowPtr(hwnd, kQwpControlState, nullptr);
        return 0;
    case WM_PAINT: Paint(hwnd, *st); return 0;
    case WM_CHAR: return Char(hwnd, *st, mp1, mp2);
    case WM_BUTTON1DOWN: return ButtonDown(hwnd, *st, mp1);
    case WM_BUTTON1UP: return ButtonUp(*st);
    case WM_BUTTON1DBLCLK: return DoubleClick(hwnd, *st, mp1);
    case WM_MOUSEMOVE: return MouseMove(hwnd, *st, mp1, mp2);
    case WM_SETFOCUS: return FocusChange(hwnd, *st, mp2);
    case WM_SIZE:
    case WM_ENABLE: Redraw(hwnd); return 0;
    case LM_QUERYITEMCOUNT:
    case LM_INSERTITEM:
    case LM_SETTOPINDEX:
    case LM_DELETEITEM:
    case LM_SELECTITEM:
    case LM_QUERYSELECTION:
    case LM_SETITEMTEXT:
    case LM_QUERYITEMTEXTLENGTH:
    case LM_QUERYITEMTEXT:
    case LM_SETITEMHANDLE:
    case LM_QUERYITEMHANDLE:
    case LM_SEARCHSTRING:
    case LM_SETITEMHEIGHT:
    case LM_QUERYTOPINDEX:
    case LM_DELETEALL: return ListMessage(hwnd, *st, msg, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace pm::win
