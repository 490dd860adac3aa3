// The X11 window's image on an X server that shares memory with the program
// and on one that does not (Xvfb with MIT-SHM turned off): the rectangles
// sent are what the server then holds, pixel for pixel, and what was not
// sent stays as the server had it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/x11/X11Image.h"
#include "platform/display/x11/XWindowTests.h"
#include "platform/wp/host/HostTestSupport.h"

namespace {

using pm::display::WindowPixels;
using pm::display::WindowRect;
using pm::display::x11::HostImage;
using pm::display::x11::X;

constexpr int kCx = 64, kCy = 48;

uint32_t First(int x, int y) { return uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t(x ^ y); }
uint32_t Second(int x, int y) { return 0xFFFFFFu - First(x, y); }

void Fill(const WindowPixels& p, const WindowRect& r, uint32_t (*pel)(int, int)) {
    for (int y = r.y; y < r.y + r.cy; ++y)
        for (int x = r.x; x < r.x + r.cx; ++x) p.Row(y)[x] = pel(x, y);
}

TEST(HostImage, WhatIsSentIsWhatTheServerHoldsWithAndWithoutSharedMemory) {
    if (!pm::test::Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (tools/setup.sh installs it)";
    std::string error;
    ASSERT_TRUE(pm::display::x11::LoadX11(&error)) << error;
    struct Case {
        const char* what;
        std::vector<std::string> xvfb;
        bool shared;
    } const cases[] = {
        {"shared memory", {}, true},
        {"MIT-SHM turned off: XPutImage", {"-extension", "MIT-SHM"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pm::test::PrivateX server("320x240x24", c.xvfb);
        ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
        Display* dpy = X().XOpenDisplay(server.Display().c_str());
        ASSERT_TRUE(dpy);
        pm::display::x11::HandleErrors(dpy);
        const Window root = RootWindow(dpy, DefaultScreen(dpy));
        GC gc = X().XCreateGC(dpy, root, 0, nullptr);
        {
            HostImage image;
            ASSERT_TRUE(image.Create(dpy, DefaultVisual(dpy, DefaultScreen(dpy)), kCx, kCy, &error)) << error;
            EXPECT_EQ(image.Shared(), c.shared);
            const WindowPixels p = image.Pixels();
            ASSERT_EQ(p.cx, kCx);
            ASSERT_EQ(p.cy, kCy);
            const WindowRect all{0, 0, kCx, kCy}, part{10, 5, 20, 8};
            Fill(p, all, First);
            image.Put(root, gc, {all});
            // The whole image drawn anew, only a part of it sent.
            Fill(p, all, Second);
            image.Put(root, gc, {part});
            pm::test::Surface shown;
            ASSERT_TRUE(pm::test::Grab(server.Display(), root, kCx, kCy, &shown, &error)) << error;
            int wrong = 0;
            for (int y = 0; y < kCy; ++y)
                for (int x = 0; x < kCx; ++x) {
                    const bool sent = x >= part.x && x < part.x + part.cx && y >= part.y && y < part.y + part.cy;
                    const uint32_t want = sent ? Second(x, y) : First(x, y);
                    wrong += (shown.At(x, kCy - 1 - y) & 0xFFFFFFu) != want;
                }
            EXPECT_EQ(wrong, 0) << "pixels the server holds otherwise than sent";
        }
        X().XFreeGC(dpy, gc);
        X().XCloseDisplay(dpy);
    }
}

}  // namespace
