// The program in a host window: a virtual X server of the test's own, the
// built program on it with PM_DISPLAY=x11, and real mouse and key events
// sent by xdotool. The user answers the first-start dialog, lists the
// system's bitmaps, selects one through the pop-up menu, sees the desktop
// behind the main window change, opens the product information and closes
// it with Alt+O, and closes the host window.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "display/Png.h"
#include "gpi/Bitmap.h"
#include "gpi/BitmapDecode.h"
#include "platform/dos/TempPrefix.h"
#include "support/RunBuilt.h"
#include "support/Windows.h"
#include "FirstSteps.h"

namespace {

using pm::test::kMainFrame;
using pm::test::kMainList;
using pm::test::kMainPathField;
using pm::test::kSettings;

namespace fs = std::filesystem;
using pm::gpi::Surface;

using pm::test::Child;
using pm::test::CountDiffering;
using pm::test::Layout;
using pm::test::Quote;
using pm::test::Rect;
using pm::test::RunHeadless;

constexpr int kCx = 1024, kCy = 768;

bool OnPath(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Starts Xvfb on a display number it finds free itself (-displayfd).
bool StartXvfb(Child* xvfb, std::string* display) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    xvfb->pid = ::fork();
    if (xvfb->pid == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "2048x1600x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    char buf[32] = {};
    ssize_t n = 0, got;
    while (n < ssize_t(sizeof buf - 1) && (got = ::read(fds[0], buf + n, sizeof buf - 1 - n)) > 0) {
        n += got;
        if (std::memchr(buf, '\n', size_t(n))) break;
    }
    ::close(fds[0]);
    const int number = std::atoi(buf);
    if (n <= 0) return false;
    *display = ":" + std::to_string(number);
    return true;
}

class WindowRun : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (tools/setup.sh installs it)";
        if (!fs::exists(fs::path(TAMRIND_BUILD_DIR) / "tamrind")) GTEST_FAIL() << "build/tamrind is not built";
        ASSERT_TRUE(StartXvfb(&xvfb_, &display_)) << "Xvfb did not start";
    }

    // Runs a shell command with the test's X display; its exit code.
    int Sh(const std::string& command) { return std::system(("DISPLAY=" + display_ + " " + command).c_str()); }
    void Xdo(const std::string& args) { ASSERT_EQ(Sh("xdotool " + args), 0) << "xdotool " << args; }

    // The host window's picture as the X server shows it, one pel of the
    // PM screen taken from each scale x scale block (all of a block must
    // agree, or the pel counts as a colour no screen has).
    bool Grab(Surface* shot, const fs::path& png) {
        if (Sh("import -window " + window_ + " PNG24:" + Quote(png.string()) + " 2>/dev/null") != 0) return false;
        std::string error;
        Surface host;
        if (!pm::display::ReadPng(png.string(), &host, &error) || host.width != kCx * scale_ ||
            host.height != kCy * scale_)
            return false;
        if (scale_ == 1) {
            *shot = std::move(host);
            return true;
        }
        *shot = Surface(kCx, kCy);
        for (int y = 0; y < kCy; ++y)
            for (int x = 0; x < kCx; ++x) {
                const uint32_t pel = host.At(x * scale_, y * scale_) & 0xFFFFFF;
                bool same = true;
                for (int dy = 0; dy < scale_; ++dy)
                    for (int dx = 0; dx < scale_; ++dx)
                        same &= (host.At(x * scale_ + dx, y * scale_ + dy) & 0xFFFFFF) == pel;
                shot->Row(y)[x] = same ? 0xFF000000u | pel : 0x01000000u;
            }
        return true;
    }

