// Focus and activation, keys and their routing, mouse hit testing, clicks,
// double clicks and the context menu.
#include "support/WinTest.h"

#include "dos/Clock.h"
#include "win/Input.h"

namespace pm::test {
namespace {

using pm::win::InputEvent;
using pm::win::InputKind;

// Puts focus changes and posted input through the window manager and checks which window each
// message reaches. Tests build named windows, clear the recorder so that set-up messages don't
// count, then call the focus functions or post InputEvents, which Pump delivers. What the windows
// received is compared, in order, with a list of Rows closed by {0}; messages beside the point are
// named to Ignore. Focus and activation are also asked for directly, since a right message order
// alone does not prove the final state.
class Focus : public WinTest {
protected:
    // A frame with a recorder client, placed on the screen.
    HWND Frame(const char* name, LONG x, LONG y, HWND* client) {
        ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
        HWND f = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecClass, name, 0, NULLHANDLE, 1, client);
        // The frame is created hidden and without a size, so this one call places, sizes and shows
        // it. SWP_ACTIVATE is left out and tests set the focus themselves; without SWP_ZORDER the
        // HWND_TOP argument has no effect.
        WinSetWindowPos(f, HWND_TOP, x, y, 200, 150, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        // The client handle exists only once WinCreateStdWindow has filled it in. The name given
        // here is what expected rows use, "A.client" for frame "A".
        Recorder::Get().Name(*client, std::string(name) + ".client");
        return f;
    }
    // Takes desktop coordinates. Press and release are both queued before the pump runs, so the
    // release is already waiting while the press is handled.
    void Click(int button, LONG x, LONG y) {
        pm::win::PostInput(InputEvent{InputKind::ButtonDown, {x, y}, button});
        pm::win::PostInput(InputEvent{InputKind::ButtonUp, {x, y}, button});
        Pump();
    }
    // Posts one key event and delivers it. A character goes in chr and a named key in vk, with 0
    // for the one that is absent; a test that needs a scan code has to build its own event.
    void Key(USHORT fs, USHORT chr, USHORT vk) {
        InputEvent ev{InputKind::Key};
        ev.fs = fs;
        ev.chr = chr;
        ev.vk = vk;
        pm::win::PostInput(ev);
        Pump();
    }
};

TEST_F(Focus, FocusChangeActivatesTheTopLevelWindow) {
    HWND ca, cb;
    HWND fa = Frame("A", 0, 0, &ca);
    HWND fb = Frame("B", 300, 0, &cb);
    HWND child = Create("child", ca, WS_VISIBLE, 0, 0, 10, 10);
    // The focus starts on a child of A, not on A's client, so that coming back to A later can tell
    // a remembered window from the default one.
    WinSetFocus(HWND_DESKTOP, child);
    Recorder::Get().Clear();
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, cb));
    // The window losing the focus hears first and is told who gains it; the gaining window hears
    // second and is told who lost it.
    const Row expected[] = {
        To("child", WM_SETFOCUS).Mp1Low(USHORT(cb)), To("B.client", WM_SETFOCUS).Mp1Low(USHORT(child)), {0}};
    EXPECT_TRUE(Log().Matches("focus change activates the top level window", expected));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), cb);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), fb);
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), fb) << "the activated frame comes to the top";
    // Activating A again gives the focus back to the child that had it.
    ASSERT_TRUE(WinSetActiveWindow(HWND_DESKTOP, fa));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), child);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), fa);
}

