// The frame window: system commands, commands to the client, help, dialog
// frames made with WinCreateWindow, and the switch list.
#include "support/WinTest.h"

#include "win/PrivateMessages.h"
#include "win/frame/HelpLink.h"
#include "win/Input.h"
#include "win/SwitchList.h"

namespace pm::test {
namespace {

using Frame = WinTest;
using pm::win::InputEvent;
using pm::win::InputKind;

// Covers both targets of SC_CLOSE: a frame with a client passes the close on to the client, and a
// frame without one closes itself.
TEST_F(Frame, SystemCloseGoesToTheClientOrTheFrame) {
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kRecClass, "F", 0, NULLHANDLE, 3, &client);
    Recorder::Get().Name(client, "client");
    // The hook answers true for WM_CLOSE and false for everything else, so the client answers the
    // close itself and the other messages take their usual course.
    Recorder::Get().OnMessage(client, [](HWND, ULONG msg, MPARAM, MPARAM, MRESULT*) { return msg == WM_CLOSE; });
    // Creating the windows sends messages of its own; clearing here leaves the log with what the
    // two sends below cause.
    Recorder::Get().Clear();
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    WinSendMsg(frame, WM_COMMAND, MPFROMSHORT(123), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    Pump();
    // The rows stand in the reverse of the order of sending: WM_COMMAND reaches the client within
    // its send, while the close asked for first arrives later, once Pump runs the queue.
    const Row expected[] = {To("client", WM_COMMAND).Mp1Low(123), To("client", WM_CLOSE), {0}};
    EXPECT_TRUE(Log().Matches("system close goes to the client or the frame", expected));

    // Without a client, SC_CLOSE closes the frame, whose default posts WM_QUIT.
    ULONG plain = FCF_TITLEBAR;
    HWND lone = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &plain, nullptr, "G", 0, NULLHANDLE, 4, nullptr);
    WinSendMsg(lone, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), nullptr);
    QMSG q;
    bool quit = false;
    // The queue is drained by hand because the test has to see WM_QUIT itself, which WinPeekMsg
    // hands back like any other message. PM_REMOVE is what lets the loop end, and going on past
    // WM_QUIT leaves nothing queued.
    while (WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
        if (q.msg == WM_QUIT) quit = true;
        WinDispatchMsg(hab_, &q);
    }
    EXPECT_TRUE(quit);
}

// Alt+F4 on a window inside a frame that is itself inside the top-level
// frame (a notebook's page dialog) closes the top-level frame, the window the
// user sees, on the first press.
TEST_F(Frame, AltF4InAnInnerFrameClosesTheTopLevelFrame) {
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU;
    HWND client = NULLHANDLE;
    HWND outer = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kRecClass, "Outer", 0, NULLHANDLE, 5, &client);
    Recorder::Get().Name(client, "client");
    WinSetWindowPos(outer, HWND_TOP, 0, 0, 300, 200, SWP_SIZE);
    // With no creation flags the inner frame asks for no title bar or system menu, so it is a bare
    // frame between the field and the client.
    FRAMECDATA fcd{sizeof(FRAMECDATA), 0, NULLHANDLE, 0};
    HWND inner = WinCreateWindow(client, WC_FRAME, "", WS_VISIBLE, 0, 0, 100, 100, client, HWND_TOP, 6, &fcd, nullptr);
    Recorder::Get().Name(inner, "inner");
    HWND field = Create("field", inner, WS_VISIBLE | WS_TABSTOP, 0, 0, 50, 20);
    Recorder::Get().OnMessage(client, [](HWND, ULONG msg, MPARAM, MPARAM, MRESULT*) { return msg == WM_CLOSE; });
    // The key goes to the focus window, so it starts at the innermost one: the field, inside the
    // inner frame, inside the client, inside the outer frame.
    WinSetFocus(HWND_DESKTOP, field);
    Recorder::Get().Clear();
    // The key press is offered for accelerator translation on its way, and those messages would
    // otherwise stand as extra rows beside the close.
    Recorder::Get().Ignore(WM_TRANSLATEACCEL);
    InputEvent ev{InputKind::Key};
    ev.fs = KC_ALT;
    ev.vk = VK_F4;
    pm::win::PostInput(ev);
    Pump();
    // A single row after a single press: the inner frame is named too, so a close that went to it
    // would show in the log as a mismatch.
    const Row expected[] = {To("client", WM_CLOSE), {0}};
    EXPECT_TRUE(Log().Matches("alt f4 in an inner frame closes the top level frame", expected));
}

