// The program's pictures as the graphics engine reads them: the logo
// bitmap and the icon, both compiled from their XPM sources.
#include "platform/win/dialog/DialogTestSupport.h"

using namespace pm::test;

namespace {

class Pictures : public OwnerFixture {};

TEST_F(Pictures, LogoDecodesAt290By112) {
    HPS hps = WinGetPS(HWND_DESKTOP);
    ASSERT_NE(hps, NULLHANDLE);
    HBITMAP hbm = GpiLoadBitmap(hps, kFull, 430, 0, 0);
    ASSERT_NE(hbm, NULLHANDLE);
    BITMAPINFOHEADER2 bmi{};
    bmi.cbFix = sizeof bmi;
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(hbm, &bmi));
    EXPECT_EQ(bmi.cx, 290u);
    EXPECT_EQ(bmi.cy, 112u);
    GpiDeleteBitmap(hbm);
    WinReleasePS(hps);
}

TEST_F(Pictures, IconLoadsAsAPointer) {
    HPOINTER hptr = WinLoadPointer(HWND_DESKTOP, kFull, 400);
    ASSERT_NE(hptr, NULLHANDLE);
    WinDestroyPointer(hptr);
}

}  // namespace
