// Dialogs from the program's templates: creation in pels, the initial
// focus, the keyboard, modal results and nesting.
#include <string>

#include "platform/win/dialog/DialogTestSupport.h"
#include "support/Watchdog.h"
#include "win/dialog/DialogUnits.h"

using namespace pm::test;

namespace {

// Checks the conversion of dialog units to pels, then dialogs loaded from the program's templates.
// Tests of layout and focus load a dialog without a modal loop, look at it and destroy it
// themselves. Tests of results run it modally, which blocks until it ends, so a Script handed in
// at creation carries the keys in and the observations out. The log is shared, so the tests that
// read it clear it first.
TEST(DialogUnits, QuarterCharacterAcrossEighthUp) {
    struct Case {
        // For -3 units, -3*8/4 and -3*16/8 are both -6 with no remainder, so that row shows that
        // the sign is kept but not how negative fractions round.
        LONG du, cxChar, cyChar, x, y;
    } const cases[] = {
        {4, 6, 16, 6, 8},        // four units are one character across, half a line up
        {300, 7, 15, 525, 562},  // 300*7/4 = 525, 300*15/8 = 562.5 truncated
        {1, 5, 12, 1, 1},        // 1.25 and 1.5 truncate
        {0, 8, 16, 0, 0},       {-3, 8, 16, -6, -6},
    };
    for (const auto& c : cases) {
        pm::win::DialogFont f{c.cxChar, c.cyChar};
        EXPECT_EQ(pm::win::DluToPelsX(c.du, f), c.x) << c.du;
        EXPECT_EQ(pm::win::DluToPelsY(c.du, f), c.y) << c.du;
    }
}

class Dialog : public OwnerFixture {
protected:
    // Returns only when the dialog has ended, so the script must be complete before the call and
    // its observations are read after it.
    ULONG Run(ULONG idDlg, Script* s) { return WinDlgBox(HWND_DESKTOP, hwndOwner, RecordingDlgProc, kFull, idDlg, s); }
};

TEST_F(Dialog, ControlsArePlacedInPelsFromTheTemplate) {
    pm::win::DialogFont f = pm::win::QueryDialogFont();
    ASSERT_GT(f.cxChar, 0);
    ASSERT_GT(f.cyChar, 0);
    Script s;
    HWND hwnd = WinLoadDlg(HWND_DESKTOP, hwndOwner, RecordingDlgProc, kFull, 407, &s);
    ASSERT_NE(hwnd, NULLHANDLE);
    EXPECT_EQ(WinQueryWindowUShort(hwnd, QWS_ID), 407);
    EXPECT_FALSE(WinIsWindowVisible(hwnd)) << "the template's frame has no WS_VISIBLE";
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(hwnd, &swp));
    EXPECT_EQ(swp.cx, 250 * f.cxChar / 4);
    // The template's height and, above it, the title bar.
    EXPECT_EQ(swp.cy, 67 * f.cyChar / 8 + WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
    struct Where {
        ULONG id;
        LONG x, y, cx, cy;
        const char* text;
    } const items[] = {
        {480, 4, 27, 242, 8, ""},         {DID_OK, 8, 1, 38, 10, "~OK"}, {DID_CANCEL, 54, 1, 38, 10, "Cancel"},
        {484, 100, 1, 38, 10, "Default"}, {485, 146, 1, 38, 10, "Help"},
    };
    for (const auto& w : items) {
        SCOPED_TRACE(w.id);
        HWND item = WinWindowFromID(hwnd, w.id);
        ASSERT_NE(item, NULLHANDLE);
        ASSERT_TRUE(WinQueryWindowPos(item, &swp));
        EXPECT_EQ(swp.x, w.x * f.cxChar / 4);
        // Multiply before dividing: with a character height of 15, 27*15/8 gives 50, while 27/8*15
        // would give 45.
        EXPECT_EQ(swp.y, w.y * f.cyChar / 8);
        EXPECT_EQ(swp.cx, w.cx * f.cxChar / 4);
        EXPECT_EQ(swp.cy, w.cy * f.cyChar / 8);
        char text[64] = {};
        WinQueryDlgItemText(hwnd, w.id, sizeof text, text);
        EXPECT_STREQ(text, w.text);
    }
    EXPECT_EQ(s.focusAtInit, WinWindowFromID(hwnd, 480)) << "the first tab stop";
    // The entry field took its limit from the template's ENTRYFDATA.
    std::string longText(100, 'x');
    // A text of 100 characters set by the program is cut to the limit of 80, so the limit is not
    // for typed keys alone.
    WinSetDlgItemText(hwnd, 480, longText.c_str());
    EXPECT_EQ(WinQueryWindowTextLength(WinWindowFromID(hwnd, 480)), 80);
    WinDestroyWindow(hwnd);
}

TEST_F(Dialog, NoTextOfATitledDialogLiesUnderItsTitleBar) {
    // The profile path prompt and the product information's logo are 8 units
    // below their template's top.
    for (ULONG idDlg : {407u, 406u}) {
        SCOPED_TRACE(idDlg);
        Script s;
        HWND hwnd = WinLoadDlg(HWND_DESKTOP, hwndOwner, RecordingDlgProc, kFull, idDlg, &s);
        ASSERT_NE(hwnd, NULLHANDLE);
        HWND hwndTitle = WinWindowFromID(hwnd, FID_TITLEBAR);
        ASSERT_NE(hwndTitle, NULLHANDLE);
        SWP swpTitle;
        ASSERT_TRUE(WinQueryWindowPos(hwndTitle, &swpTitle));
        int cItems = 0;
        for (HWND child = WinQueryWindow(hwnd, QW_TOP); child; child = WinQueryWindow(child, QW_NEXT)) {
            USHORT id = WinQueryWindowUShort(child, QWS_ID);
            // The title bar is itself a child and reaches above its own lower edge, so it would
            // fail the check below.
            if (id >= FID_SYSMENU && id <= FID_CLIENT + 0x10) continue;  // the frame's own controls
            SWP swp;
            ASSERT_TRUE(WinQueryWindowPos(child, &swp));
            // With y growing upwards, y + cy is the control's upper edge; it may touch the title
            // bar's lower edge but not pass it.
            EXPECT_LE(swp.y + swp.cy, swpTitle.y) << "control " << id << " reaches under the title bar";
            ++cItems;
        }
        // Without this the test would pass on a dialog whose controls were all skipped.
        EXPECT_GT(cItems, 3);
        WinDestroyWindow(hwnd);
    }
}

// One modal run: the keys to press, or a close in their place, and what must come of it. A command
// of 0 means that no WM_COMMAND may be seen.
struct KeyCase {
    const char* name;
    ULONG idDlg;
    std::vector<KeyPress> keys;
    bool close;
    ULONG result;
    ULONG command;  // the WM_COMMAND the dialog procedure saw first
    USHORT source;  // its CMDSRC_*
};

// A dialog procedure that takes no command: neither Enter nor Esc ends it.
MRESULT EXPENTRY DeafDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Swallowing WM_COMMAND keeps it from WinDefDlgProc, which would dismiss the dialog; all other
    // messages get the default handling.
    return msg == WM_COMMAND ? nullptr : WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// With nobody to answer, a dialog says its title and texts on stderr and
// takes Enter, its default button; one that Enter does not end takes Esc,
// and one that neither ends is closed as cancelled.
TEST_F(Dialog, ADialogNobodyCanAnswerTakesEnter) {
    // Lives to the end of the test, so it covers both dialogs; a dialog that went on waiting would
    // not return from WinDlgBox.
    pm::test::Watchdog watchdog(30, "a dialog waited for a user who is not there");
    const struct {
        PFNWP pfn;
        ULONG result;
        const char* said;
    } cases[] = {
        {WinDefDlgProc, DID_OK, "it takes Enter (OK)"},
        {DeafDlgProc, DID_CANCEL, "it is closed as cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        ::testing::internal::CaptureStderr();
        // No script is passed, so no keys come from the test and the dialog has to end by itself.
        const ULONG result = WinDlgBox(HWND_DESKTOP, hwndOwner, c.pfn, kFull, 407, nullptr);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result);
        for (const char* part : {"\"Tamrind - Profile Path\" (id 407)", "\"Specify the path", c.said})
            EXPECT_NE(said.find(part), std::string::npos) << part << " in: " << said;
    }
}

TEST_F(Dialog, KeysEndTheDialogWithTheirResult) {
    // The source tells how the command came about: Enter presses a button, Alt+O is an
    // accelerator, and Esc or closing counts as neither. Alt+X ends nothing, so its run gives
    // kTimedOut.
    const KeyCase cases[] = {
        {"Enter presses the default button",
         407,
         {{KC_VIRTUALKEY, 0, VK_NEWLINE}},
         false,
         DID_OK,
         DID_OK,
         CMDSRC_PUSHBUTTON},
        {"Esc cancels", 407, {{KC_VIRTUALKEY, 0, VK_ESC}}, false, DID_CANCEL, DID_CANCEL, CMDSRC_OTHER},
        {"Alt+O is the OK accelerator", 407, {{KC_CHAR | KC_ALT, 'O', 0}}, false, DID_OK, DID_OK, CMDSRC_ACCELERATOR},
        {"Alt+o too", 407, {{KC_CHAR | KC_ALT, 'o', 0}}, false, DID_OK, DID_OK, CMDSRC_ACCELERATOR},
        {"Alt+o in the product information dialog",
         406,
         {{KC_CHAR | KC_ALT, 'o', 0}},
         false,
         DID_OK,
         DID_OK,
         CMDSRC_ACCELERATOR},
        {"Enter in the product information dialog",
         406,
         {{KC_VIRTUALKEY, 0, VK_ENTER}},
         false,
         DID_OK,
         DID_OK,
         CMDSRC_PUSHBUTTON},
        {"closing is cancelling", 407, {}, true, DID_CANCEL, DID_CANCEL, CMDSRC_OTHER},
        {"Alt+X is nothing", 407, {{KC_CHAR | KC_ALT, 'X', 0}}, false, kTimedOut, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log would otherwise still hold the commands of the case before, and commands[0]
        // would be the wrong one.
        Log().Clear();
        Script s;
        s.keys = c.keys;
        s.closeInstead = c.close;
        EXPECT_EQ(Run(c.idDlg, &s), c.result);
        std::vector<pm::test::Seen> commands;
        for (const auto& seen : Log().Log())
            if (seen.msg == WM_COMMAND) commands.push_back(seen);
        if (c.command) {
            ASSERT_FALSE(commands.empty());
            EXPECT_EQ(SHORT1FROMMP(MPFROMLONG(commands[0].mp1)), c.command);
            EXPECT_EQ(SHORT1FROMMP(MPFROMLONG(commands[0].mp2)), c.source);
        } else {
            EXPECT_TRUE(commands.empty());
        }
    }
}

TEST_F(Dialog, TabAndShiftTabVisitTheTabStopsInOrder) {
    Script s;
    HWND hwnd = WinLoadDlg(HWND_DESKTOP, hwndOwner, RecordingDlgProc, kFull, 407, &s);
    ASSERT_NE(hwnd, NULLHANDLE);
    WinShowWindow(hwnd, TRUE);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, 480));
    // Help (485) has no tab stop and is passed over.
    const USHORT forward[] = {DID_OK, DID_CANCEL, 484, 480, DID_OK};
    for (USHORT id : forward) {
        Key(WinQueryFocus(HWND_DESKTOP), KC_VIRTUALKEY, 0, VK_TAB);
        EXPECT_EQ(WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID), id);
    }
    const USHORT backward[] = {480, 484, DID_CANCEL};
    for (USHORT id : backward) {
        Key(WinQueryFocus(HWND_DESKTOP), KC_VIRTUALKEY | KC_SHIFT, 0, VK_BACKTAB);
        EXPECT_EQ(WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID), id);
    }
    WinDestroyWindow(hwnd);
}