    // Waits (watchdog: 30 s) until no pel that `differing` counts is left.
    ::testing::AssertionResult WaitForScreen(const std::string& what,
                                             const std::function<int(const Surface&)>& differing, Surface* shot) {
        int last = -1;
        const fs::path png = grabs_ / (what + ".png");
        for (int i = 0; i < 150; ++i) {
            if (Grab(shot, png) && (last = differing(*shot)) == 0) return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return ::testing::AssertionFailure()
               << what << ": the window never showed it (" << last << " pels differ in the last look, " << png << ")";
    }

    // Clicks a PM screen point in the host window (the middle of its block
    // when the window shows the screen scaled).
    void ClickAt(long x, long y, int button) {
        Xdo("mousemove --window " + window_ + " " + std::to_string(x * scale_ + scale_ / 2) + " " +
            std::to_string((kCy - 1 - y) * scale_ + scale_ / 2) + " click " + std::to_string(button));
    }

    // Starts the built program in a host window on the test's X server, in
    // a fresh prefix of its own, with a script or none, and finds that window.
    void StartInWindow(Child* program, const pm::test::TempPrefix& prefix, const std::string& script = "") {
        const fs::path build = TAMRIND_BUILD_DIR;
        grabs_ = prefix.Root();
        program->pid = ::fork();
        if (program->pid == 0) {
            ::setenv("DISPLAY", display_.c_str(), 1);
            ::setenv("PM_PREFIX", prefix.Root().c_str(), 1);
            ::setenv("PM_DISPLAY", "x11", 1);
            ::setenv("PM_SCREEN", (std::to_string(kCx) + "x" + std::to_string(kCy)).c_str(), 1);
            if (script.empty())
                ::unsetenv("PM_SCRIPT");
            else
                ::setenv("PM_SCRIPT", script.c_str(), 1);
            ::unsetenv("WAYLAND_DISPLAY");
            const std::string log = (prefix.Root() / "run.out").string();
            if (!std::freopen(log.c_str(), "w", stdout) || !std::freopen(log.c_str(), "a", stderr)) ::_exit(126);
            ::execl((build / "tamrind").c_str(), "tamrind", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The host window: the only one the program maps.
        const fs::path idFile = prefix.Root() / "window.id";
        ASSERT_EQ(Sh("timeout 30 xdotool search --sync --onlyvisible --pid " + std::to_string(program->pid) + " >" +
                     Quote(idFile.string())),
                  0)
            << "no host window appeared: " << pm::test::ReadFile(prefix.Root() / "run.out");
        window_ = pm::test::ReadFile(idFile);
        window_ = window_.substr(0, window_.find('\n'));
        ASSERT_FALSE(window_.empty());
    }

    // Enter in the first-start dialog, the system's bitmap folder typed into
    // the path field after a click on it; both must look as they did headless.
    void ListTheSystemsBitmaps(const Layout& layout) {
        Surface shot;
        const Rect dlg = layout.dialog.at(407);
        ASSERT_TRUE(WaitForScreen(
            "dialog", [&](const Surface& s) { return CountDiffering(s, layout.dialogPicture, dlg); }, &shot));
        Xdo("mousemove --window " + window_ + " 5 5");
        Xdo("key Return");
        const Rect field = layout.main.at(404), list = layout.main.at(402);
        ClickAt((field.xl + field.xr) / 2, (field.yb + field.yt) / 2, 1);
        Xdo("key End shift+Home");
        Xdo("type --delay 20 'C:\\OS2\\BITMAP\\*.BMP'");
        Xdo("key Return");
        ASSERT_TRUE(WaitForScreen(
            "list", [&](const Surface& s) { return CountDiffering(s, layout.listPicture, list); }, &shot));
    }

    int scale_ = 1;
    Child xvfb_;
    std::string display_;
    std::string window_;
    fs::path grabs_;
};

// Sends the close request a window manager sends when the user closes a window.
bool CloseWindow(const std::string& display, unsigned long window) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) return false;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto atom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
    auto send = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(dlsym(x11, "XSendEvent"));
    auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XFlush"));
    auto close = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
    Display* dpy = open && atom && send && flush && close ? open(display.c_str()) : nullptr;
    bool ok = false;
    if (dpy) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = window;
        ev.xclient.message_type = atom(dpy, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = long(atom(dpy, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        ok = send(dpy, window, False, NoEventMask, &ev) != 0;
        flush(dpy);
        close(dpy);
    }
    dlclose(x11);
    return ok;
}

TEST_F(WindowRun, SelectsABitmapThroughThePopupMenuAndTheDesktopShowsIt) {
    const fs::path build = TAMRIND_BUILD_DIR;
    const fs::path artifacts = build / "artifacts";
    fs::create_directories(artifacts);

    Layout layout;
    RunHeadless(kCx, kCy, &layout);
    if (HasFatalFailure()) return;
    const Rect list = layout.main.at(402);
    const std::map<int, Rect>& main = layout.main;
    std::string error;

    pm::test::TempPrefix prefix;
    Child program;
    StartInWindow(&program, prefix);
    if (HasFatalFailure()) return;
    ListTheSystemsBitmaps(layout);
    if (HasFatalFailure()) return;
    Surface shot;

    // The first row, the pop-up menu on it, Bitmap, Select (by their mnemonics).
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(prefix.Drive('C') / "OS2" / "BITMAP"))
        if (e.path().extension() == ".BMP") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_FALSE(names.empty());
    const fs::path chosen = prefix.Drive('C') / "OS2" / "BITMAP" / names.front();
    const std::string chosenBytes = pm::test::ReadFile(chosen);
    ClickAt(list.xl + 40, list.yt - 8, 1);
    // The row shows selected before the pop-up menu is asked for: otherwise
    // the selection's own repaint, late under load, passes for the menu's.
    ASSERT_TRUE(WaitForScreen(
        "selected", [&](const Surface& s) { return CountDiffering(s, layout.listPicture, list) ? 0 : 1; }, &shot));
    // Each key waits for the menu it is meant for to show.
    auto changes = [&](const std::string& what, const std::function<void()>& act) {
        Surface before;
        ASSERT_TRUE(Grab(&before, grabs_ / (what + "-before.png")));
        act();
        const Rect all{0, 0, kCx, kCy};
        ASSERT_TRUE(WaitForScreen(
            what, [&](const Surface& s) { return CountDiffering(s, before, all) ? 0 : 1; }, &shot));
    };
    changes("popup", [&] { ClickAt(list.xl + 40, list.yt - 8, 3); });
    if (HasFatalFailure()) return;
    changes("submenu", [&] { Xdo("key b"); });
    if (HasFatalFailure()) return;
    Xdo("key s");

    // The desktop behind the main window: the picture decoded and scaled to
    // the screen, in the strip above the window.
    Surface picture;
    const std::vector<uint8_t> bytes(chosenBytes.begin(), chosenBytes.end());
    ASSERT_TRUE(pm::gpi::DecodePicture(bytes, &picture, &error)) << error;
    const Surface scaled = pm::gpi::Resample(picture, RECTL{0, 0, picture.width, picture.height}, kCx, kCy);
    const Rect frame = main.count(400) ? main.at(400) : Rect{0, kCy - 24, kCx, kCy};
    const Rect above{0, std::min<long>(frame.yt, kCy - 8), kCx, kCy};
    EXPECT_TRUE(WaitForScreen(
        "desktop", [&](const Surface& s) { return CountDiffering(s, scaled, above); }, &shot))
        << names.front();
    std::string copyError;
    EXPECT_TRUE(pm::display::WritePng(shot, (artifacts / "window-run.png").string(), &copyError)) << copyError;
    EXPECT_EQ(pm::test::ReadFile(prefix.Drive('C') / "OS2" / "BITMAP" / "TAMRIND.BMP"), chosenBytes);

    // Product information from the pop-up menu's Help submenu; Alt+O, its OK
    // button's mnemonic, closes it and the window looks as before.
    const Surface before = shot;
    changes("popup-again", [&] { ClickAt(list.xl + 40, list.yt - 8, 3); });
    if (HasFatalFailure()) return;
    changes("help", [&] { Xdo("key h"); });
    if (HasFatalFailure()) return;
    changes("product-information", [&] { Xdo("key p"); });
    if (HasFatalFailure()) return;
    Xdo("key alt+o");
    const Rect all{0, 0, kCx, kCy};
    EXPECT_TRUE(WaitForScreen(
        "product-closed", [&](const Surface& s) { return CountDiffering(s, before, all); }, &shot));

    // Closing the host window ends the program as its own Close does.
    ASSERT_TRUE(CloseWindow(display_, std::stoul(window_)));
    EXPECT_EQ(program.Wait(30), 0) << pm::test::ReadFile(prefix.Root() / "run.out");
}

// A script drives the program in the window as it does headless: the same
// steps pass and the screen ends up the same, pel for pel.
TEST_F(WindowRun, ScriptRunsInTheWindowAsOnTheHeadlessDisplay) {
    struct Run {
        const char* display;
        std::vector<std::string> env;
    } const runs[] = {{"headless", {}}, {"x11", {"DISPLAY=" + display_}}};
    Surface shots[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(runs[i].display);
        pm::test::TempPrefix prefix;
        const fs::path shot = prefix.Root() / "shot.png";
        pm::test::WriteFile(prefix.Root() / "run.pms",
                            "clock 1993-12-31 23:58:00\n"
                            "click 407/text:OK\n"
                            "expect-window " +
                                kMainFrame +
                                "\n"
                                "click " +
                                kMainPathField +
                                "\nkey End\nkey Shift+Home\ntype \"C:\\OS2\\BITMAP\\*.BMP\"\n"
                                "key Enter\n"
                                "select " +
                                kMainList +
                                " RIPPLES.BMP\n"
                                "rightclick " +
                                kMainList +
                                "\nmenu Bitmap\nmenu Select\n"
                                "exists C:\\OS2\\BITMAP\\TAMRIND.BMP\n"
                                "screenshot " +
                                shot.string() + "\n");
        std::vector<std::string> env = runs[i].env;
        env.insert(env.end(), {std::string("PM_DISPLAY=") + runs[i].display, "PM_SCREEN=1024x768"});
        const pm::test::RunOutcome run =
            pm::test::RunBuilt({.prefix = prefix.Root(), .script = prefix.Root() / "run.pms", .env = env});
        ASSERT_EQ(run.status, 0) << run.output;
        std::string error;
        ASSERT_TRUE(pm::display::ReadPng(shot.string(), &shots[i], &error)) << error;
    }
    ASSERT_EQ(shots[0].width, shots[1].width);
    ASSERT_EQ(shots[0].height, shots[1].height);
    EXPECT_EQ(CountDiffering(shots[0], shots[1], Rect{0, 0, shots[0].width, shots[0].height}), 0);
}

// A window twice the screen's size shows each pel as a 2 x 2 block: the
// same steps, with the mouse at the scaled positions, give the same
// dialog and list as on the headless display, block for pel.
TEST_F(WindowRun, TwiceTheScreenSizeShowsTheSamePelsAsBlocks) {
    Layout layout;
    RunHeadless(kCx, kCy, &layout);
    if (HasFatalFailure()) return;
    pm::test::TempPrefix prefix;
    Child program;
    StartInWindow(&program, prefix);
    if (HasFatalFailure()) return;
    scale_ = 2;
    Xdo("windowmove " + window_ + " 0 0 windowsize " + window_ + " " + std::to_string(2 * kCx) + " " +
        std::to_string(2 * kCy));
    ListTheSystemsBitmaps(layout);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(CloseWindow(display_, std::stoul(window_)));
    EXPECT_EQ(program.Wait(30), 0) << pm::test::ReadFile(prefix.Root() / "run.out");
}

// PM_SCREEN=auto: the screen is the host display's size divided by its
// scale factor, which the desktop announces through GDK_SCALE or the X
// server's Xft.dpi resource; on the headless display it is 1024 x 768.
TEST_F(WindowRun, AutomaticScreenSizeIsTheHostDisplayOverItsScale) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(x11);
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto change = reinterpret_cast<int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int)>(
        dlsym(x11, "XChangeProperty"));
    auto remove = reinterpret_cast<int (*)(Display*, Window, Atom)>(dlsym(x11, "XDeleteProperty"));
    auto sync = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(x11, "XSync"));
    auto close = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
    ASSERT_TRUE(open && change && remove && sync && close);
    // Held open for the whole test: the X server keeps its root window's
    // resources while a client is connected.
    Display* dpy = open(display_.c_str());
    ASSERT_TRUE(dpy);
    const Atom kResourceManager = 23, kString = 31;  // predefined atoms
    struct Case {
        const char* display;
        const char* gdkScale;
        const char* resources;
        int cx, cy;
    } const cases[] = {
        {"x11", nullptr, nullptr, 2048, 1600},
        {"x11", nullptr, "Xft.antialias:\t1\nXft.dpi:\t192\n", 1024, 800},
        {"x11", "2", nullptr, 1024, 800},
        {"headless", "2", "Xft.dpi:\t192\n", 1024, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.display << " GDK_SCALE=" << (c.gdkScale ? c.gdkScale : "(unset)")
                                        << " resources " << (c.resources ? c.resources : "(none)"));
        if (c.resources)
            change(dpy, DefaultRootWindow(dpy), kResourceManager, kString, 8, PropModeReplace,
                   reinterpret_cast<const unsigned char*>(c.resources), int(std::strlen(c.resources)));
        else
            remove(dpy, DefaultRootWindow(dpy), kResourceManager);
        sync(dpy, False);
        pm::test::TempPrefix prefix;
        const fs::path shot = prefix.Root() / "shot.png";
        pm::test::WriteFile(prefix.Root() / "run.pms", "screenshot " + shot.string() + "\n");
        const pm::test::RunOutcome run =
            pm::test::RunBuilt({.prefix = prefix.Root(),
                                .script = prefix.Root() / "run.pms",
                                .env = {"DISPLAY=" + display_, "GDK_SCALE=" + std::string(c.gdkScale ? c.gdkScale : ""),
                                        std::string("PM_DISPLAY=") + c.display, "PM_SCREEN=auto"}});
        ASSERT_EQ(run.status, 0) << run.output;
        Surface picture;
        std::string error;
        ASSERT_TRUE(pm::display::ReadPng(shot.string(), &picture, &error)) << error;
        EXPECT_EQ(picture.width, c.cx);
        EXPECT_EQ(picture.height, c.cy);
    }
    close(dpy);
    dlclose(x11);
}