TEST_F(Frame, SystemCommandsChangeTheState) {
    ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINMAX;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, nullptr, "F", 0, NULLHANDLE, 3, nullptr);
    WinSetWindowPos(frame, HWND_TOP, 10, 10, 300, 200, SWP_MOVE | SWP_SIZE);
    struct Case {
        USHORT cmd;
        ULONG style;
    };
    // The order matters, as each command starts from the state the one before left: normal,
    // maximized, normal, minimized, normal.
    const Case cases[] = {{SC_MAXIMIZE, WS_MAXIMIZED}, {SC_RESTORE, 0}, {SC_MINIMIZE, WS_MINIMIZED}, {SC_RESTORE, 0}};
    for (const Case& c : cases) {
        WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(c.cmd), nullptr);
        EXPECT_EQ(WinQueryWindowULong(frame, QWL_STYLE) & (WS_MINIMIZED | WS_MAXIMIZED), c.style) << c.cmd;
    }
    // After two trips away and back the frame must have the 300 by 200 it was given before the
    // first, so neither state may overwrite the remembered size.
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    EXPECT_EQ(swp.cx, 300);
    EXPECT_EQ(swp.cy, 200);
}

TEST_F(Frame, HelpIndexGoesToTheAssociatedHelpInstance) {
    ULONG fcf = FCF_TITLEBAR;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, nullptr, "F", 0, NULLHANDLE, 3, nullptr);
    HWND help = Create("help", HWND_OBJECT, 0);
    // The association is just a window word of the frame, written directly here; FrameHelpInstance
    // must read the same handle back.
    WinSetWindowULong(frame, pm::win::kQwlHelpInstance, help);
    EXPECT_EQ(pm::win::FrameHelpInstance(frame), help);
    Recorder::Get().Clear();
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_HELPINDEX), nullptr);
    const Row expected[] = {To("help", HM_HELP_INDEX), {0}};
    EXPECT_TRUE(Log().Matches("help index goes to the associated help instance", expected));
    WinDestroyWindow(frame);
    // The help window is not destroyed by the test, yet asking with the dead frame's handle must
    // give NULLHANDLE and not the old association.
    EXPECT_EQ(pm::win::FrameHelpInstance(frame), NULLHANDLE);
}

TEST_F(Frame, DialogFrameFromControlData) {
    // The title bar is asked for in the control data, while the border comes from the FS_DLGBORDER
    // style in the call below.
    FRAMECDATA fcd{USHORT(sizeof(FRAMECDATA)), FCF_TITLEBAR, NULLHANDLE, 406};
    HWND dlg = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Dialog", FS_DLGBORDER | WS_CLIPSIBLINGS, 0, 0, 200, 100,
                               NULLHANDLE, HWND_TOP, 406, &fcd, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    HWND title = WinWindowFromID(dlg, FID_TITLEBAR);
    ASSERT_NE(title, NULLHANDLE);
    EXPECT_EQ(WinWindowFromID(dlg, FID_SYSMENU), NULLHANDLE);
    SWP swp;
    WinQueryWindowPos(title, &swp);
    // The title bar starts one border in and loses a border at both ends: with a border of 4 pels,
    // x is 4 and the width 192.
    const LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    EXPECT_EQ(swp.x, b);
    EXPECT_EQ(swp.cx, 200 - 2 * b);
    char buf[16];
    WinQueryWindowText(dlg, sizeof(buf), buf);
    EXPECT_STREQ(buf, "Dialog");
}

TEST_F(Frame, OwnedWindowsGoWithTheFrame) {
    ULONG fcf = FCF_TITLEBAR;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, nullptr, "F", 0, NULLHANDLE, 3, nullptr);
    // The desktop is the parent and the frame merely the owner, so this window can't go as a child
    // of the frame; ownership alone must take it along.
    HWND owned = Create("owned", HWND_DESKTOP, WS_VISIBLE, 0, 0, 10, 10, frame);
    HWND plainOwner = Create("plain");
    HWND ownedByPlain = Create("ownedByPlain", HWND_DESKTOP, WS_VISIBLE, 0, 0, 10, 10, plainOwner);
    WinDestroyWindow(frame);
    EXPECT_FALSE(WinIsWindow(hab_, owned));
    WinDestroyWindow(plainOwner);
    EXPECT_TRUE(WinIsWindow(hab_, ownedByPlain)) << "only frames take their owned windows along";
    // The survivor must not keep the handle of its destroyed owner.
    EXPECT_EQ(WinQueryWindow(ownedByPlain, QW_OWNER), NULLHANDLE);
}

