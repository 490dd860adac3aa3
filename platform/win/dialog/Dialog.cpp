// Dialogs from templates: WinLoadDlg builds the frame and its controls from
// a compiled template, WinProcessDlg runs the modal loop (WinDismissDlg, in
// DialogState.cpp, ends it), and the item helpers reach controls by id.
#include "Dialog.h"

#include <cstdlib>
#include <cstring>

#include "pmgpi.h"
#include "res/Resources.h"
#include "../Errors.h"
#include "DialogUnits.h"
#include "Unattended.h"

namespace pm::win {

namespace {

// A class named by "#N" is the WC_* value 0xFFFF000N.
PCSZ ClassArg(const std::string& name) {
    if (name.size() > 1 && name[0] == '#') {
        ULONG n = ULONG(std::strtoul(name.c_str() + 1, nullptr, 10));
        return reinterpret_cast<PCSZ>(uintptr_t(0xFFFF0000UL | (n & 0xFFFF)));
    }
    return name.c_str();
}

bool IsTabStop(HWND hwnd) {
    ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    return (style & WS_TABSTOP) && !(style & WS_DISABLED);
}

HWND CreateItem(HWND hwndDlg, const res::DialogItem& item, const DialogFont& font) {
    // Control data is copied so that it is suitably aligned for the record
    // the control reads (ENTRYFDATA and the like).
    std::vector<uint64_t> ctl((item.ctlData.size() + 7) / 8);
    if (!item.ctlData.empty()) std::memcpy(ctl.data(), item.ctlData.data(), item.ctlData.size());
    return WinCreateWindow(hwndDlg, ClassArg(item.className), item.text.c_str(), item.style, DluToPelsX(item.x, font),
                           DluToPelsY(item.y, font), DluToPelsX(item.cx, font), DluToPelsY(item.cy, font), hwndDlg,
                           HWND_BOTTOM, item.id, item.ctlData.empty() ? nullptr : ctl.data(), nullptr);
}

}  // namespace

DialogFont QueryDialogFont() {
    DialogFont font;
    HPS hps = WinGetPS(HWND_DESKTOP);
    FONTMETRICS fm{};
    if (hps && GpiQueryFontMetrics(hps, sizeof fm, &fm)) {
        font.cxChar = fm.lAveCharWidth;
        font.cyChar = fm.lMaxBaselineExt;
    }
    if (hps) WinReleasePS(hps);
    return font;
}

HWND TopLevelFrame(HWND hwnd) {
    // The desktop (and the object window) are the windows without a parent.
    HWND h = hwnd;
    while (h && h != HWND_DESKTOP && h != HWND_OBJECT) {
        HWND parent = WinQueryWindow(h, QW_PARENT);
        if (!parent) return NULLHANDLE;  // h is the desktop itself
        if (parent == HWND_DESKTOP || parent == HWND_OBJECT || !WinQueryWindow(parent, QW_PARENT)) return h;
        h = parent;
    }
    return NULLHANDLE;
}

ULONG RunModal(HWND hwndDlg) {
    auto st = FindDialog(hwndDlg);
    if (!st) {
        SetError(PMERR_INVALID_HWND);
        return DID_ERROR;
    }
    // Dismissed before the loop started (in WM_INITDLG, say): done at once.
    if (st->dismissed) {
        st->dismissed = false;
        return st->result;
    }
    HWND owner = WinQueryWindow(hwndDlg, QW_OWNER);
    HWND ownerTop = owner ? TopLevelFrame(owner) : NULLHANDLE;
    bool disabledOwner = false;
    if (ownerTop && ownerTop != TopLevelFrame(hwndDlg) && WinIsWindowEnabled(ownerTop)) {
        WinEnableWindow(ownerTop, FALSE);
        disabledOwner = true;
    }
    if (!WinIsWindowVisible(hwndDlg)) WinShowWindow(hwndDlg, TRUE);
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (!focus || (focus != hwndDlg && !WinIsChild(focus, hwndDlg)))
        WinSetFocus(HWND_DESKTOP, st->hwndFocus ? st->hwndFocus : hwndDlg);

    HAB hab = WinQueryAnchorBlock(hwndDlg);
    HMQ hmq = WinQueryWindowULong(hwndDlg, QWL_HMQ);
    ++st->modalDepth;
    QMSG qmsg{};
    int answers = 0;
    while (!st->dismissed && WinIsWindow(hab, hwndDlg)) {
        // A loop with nothing left to do waits for the user; with nobody
        // there, the dialog answers as Enter would instead.
        if (NobodyToAnswer() && !WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_NOREMOVE)) {
            AnswerForNobody(hwndDlg, ++answers);
            continue;
        }
        if (!WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
            // WM_QUIT ends the dialog and is left for the program's own loop.
            WinPostQueueMsg(hmq, WM_QUIT, qmsg.mp1, qmsg.mp2);
            break;
        }
        WinDispatchMsg(hab, &qmsg);
    }
    --st->modalDepth;
    ULONG result = st->dismissed ? st->result : ULONG(DID_ERROR);
    st->dismissed = false;
    if (disabledOwner && WinIsWindow(hab, ownerTop)) {
        WinEnableWindow(ownerTop, TRUE);
        WinSetActiveWindow(HWND_DESKTOP, ownerTop);
    }
    return result;
}

}  // namespace pm::win