TEST_F(Dialog, ArrowKeysMoveWithinTheRadioGroup) {
    Script s;
    HWND hwnd = WinLoadDlg(HWND_DESKTOP, hwndOwner, RecordingDlgProc, kFull, 510, &s);
    ASSERT_NE(hwnd, NULLHANDLE);
    WinShowWindow(hwnd, TRUE);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, 511));
    // The group starts at the label (WS_GROUP) and holds the four radio
    // buttons and the two push buttons after them; the label takes no focus.
    const USHORT down[] = {512, 513, 514};
    // From 511 three steps reach 514, the last radio button, so the step on to the push buttons is
    // not tried here.
    for (USHORT id : down) {
        Key(WinQueryFocus(HWND_DESKTOP), KC_VIRTUALKEY, 0, VK_DOWN);
        EXPECT_EQ(WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID), id);
        EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(hwnd, id, BM_QUERYCHECK, 0, 0)), 1) << "chosen as it is reached";
    }
    Key(WinQueryFocus(HWND_DESKTOP), KC_VIRTUALKEY, 0, VK_UP);
    EXPECT_EQ(WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID), 513);
    WinDestroyWindow(hwnd);
}

TEST_F(Dialog, MissingTemplateIsAnError) {
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, hwndOwner, RecordingDlgProc, kFull, 999, nullptr), ULONG(DID_ERROR));
    EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, hwndOwner, RecordingDlgProc, kFull, 999, nullptr), NULLHANDLE);
    // The macro takes the error number out of a value that also holds a severity.
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), PMERR_RESOURCE_NOT_FOUND);
}

