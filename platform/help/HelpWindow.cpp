// The help window: a frame titled with the instance's help window title
// whose client shows the panel's title and text, under them a list of the
// panel's links (or of the index's entries, the contents or what a search
// found) when there are any, and along the bottom the push buttons
// Previous, Search, Index and Contents; the menu bar (Services, Options,
// Help) holds the same commands and Using help. Enter or a double click on a list
// entry shows that panel. Every panel shown is kept in the window's
// history: Previous and Esc go back one, and Esc on the first panel puts
// the help away, as closing the window does.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>

#include "pmgpi.h"
#include "HelpManager.h"

namespace pm::help {

namespace {

constexpr char kClientClass[] = "HelpWindowClient";
constexpr ULONG kListId = 1;
constexpr LONG kMargin = 8;

struct ButtonDef {
    USHORT id;
    PCSZ pszText;
};
// The push buttons, left to right, closed by a zero row.
// clang-format off
const ButtonDef kButtons[] = {
    {kCmdPrevious, "Previous"}, {kCmdSearch, "Search..."}, {kCmdIndex, "Index"}, {kCmdContents, "Contents"}, {0, nullptr},
};
// clang-format on

struct MenuDef {
    USHORT id;  // the submenu's item on the bar, or a command
    PCSZ pszText;
};
// The menu bar: each submenu's row, then its items, closed by a zero row.
const MenuDef kServicesMenu[] = {{kMenuServices, "~Services"}, {kCmdSearch, "~Search..."}, {0, nullptr}};
const MenuDef kOptionsMenu[] = {{kMenuOptions, "~Options"},
                                {kCmdPrevious, "~Previous\tEsc"},
                                {kCmdContents, "~Contents"},
                                {kCmdIndex, "~Index"},
                                {0, nullptr}};
const MenuDef kHelpMenu[] = {{kMenuHelp, "~Help"}, {kCmdUsingHelp, "~Using help"}, {0, nullptr}};
const MenuDef* const kMenuBar[] = {kServicesMenu, kOptionsMenu, kHelpMenu, nullptr};

ShownPanelInfo g_shown;
// What each instance's window showed, oldest first; the last is on screen.
std::map<HWND, std::vector<ShownPanelInfo>> g_history;

// The help on using help that every instance has, unless the program
// replaced it (HM_REPLACE_USING_HELP).
constexpr char kUsingHelpTitle[] = "Using Help";
constexpr char kUsingHelpText[] =
    "Press F1 in a window to see help for the field or item you are working with; when there is none, the help "
    "for the whole window is shown.\n"
    "The help window shows the title of a topic and its text. Related topics are listed below the text: select one "
    "and press Enter, or double-click it, to read it.\n"
    "Index lists every topic of the program by its title, Contents lists them in the order of the book, and "
    "Search finds the topics that hold a word.\n"
    "Previous, or Esc, goes back to the topic shown before; on the first topic Esc puts the help away, as "
    "closing the window does.";

HelpInstance* InstanceOfClient(HWND hwndClient) {
    return InstanceFromHandle(HWND(uintptr_t(WinQueryWindowPtr(hwndClient, QWL_USER))));
}

LONG LineHeight(HPS hps) {
    FONTMETRICS fm{};
    const LONG cy = GpiQueryFontMetrics(hps, sizeof fm, &fm) ? fm.lMaxBaselineExt + fm.lExternalLeading : 16;
    return cy > 0 ? cy : 16;
}

// Where the parts of the client go: the buttons along the bottom, the list
// above them only when there is something in it, the text above all.
struct ClientAreas {
    LONG cyButton = 0;
    RECTL rclList{};  // empty when there is no list
    RECTL rclText{};
};

ClientAreas AreasOf(HWND hwndClient, bool fList) {
    RECTL rcl;
    WinQueryWindowRect(hwndClient, &rcl);
    HPS hps = WinGetPS(hwndClient);
    ClientAreas a;
    a.cyButton = LineHeight(hps) + 8;
    WinReleasePS(hps);
    const LONG yAbove = kMargin + a.cyButton + kMargin;
    LONG yText = yAbove;
    if (fList) {
        const LONG cyList = std::max<LONG>((rcl.yTop - yAbove) / 3, 0);
        a.rclList = RECTL{kMargin, yAbove, std::max<LONG>(rcl.xRight - kMargin, kMargin), yAbove + cyList};
        yText = a.rclList.yTop + kMargin;
    }
    a.rclText = RECTL{kMargin, yText, rcl.xRight - kMargin, rcl.yTop - kMargin};
    return a;
}

void LayoutClient(HWND hwndClient) {
    const ClientAreas a = AreasOf(hwndClient, !g_shown.listTitles.empty());
    HWND hwndList = WinWindowFromID(hwndClient, kListId);
    const RECTL& l = a.rclList;
    if (l.yTop > l.yBottom)
        WinSetWindowPos(hwndList, HWND_TOP, l.xLeft, l.yBottom, l.xRight - l.xLeft, l.yTop - l.yBottom,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW);
    else
        WinShowWindow(hwndList, FALSE);
    HPS hps = WinGetPS(hwndClient);
    FONTMETRICS fm{};
    const LONG cxChar = GpiQueryFontMetrics(hps, sizeof fm, &fm) && fm.lAveCharWidth > 0 ? fm.lAveCharWidth : 7;
    LONG x = kMargin;
    for (const ButtonDef* b = kButtons; b->id; ++b) {
        POINTL box[TXTBOX_COUNT]{};
        GpiQueryTextBox(hps, LONG(std::strlen(b->pszText)), b->pszText, TXTBOX_COUNT, box);
        const LONG cx = std::max<LONG>(box[TXTBOX_TOPRIGHT].x - box[TXTBOX_TOPLEFT].x + 4 * cxChar, 12 * cxChar);
        WinSetWindowPos(WinWindowFromID(hwndClient, b->id), HWND_TOP, x, kMargin, cx, a.cyButton,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW);
        x += cx + kMargin / 2;
    }
    WinReleasePS(hps);
}

// Draws text word-wrapped from the top of the rectangle down; returns the y
// below the last line.
LONG DrawWrapped(HPS hps, const std::string& text, RECTL rcl, LONG cyLine) {
    size_t pos = 0;
    while (pos < text.size() && rcl.yTop - cyLine >= rcl.yBottom) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        while (pos < end && rcl.yTop - cyLine >= rcl.yBottom) {
            RECTL line = {rcl.xLeft, rcl.yTop - cyLine, rcl.xRight, rcl.yTop};
            LONG drawn = WinDrawText(hps, LONG(end - pos), text.data() + pos, &line, CLR_BLACK, CLR_WHITE,
                                     DT_LEFT | DT_TOP | DT_WORDBREAK);
            pos += size_t(std::max<LONG>(drawn, 1));
            while (pos < end && text[pos] == ' ') ++pos;
            rcl.yTop -= cyLine;
        }
        pos = end + 1;
        rcl.yTop -= cyLine / 2;  // space between paragraphs
    }
    return rcl.yTop;
}

void PaintClient(HWND hwndClient) {
    RECTL rclPaint;
    HPS hps = WinBeginPaint(hwndClient, NULLHANDLE, &rclPaint);
    RECTL rcl;
    WinQueryWindowRect(hwndClient, &rcl);
    WinFillRect(hps, &rcl, CLR_WHITE);
    const LONG cyLine = LineHeight(hps);
    HelpInstance* inst = InstanceOfClient(hwndClient);
    if (inst && g_shown.hwndInstance == inst->hwnd) {
        std::string title = g_shown.title;
        if (g_shown.id != 0 && inst->fShowPanelId == CMIC_SHOW_PANEL_ID)
            title = std::to_string(g_shown.id) + "  " + title;
        RECTL area = AreasOf(hwndClient, !g_shown.listTitles.empty()).rclText;
        area.yTop = DrawWrapped(hps, title, area, cyLine);
        DrawWrapped(hps, g_shown.text, area, cyLine);
    }
    WinEndPaint(hps);
}

void ShowListEntry(HWND hwndClient) {
    HelpInstance* inst = InstanceOfClient(hwndClient);
    HWND hwndList = WinWindowFromID(hwndClient, kListId);
    LONG i = LONGFROMMR(WinSendMsg(hwndList, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
    if (!inst || i < 0 || size_t(i) >= g_shown.listIds.size()) return;
    if (const Panel* panel = inst->library.FindById(g_shown.listIds[size_t(i)])) ShowPanel(inst, *panel);
}

void InsertMenuItem(HWND hwndMenu, USHORT id, PCSZ pszText, HWND hwndSub) {
    MENUITEM mi{};
    mi.iPosition = MIT_END;
    mi.afStyle = MIS_TEXT;
    mi.id = id;
    mi.hwndSubMenu = hwndSub;
    WinSendMsg(hwndMenu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(pszText));
}

void CreateMenuBar(HWND hwndFrame) {
    const HWND hwndBar = WinCreateWindow(hwndFrame, WC_MENU, nullptr, MS_ACTIONBAR, 0, 0, 0, 0, hwndFrame, HWND_TOP,
                                         FID_MENU, nullptr, nullptr);
    for (const MenuDef* const* menu = kMenuBar; *menu; ++menu) {
        const HWND hwndSub = WinCreateWindow(HWND_DESKTOP, WC_MENU, nullptr, 0, 0, 0, 0, 0, hwndBar, HWND_TOP,
                                             (*menu)->id, nullptr, nullptr);
        for (const MenuDef* item = *menu + 1; item->pszText; ++item)
            InsertMenuItem(hwndSub, item->id, item->pszText, NULLHANDLE);
        InsertMenuItem(hwndBar, (*menu)->id, (*menu)->pszText, hwndSub);
    }
    WinSendMsg(hwndFrame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), MPVOID);
}

void Command(HWND hwndClient, USHORT id) {
    HelpInstance* inst = InstanceOfClient(hwndClient);
    if (!inst) return;
    switch (id) {
    case kCmdPrevious: ShowPrevious(inst); break;
    case kCmdSearch: OpenSearch(inst, WinQueryWindow(hwndClient, QW_PARENT)); break;
    case kCmdIndex: ShowIndex(inst); break;
    case kCmdContents: ShowContents(inst); break;
    case kCmdUsingHelp: ShowUsingHelp(inst); break;
    default: break;
    }
}

MRESULT EXPENTRY HelpClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        WinCreateWindow(hwnd, WC_LISTBOX, "", WS_TABSTOP, 0, 0, 0, 0, hwnd, HWND_TOP, kListId, nullptr, nullptr);
        for (const ButtonDef* b = kButtons; b->id; ++b)
            WinCreateWindow(hwnd, WC_BUTTON, b->pszText, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, hwnd,
                            HWND_TOP, b->id, nullptr, nullptr);
        return MRFROMLONG(FALSE);
    case WM_SIZE: LayoutClient(hwnd); return MRFROMLONG(0);
    case WM_PAINT: PaintClient(hwnd); return MRFROMLONG(0);
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == kListId && SHORT2FROMMP(mp1) == LN_ENTER) ShowListEntry(hwnd);
        return MRFROMLONG(0);
    case WM_COMMAND: Command(hwnd, SHORT1FROMMP(mp1)); return MRFROMLONG(0);
    case WM_CHAR:
        if (!(CHARMSG_FS(mp1) & KC_KEYUP) && (CHARMSG_FS(mp1) & KC_VIRTUALKEY) && CHARMSG_VKEY(mp2) == VK_ESC) {
            if (HelpInstance* inst = InstanceOfClient(hwnd)) ShowPrevious(inst);
            return MRFROMLONG(TRUE);
        }
        break;
    case WM_CLOSE:
        // Closing the help window puts the help away; it must not end the
        // program as the default handling of WM_CLOSE would.
        if (HelpInstance* inst = InstanceOfClient(hwnd)) DismissHelpWindow(inst);
        return MRFROMLONG(0);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

HWND EnsureHelpWindow(HelpInstance* inst) {
    if (inst->hwndHelpFrame != NULLHANDLE && WinIsWindow(NULLHANDLE, inst->hwndHelpFrame)) return inst->hwndHelpFrame;
    WinRegisterClass(WinQueryAnchorBlock(inst->hwnd), kClientClass, HelpClientWndProc, CS_SIZEREDRAW, sizeof(void*));
    ULONG fl = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
    HWND hwndClient = NULLHANDLE;
    HWND hwndFrame =
        WinCreateStdWindow(HWND_DESKTOP, 0, &fl, kClientClass, inst->title.c_str(), 0, NULLHANDLE, 0, &hwndClient);
    if (hwndFrame == NULLHANDLE) return NULLHANDLE;
    WinSetWindowPtr(hwndClient, QWL_USER, reinterpret_cast<PVOID>(uintptr_t(inst->hwnd)));
    CreateMenuBar(hwndFrame);
    SWP swpScreen{};
    WinQueryWindowPos(HWND_DESKTOP, &swpScreen);
    LONG cxScreen = swpScreen.cx, cyScreen = swpScreen.cy;
    // The right half of the screen, inset, so the program stays in view.
    WinSetWindowPos(hwndFrame, HWND_TOP, cxScreen / 2, cyScreen / 8, cxScreen / 2 - cxScreen / 32, cyScreen * 3 / 4,
                    SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
    inst->hwndHelpFrame = hwndFrame;
    return hwndFrame;
}

// Puts a view on screen; fRemember keeps it in the window's history.
void Show(HelpInstance* inst, ShownPanelInfo info, bool fRemember = true) {
    HWND hwndFrame = EnsureHelpWindow(inst);
    info.hwndInstance = inst->hwnd;
    info.hwndHelpFrame = hwndFrame;
    g_shown = std::move(info);
    if (hwndFrame == NULLHANDLE) return;
    std::vector<ShownPanelInfo>& history = g_history[inst->hwnd];
    if (fRemember) history.push_back(g_shown);
    HWND hwndClient = WinWindowFromID(hwndFrame, FID_CLIENT);
    HWND hwndList = WinWindowFromID(hwndClient, kListId);
    WinSendMsg(hwndList, LM_DELETEALL, MPVOID, MPVOID);
    for (const std::string& title : g_shown.listTitles)
        WinSendMsg(hwndList, LM_INSERTITEM, MPFROMSHORT(USHORT(LIT_END)), MPFROMP(title.c_str()));
    const bool fPrevious = history.size() > 1;
    WinEnableWindow(WinWindowFromID(hwndClient, kCmdPrevious), fPrevious);
    WinSendMsg(WinWindowFromID(hwndFrame, FID_MENU), MM_SETITEMATTR, MPFROM2SHORT(kCmdPrevious, TRUE),
               MPFROM2SHORT(MIA_DISABLED, fPrevious ? 0 : MIA_DISABLED));
    LayoutClient(hwndClient);
    WinInvalidateRect(hwndClient, nullptr, FALSE);
    WinSetWindowPos(hwndFrame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A list of panels as a view: one entry per title, the first panel of a
// title standing for the others.
void AddUniqueEntries(ShownPanelInfo& info, const std::vector<const Panel*>& panels) {
    std::set<std::string> seen;
    for (const Panel* p : panels)
        if (seen.insert(p->title).second) {
            info.listIds.push_back(p->id);
            info.listTitles.push_back(p->title);
        }
}

// The index (every title, sorted without regard to case) or the contents
// (in the order of the book).
void ShowBookList(HelpInstance* inst, bool fIndex) {
    std::vector<const Panel*> panels;
    for (const Panel& p : inst->library.panels) panels.push_back(&p);
    if (fIndex)
        std::stable_sort(panels.begin(), panels.end(),
                         [](const Panel* a, const Panel* b) { return Lower(a->title) < Lower(b->title); });
    ShownPanelInfo info;
    info.index = fIndex;
    info.contents = !fIndex;
    info.title = fIndex ? "Help Index" : "Contents";
    info.text = inst->library.title;
    AddUniqueEntries(info, panels);
    Show(inst, std::move(info));
}

}  // namespace

ShownPanelInfo ShownPanel() {
    if (g_shown.hwndHelpFrame == NULLHANDLE || !WinIsWindow(NULLHANDLE, g_shown.hwndHelpFrame)) return {};
    return g_shown;
}

void ShowPanel(HelpInstance* inst, const Panel& panel) {
    ShownPanelInfo info;
    info.id = panel.id;
    info.title = panel.title;
    info.text = panel.text;
    for (USHORT link : panel.links)
        if (const Panel* target = inst->library.FindById(link)) {
            info.listIds.push_back(link);
            info.listTitles.push_back(target->title);
        }
    Show(inst, std::move(info));
}

void ShowIndex(HelpInstance* inst) { ShowBookList(inst, true); }

void ShowContents(HelpInstance* inst) { ShowBookList(inst, false); }

void ShowSearchResults(HelpInstance* inst, const std::string& text) {
    const std::string needle = Lower(text);
    std::vector<const Panel*> found;
    for (const Panel& p : inst->library.panels)
        if (!needle.empty() &&
            (Lower(p.title).find(needle) != std::string::npos || Lower(p.text).find(needle) != std::string::npos))
            found.push_back(&p);
    ShownPanelInfo info;
    info.searchResults = true;
    info.title = "Search Results";
    info.text = found.empty() ? "No topic contains \"" + text + "\"." : "Topics that contain \"" + text + "\":";
    AddUniqueEntries(info, found);
    Show(inst, std::move(info));
}

void ShowPrevious(HelpInstance* inst) {
    std::vector<ShownPanelInfo>& history = g_history[inst->hwnd];
    if (history.size() <= 1) {
        DismissHelpWindow(inst);
        return;
    }
    history.pop_back();
    Show(inst, history.back(), false);
}

void ShowUsingHelp(HelpInstance* inst) {
    ShownPanelInfo info;
    info.usingHelp = true;
    info.title = kUsingHelpTitle;
    info.text = kUsingHelpText;
    Show(inst, std::move(info));
}

void DismissHelpWindow(HelpInstance* inst) {
    HWND hwndFrame = inst->hwndHelpFrame;
    inst->hwndHelpFrame = NULLHANDLE;
    g_history.erase(inst->hwnd);
    if (g_shown.hwndInstance == inst->hwnd) g_shown = {};
    if (hwndFrame != NULLHANDLE && WinIsWindow(NULLHANDLE, hwndFrame)) WinDestroyWindow(hwndFrame);
}

void RetitleHelpWindow(HelpInstance* inst) {
    if (inst->hwndHelpFrame != NULLHANDLE) WinSetWindowText(inst->hwndHelpFrame, inst->title.c_str());
}

}  // namespace pm::help
