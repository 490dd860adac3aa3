// The host window on an X server of the test's own: what the window hands
// the host, counted, and what the X server then shows, read back from it.
// A one-row change of a list sends one update of about that row; the X
// server's picture is the screen pel for pel at scale 1, and each pel a
// 2 x 2 block once the window is twice the screen's size.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/SdlDisplay.h"
#include "gpi/Color.h"
#include "os2.h"
#include "platform/wp/host/HostTestSupport.h"
#include "win/Input.h"

namespace {

using pm::display::sdl::PresentCounts;
using pm::display::sdl::QueryPresentCounts;
using pm::gpi::Surface;

constexpr int kCx = 320, kCy = 240;

// What a shell command prints (with the test's DISPLAY).
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) text += buf;
        ::pclose(p);
    }
    return text;
}

// libX11, looked up by name as the display itself does.
struct X11 {
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    Display* (*open)(const char*) = lib ? reinterpret_cast<Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"))
                                        : nullptr;
    int (*close)(Display*) = lib ? reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XCloseDisplay")) : nullptr;
    XImage* (*getImage)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) =
        lib ? reinterpret_cast<XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int)>(
                  dlsym(lib, "XGetImage"))
            : nullptr;
    ~X11() {
        if (lib) dlclose(lib);
    }
    bool Ok() const { return open && close && getImage; }
};

// The window's picture as the X server holds it, top row first turned into
// a surface bottom row first (as the PM screen is).
bool Grab(const std::string& display, unsigned long window, int cx, int cy, Surface* out, std::string* error) {
    X11 x;
    if (!x.Ok()) {
        *error = "libX11 lacks XGetImage";
        return false;
    }
    Display* dpy = x.open(display.c_str());
    if (!dpy) {
        *error = "cannot reach " + display;
        return false;
    }
    XImage* image = x.getImage(dpy, window, 0, 0, unsigned(cx), unsigned(cy), AllPlanes, ZPixmap);
    bool ok = image && image->bits_per_pixel == 32;
    if (ok) {
        *out = Surface(cx, cy);
        for (int y = 0; y < cy; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
            for (int x0 = 0; x0 < cx; ++x0) out->Row(cy - 1 - y)[x0] = 0xFF000000u | (row[x0] & 0xFFFFFFu);
        }
    } else {
        *error = image ? "the window's pixels are not 32 bits" : "XGetImage failed";
    }
    if (image) XDestroyImage(image);
    x.close(dpy);
    return ok;
}

// Pels of the screen that the X server does not show as they are: each pel
// is compared with its scale x scale block at the placement's corner.
int Differing(const Surface& screen, const Surface& shown, const pm::display::Placement& at, int scale) {
    int differ = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) {
                    const int wx = at.x + x * scale + dx, wyTop = at.y + (screen.height - 1 - y) * scale + dy;
                    differ += (shown.At(wx, shown.height - 1 - wyTop) & 0xFFFFFF) != (screen.At(x, y) & 0xFFFFFF);
                }
    return differ;
}