TEST_F(Frame, SwitchEntriesComeAndGo) {
    ULONG fcf = FCF_TITLEBAR;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, nullptr, "F", 0, NULLHANDLE, 3, nullptr);
    SWCNTRL sw{};
    sw.hwnd = frame;
    sw.uchVisibility = SWL_VISIBLE;
    sw.fbJump = SWL_JUMPABLE;
    std::snprintf(sw.szSwtitle, sizeof(sw.szSwtitle), "Tamrind");
    // Counted before the entry is added, so the checks hold whatever else is already in the list.
    const size_t before = pm::win::SwitchEntries().size();
    HSWITCH hsw = WinAddSwitchEntry(&sw);
    ASSERT_NE(hsw, NULLHANDLE);
    auto entries = pm::win::SwitchEntries();
    ASSERT_EQ(entries.size(), before + 1);
    EXPECT_STREQ(entries.back().control.szSwtitle, "Tamrind");
    EXPECT_EQ(entries.back().control.hwnd, frame);
    EXPECT_EQ(WinRemoveSwitchEntry(hsw), 0u);
    // Zero means success, so removing the same handle a second time must report an error.
    EXPECT_NE(WinRemoveSwitchEntry(hsw), 0u);
    EXPECT_EQ(pm::win::SwitchEntries().size(), before);
}

// Frame controls there are none of: the call that makes the frame fails with
// PMERR_INVALID_FLAG, leaves no window and no switch entry behind, and the
// process goes on to make frames that ask for nothing missing.
TEST_F(Frame, MissingScrollBarsFailTheCall) {
    const struct {
        ULONG fcf;
        const char* what;
    } cases[] = {
        {FCF_TITLEBAR | FCF_VERTSCROLL, "vertical"},
        {FCF_TITLEBAR | FCF_HORZSCROLL | FCF_TASKLIST, "horizontal, in the switch list"},
        {FCF_SYSMENU | FCF_VERTSCROLL | FCF_HORZSCROLL, "both"},
    };
    // Counts the desktop's children by walking the z-order from the top, so a half-made frame left
    // behind shows as one too many.
    const auto topLevel = [] {
        size_t c = 0;
        for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) ++c;
        return c;
    };
    const size_t windows = topLevel(), entries = pm::win::SwitchEntries().size();
    for (const auto& c : cases) {
        // Reading the last error also resets it, so the code checked after the call can't be left
        // from an earlier one.
        WinGetLastError(hab_);
        ULONG fcf = c.fcf;
        // Starts as a non-null dummy, so the check below proves that the failing call itself
        // stored NULLHANDLE.
        HWND client = HWND(1);
        EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kRecClass, "S", 0, NULLHANDLE, 5, &client),
                  NULLHANDLE)
            << c.what;
        EXPECT_EQ(client, NULLHANDLE) << c.what;
        EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab_)), ULONG(PMERR_INVALID_FLAG)) << c.what;

        // The same flags again by the other route, as control data to WinCreateWindow, which must
        // fail in the same way.
        FRAMECDATA fcd{USHORT(sizeof(FRAMECDATA)), c.fcf, NULLHANDLE, 6};
        EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, WC_FRAME, "S", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 6, &fcd, nullptr),
                  NULLHANDLE)
            << c.what;
        EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab_)), ULONG(PMERR_INVALID_FLAG)) << c.what;
        EXPECT_EQ(topLevel(), windows) << c.what;
        EXPECT_EQ(pm::win::SwitchEntries().size(), entries) << c.what;
    }
    // Both flags also occur in the failing cases, so success here puts those failures down to the
    // scroll bars.
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, nullptr, "T", 0, NULLHANDLE, 7, nullptr);
    EXPECT_NE(frame, NULLHANDLE);
    WinDestroyWindow(frame);
}

}  // namespace
}  // namespace pm::test