TEST_F(Focus, ActivateMessagesReachTheFrames) {
    HWND ca, cb;
    HWND fa = Frame("A", 0, 0, &ca);
    HWND fb = Frame("B", 300, 0, &cb);
    WinSetFocus(HWND_DESKTOP, ca);
    ULONG seen[2] = {0, 0};
    // A lambda passed as a PFNWP can't capture, so the procedure it has to call on to is kept in a
    // static.
    static PFNWP s_frameProc;
    s_frameProc = WinSubclassWindow(fa, [](HWND h, ULONG m, MPARAM mp1, MPARAM mp2) -> MRESULT {
        // The frame is not a recorder window, so it leaves what it was told in its client's window
        // words at offset 4: 100 plus the low half of mp1. That gives 100 for deactivated, 101 for
        // activated, and neither if no message came.
        if (m == WM_ACTIVATE) WinSetWindowULong(WinWindowFromID(h, FID_CLIENT), 4, 100 + SHORT1FROMMP(mp1));
        return s_frameProc(h, m, mp1, mp2);
    });
    ASSERT_TRUE(s_frameProc);
    WinSetFocus(HWND_DESKTOP, cb);
    // Read before the focus moves back, because the next WM_ACTIVATE overwrites the same word.
    seen[0] = WinQueryWindowULong(ca, 4);
    WinSetFocus(HWND_DESKTOP, ca);
    seen[1] = WinQueryWindowULong(ca, 4);
    EXPECT_EQ(seen[0], 100u) << "A was told it lost activation";
    EXPECT_EQ(seen[1], 101u) << "A was told it gained activation";
    (void)fb;
}

TEST_F(Focus, DestroyingTheActiveFrameActivatesAnother) {
    HWND ca, cb;
    HWND fa = Frame("A", 0, 0, &ca);
    HWND fb = Frame("B", 300, 0, &cb);
    WinSetFocus(HWND_DESKTOP, cb);
    ASSERT_TRUE(WinDestroyWindow(fb));
    // This test never put the focus in A, so A takes over with its client focused.
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), fa);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), ca);
}

// A frame given the focus itself passes it on: to the window that had it in
// the frame last (its saved-focus word), else to its client, else to its
// first tab stop; a saved window out of sight is passed over.
TEST_F(Focus, AFrameGivenTheFocusPassesItOn) {
    HWND ca, cb;
    HWND fa = Frame("A", 0, 0, &ca);
    Frame("B", 300, 0, &cb);
    HWND child = Create("child", ca, WS_VISIBLE, 0, 0, 10, 10);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, fa));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), ca) << "first time: the client";
    WinSetFocus(HWND_DESKTOP, child);
    // Leaving A is what stores the child in A's saved-focus word, which the next line reads.
    WinSetFocus(HWND_DESKTOP, cb);
    EXPECT_EQ(WinQueryWindowULong(fa, QWL_HWNDFOCUSSAVE), ULONG(child));
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, fa));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), child) << "again: the window that had it";
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), fa);

    WinSetFocus(HWND_DESKTOP, cb);
    // Set after A has lost the focus, since losing it writes this word. The child had the focus
    // last, so ending on the client shows that the word decides.
    ASSERT_TRUE(WinSetWindowULong(fa, QWL_HWNDFOCUSSAVE, ULONG(ca)));
    ASSERT_TRUE(WinSetActiveWindow(HWND_DESKTOP, fa));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), ca) << "the saved window as set";

    WinSetFocus(HWND_DESKTOP, child);
    WinSetFocus(HWND_DESKTOP, cb);
    // Hidden while A is inactive, so the saved word still names the child when A gets the focus
    // back.
    WinShowWindow(child, FALSE);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, fa));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), ca) << "a hidden saved window is passed over";

    // A frame without a client, as a dialog is: its first tab stop.
    ULONG fcf = FCF_TITLEBAR;
    // Without a client class or a place for a client handle, no client is made, and the frame has
    // to fall through to its tab stops.
    HWND fd = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, nullptr, "D", 0, NULLHANDLE, 2, nullptr);
    Create("label", fd, WS_VISIBLE, 0, 0, 10, 10);
    HWND first = Create("first", fd, WS_VISIBLE | WS_TABSTOP, 0, 20, 10, 10);
    // Tab order follows the z-order from the top down. Sending each control to the bottom as it is
    // made puts "first" ahead of "second".
    WinSetWindowPos(first, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    HWND second = Create("second", fd, WS_VISIBLE | WS_TABSTOP, 0, 40, 10, 10);
    WinSetWindowPos(second, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    WinSetFocus(HWND_DESKTOP, ca);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, fd));
    // The label has no WS_TABSTOP, so it is passed over.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), first);
    EXPECT_EQ(WinEnumDlgItem(fd, first, EDI_NEXTTABITEM), second);
    EXPECT_EQ(WinEnumDlgItem(fd, second, EDI_NEXTTABITEM), first) << "wrapping";
    // With two stops, going back from the first wraps round to the second, just as going forward
    // does.
    EXPECT_EQ(WinEnumDlgItem(fd, first, EDI_PREVTABITEM), second);
}

