// Help instances: creation and destruction, associations with frames, the
// instance window's HM_* messages, and help asked for by frames and message
// boxes.
#include "win/PrivateMessages.h"
#include "win/WindowTree.h"
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "HelpManager.h"

namespace pm::help {

namespace {

std::map<HWND, std::unique_ptr<HelpInstance>> g_instances;
std::map<HWND, HWND> g_frameInstance;  // frame -> help instance

bool IsLive(HWND hwnd) { return hwnd != NULLHANDLE && WinIsWindow(NULLHANDLE, hwnd); }

// The window that receives an instance's notifications: the client of a
// frame when it has one (that is where programs handle HM_ERROR), else the
// window itself.
HWND NotifyTarget(HWND hwnd) {
    HWND hwndClient = WinWindowFromID(hwnd, FID_CLIENT);
    return hwndClient != NULLHANDLE ? hwndClient : hwnd;
}

HWND ReportWindow(HelpInstance* inst, HWND hwndApp) {
    if (IsLive(inst->hwndActive)) return inst->hwndActive;
    if (IsLive(hwndApp)) return hwndApp;
    HWND hwndActive = WinQueryActiveWindow(HWND_DESKTOP);
    if (IsLive(hwndActive) && WinQueryHelpInstance(hwndActive) == inst->hwnd) return hwndActive;
    for (const auto& [frame, instance] : g_frameInstance)
        if (instance == inst->hwnd && IsLive(frame)) return frame;
    return NULLHANDLE;
}

// The help table row of a window, or of the first window it lies in that has
// one (a dialog page inside a notebook inside the settings frame).
const HelpTableRow* RowOf(const HelpInstance* inst, HWND hwnd, HWND* phwndRow) {
    for (HWND w = hwnd; IsLive(w) && !pm::win::IsRootWindow(w); w = WinQueryWindow(w, QW_PARENT))
        if (const HelpTableRow* row = FindRow(inst, WinQueryWindowUShort(w, QWS_ID))) {
            *phwndRow = w;
            return row;
        }
    return nullptr;
}

// Shows a panel of the library by id; the HMERR_* code when there is none.
ULONG DisplayPanelId(HelpInstance* inst, HWND hwndApp, USHORT idPanel) {
    if (inst->libraryError != 0) {
        ReportError(inst, hwndApp, inst->libraryError);
        return inst->libraryError;
    }
    const Panel* panel = inst->library.FindById(idPanel);
    if (!panel) {
        ReportError(inst, hwndApp, HMERR_PANEL_NOT_FOUND);
        return HMERR_PANEL_NOT_FOUND;
    }
    ShowPanel(inst, *panel);
    return 0;
}

ULONG DisplayPanelName(HelpInstance* inst, PCSZ pszName) {
    if (inst->libraryError != 0) {
        ReportError(inst, NULLHANDLE, inst->libraryError);
        return inst->libraryError;
    }
    const Panel* panel = pszName ? inst->library.FindByName(pszName) : nullptr;
    if (!panel) {
        ReportError(inst, NULLHANDLE, HMERR_PANEL_NOT_FOUND);
        return HMERR_PANEL_NOT_FOUND;
    }
    ShowPanel(inst, *panel);
    return 0;
}

ULONG DisplayUsingHelp(HelpInstance* inst) {
    if (inst->idUsingHelp != 0) return DisplayPanelId(inst, NULLHANDLE, inst->idUsingHelp);
    ShowUsingHelp(inst);
    return 0;
}

// The extended help of a window: its help table row's extended panel.
ULONG DisplayExtendedHelp(HelpInstance* inst, HWND hwndApp) {
    HWND hwnd = IsLive(inst->hwndActive) ? inst->hwndActive : hwndApp;
    if (!IsLive(hwnd)) hwnd = ReportWindow(inst, NULLHANDLE);
    for (HWND w = hwnd; IsLive(w); w = WinQueryWindow(w, QW_PARENT)) {
        const HelpTableRow* row = FindRow(inst, WinQueryWindowUShort(w, QWS_ID));
        if (row) {
            if (row->idExtPanel == 0) {
                WinSendMsg(NotifyTarget(hwnd), HM_EXT_HELP_UNDEFINED, MPVOID, MPVOID);
                return HMERR_HELPITEM_NOT_FOUND;
            }
            return DisplayPanelId(inst, hwnd, row->idExtPanel);
        }
        if (pm::win::IsRootWindow(w)) break;
    }
    ReportError(inst, hwnd, HMERR_HELPITEM_NOT_FOUND);
    return HMERR_HELPITEM_NOT_FOUND;
}

MRESULT EXPENTRY HelpInstanceWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HelpInstance* inst = InstanceFromHandle(hwnd);
    if (inst && msg >= pm::win::kMsgHelpFirst && msg <= pm::win::kMsgHelpLast) return HelpRequest(inst, msg, mp1, mp2);
    if (!inst || msg < HM_MSG_BASE || msg > HM_INFORM) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case HM_DISPLAY_HELP:
        if (mp1 == MPVOID && mp2 == MPVOID) return MRFROMLONG(DisplayUsingHelp(inst));
        if (LONGFROMMP(mp2) == HM_PANELNAME)
            return MRFROMLONG(DisplayPanelName(inst, static_cast<PCSZ>(PVOIDFROMMP(mp1))));
        return MRFROMLONG(DisplayPanelId(inst, NULLHANDLE, SHORT1FROMMP(mp1)));
    case HM_HELP_INDEX:
    case HM_HELP_CONTENTS:
        if (inst->libraryError != 0) {
            ReportError(inst, NULLHANDLE, inst->libraryError);
            return MRFROMLONG(inst->libraryError);
        }
        ShowIndex(inst);
        return MRFROMLONG(0);
    case HM_EXT_HELP: return MRFROMLONG(DisplayExtendedHelp(inst, NULLHANDLE));
    case HM_KEYS_HELP: {
        HWND target = ReportWindow(inst, NULLHANDLE);
        USHORT idPanel =
            target ? SHORT1FROMMR(WinSendMsg(NotifyTarget(target), HM_QUERY_KEYS_HELP, MPVOID, MPVOID)) : 0;
        if (idPanel == 0) {
            ReportError(inst, target, HMERR_PANEL_NOT_FOUND);
            return MRFROMLONG(HMERR_PANEL_NOT_FOUND);
        }
        return MRFROMLONG(DisplayPanelId(inst, target, idPanel));
    }
    case HM_DISMISS_WINDOW: DismissHelpWindow(inst); return MRFROMLONG(0);
    case HM_SET_ACTIVE_WINDOW: inst->hwndActive = HWNDFROMMP(mp1); return MRFROMLONG(TRUE);
    case HM_REPLACE_USING_HELP: inst->idUsingHelp = SHORT1FROMMP(mp1); return MRFROMLONG(0);
    case HM_SET_HELP_WINDOW_TITLE:
        inst->title = mp1 ? static_cast<PCSZ>(PVOIDFROMMP(mp1)) : "";
        RetitleHelpWindow(inst);
        return MRFROMLONG(0);
    case HM_SET_SHOW_PANEL_ID: inst->fShowPanelId = LONGFROMMP(mp1); return MRFROMLONG(0);
    case HM_LOAD_HELP_TABLE: return MRFROMLONG(LoadTableResource(inst, HMODULE(LONGFROMMP(mp2)), SHORT1FROMMP(mp1)));
    case HM_CREATE_HELP_TABLE:
        return MRFROMLONG(LoadTableStruct(inst, static_cast<const HELPTABLE*>(PVOIDFROMMP(mp1))));
    case HM_SET_HELP_LIBRARY_NAME: {
        std::istringstream names(mp1 ? static_cast<PCSZ>(PVOIDFROMMP(mp1)) : "");
        inst->libraryNames.clear();
        for (std::string name; names >> name;) inst->libraryNames.push_back(name);
        LoadLibraries(inst);
        return MRFROMLONG(inst->libraryError);
    }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

HelpInstance* InstanceFromHandle(HWND hwndInstance) {
    auto it = g_instances.find(hwndInstance);
    if (it == g_instances.end() || !IsLive(hwndInstance)) return nullptr;
    return it->second.get();
}

void ReportError(HelpInstance* inst, HWND hwndApp, ULONG code) {
    HWND target = ReportWindow(inst, hwndApp);
    if (target != NULLHANDLE) WinSendMsg(NotifyTarget(target), HM_ERROR, MPFROMLONG(code), MPVOID);
}

namespace {

// Help on an item of a row's window: the panel that the row's subtable gives
// the first of the ids (the item, then the windows it lies in); when it
// names none of them, the program may give help itself (HM_HELPSUBITEM_NOT_FOUND
// with the mode, the row's window id and the item's); when it does not, the
// window's extended help is shown.
void ShowItemHelp(HelpInstance* inst, const HelpTableRow& row, HWND hwndRow, const std::vector<USHORT>& ids,
                  LONG mode) {
    for (USHORT id : ids)
        for (const res::HelpSubtableEntry& e : row.items)
            if (e.idItem == id) {
                DisplayPanelId(inst, hwndRow, e.idPanel);
                return;
            }
    const USHORT idItem = ids.empty() ? 0 : ids.front();
    HWND target = ReportWindow(inst, hwndRow);
    if (target != NULLHANDLE && WinSendMsg(NotifyTarget(target), HM_HELPSUBITEM_NOT_FOUND, MPFROMSHORT(USHORT(mode)),
                                           MPFROM2SHORT(row.idWindow, idItem)) != MRFROMLONG(FALSE))
        return;
    if (row.idExtPanel != 0)
        DisplayPanelId(inst, hwndRow, row.idExtPanel);
    else
        ReportError(inst, hwndRow, HMERR_HELPSUBITEM_NOT_FOUND);
}

// Help asked for in a window on one of its items: with HLPM_WINDOW the focus
// window and the windows it lies in up to the row's window, with HLPM_MENU
// the menu item.
void HelpOnItem(HelpInstance* inst, HWND hwnd, LONG mode, HWND hwndFocus, USHORT idMenuItem) {
    HWND hwndRow = hwnd;
    const HelpTableRow* row = RowOf(inst, hwnd, &hwndRow);
    if (!row) {
        ReportError(inst, hwnd, HMERR_HELPITEM_NOT_FOUND);
        return;
    }
    std::vector<USHORT> ids;
    if (mode == HLPM_MENU) ids.push_back(idMenuItem);
    for (HWND w = hwndFocus; IsLive(w) && w != hwndRow && !pm::win::IsRootWindow(w); w = WinQueryWindow(w, QW_PARENT))
        ids.push_back(WinQueryWindowUShort(w, QWS_ID));
    ShowItemHelp(inst, *row, hwndRow, ids, mode);
}

// The Help button of a message box: the extended panel of the help table
// row for the box's window id.
void HelpForMessageBox(HelpInstance* inst, HWND owner, ULONG idWindow) {
    HWND hwndApp = IsLive(owner) ? owner : NULLHANDLE;
    const HelpTableRow* row = FindRow(inst, USHORT(idWindow));
    if (!row || row->idExtPanel == 0) {
        ReportError(inst, hwndApp, HMERR_HELPITEM_NOT_FOUND);
        return;
    }
    DisplayPanelId(inst, hwndApp, row->idExtPanel);
}

}  // namespace

MRESULT HelpRequest(HelpInstance* inst, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case pm::win::kMsgHelpForFrame:
        HelpOnItem(inst, HWNDFROMMP(mp1), HLPM_WINDOW, HWNDFROMMP(mp2), 0);
        return MRFROMLONG(TRUE);
    case pm::win::kMsgHelpForMenuItem:
        HelpOnItem(inst, HWNDFROMMP(mp1), HLPM_MENU, NULLHANDLE, SHORT1FROMMP(mp2));
        return MRFROMLONG(TRUE);
    case pm::win::kMsgHelpForMessageBox:
        HelpForMessageBox(inst, HWNDFROMMP(mp1), LONGFROMMP(mp2));
        return MRFROMLONG(TRUE);
    }
    return MRFROMLONG(FALSE);
}

}  // namespace pm::help