TEST_F(Dialog, OwnerIsDisabledOnlyWhileTheDialogIsUp) {
    Script s;
    // The test itself is held in the modal call while the dialog is up, so the script gets the
    // owner to look at in the meantime.
    s.hwndOwnerTop = hwndOwner;
    s.keys = {{KC_VIRTUALKEY, 0, VK_ESC}};
    EXPECT_EQ(Run(407, &s), ULONG(DID_CANCEL));
    EXPECT_FALSE(s.ownerEnabledWhileUp);
    EXPECT_TRUE(WinIsWindowEnabled(hwndOwner));
}

// A dialog procedure that, on its Default button, runs a second dialog
// modally and ends itself with that dialog's result plus 100.
MRESULT EXPENTRY OuterDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    static Script inner;
    if (msg == WM_INITDLG) {
        // Posted, not sent, so that the command is handled after WM_INITDLG has returned.
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(484), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return MRFROMLONG(FALSE);
    }
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == 484) {
        // The script is static, so it is reset here to carry nothing over from an earlier run.
        inner = Script{};
        inner.keys = {{KC_CHAR | KC_ALT, 'o', 0}};
        ULONG r = WinDlgBox(HWND_DESKTOP, hwnd, RecordingDlgProc, kFull, 406, &inner);
        // Added once the inner dialog has ended, so finding it last in the log shows that the
        // inner one ended first.
        Log().Add(hwnd, WM_USER, MPFROMLONG(r), 0);
        WinDismissDlg(hwnd, r + 100);
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(Dialog, NestedDialogsEndInnerFirst) {
    Log().Clear();
    ULONG r = WinDlgBox(HWND_DESKTOP, hwndOwner, OuterDlgProc, kFull, 407, nullptr);
    EXPECT_EQ(r, 100u + DID_OK);
    ASSERT_FALSE(Log().Empty());
    EXPECT_EQ(Log().Last().msg, ULONG(WM_USER));
    EXPECT_EQ(Log().Last().mp1, ULONG(DID_OK));
}

}  // namespace