// An active frame that was moved down (shown at HWND_BOTTOM first, say) comes
// back to the top when the focus is given to it again.
TEST_F(Focus, ActiveFrameMovedDownComesBackToTheTopWhenFocused) {
    HWND ca, cb;
    // A second frame is needed: alone on the desktop, B would be at the top and at the bottom at
    // once.
    Frame("A", 0, 0, &ca);
    HWND fb = Frame("B", 300, 0, &cb);
    WinSetFocus(HWND_DESKTOP, cb);
    ASSERT_TRUE(WinSetWindowPos(fb, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER));
    // These two checks hold the starting point: B is below A yet still active. Were it inactive,
    // ordinary activation would raise it and the test would show nothing new.
    ASSERT_NE(WinQueryWindow(HWND_DESKTOP, QW_TOP), fb);
    ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), fb);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, fb));
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), fb);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), cb);
}

TEST_F(Focus, UnprocessedCharGoesToTheOwnerAndKeysCarryTheirFlags) {
    HWND owner = Create("owner", HWND_DESKTOP, WS_VISIBLE, 0, 0, 50, 50);
    // Both windows are children of the desktop, and "owner" is passed as the owner, not the
    // parent. A key that reaches it has therefore followed ownership.
    HWND w = Create("w", HWND_DESKTOP, WS_VISIBLE, 60, 0, 50, 50, owner);
    WinSetFocus(HWND_DESKTOP, w);
    Recorder::Get().Clear();
    Recorder::Get().Ignore(WM_TRANSLATEACCEL);
    // KC_SHIFT alone is posted; KC_CHAR, checked below, is added on the way because the event
    // carries a character.
    Key(KC_SHIFT, 'A', 0);
    const Row expected[] = {To("w", WM_CHAR), To("owner", WM_CHAR), {0}};
    EXPECT_TRUE(Log().Matches("unprocessed char goes to the owner and keys carry their flags", expected));
    ASSERT_EQ(Recorder::Get().Log().size(), 2u);
    const Logged& l = Recorder::Get().Log()[0];
    EXPECT_EQ(CHARMSG_CHR(l.mp2), 'A');
    EXPECT_EQ(CHARMSG_FS(l.mp1) & (KC_CHAR | KC_SHIFT), KC_CHAR | KC_SHIFT);
    EXPECT_EQ(CHAR3FROMMP(l.mp1), 1) << "repeat count";
    Recorder::Get().Clear();
    // No character this time, so the message must be marked KC_VIRTUALKEY and keep the posted
    // KC_KEYUP.
    Key(KC_KEYUP, 0, VK_ENTER);
    ASSERT_FALSE(Recorder::Get().Log().empty());
    const Logged& up = Recorder::Get().Log()[0];
    EXPECT_EQ(CHARMSG_FS(up.mp1) & (KC_KEYUP | KC_VIRTUALKEY), KC_KEYUP | KC_VIRTUALKEY);
    EXPECT_EQ(CHARMSG_VKEY(up.mp2), VK_ENTER);
}

