// The help window: a frame titled with the instance's help window title
// whose client shows the panel's title and text, and under them a list of
// the panel's links (or of every panel, for the index). Enter or a double
// click on a list entry shows that panel; Esc or closing the window
// dismisses it.
#include <algorithm>

#include "pmgpi.h"
#include "help/HelpManager.h"

namespace pm::help {

namespace {

constexpr char kClientClass[] = "HelpWindowClient";
constexpr ULONG kListId = 1;
constexpr LONG kMargin = 8;

ShownPanelInfo g_shown;

// The help on using help that every instance has, unless the program
// replaced it (HM_REPLACE_USING_HELP).
constexpr char kUsingHelpTitle[] = "Using Help";
constexpr char kUsingHelpText[] =
    "Press F1 in a window to see help for the field or item you are working with; when there is none, the help "
    "for the whole window is shown.\n"
    "The help window shows the title of a topic and its text. Related topics are listed below the text: select one "
    "and press Enter, or double-click it, to read it.\n"
    "The help index lists every topic of the program by its title.\n"
    "Press Esc, or close the window, to put the help away.";

HelpInstance* InstanceOfClient(HWND hwndClient)
{
    return InstanceFromHandle(HWND(uintptr_t(WinQueryWindowPtr(hwndClient, QWL_USER))));
}

void LayoutClient(HWND hwndClient, LONG cx, LONG cy)
{
    HWND hwndList = WinWindowFromID(hwndClient, kListId);
    LONG cyList = std::max<LONG>(cy / 3, 0);
    WinSetWindowPos(hwndList, HWND_TOP, kMargin, kMargin, std::max<LONG>(cx - 2 * kMargin, 0),
                    std::max<LONG>(cyList - kMargin, 0), SWP_MOVE | SWP_SIZE);
}

// Draws text word-wrapped from the top of the rectangle down; returns the y
// below the last line.
LONG DrawWrapped(HPS hps, const std::string& text, RECTL rcl, LONG cyLine)
{
    size_t pos = 0;
    while (pos < text.size() && rcl.yTop - cyLine >= rcl.yBottom) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        while (pos < end && rcl.yTop - cyLine >= rcl.yBottom) {
            RECTL line = {rcl.xLeft, rcl.yTop - cyLine, rcl.xRight, rcl.yTop};
            LONG drawn = WinDrawText(hps, LONG(end - pos), text.data() + pos, &line, CLR_BLACK, CLR_WHITE,
                                     DT_LEFT | DT_TOP | DT_WORDBREAK);
            pos += size_t(std::max<LONG>(drawn, 1));
            while (pos < end && text[pos] == ' ')
                ++pos;
            rcl.yTop -= cyLine;
        }
        pos = end + 1;
        rcl.yTop -= cyLine / 2;   // space between paragraphs
    }
    return rcl.yTop;
}

void PaintClient(HWND hwndClient)
{
    RECTL rclPaint;
    HPS hps = WinBeginPaint(hwndClient, NULLHANDLE, &rclPaint);
    RECTL rcl;
    WinQueryWindowRect(hwndClient, &rcl);
    WinFillRect(hps, &rcl, CLR_WHITE);
    FONTMETRICS fm{};
    LONG cyLine = GpiQueryFontMetrics(hps, sizeof fm, &fm) ? fm.lMaxBaselineExt + fm.lExternalLeading : 16;
    if (cyLine <= 0)
        cyLine = 16;
    HelpInstance* inst = InstanceOfClient(hwndClient);
    if (inst && g_shown.hwndInstance == inst->hwnd) {
        std::string title = g_shown.title;
        if (g_shown.id != 0 && inst->fShowPanelId == CMIC_SHOW_PANEL_ID)
            title = std::to_string(g_shown.id) + "  " + title;
        RECTL area = {rcl.xLeft + kMargin, rcl.yTop / 3 + kMargin, rcl.xRight - kMargin, rcl.yTop - kMargin};
        area.yTop = DrawWrapped(hps, title, area, cyLine);
        DrawWrapped(hps, g_shown.text, area, cyLine);
    }
    WinEndPaint(hps);
}

void ShowListEntry(HWND hwndClient)
{
    HelpInstance* inst = InstanceOfClient(hwndClient);
    HWND hwndList = WinWindowFromID(hwndClient, kListId);
    LONG i = LONGFROMMR(WinSendMsg(hwndList, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
    if (!inst || i < 0 || size_t(i) >= g_shown.listIds.size())
        return;
    if (const Panel* panel = inst->library.FindById(g_shown.listIds[size_t(i)]))
        ShowPanel(inst, *panel);
}

MRESULT EXPENTRY HelpClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        WinCreateWindow(hwnd, WC_LISTBOX, "", WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0, hwnd, HWND_TOP, kListId, nullptr,
                        nullptr);
        return MRFROMLONG(FALSE);
    case WM_SIZE:
        LayoutClient(hwnd, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
        return MRFROMLONG(0);
    case WM_PAINT:
        PaintClient(hwnd);
        return MRFROMLONG(0);
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == kListId && SHORT2FROMMP(mp1) == LN_ENTER)
            ShowListEntry(hwnd);
        return MRFROMLONG(0);
    case WM_CHAR:
        if (!(CHARMSG_FS(mp1) & KC_KEYUP) && (CHARMSG_FS(mp1) & KC_VIRTUALKEY) && CHARMSG_VKEY(mp2) == VK_ESC) {
            if (HelpInstance* inst = InstanceOfClient(hwnd))
                DismissHelpWindow(inst);
            return MRFROMLONG(TRUE);
        }
        break;
    case WM_CLOSE:
        // Closing the help window puts the help away; it must not end the
        // program as the default handling of WM_CLOSE would.
        if (HelpInstance* inst = InstanceOfClient(hwnd))
            DismissHelpWindow(inst);
        return MRFROMLONG(0);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

HWND EnsureHelpWindow(HelpInstance* inst)
{
    if (inst->hwndHelpFrame != NULLHANDLE && WinIsWindow(NULLHANDLE, inst->hwndHelpFrame))
        return inst->hwndHelpFrame;
    WinRegisterClass(WinQueryAnchorBlock(inst->hwnd), kClientClass, HelpClientWndProc, CS_SIZEREDRAW,
                     sizeof(void*));
    ULONG fl = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
    HWND hwndClient = NULLHANDLE;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, kClientClass, inst->title.c_str(), 0, NULLHANDLE, 0,
                                        &hwndClient);
    if (hwndFrame == NULLHANDLE)
        return NULLHANDLE;
    WinSetWindowPtr(hwndClient, QWL_USER, reinterpret_cast<PVOID>(uintptr_t(inst->hwnd)));
    SWP swpScreen{};
    WinQueryWindowPos(HWND_DESKTOP, &swpScreen);
    LONG cxScreen = swpScreen.cx, cyScreen = swpScreen.cy;
    // The right half of the screen, inset, so the program stays in view.
    WinSetWindowPos(hwndFrame, HWND_TOP, cxScreen / 2, cyScreen / 8, cxScreen / 2 - cxScreen / 32, cyScreen * 3 / 4,
                    SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
    inst->hwndHelpFrame = hwndFrame;
    return hwndFrame;
}

void Show(HelpInstance* inst, ShownPanelInfo info)
{
    HWND hwndFrame = EnsureHelpWindow(inst);
    info.hwndInstance = inst->hwnd;
    info.hwndHelpFrame = hwndFrame;
    g_shown = std::move(info);
    if (hwndFrame == NULLHANDLE)
        return;
    HWND hwndClient = WinWindowFromID(hwndFrame, FID_CLIENT);
    HWND hwndList = WinWindowFromID(hwndClient, kListId);
    WinSendMsg(hwndList, LM_DELETEALL, MPVOID, MPVOID);
    for (const std::string& title : g_shown.listTitles)
        WinSendMsg(hwndList, LM_INSERTITEM, MPFROMSHORT(USHORT(LIT_END)), MPFROMP(title.c_str()));
    WinInvalidateRect(hwndClient, nullptr, FALSE);
    WinSetWindowPos(hwndFrame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
}

}  // namespace

ShownPanelInfo ShownPanel()
{
    if (g_shown.hwndHelpFrame == NULLHANDLE || !WinIsWindow(NULLHANDLE, g_shown.hwndHelpFrame))
        return {};
    return g_shown;
}

void ShowPanel(HelpInstance* inst, const Panel& panel)
{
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

void ShowIndex(HelpInstance* inst)
{
    std::vector<const Panel*> panels;
    for (const Panel& p : inst->library.panels)
        panels.push_back(&p);
    std::stable_sort(panels.begin(), panels.end(), [](const Panel* a, const Panel* b) { return a->title < b->title; });
    ShownPanelInfo info;
    info.index = true;
    info.title = "Help Index";
    info.text = inst->library.title;
    for (const Panel* p : panels) {
        info.listIds.push_back(p->id);
        info.listTitles.push_back(p->title);
    }
    Show(inst, std::move(info));
}

void ShowUsingHelp(HelpInstance* inst)
{
    ShownPanelInfo info;
    info.usingHelp = true;
    info.title = kUsingHelpTitle;
    info.text = kUsingHelpText;
    Show(inst, std::move(info));
}

void DismissHelpWindow(HelpInstance* inst)
{
    HWND hwndFrame = inst->hwndHelpFrame;
    inst->hwndHelpFrame = NULLHANDLE;
    if (g_shown.hwndInstance == inst->hwnd)
        g_shown = {};
    if (hwndFrame != NULLHANDLE && WinIsWindow(NULLHANDLE, hwndFrame))
        WinDestroyWindow(hwndFrame);
}

void RetitleHelpWindow(HelpInstance* inst)
{
    if (inst->hwndHelpFrame != NULLHANDLE)
        WinSetWindowText(inst->hwndHelpFrame, inst->title.c_str());
}

}  // namespace pm::help
