// The mouse pointer: system pointers by index, WinSetPointer and
// WinQueryPointer, bad handles refused, and the arrow put back by the
// default window procedure when the mouse moves.
#include "support/WinTest.h"

#include "win/Input.h"

namespace pm::test {
namespace {

// Checks which pointer handles the system gives out, which ones WinSetPointer accepts, and that a
// mouse move over a plain window restores the arrow. The current pointer outlasts a test, and the
// first test expects to start with the arrow, so TearDown sets it back before the base class takes
// the fixture down.
class Pointer : public WinTest {
protected:
    void TearDown() override {
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
        WinTest::TearDown();
    }
};

TEST_F(Pointer, SystemPointersAreDistinctAndBadRequestsAreRefused) {
    const HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
    const HPOINTER text = WinQuerySysPointer(HWND_DESKTOP, SPTR_TEXT, FALSE);
    const HPOINTER wait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
    for (HPOINTER h : {arrow, text, wait}) EXPECT_NE(h, NULLHANDLE);
    EXPECT_NE(arrow, text);
    EXPECT_NE(arrow, wait);
    EXPECT_NE(text, wait);
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow) << "the arrow at the start";

    const struct {
        const char* what;
        LONG iptr;
    } outOfRange[] = {{"zero", 0}, {"past the last", SPTR_WAIT + 1}, {"negative", -1}};
    for (const auto& c : outOfRange) {
        WinGetLastError(hab_);
        EXPECT_EQ(WinQuerySysPointer(HWND_DESKTOP, c.iptr, FALSE), NULLHANDLE) << c.what;
        // The low 16 bits hold the error code; the mask drops the severity above them.
        EXPECT_EQ(WinGetLastError(hab_) & 0xFFFF, ERRORID(PMERR_PARAMETER_OUT_OF_RANGE)) << c.what;
    }

    ASSERT_TRUE(WinSetPointer(HWND_DESKTOP, wait));
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), wait);
    // One value is unrelated to the handles above and the other lies right next to a valid one, so
    // a check for a plausible number would not be enough.
    for (HPOINTER bad : {HPOINTER(0x12345), wait + 1}) {
        WinGetLastError(hab_);
        EXPECT_FALSE(WinSetPointer(HWND_DESKTOP, bad)) << bad;
        EXPECT_EQ(WinGetLastError(hab_) & 0xFFFF, ERRORID(PMERR_INVALID_HPTR)) << bad;
        EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), wait) << "a refused pointer changes nothing";
    }
    ASSERT_TRUE(WinSetPointer(HWND_DESKTOP, NULLHANDLE));
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), NULLHANDLE) << "no pointer shown";
}

TEST_F(Pointer, TheMouseMovingOverAWindowBringsTheArrowBack) {
    const HWND w = Create("plain", HWND_DESKTOP, WS_VISIBLE, 10, 10, 100, 100);
    ASSERT_NE(w, NULLHANDLE);
    Pump();
    ASSERT_TRUE(WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE)));
    // Runs the loop without mouse input first, to show that pending messages alone leave the wait
    // pointer in place.
    Pump();
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE))
        << "nothing but the mouse ends the wait pointer";
    // The point (50, 50) lies inside the window, which covers 10 to 110 both ways, so the move
    // goes to it.
    pm::win::PostInput(pm::win::InputEvent{pm::win::InputKind::MouseMove, {50, 50}, 0});
    Pump();
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
}

}  // namespace
}  // namespace pm::test