// AltGr picks a layout's characters: what it types comes without KC_ALT,
// so that controls take it as text, while the AltGr key itself and Alt with
// a character keep KC_ALT.
TEST_F(Focus, CharactersTypedWithAltGrAreTextAndWithAltCommands) {
    HWND w = Create("w", HWND_DESKTOP, WS_VISIBLE, 0, 0, 50, 50);
    WinSetFocus(HWND_DESKTOP, w);
    Recorder::Get().Ignore(WM_TRANSLATEACCEL);
    // The rows are one typing sequence and their order matters. '@' is posted with no flags while
    // AltGr is still down, so its expected 0 shows that KC_ALT from the earlier key press is not
    // carried over into it.
    struct Case {
        USHORT fs, chr, vk;
        USHORT alt;  // KC_ALT in the WM_CHAR the window gets
    } const cases[] = {
        {KC_ALT, 0, VK_ALTGRAF, KC_ALT},  // AltGr pressed
        {0, '@', 0, 0},                   // a character it picks
        {KC_ALT, 0, VK_LEFT, KC_ALT},     // a named key with it
        {KC_KEYUP, 0, VK_ALTGRAF, 0},     // AltGr released
        {KC_ALT, 0, VK_ALT, KC_ALT},      // Alt pressed
        {KC_ALT, 'x', 0, KC_ALT},         // a command key
        {KC_KEYUP, 0, VK_ALT, 0},         // Alt released
        {0, 'y', 0, 0},                   // a plain character
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Clearing per key makes entry 0 the message of this row's key; nothing else is reset, so
        // any key state carries on.
        Recorder::Get().Clear();
        Key(c.fs, c.chr, c.vk);
        ASSERT_FALSE(Recorder::Get().Log().empty()) << "key " << i;
        const Logged& l = Recorder::Get().Log()[0];
        EXPECT_EQ(l.msg, ULONG(WM_CHAR)) << "key " << i;
        EXPECT_EQ(CHARMSG_FS(l.mp1) & KC_ALT, c.alt) << "key " << i;
    }
}

TEST_F(Focus, CharIsOfferedAsAcceleratorUpTheParentChain) {
    HWND parent = Create("parent", HWND_DESKTOP, WS_VISIBLE, 0, 0, 50, 50);
    HWND child = Create("child", parent, WS_VISIBLE, 0, 0, 10, 10);
    WinSetFocus(HWND_DESKTOP, child);
    Recorder::Get().Clear();
    // The parent turns the key into a command, as a frame's accelerator table would.
    Recorder::Get().OnMessage(parent, [](HWND h, ULONG msg, MPARAM mp1, MPARAM, MRESULT* r) {
        if (msg != WM_TRANSLATEACCEL) return false;
        // mp1 points to the message being translated. Rewriting it in place and answering TRUE
        // makes it a command for the parent; for other messages the hook returns false and leaves
        // them to the usual handling.
        auto* q = static_cast<PQMSG>(mp1);
        q->hwnd = h;
        q->msg = WM_COMMAND;
        q->mp1 = MPFROMSHORT(77);
        *r = MRFROMLONG(TRUE);
        return true;
    });
    Key(0, 'x', 0);
    // The child is asked first and declines, then its parent accepts. No WM_CHAR follows, because
    // the key has become the command.
    const Row expected[] = {
        To("child", WM_TRANSLATEACCEL), To("parent", WM_TRANSLATEACCEL), To("parent", WM_COMMAND).Mp1Low(77), {0}};
    EXPECT_TRUE(Log().Matches("char is offered as accelerator up the parent chain", expected));
}

TEST_F(Focus, ClickActivatesFrameAndDeliversButtonMessages) {
    HWND ca, cb;
    HWND fa = Frame("A", 0, 0, &ca);
    HWND fb = Frame("B", 300, 0, &cb);
    WinSetFocus(HWND_DESKTOP, cb);
    Pump();
    Recorder::Get().Clear();
    // Activating A also moves the focus, and those messages would come between the button rows.
    Recorder::Get().Ignore(WM_SETFOCUS);
    Click(1, 100, 60);  // inside A's client
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), fa);
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), fa);
    // Two events were posted but three messages arrive: the click is made from the press and
    // release.
    const Row expected[] = {
        To("A.client", WM_BUTTON1DOWN), To("A.client", WM_BUTTON1UP), To("A.client", WM_BUTTON1CLICK), {0}};
    EXPECT_TRUE(Log().Matches("click activates frame and delivers button messages", expected));
    ASSERT_FALSE(Recorder::Get().Log().empty());
    POINTL inClient{100, 60};
    // Button messages carry coordinates of the receiving window. Mapping the point avoids assuming
    // how wide the frame's border is.
    WinMapWindowPoints(HWND_DESKTOP, ca, &inClient, 1);
    EXPECT_EQ(SHORT(SHORT1FROMMP(Recorder::Get().Log()[0].mp1)), inClient.x);
    EXPECT_EQ(SHORT(SHORT2FROMMP(Recorder::Get().Log()[0].mp1)), inClient.y);
    POINTL ptr;
    // The pointer position follows the posted events and stays in desktop coordinates.
    WinQueryPointerPos(HWND_DESKTOP, &ptr);
    EXPECT_EQ(ptr.x, 100);
    EXPECT_EQ(ptr.y, 60);
    (void)fb;
}