using namespace pm::help;

PMAPI HWND APIENTRY WinCreateHelpInstance(HAB hab, PHELPINIT phinit) {
    if (phinit == nullptr || phinit->cb < sizeof(HELPINIT)) return NULLHANDLE;
    WinRegisterClass(hab, pm::win::kHelpInstanceClass, HelpInstanceWndProc, 0, 0);
    HWND hwnd = WinCreateWindow(HWND_OBJECT, pm::win::kHelpInstanceClass, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_BOTTOM, 0,
                                nullptr, nullptr);
    if (hwnd == NULLHANDLE) return NULLHANDLE;
    auto inst = std::make_unique<HelpInstance>();
    inst->hwnd = hwnd;
    inst->title = phinit->pszHelpWindowTitle ? phinit->pszHelpWindowTitle : "Help";
    inst->fShowPanelId = phinit->fShowPanelId;
    std::istringstream names(phinit->pszHelpLibraryName ? phinit->pszHelpLibraryName : "");
    for (std::string name; names >> name;) inst->libraryNames.push_back(name);

    // As PM does, the instance is created even when its table or library
    // fails to load; the failure is reported in ulReturnCode, and the
    // program decides whether to go on without help.
    ULONG rc = 0;
    uintptr_t table = reinterpret_cast<uintptr_t>(phinit->phtHelpTable);
    if ((table & 0xFFFF0000u) == 0xFFFF0000u && (table >> 32) == 0)
        rc = LoadTableResource(inst.get(), phinit->hmodHelpTableModule, USHORT(table & 0xFFFF));
    else if (phinit->phtHelpTable != nullptr)
        rc = LoadTableStruct(inst.get(), phinit->phtHelpTable);
    LoadLibraries(inst.get());
    if (rc == 0) rc = inst->libraryError;
    phinit->ulReturnCode = rc;
    g_instances[hwnd] = std::move(inst);
    return hwnd;
}

