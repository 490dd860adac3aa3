/*
 * Gathers a dialog's title and texts from its child windows into one line for stderr, then ends
 * the dialog by a posted key or, failing that, by dismissing it directly. A posted key takes
 * effect only after the call has returned, so success cannot be seen here. No state is kept
 * between calls: the caller counts the attempts for each dialog, starting at 1.
 */
#include "Unattended.h"

#include <cstdio>
#include <string>

#include "display/Display.h"
#include "dos/CodePage.h"
#include "win/Input.h"

namespace pm::win {
namespace {

std::string TextOf(HWND hwnd) {
    char text[1024] = "";
    WinQueryWindowText(hwnd, sizeof text, text);
    return text;
}

std::string ClassOf(HWND hwnd) {
    char cls[64] = "";
    WinQueryClassName(hwnd, sizeof cls, cls);
    return cls;
}

// The button Enter presses: the default push button.
std::string DefaultButton(HWND hwndDlg) {
    for (HWND h = WinQueryWindow(hwndDlg, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
        // Class #3 is WC_BUTTON.
        if (ClassOf(h) != "#3" || !(WinQueryWindowULong(h, QWL_STYLE) & BS_DEFAULT)) continue;
        std::string text = TextOf(h);
        std::erase(text, '~');
        return text;
    }
    return "";
}

// The dialog as a line: its title, then the texts of its static texts and
// entry fields in their order, in the host's characters.
std::string Describe(HWND hwndDlg) {
    std::string line = "\"" + TextOf(hwndDlg) + "\" (id " + std::to_string(WinQueryWindowUShort(hwndDlg, QWS_ID)) + ")";
    for (HWND h = WinQueryWindow(hwndDlg, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
        const std::string cls = ClassOf(h);
        // #5 is WC_STATIC and #6 WC_ENTRYFIELD; buttons and a message box's icon are left out.
        if (cls != "#5" && cls != "#6") continue;
        std::string text = TextOf(h);
        // Wrapped text holds line feeds, which would break the one-line report.
        for (char& ch : text)
            if (ch == '\n' || ch == '\r') ch = ' ';
        if (!text.empty()) line += " \"" + text + "\"";
    }
    return dos::CodePageToUtf8(line);
}

void PressKey(HWND hwndDlg, USHORT vk) {
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    // A focus outside this dialog must not receive the key, or another window would be answered.
    if (!focus || (focus != hwndDlg && !WinIsChild(focus, hwndDlg))) focus = hwndDlg;
    WinPostMsg(focus, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(vk == VK_NEWLINE ? '\r' : 0, vk));
    WinPostMsg(focus, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY | KC_KEYUP, 1, 0),
               MPFROM2SHORT(vk == VK_NEWLINE ? '\r' : 0, vk));
}

}  // namespace

bool NobodyToAnswer() { return display::ShownToNobody() && !QueryIdleSource(); }

void AnswerForNobody(HWND hwndDlg, int attempt) {
    const std::string what = Describe(hwndDlg);
    if (attempt == 1) {
        const std::string button = DefaultButton(hwndDlg);
        std::fprintf(stderr, "pm: nobody can answer %s on the headless display; it takes Enter%s\n", what.c_str(),
                     button.empty() ? "" : (" (" + button + ")").c_str());
        PressKey(hwndDlg, VK_NEWLINE);
    } else if (attempt == 2) {
        std::fprintf(stderr, "pm: Enter did not close %s; it takes Esc\n", what.c_str());
        PressKey(hwndDlg, VK_ESC);
    } else {
        std::fprintf(stderr, "pm: neither Enter nor Esc closed %s; it is closed as cancelled\n", what.c_str());
        // A Yes/No box has no answer for Esc and stays up; this sets its result without going
        // through WM_COMMAND.
        WinDismissDlg(hwndDlg, DID_CANCEL);
    }
    std::fflush(stderr);
}

}  // namespace pm::win