// Input that came in all at once (a busy program reads its window's events
// in one go) is taken as typed: the keys after a click go to the window that
// the click focused, not to the one focused when they arrived.
TEST_F(Focus, KeysTypedRightAfterAClickGoWhereTheClickPutTheFocus) {
    HWND parent = Create("parent", HWND_DESKTOP, WS_VISIBLE, 0, 0, 200, 100);
    HWND focused = Create("focused", parent, WS_VISIBLE, 0, 0, 50, 50);
    HWND field = Create("field", parent, WS_VISIBLE, 100, 0, 50, 50);
    // The field takes the focus when pressed, as an entry field does.
    Recorder::Get().OnMessage(field, [](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT*) {
        if (msg == WM_BUTTON1DOWN) WinSetFocus(HWND_DESKTOP, h);
        return false;
    });
    WinSetFocus(HWND_DESKTOP, focused);
    Pump();
    Recorder::Get().Clear();
    Recorder::Get().Ignore(WM_SETFOCUS);
    Recorder::Get().Ignore(WM_TRANSLATEACCEL);
    Recorder::Get().Ignore(WM_MOUSEMOVE);
    // Press, release and key are all queued before a single Pump; the Click helper would pump in
    // between and hide the case tested here. The point (120, 10) lies in the field, which spans
    // 100 to 150 across.
    pm::win::PostInput(InputEvent{InputKind::ButtonDown, {120, 10}, 1});
    pm::win::PostInput(InputEvent{InputKind::ButtonUp, {120, 10}, 1});
    InputEvent key{InputKind::Key};
    key.chr = 'x';
    pm::win::PostInput(key);
    Pump();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), field);
    // Had the key's target been chosen when it was posted, WM_CHAR would have gone to "focused"
    // instead.
    const Row expected[] = {To("field", WM_BUTTON1DOWN),
                            To("field", WM_BUTTON1UP),
                            To("field", WM_BUTTON1CLICK),
                            To("field", WM_CHAR),
                            {0}};
    EXPECT_TRUE(Log().Matches("keys typed right after a click go where the click put the focus", expected));
}

TEST_F(Focus, DoubleClickNeedsTimeAndPlace) {
    HWND w = Create("w", HWND_DESKTOP, WS_VISIBLE, 0, 0, 100, 100);
    // Limits are read from the system values, so the cases stay just inside or just outside them
    // whatever the settings are.
    const LONG dbl = WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME);
    const LONG cxd = WinQuerySysValue(HWND_DESKTOP, SV_CXDBLCLK);
    struct Case {
        const char* what;
        LONG waitMs;
        LONG dx;
        ULONG second;
    };
    const Case cases[] = {
        {"quick, same place", dbl / 2, 0, WM_BUTTON1DBLCLK},
        {"too slow", dbl + 1, 0, WM_BUTTON1DOWN},
        {"too far", dbl / 2, cxd + 1, WM_BUTTON1DOWN},
    };
    for (const Case& c : cases) {
        // Moves the virtual clock, so nothing really waits. Without this gap the first click of a
        // case could pair with the last click of the case before and come out as a double click
        // itself.
        pm::clock::AdvanceVirtual(10 * dbl);  // forget earlier clicks
        Click(1, 50, 50);
        pm::clock::AdvanceVirtual(c.waitMs);
        // Cleared between the clicks, so that entry 0 is the second press, the message that tells
        // a double click from a plain one.
        Recorder::Get().Clear();
        Click(1, 50 + c.dx, 50);
        ASSERT_FALSE(Recorder::Get().Log().empty()) << c.what;
        EXPECT_EQ(MsgName(Recorder::Get().Log()[0].msg), MsgName(c.second)) << c.what;
    }
    (void)w;
}