PMAPI BOOL APIENTRY WinDestroyHelpInstance(HWND hwndHelpInstance) {
    HelpInstance* inst = InstanceFromHandle(hwndHelpInstance);
    if (!inst) return FALSE;
    DismissHelpWindow(inst);
    for (auto it = g_frameInstance.begin(); it != g_frameInstance.end();)
        it = it->second == hwndHelpInstance ? g_frameInstance.erase(it) : std::next(it);
    WinDestroyWindow(hwndHelpInstance);
    g_instances.erase(hwndHelpInstance);
    return TRUE;
}

PMAPI BOOL APIENTRY WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp) {
    if (!IsLive(hwndApp)) return FALSE;
    if (hwndHelpInstance == NULLHANDLE) {
        g_frameInstance.erase(hwndApp);
        WinSetWindowULong(hwndApp, pm::win::kQwlHelpInstance, NULLHANDLE);
        return TRUE;
    }
    if (!InstanceFromHandle(hwndHelpInstance)) return FALSE;
    g_frameInstance[hwndApp] = hwndHelpInstance;
    // The frame sends its help system commands (Help index) to the instance.
    WinSetWindowULong(hwndApp, pm::win::kQwlHelpInstance, ULONG(hwndHelpInstance));
    return TRUE;
}

PMAPI BOOL APIENTRY WinLoadHelpTable(HWND hwndHelpInstance, ULONG idHelpTable, HMODULE hmod) {
    HelpInstance* inst = InstanceFromHandle(hwndHelpInstance);
    return inst && LoadTableResource(inst, hmod, USHORT(idHelpTable)) == 0;
}

PMAPI BOOL APIENTRY WinCreateHelpTable(HWND hwndHelpInstance, PHELPTABLE phtHelpTable) {
    HelpInstance* inst = InstanceFromHandle(hwndHelpInstance);
    return inst && LoadTableStruct(inst, phtHelpTable) == 0;
}
