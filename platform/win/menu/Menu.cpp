// The menu window (WC_MENU): a list of items, each text, separator or
// submenu (its own WC_MENU window), with the MM_* messages that query and
// change them. Pop-up tracking lives in Popup.cpp, drawing in MenuPaint.cpp,
// the action bar's layout and drawing in ActionBar.cpp.
#include <cstring>

#include "../SystemClasses.h"
#include "MenuState.h"

namespace pm::win {

namespace {

using namespace menu;

// A default Found means nothing matched, so callers test hwndMenu before they use index. The index
// is good only until an item is inserted into or removed from that menu.
struct Found {
    HWND hwndMenu = NULLHANDLE;  // the menu that holds the item
    int index = -1;
};

// Finds the item with id in hwnd's menu, and in its submenus when fSub.
Found FindItem(HWND hwnd, USHORT id, bool fSub) {
    MenuState* st = MenuOf(hwnd);
    if (!st) return {};
    // The whole of this menu is searched before any submenu, so when an id occurs twice the one
    // nearer the top level wins, and within one menu the first by position.
    for (size_t i = 0; i < st->items.size(); ++i)
        if (st->items[i].mi.id == id) return Found{hwnd, int(i)};
    if (!fSub) return {};
    for (const MenuEntry& e : st->items) {
        if (!e.mi.hwndSubMenu) continue;
        // Depth first: a submenu is searched with everything below it before the next item's
        // submenu is tried.
        Found f = FindItem(e.mi.hwndSubMenu, id, true);
        if (f.hwndMenu) return f;
    }
    return {};
}

// The pointer leads into the menu's item vector, so an insert or erase there invalidates it; look
// the entry up anew afterwards.
MenuEntry* EntryOf(const Found& f) { return f.hwndMenu ? &MenuOf(f.hwndMenu)->items[size_t(f.index)] : nullptr; }

void Redraw(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

// Returns the position the item took, or MIT_ERROR without a MENUITEM. Both the structure and the
// text are copied, so the caller may reuse its own as soon as the message returns, as BuildMenu
// does with its local one.
MRESULT InsertItem(HWND hwnd, MenuState& st, MPARAM mp1, MPARAM mp2) {
    const auto* pmi = static_cast<const MENUITEM*>(PVOIDFROMMP(mp1));
    if (!pmi) return MRFROMSHORT(MIT_ERROR);
    MenuEntry e;
    e.mi = *pmi;
    // Anything but a bitmap, owner-drawn item or separator keeps its text,
    // also a system command item whose template left out MIS_TEXT.
    if (mp2 && !(pmi->afStyle & (MIS_BITMAP | MIS_OWNERDRAW | MIS_SEPARATOR)))
        e.text = static_cast<const char*>(PVOIDFROMMP(mp2));
    // The submenu learns its parent here, which IsItemValid needs to climb from it. The style bit
    // is forced on because SelectItem goes by MIS_SUBMENU, not by the handle, to tell an item that
    // opens a menu from one that can be chosen.
    if (e.mi.hwndSubMenu) {
        e.mi.afStyle |= MIS_SUBMENU;
        if (MenuState* sub = MenuOf(e.mi.hwndSubMenu)) sub->hwndParentMenu = hwnd;
        WinSetOwner(e.mi.hwndSubMenu, hwnd);
    }
    // A negative position (MIT_END) or one past the end appends: with three items, -1 and 7 both
    // give 3, while 1 puts the item second.
    size_t pos =
        pmi->iPosition < 0 || size_t(pmi->iPosition) > st.items.size() ? st.items.size() : size_t(pmi->iPosition);
    e.mi.iPosition = SHORT(pos);
    st.items.insert(st.items.begin() + ptrdiff_t(pos), std::move(e));
    // The highlight stays on the same item, not the same position: with 2 highlighted, an insert
    // at 1 makes it 3 and an insert at 3 leaves it at 2.
    if (st.hilite >= int(pos)) ++st.hilite;
    Redraw(hwnd);
    return MRFROMSHORT(pos);
}

// MM_DELETEITEM destroys the item's submenu, MM_REMOVEITEM keeps it.
MRESULT RemoveItem(HWND hwnd, MPARAM mp1, bool fDestroy) {
    // The high half of mp1 extends the search to submenus, so the item may sit in a menu other
    // than hwnd. State, highlight and redraw below are therefore those of f.hwndMenu.
    Found f = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
    if (!f.hwndMenu) return MRFROMSHORT(MenuOf(hwnd)->items.size());
    MenuState* st = MenuOf(f.hwndMenu);
    // Read before the erase, which takes the entry and its handle away.
    HWND hwndSub = st->items[size_t(f.index)].mi.hwndSubMenu;
    // The highlight is cleared while its index still refers to the item being removed. One further
    // down moves up with its item: 3 becomes 2 when item 1 goes.
    if (st->hilite == f.index)
        Hilite(f.hwndMenu, -1);
    else if (st->hilite > f.index)
        --st->hilite;
    st->items.erase(st->items.begin() + f.index);
    if (hwndSub && fDestroy) WinDestroyWindow(hwndSub);
    Redraw(f.hwndMenu);
    // The count left in the menu that held the item; when the id is not found, the unchanged count
    // of hwnd itself is returned above.
    return MRFROMSHORT(st->items.size());
}

MRESULT QueryItemText(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    // Submenus are searched in every case, since the high half of mp1 carries the buffer size here
    // and leaves no room for a flag.
    MenuEntry* e = EntryOf(FindItem(hwnd, SHORT1FROMMP(mp1), true));
    ULONG cchMax = SHORT2FROMMP(mp1);
    char* buf = static_cast<char*>(PVOIDFROMMP(mp2));
    if (!e || !buf || cchMax == 0) return MRFROMSHORT(0);
    // cchMax includes the terminating zero: a buffer of 5 receives "Clos" from "Close", and 4 is
    // returned.
    size_t cch = e->text.size() < cchMax - 1 ? e->text.size() : cchMax - 1;
    std::memcpy(buf, e->text.data(), cch);
    buf[cch] = '\0';
    return MRFROMSHORT(cch);
}

MRESULT SetItemAttr(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    Found f = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
    MenuEntry* e = EntryOf(f);
    if (!e) return MRFROMLONG(FALSE);
    USHORT mask = SHORT1FROMMP(mp2), data = SHORT2FROMMP(mp2);
    // Only bits in mask change. With attributes 0101, mask 0011 and data 0010 the result is 0110.
    e->mi.afAttribute = USHORT((e->mi.afAttribute & ~mask) | (data & mask));
    Redraw(f.hwndMenu);
    return MRFROMLONG(TRUE);
}

// Whether an item can be chosen: it exists, and neither it nor a menu item
// leading to it is disabled.
bool IsItemValid(HWND hwnd, USHORT id, bool fSub) {
    Found f = FindItem(hwnd, id, fSub);
    MenuEntry* e = EntryOf(f);
    if (!e || (e->mi.afAttribute & MIA_DISABLED)) return false;
    // Climbs from the menu holding the item to hwnd, checking at each level the parent's entry
    // that opens h. The climb stops at hwnd, so an item that leads to hwnd itself is not looked
    // at.
    for (HWND h = f.hwndMenu; h && h != hwnd;) {
        MenuState* st = MenuOf(h);
        HWND hwndParent = st ? st->hwndParentMenu : NULLHANDLE;
        if (!hwndParent) break;
        for (const MenuEntry& pe : MenuOf(hwndParent)->items)
            if (pe.mi.hwndSubMenu == h && (pe.mi.afAttribute & MIA_DISABLED)) return false;
        h = hwndParent;
    }
    return true;
}

MRESULT SelectItem(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    SHORT id = (SHORT)SHORT1FROMMP(mp1);
    if (id == MIT_NONE) {
        Hilite(hwnd, -1);
        return MRFROMLONG(TRUE);
    }
    Found f = FindItem(hwnd, USHORT(id), SHORT2FROMMP(mp1) != 0);
    if (!f.hwndMenu) return MRFROMLONG(FALSE);
    Hilite(f.hwndMenu, f.index);
    // With fDismiss, selecting an item that has no submenu chooses it.
    if (SHORT2FROMMP(mp2) && !(MenuOf(f.hwndMenu)->items[size_t(f.index)].mi.afStyle & MIS_SUBMENU))
        Choose(f.hwndMenu, f.index, false);
    return MRFROMLONG(TRUE);
}

// With the flag in mp1 the highlight is followed down to the deepest menu that has one; without
// it, or when the submenu has no highlight, the answer is the item highlighted in hwnd.
MRESULT QuerySelItemId(HWND hwnd, MPARAM mp1) {
    MenuState* st = MenuOf(hwnd);
    if (st->hilite < 0) return MRFROMSHORT(MIT_NONE);
    const MENUITEM& mi = st->items[size_t(st->hilite)].mi;
    if (SHORT2FROMMP(mp1) && mi.hwndSubMenu && MenuOf(mi.hwndSubMenu)->hilite >= 0)
        return QuerySelItemId(mi.hwndSubMenu, mp1);
    return MRFROMSHORT(mi.id);
}

// The rectangle of an item in the coordinates of the menu window that holds it.
MRESULT QueryItemRect(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const Found f = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
    auto* prcl = static_cast<RECTL*>(PVOIDFROMMP(mp2));
    if (!f.hwndMenu || !prcl) return MRFROMLONG(FALSE);
    // Computed afresh for each query, so the answer does not depend on the menu having been
    // painted.
    const MenuLayout lay = LayoutOf(f.hwndMenu);
    if (size_t(f.index) >= lay.rclItems.size()) return MRFROMLONG(FALSE);
    *prcl = lay.rclItems[size_t(f.index)];
    return MRFROMLONG(TRUE);
}

// st is the state of hwnd, but a search may end in a submenu; that is why cases that change an
// item redraw f.hwndMenu instead of hwnd.
MRESULT MenuMessage(HWND hwnd, MenuState& st, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case MM_INSERTITEM: return InsertItem(hwnd, st, mp1, mp2);
    case MM_DELETEITEM: return RemoveItem(hwnd, mp1, true);
    case MM_REMOVEITEM: return RemoveItem(hwnd, mp1, false);
    case MM_QUERYITEM: {
        MenuEntry* e = EntryOf(FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0));
        auto* pmi = static_cast<MENUITEM*>(PVOIDFROMMP(mp2));
        if (!e || !pmi) return MRFROMLONG(FALSE);
        *pmi = e->mi;
        return MRFROMLONG(TRUE);
    }
    case MM_SETITEM: {
        const auto* pmi = static_cast<const MENUITEM*>(PVOIDFROMMP(mp2));
        // The item is found by the id inside the new MENUITEM, so this message cannot change an
        // id. The text and the stored position stay as they were.
        Found f = pmi ? FindItem(hwnd, pmi->id, SHORT2FROMMP(mp1) != 0) : Found{};
        MenuEntry* e = EntryOf(f);
        if (!e) return MRFROMLONG(FALSE);
        SHORT pos = e->mi.iPosition;
        e->mi = *pmi;
        e->mi.iPosition = pos;
        Redraw(f.hwndMenu);
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMCOUNT: return MRFROMSHORT(st.items.size());
    case MM_ITEMIDFROMPOSITION: {
        SHORT pos = (SHORT)SHORT1FROMMP(mp1);
        if (pos < 0 || size_t(pos) >= st.items.size()) return MRFROMSHORT(MIT_ERROR);
        return MRFROMSHORT(st.items[size_t(pos)].mi.id);
    }
    case MM_ITEMPOSITIONFROMID: {
        Found f = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
        return MRFROMSHORT(f.hwndMenu ? f.index : MIT_NONE);
    }
    case MM_QUERYITEMTEXT: return QueryItemText(hwnd, mp1, mp2);
    case MM_QUERYITEMTEXTLENGTH: {
        MenuEntry* e = EntryOf(FindItem(hwnd, SHORT1FROMMP(mp1), true));
        // The length leaves out the terminating zero, so a buffer for MM_QUERYITEMTEXT needs one
        // byte more.
        return MRFROMSHORT(e ? e->text.size() : 0);
    }
    case MM_SETITEMTEXT: {
        Found f = FindItem(hwnd, SHORT1FROMMP(mp1), true);
        MenuEntry* e = EntryOf(f);
        if (!e) return MRFROMLONG(FALSE);
        e->text = mp2 ? static_cast<const char*>(PVOIDFROMMP(mp2)) : "";
        Redraw(f.hwndMenu);
        return MRFROMLONG(TRUE);
    }
    case MM_SETITEMATTR: return SetItemAttr(hwnd, mp1, mp2);
    case MM_QUERYITEMATTR: {
        MenuEntry* e = EntryOf(FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0));
        return MRFROMSHORT(e ? (e->mi.afAttribute & SHORT1FROMMP(mp2)) : 0);
    }
    case MM_ISITEMVALID: return MRFROMLONG(IsItemValid(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0) ? TRUE : FALSE);
    case MM_SELECTITEM: return SelectItem(hwnd, mp1, mp2);
    case MM_QUERYSELITEMID: return QuerySelItemId(hwnd, mp1);
    case MM_QUERYITEMRECT: return QueryItemRect(hwnd, mp1, mp2);
    case MM_STARTMENUMODE:
        if (IsActionBar(hwnd))
            EnterBarMode(hwnd, true);
        else
            WinSetCapture(HWND_DESKTOP, hwnd);
        // The first item is selected; its submenu shows only when asked for.
        if (st.hilite < 0 && !st.items.empty()) Hilite(hwnd, 0, SHORT1FROMMP(mp1) != FALSE);
        return MRFROMLONG(TRUE);
    case MM_ENDMENUMODE: EndMenu(hwnd); return MRFROMLONG(TRUE);
    default: return 0;
    }
}

// Destroying a menu takes along the submenus its items still list; one detached by MM_REMOVEITEM
// is no longer among them and survives. The state is freed only after the loop that reads it, and
// the window word is then cleared so that later messages find no state.
void Destroy(HWND hwnd) {
    MenuState* st = MenuOf(hwnd);
    if (!st) return;
    for (const MenuEntry& e : st->items)
        if (e.mi.hwndSubMenu) WinDestroyWindow(e.mi.hwndSubMenu);
    delete st;
    WinSetWindowPtr(hwnd, kQwpControlState, nullptr);
}

}  // namespace