TEST_F(Focus, ContextMenuFromButtonTwoAndFromKeyboard) {
    HWND owner = Create("owner", HWND_DESKTOP, WS_VISIBLE, 200, 200, 50, 50);
    HWND w = Create("w", HWND_DESKTOP, WS_VISIBLE, 10, 10, 100, 100, owner);
    WinSetFocus(HWND_DESKTOP, w);
    Recorder::Get().Clear();
    Recorder::Get().Ignore(WM_BUTTON2DOWN);
    Recorder::Get().Ignore(WM_BUTTON2UP);
    Recorder::Get().Ignore(WM_BUTTON2CLICK);
    Click(2, 40, 30);
    Key(KC_SHIFT, 0, VK_F10);
    Key(0, 0, 0);  // a key with nothing in it is not the context key
    InputEvent ctx{InputKind::Key};
    // The context key is recognised by its scan code, with neither character nor virtual key set,
    // which is why the empty key above must not match it.
    ctx.scan = pm::win::kScanContextMenu;
    pm::win::PostInput(ctx);
    Pump();
    Recorder::Get().Ignore(WM_CHAR);
    const auto log = Recorder::Get().Log();
    std::vector<Logged> menus;
    for (const Logged& l : log)
        if (l.msg == WM_CONTEXTMENU && l.hwnd == w) menus.push_back(l);
    // Four inputs, three menus: the click, Shift+F10 and the context key each give one, the empty
    // key none.
    ASSERT_EQ(menus.size(), 3u);
    // The click at (40, 30) less the window's origin (10, 10) gives (30, 20).
    EXPECT_EQ(SHORT1FROMMP(menus[0].mp1), 30);
    EXPECT_EQ(SHORT2FROMMP(menus[0].mp1), 20);
    EXPECT_EQ(SHORT2FROMMP(menus[0].mp2), TRUE) << "from the pointer";
    EXPECT_EQ(SHORT2FROMMP(menus[1].mp2), FALSE) << "Shift+F10";
    EXPECT_EQ(SHORT2FROMMP(menus[2].mp2), FALSE) << "the context key";
    // Unprocessed, each went on to the owner.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [&](const Logged& l) { return l.msg == WM_CONTEXTMENU && l.hwnd == owner; }),
              3);
}

TEST_F(Focus, DisabledWindowsGetNoMouseInputAndCaptureTakesItAll) {
    HWND a = Create("a", HWND_DESKTOP, WS_VISIBLE, 0, 0, 100, 100);
    HWND b = Create("b", HWND_DESKTOP, WS_VISIBLE, 200, 0, 100, 100);
    WinEnableWindow(a, FALSE);
    Recorder::Get().Clear();
    Click(1, 50, 50);
    EXPECT_TRUE(Recorder::Get().Log().empty()) << "the press over a disabled window is dropped";
    // Enabled again, so that it is the capture, and not the disabled state, that keeps the next
    // click from "a".
    WinEnableWindow(a, TRUE);
    WinSetCapture(HWND_DESKTOP, b);
    Recorder::Get().Clear();
    Click(1, 50, 50);
    const Row expected[] = {To("b", WM_BUTTON1DOWN), To("b", WM_BUTTON1UP), To("b", WM_BUTTON1CLICK), {0}};
    EXPECT_TRUE(Log().Matches("disabled windows get no mouse input and capture takes it all", expected));
    // The click at x 50 lies left of b, whose origin is x 200, so 50 - 200 = -150. The cast to
    // SHORT brings back the sign, which the unsigned half of mp1 would show as 65386.
    EXPECT_EQ(SHORT(SHORT1FROMMP(Recorder::Get().Log()[0].mp1)), -150) << "capture coordinates are the window's";
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

}  // namespace
}  // namespace pm::test
