// The dialog manager's records of the dialog windows (Dialog.h), and
// WinDismissDlg, which ends a dialog by its record.
#include <map>
#include <memory>
#include <mutex>

#include "../WindowQueries.h"
#include "Dialog.h"

namespace pm::win {
namespace {

std::mutex g_dialogLock;
std::map<HWND, std::shared_ptr<DialogState>> g_dialogs;

}  // namespace

std::shared_ptr<DialogState> FindDialog(HWND hwnd) {
    std::lock_guard lock(g_dialogLock);
    auto it = g_dialogs.find(hwnd);
    return it == g_dialogs.end() ? nullptr : it->second;
}

void AddDialog(HWND hwnd, std::shared_ptr<DialogState> state) {
    std::lock_guard lock(g_dialogLock);
    g_dialogs[hwnd] = std::move(state);
}

void ForgetDialog(HWND hwnd) {
    std::lock_guard lock(g_dialogLock);
    g_dialogs.erase(hwnd);
}

}  // namespace pm::win

using namespace pm::win;

PMAPI BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult) {
    if (!CheckWindowHandle(hwndDlg)) return FALSE;
    // Hiding comes first: a modal loop ends on the flag, a modeless dialog
    // just stays hidden.
    WinShowWindow(hwndDlg, FALSE);
    if (auto st = FindDialog(hwndDlg)) {
        st->result = usResult;
        st->dismissed = true;
    }
    return TRUE;
}