MRESULT EXPENTRY MenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The window owns its MenuState through this window word, from here until Destroy frees it.
    if (msg == WM_CREATE) {
        WinSetWindowPtr(hwnd, kQwpControlState, new MenuState);
        return 0;
    }
    MenuState* st = MenuOf(hwnd);
    // Messages that come before WM_CREATE or after WM_DESTROY have no state to work on and get the
    // default handling.
    if (!st) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY: Destroy(hwnd); return 0;
    case WM_PAINT:
        if (IsActionBar(hwnd))
            PaintActionBar(hwnd);
        else
            PaintMenu(hwnd);
        return 0;
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_MENU);
    case WM_MOUSEMOVE:
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DOWN:
    case WM_BUTTON2UP:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DOWN:
    case WM_BUTTON3UP:
    case WM_BUTTON3DBLCLK: return TrackMouse(hwnd, msg, mp1);
    case WM_CHAR: return TrackChar(hwnd, mp1, mp2);
    // MenuMessage sees just the messages listed here, so a newly supported MM_* message needs a
    // case in both switches.
    case MM_INSERTITEM:
    case MM_DELETEITEM:
    case MM_REMOVEITEM:
    case MM_QUERYITEM:
    case MM_SETITEM:
    case MM_QUERYITEMCOUNT:
    case MM_ITEMIDFROMPOSITION:
    case MM_ITEMPOSITIONFROMID:
    case MM_QUERYITEMTEXT:
    case MM_QUERYITEMTEXTLENGTH:
    case MM_SETITEMTEXT:
    case MM_SETITEMATTR:
    case MM_QUERYITEMATTR:
    case MM_ISITEMVALID:
    case MM_SELECTITEM:
    case MM_QUERYSELITEMID:
    case MM_QUERYITEMRECT:
    case MM_STARTMENUMODE:
    case MM_ENDMENUMODE: return MenuMessage(hwnd, *st, msg, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace pm::win