// The cursor image the X server shows now: its pels, or empty when
// XFixes is not there.
std::vector<unsigned long> CursorImage(const std::string& display) {
    std::vector<unsigned long> pels;
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void* xfixes = dlopen("libXfixes.so.3", RTLD_NOW | RTLD_LOCAL);
    if (x11 && xfixes) {
        struct Image {  // XFixesCursorImage
            short x, y;
            unsigned short width, height, xhot, yhot;
            unsigned long serial;
            unsigned long* pixels;
            Atom atom;
            const char* name;
        };
        auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
        auto close = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
        auto free = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XFree"));
        auto get = reinterpret_cast<Image* (*)(Display*)>(dlsym(xfixes, "XFixesGetCursorImage"));
        Display* dpy = open && close && free && get ? open(display.c_str()) : nullptr;
        if (dpy) {
            if (Image* image = get(dpy)) {
                pels.assign(image->pixels, image->pixels + size_t(image->width) * image->height);
                free(image);
            }
            close(dpy);
        }
    }
    if (xfixes) dlclose(xfixes);
    if (x11) dlclose(x11);
    return pels;
}

// An installation whose unpacking takes long (a PKUNZIP2 that waits for the
// test): meanwhile the pointer over the window is the host's wait cursor,
// and a window laid over Tamrind's and taken away again leaves Tamrind's
// picture, drawn again although the program's thread is still busy.
TEST_F(WindowRun, WhileAnUnpackingRunsTheWaitPointerShowsAndTheWindowIsDrawnWhenUncovered) {
    if (!OnPath("xmessage")) GTEST_SKIP() << "xmessage is not installed";
    if (CursorImage(display_).empty()) GTEST_SKIP() << "libXfixes is not installed";
    pm::test::TempPrefix prefix;
    // A first run lays the system out and turns AUTO de-compression on.
    pm::test::WriteFile(prefix.Root() / "setup.pms",
                        "click 407/text:OK\nexpect-window " + kMainFrame + "\nrightclick " + kMainList +
                            "\n"
                            "menu Settings\n"
                            "expect-window " +
                            kSettings + "\nkey Alt+C\nclick text:AUTO\nkey Alt+F4\nquit\n");
    const pm::test::RunOutcome setup =
        pm::test::RunBuilt({.prefix = prefix.Root(), .script = prefix.Root() / "setup.pms"});
    ASSERT_EQ(setup.status, 0) << setup.output;
    const fs::path bitmaps = prefix.Drive('C') / "OS2" / "BITMAP";
    fs::copy_file(bitmaps / "RIPPLES.BMP", bitmaps / "SLOW.ZIP");
    const fs::path started = prefix.Root() / "started", release = prefix.Root() / "release";
    const fs::path unzip = prefix.Drive('C') / "OS2" / "PKUNZIP2.EXE";
    fs::remove(unzip);
    pm::test::WriteFile(unzip, "#!/bin/sh\n: > " + Quote(started.string()) + "\ni=0\nwhile [ ! -e " +
                                   Quote(release.string()) +
                                   " ] && [ $i -lt 600 ]; do /bin/sleep 0.1; i=$((i+1)); done\n");
    fs::permissions(unzip, fs::perms::owner_all);

    const fs::path ready = prefix.Root() / "ready.png";
    pm::test::WriteFile(prefix.Root() / "slow.pms", "expect-window " + kMainFrame + "\nclick " + kMainPathField +
                                                        "\nkey End\nkey Shift+Home\n"
                                                        "type \"C:\\OS2\\BITMAP\\*\"\n"
                                                        "key Enter\nselect " +
                                                        kMainList + " SLOW.ZIP\nscreenshot " + ready.string() +
                                                        "\nhold\n");
    Child program;
    StartInWindow(&program, prefix, (prefix.Root() / "slow.pms").string());
    if (HasFatalFailure()) return;
    ASSERT_EQ(Sh("timeout 30 sh -c 'while [ ! -e " + Quote(ready.string()) + " ]; do sleep 0.05; done'"), 0)
        << pm::test::ReadFile(prefix.Root() / "run.out");
    // At the root's corner, so that the screen's pels are the window's: a
    // window's own picture leaves out what covers it.
    Xdo("windowmove " + window_ + " 0 0");
    Xdo("mousemove --window " + window_ + " 600 300");
    const fs::path rootPng = prefix.Root() / "root.png";
    auto screen = [&](Surface* shot) {
        std::string error;
        return Sh("import -window root -crop " + std::to_string(kCx) + "x" + std::to_string(kCy) +
                  "+0+0 +repage PNG24:" + Quote(rootPng.string()) + " 2>/dev/null") == 0 &&
               pm::display::ReadPng(rootPng.string(), shot, &error) && shot->width == kCx && shot->height == kCy;
    };
    // Looks until the screen shows what `done` wants (watchdog: 30 s).
    auto waitFor = [&](const char* what, const std::function<bool(const Surface&)>& done) {
        Surface shot;
        for (int i = 0; i < 150; ++i) {
            if (screen(&shot) && done(shot)) return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return ::testing::AssertionFailure() << what << ": the screen never showed it (" << rootPng << ")";
    };
    const Rect all{0, 0, kCx, kCy};
    // The window as the idle program left it, once it stops changing.
    Surface idle;
    ASSERT_TRUE(waitFor("idle", [&](const Surface& s) {
        const bool same = idle.width == s.width && CountDiffering(s, idle, all) == 0;
        idle = s;
        return same;
    }));
    const std::vector<unsigned long> arrow = CursorImage(display_);

    // Enter installs SLOW.ZIP: PKUNZIP2 starts and waits.
    Xdo("key Return");
    ASSERT_EQ(Sh("timeout 30 sh -c 'while [ ! -e " + Quote(started.string()) + " ]; do sleep 0.05; done'"), 0)
        << pm::test::ReadFile(prefix.Root() / "run.out");
    bool waitShown = false;
    for (int i = 0; i < 150 && !waitShown; ++i) {
        waitShown = CursorImage(display_) != arrow;
        if (!waitShown) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(waitShown) << "the pointer over the window stayed the arrow while the unpacking ran";

    // A red window over Tamrind's, then taken away.
    Child cover;
    cover.pid = ::fork();
    if (cover.pid == 0) {
        ::setenv("DISPLAY", display_.c_str(), 1);
        ::execlp("xmessage", "xmessage", "-geometry", "1024x768+0+0", "-bg", "red", "-fg", "red", "cover",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_TRUE(waitFor("covered", [](const Surface& s) { return (s.At(kCx / 2, kCy / 2) & 0xFFFFFF) == 0xFF0000; }));
    cover.Stop();
    EXPECT_TRUE(waitFor("uncovered", [&](const Surface& s) { return CountDiffering(s, idle, all) == 0; }));
    EXPECT_FALSE(fs::exists(release)) << "the unpacking was still running";
    pm::test::WriteFile(release, "");
}

}  // namespace