class WindowSurface : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"})
            if (!pm::test::Installed(tool)) GTEST_SKIP() << tool << " is not installed (tools/setup.sh installs it)";
        ASSERT_FALSE(x_.Display().empty()) << "Xvfb did not start";
        env_.Set("DISPLAY", x_.Display());
        env_.Set("WAYLAND_DISPLAY", std::nullopt);
        env_.Set("PM_DISPLAY", "sdl");
        env_.Set("SDL_VIDEODRIVER", "x11");
        env_.Set("PM_SCREEN", std::to_string(kCx) + "x" + std::to_string(kCy));
        hab_ = WinInitialize(0);
        ASSERT_TRUE(hab_) << "the window did not open";
        ASSERT_TRUE(pm::display::sdl::IsOpen());
        ASSERT_TRUE(WinCreateMsgQueue(hab_, 0));
        ULONG fl = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, nullptr, "List", 0, NULLHANDLE, 0, nullptr);
        ASSERT_TRUE(frame_);
        list_ = WinCreateWindow(frame_, WC_LISTBOX, "", WS_VISIBLE | LS_NOADJUSTPOS, 0, 0, 0, 0, frame_, HWND_TOP,
                                FID_CLIENT, nullptr, nullptr);
        ASSERT_TRUE(list_);
        for (int i = 0; i < 40; ++i) {
            char sz[32];
            std::snprintf(sz, sizeof sz, "PICTURE%02d.BMP", i);
            WinSendMsg(list_, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(sz));
        }
        WinSetWindowPos(frame_, HWND_TOP, 0, 0, kCx, kCy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        Pump();
        const std::string id = Output("xdotool search --onlyvisible --pid " + std::to_string(::getpid()));
        window_ = std::strtoul(id.c_str(), nullptr, 10);
        ASSERT_NE(window_, 0ul) << "no host window on " << x_.Display();
    }
    void TearDown() override {
        if (hab_) {
            WinDestroyWindow(frame_);
            WinTerminate(hab_);
        }
    }

    // Everything queued is handled and the window has shown it (its host
    // events taken, as the message loop does when it goes idle).
    void Pump() {
        QMSG qmsg;
        for (int round = 0; round < 3; ++round) {
            while (WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab_, &qmsg);
            pm::win::QueryIdleSource()->OnIdle(0);
        }
    }

    ::testing::AssertionResult Shows(int scale) {
        const pm::display::Placement at = pm::display::sdl::QueryPlacement();
        Surface shown;
        std::string error;
        if (!Grab(x_.Display(), window_, at.x * 2 + at.cx, at.y * 2 + at.cy, &shown, &error))
            return ::testing::AssertionFailure() << error;
        const int differ = Differing(pm::display::Screen(), shown, at, scale);
        if (differ) return ::testing::AssertionFailure() << differ << " host pixels differ at scale " << scale;
        return ::testing::AssertionSuccess();
    }

    // Selects or deselects a row: one row changes, and the window hands the
    // host one update that holds it and little else.
    void SelectRowAndCount(int row, bool select, int scale) {
        const Surface before = pm::display::Screen();
        const PresentCounts was = QueryPresentCounts();
        WinSendMsg(list_, LM_SELECTITEM, MPFROMLONG(row), MPFROMLONG(select ? TRUE : FALSE));
        Pump();
        const PresentCounts now = QueryPresentCounts();
        // The pels that changed: their bounding box, in host pixels.
        const Surface& after = pm::display::Screen();
        int x0 = kCx, x1 = 0, y0 = kCy, y1 = 0;
        for (int y = 0; y < kCy; ++y)
            for (int x = 0; x < kCx; ++x)
                if (before.At(x, y) != after.At(x, y))
                    x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
        ASSERT_LT(x0, x1) << "selecting row " << row << " changed nothing";
        const uint64_t changed = uint64_t(x1 - x0) * uint64_t(y1 - y0) * uint64_t(scale * scale);
        EXPECT_EQ(now.updates - was.updates, 1u);
        EXPECT_LE(now.rects - was.rects, 2u);
        EXPECT_GE(now.pixels - was.pixels, changed) << "less was sent than changed";
        // A row and its frame: far less than the screen (1/10 of it).
        EXPECT_LE(now.pixels - was.pixels, uint64_t(kCx) * kCy * scale * scale / 10)
            << "changed pels: (" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ")";
    }

    pm::test::PrivateX x_{"1024x768x24"};
    pm::test::Env env_;
    pm::test::TempPrefix prefix_;
    pm::test::Watchdog watchdog_{60, "the window test did not finish"};
    HAB hab_ = NULLHANDLE;
    HWND frame_ = NULLHANDLE, list_ = NULLHANDLE;
    unsigned long window_ = 0;
};

// One test, one process: the platform keeps its display open to the end.
TEST_F(WindowSurface, OneRowChangesSendOneUpdateAndTheHostShowsTheScreenAtScalesOneAndTwo) {
    ASSERT_EQ(pm::display::sdl::QueryPlacement().Scale(), 1);
    EXPECT_TRUE(Shows(1));
    SelectRowAndCount(3, true, 1);
    EXPECT_TRUE(Shows(1));
    // Nothing changed, nothing is sent.
    const PresentCounts was = QueryPresentCounts();
    Pump();
    EXPECT_EQ(QueryPresentCounts().updates, was.updates);

    // Twice the screen's size and a little: each pel is a 2 x 2 block,
    // centred, with the mouse mapped through the same placement.
    const std::string id = std::to_string(window_);
    const std::string resize = "xdotool windowmove " + id + " 0 0 windowsize " + id + " " +
                               std::to_string(2 * kCx + 6) + " " + std::to_string(2 * kCy + 4);
    ASSERT_EQ(std::system(resize.c_str()), 0) << resize;
    // The resize reaches the window as a host event; wait for it, not for time.
    while (pm::display::sdl::QueryPlacement().Scale() != 2) Pump();
    const pm::display::Placement at = pm::display::sdl::QueryPlacement();
    EXPECT_EQ(at.x, 3);
    EXPECT_EQ(at.y, 2);
    EXPECT_TRUE(Shows(2));
    // The margins (3 pixels left and right, 2 above and below) are the desktop's colour.
    pm::gpi::Pixel desktop = 0;
    ASSERT_TRUE(pm::gpi::ResolveColor(SYSCLR_BACKGROUND, false, pm::gpi::ColorRole::Background, &desktop));
    Surface shown;
    std::string error;
    const int wcx = 2 * kCx + 6, wcy = 2 * kCy + 4;
    ASSERT_TRUE(Grab(x_.Display(), window_, wcx, wcy, &shown, &error)) << error;
    int wrong = 0;
    for (int y = 0; y < wcy; ++y)
        for (int x = 0; x < wcx; ++x)
            if (x < 3 || x >= wcx - 3 || y < 2 || y >= wcy - 2)
                wrong += (shown.At(x, y) & 0xFFFFFF) != (desktop & 0xFFFFFF);
    EXPECT_EQ(wrong, 0) << "margin pixels not in the desktop's colour";
    SelectRowAndCount(3, false, 2);
    EXPECT_TRUE(Shows(2));
}

}  // namespace