using namespace pm::win;

PMAPI HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                               PVOID pCreateParams) {
    pm::res::DialogTemplate tpl;
    if (!pm::res::LoadDialog(hmod, idDlg, &tpl)) {
        SetError(PMERR_RESOURCE_NOT_FOUND);
        return NULLHANDLE;
    }
    DialogFont font = QueryDialogFont();
    if (font.cxChar <= 0 || font.cyChar <= 0) {
        SetError(PMERR_INVALID_PARAMETERS);
        return NULLHANDLE;
    }
    const pm::res::DialogItem& fr = tpl.frame;
    FRAMECDATA fcd{};
    fcd.cb = sizeof fcd;
    if (fr.ctlData.size() >= 4)
        fcd.flCreateFlags =
            ULONG(fr.ctlData[0]) | ULONG(fr.ctlData[1]) << 8 | ULONG(fr.ctlData[2]) << 16 | ULONG(fr.ctlData[3]) << 24;
    fcd.hmodResources = hmod;
    fcd.idResources = USHORT(idDlg);
    // The template's area lies below the title bar: a dialog with one is made
    // taller by its height, so no control of the template is hidden under it.
    const LONG cyTitle = (fcd.flCreateFlags & FCF_TITLEBAR) ? WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) : 0;
    // The frame is made hidden; it is shown once its controls exist.
    HWND hwnd = WinCreateWindow(hwndParent, ClassArg(fr.className), fr.text.c_str(), fr.style & ~WS_VISIBLE,
                                DluToPelsX(fr.x, font), DluToPelsY(fr.y, font), DluToPelsX(fr.cx, font),
                                DluToPelsY(fr.cy, font) + cyTitle, hwndOwner, HWND_TOP, fr.id, &fcd, nullptr);
    if (!hwnd) return NULLHANDLE;

    HWND hwndFirstTab = NULLHANDLE, hwndNamedFocus = NULLHANDLE;
    for (const auto& item : fr.children) {
        HWND child = CreateItem(hwnd, item, font);
        if (!child) {
            WinDestroyWindow(hwnd);
            return NULLHANDLE;
        }
        if (!hwndFirstTab && IsTabStop(child)) hwndFirstTab = child;
        if (tpl.idFocus && item.id == tpl.idFocus) hwndNamedFocus = child;
    }

    auto st = std::make_shared<DialogState>();
    st->pfnFrame = WinSubclassWindow(hwnd, pfnDlgProc ? pfnDlgProc : WinDefDlgProc);
    AddDialog(hwnd, st);

    HWND hwndFocus = hwndNamedFocus ? hwndNamedFocus : hwndFirstTab;
    // TRUE from WM_INITDLG: the dialog procedure has set the focus itself.
    MRESULT mr = WinSendMsg(hwnd, WM_INITDLG, MPFROMHWND(hwndFocus), pCreateParams);
    if (!WinIsWindow(WinQueryAnchorBlock(hwnd), hwnd)) return NULLHANDLE;
    st->hwndFocus = LONGFROMMR(mr) ? NULLHANDLE : hwndFocus;
    if ((fr.style & WS_VISIBLE) && !st->dismissed) {
        WinShowWindow(hwnd, TRUE);
        if (st->hwndFocus) WinSetFocus(HWND_DESKTOP, st->hwndFocus);
    }
    return hwnd;
}

PMAPI ULONG APIENTRY WinProcessDlg(HWND hwndDlg) { return RunModal(hwndDlg); }

PMAPI ULONG APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                               PVOID pCreateParams) {
    HWND hwnd = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
    if (!hwnd) return DID_ERROR;
    ULONG result = RunModal(hwnd);
    WinDestroyWindow(hwnd);
    return result;
}

PMAPI BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
    HWND item = WinWindowFromID(hwndDlg, idItem);
    return item ? WinSetWindowText(item, pszText) : FALSE;
}

PMAPI ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer) {
    if (pchBuffer && cchBufferMax > 0) pchBuffer[0] = '\0';
    HWND item = WinWindowFromID(hwndDlg, idItem);
    if (!item) return 0;
    LONG n = WinQueryWindowText(item, cchBufferMax, pchBuffer);
    return n > 0 ? ULONG(n) : 0;
}

PMAPI MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND item = WinWindowFromID(hwndDlg, idItem);
    return item ? WinSendMsg(item, msg, mp1, mp2) : nullptr;
}
