// The host desktop follows the platform's: which desktop runs, what each
// desktop's tools are told (recorded by fake tools where the desktop cannot
// run here, the real gsettings, xfconf and Xvfb where Debian has them), the
// fresh copy behind every change, and failures that are told once and never
// fail the platform's own update.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>

#include "HostTestSupport.h"
#include "HostXMonitors.h"
#include "support/Sway.h"
#include "display/Png.h"
#include "dos/AtomicFile.h"
#include "platform/gpi/pictures/PictureMaker.h"
#include "platform/wp/WpTestSupport.h"
#include "wp/Samples.h"
#include "wp/Desktop.h"
#include "wp/host/HostDesktop.h"
#include "wp/host/HostHandOver.h"
#include "wp/host/HostTools.h"
#include "wp/Lockup.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Env;
using pm::test::FakeTools;
using pm::test::TempDir;
using pm::wp::HostDesktop;
namespace host = pm::wp::host;
using host::HostFit;

// The picture's name stays the same in every test that uses this string, so a change can only be
// noticed by the contents of the file, which the tests write at OS2/BITMAP/TARGET.BMP below the
// prefix's drive C.
constexpr char kSetupTarget[] = "OBJECTID=<WP_DESKTOP>;BACKGROUND=C:\\OS2\\BITMAP\\TARGET.BMP";

// The fresh copies in the cache folder.
std::vector<fs::path> FreshCopies(const fs::path& cache) {
    // The order is whatever the directory gives, so callers check that there is exactly one copy
    // before they use the first.
    std::vector<fs::path> found;
    // With an error code a cache folder that does not exist gives an empty list instead of an
    // exception; the tests of refused pictures count on that.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(cache, ec))
        if (e.path().filename().string().rfind("wallpaper-", 0) == 0) found.push_back(e.path());
    return found;
}

// The bottom and top colours of a picture file the host was given.
std::pair<uint32_t, uint32_t> Bands(const fs::path& file) {
    pm::gpi::Surface s;
    std::string error;
    // An unreadable or one-row picture gives 0xDEAD twice, a pair no test here draws, so the
    // caller's comparison fails instead of the helper.
    if (!pm::display::ReadPng(file.string(), &s, &error) || s.height < 2) return {0xDEAD, 0xDEAD};
    // Row 0 counts as the bottom one, as in the pels TwoBandBitmap lays out. The mask drops the
    // byte above 0xRRGGBB, so alpha plays no part in the comparison.
    return {s.At(0, 0) & 0xFFFFFF, s.At(0, s.height - 1) & 0xFFFFFF};
}

// Every test keeps the host's settings, cache and tools in a folder of its
// own, and none watches the host session.
class HostDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        env_.Set("XDG_CONFIG_HOME", (dir_.Root() / "config").string());
        env_.Set("XDG_CACHE_HOME", (dir_.Root() / "cache").string());
        env_.Set("PM_HOST_LOCK", "off");
        env_.Set("PM_HOST_DESKTOP", "off");
    }
    fs::path Cache() const { return dir_.Root() / "cache" / "tamrind-pm"; }
    fs::path Picture(uint32_t bottom, uint32_t top, const char* name = "pic.bmp") const {
        const fs::path file = dir_.Root() / name;
        pm::test::WriteFile(file, pm::test::Text(pm::test::TwoBandBitmap(bottom, top)));
        return file;
    }

    // Declared ahead of env_, so the folder is destroyed after it; the variables SetUp puts there
    // point into this folder.
    TempDir dir_;
    Env env_;
};

// XDG_CURRENT_DESKTOP may be a list with colons: "ubuntu:GNOME" is found by its second entry. A
// list with no known name, such as "Unknown:Other", falls through to DESKTOP_SESSION, and the
// single variables decide when both are empty.
TEST_F(HostDesktopTest, TheRunningDesktopIsFoundAsTheSessionTellsIt) {
    struct Case {
        const char* current;  // XDG_CURRENT_DESKTOP
        const char* session;  // DESKTOP_SESSION
        const char* extra;    // one more variable set to "1"
        HostDesktop expected;
    } cases[] = {
        {"GNOME", "", "", HostDesktop::Gnome},
        {"ubuntu:GNOME", "", "", HostDesktop::Gnome},
        {"Budgie:GNOME", "", "", HostDesktop::Gnome},
        {"Unity", "", "", HostDesktop::Gnome},
        {"KDE", "", "", HostDesktop::Kde},
        {"XFCE", "", "", HostDesktop::Xfce},
        {"X-Cinnamon", "", "", HostDesktop::Cinnamon},
        {"MATE", "", "", HostDesktop::Mate},
        {"sway", "", "", HostDesktop::Sway},
        {"Hyprland", "", "", HostDesktop::Sway},
        {"", "plasma", "", HostDesktop::Kde},
        {"", "xfce", "", HostDesktop::Xfce},
        {"Unknown:Other", "mate", "", HostDesktop::Mate},
        {"", "", "SWAYSOCK", HostDesktop::Sway},
        {"", "", "KDE_FULL_SESSION", HostDesktop::Kde},
        {"", "", "DISPLAY", HostDesktop::X11},
        {"", "", "", HostDesktop::Off},
    };
    // The machine running the tests may have a desktop of its own. A DISPLAY left over from it
    // would turn the last row's Off into X11.
    for (const char* var : {"SWAYSOCK", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
                            "DISPLAY", "WAYLAND_DISPLAY"})
        env_.Set(var, std::nullopt);
    for (const Case& c : cases) {
        env_.Set("XDG_CURRENT_DESKTOP", c.current);
        env_.Set("DESKTOP_SESSION", c.session);
        if (*c.extra) env_.Set(c.extra, "1");
        std::string why;
        EXPECT_EQ(pm::wp::DetectHostDesktop(&why), c.expected) << c.current << " / " << c.session << " / " << c.extra;
        // Only a search that finds nothing owes the user a reason, so the text is checked for that
        // row alone.
        if (c.expected == HostDesktop::Off) {
            EXPECT_NE(why.find("no host desktop found"), std::string::npos) << why;
        }
        // Taken back before the next row: the DISPLAY of the X11 row would otherwise still be
        // there for the last one, which expects Off.
        if (*c.extra) env_.Set(c.extra, std::nullopt);
    }
}

// Off and nullopt are different answers: "off" and the empty setting switch the host desktop off,
// while an unknown name is refused. Names are matched with their case, so "GNOME" is refused like
// "amiga".
TEST_F(HostDesktopTest, TheSettingChoosesOrDetectsOrIsRefused) {
    // Gives "auto" something to find. It also shows that a named desktop wins over the session, as
    // "kde" must give Kde although the session says XFCE.
    env_.Set("XDG_CURRENT_DESKTOP", "XFCE");
    // clang-format off
    struct Case {
        const char* setting;
        std::optional<HostDesktop> expected;
    } cases[] = {
        {"off", HostDesktop::Off},  {"", HostDesktop::Off},       {"auto", HostDesktop::Xfce},
        {"kde", HostDesktop::Kde},  {"x11", HostDesktop::X11},    {"amiga", std::nullopt},
        {"GNOME", std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        env_.Set("PM_HOST_DESKTOP", c.setting);
        std::string why;
        EXPECT_EQ(pm::wp::ChosenHostDesktop(&why), c.expected) << c.setting;
    }
}

TEST(HostQuoting, PathsBecomeUrisAndLiteralsThatKeepEveryByte) {
    struct Case {
        std::string (*quote)(std::string_view);
        const char* in;
        const char* out;
    } cases[] = {
        {host::GVariantString, "file:///a b", "'file:///a b'"},
        {host::GVariantString, "it's a \\ test", "'it\\'s a \\\\ test'"},
        {host::JsString, "/x/\"q\"\\", "\"/x/\\\"q\\\"\\\\\""},
        {host::JsString, "a\nb\x01", "\"a\\u000ab\\u0001\""},
        {host::JsString, "line\xE2\x80\xA8sep\xE2\x80\xA9", "\"line\\u2028sep\\u2029\""},
        {host::JsString, "caf\xC3\xA9 ');evil(", "\"caf\xC3\xA9 ');evil(\""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.quote(c.in), c.out) << c.in;
    // Slashes and the tilde stay, while blank, apostrophe and percent sign become %20, %27 and
    // %25. The percent sign must be encoded, or a name that holds "%20" would be read back as a
    // blank.
    EXPECT_EQ(host::FileUri("/home/a b/it's%/x~y.png"), "file:///home/a%20b/it%27s%25/x~y.png");
}

// What the desktops that cannot run here are told, as their tools record
// it. In the expected arguments {path} stands for the fresh copy, {uri} for
// its GVariant-quoted URI, {gpath} for the GVariant-quoted path, {script}
// for the Plasma script.
TEST_F(HostDesktopTest, DesktopsThatCannotRunHereAreToldThroughTheirTools) {
    using Argv = std::vector<std::string>;
    struct Case {
        const char* what;
        HostDesktop desktop;
        HostFit fit;
        std::vector<const char*> tools;
        const char* statusVar;  // set to 1 for the case, or null
        std::vector<Argv> expected;
    } cases[] = {
        {"KDE through qdbus6",
         HostDesktop::Kde,
         HostFit::Fill,
         {"qdbus6", "kwriteconfig6"},
         nullptr,
         {{"qdbus6", "org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript", "{script}"},
          {"kwriteconfig6", "--file", "kscreenlockerrc", "--group", "Greeter", "--key", "WallpaperPlugin",
           "org.kde.image"},
          {"kwriteconfig6", "--file", "kscreenlockerrc", "--group", "Greeter", "--group", "Wallpaper", "--group",
           "org.kde.image", "--group", "General", "--key", "Image", "file://{path}"}}},
        {"KDE 5 through qdbus",
         HostDesktop::Kde,
         HostFit::Tile,
         {"qdbus", "kwriteconfig5"},
         nullptr,
         {{"qdbus", "org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript", "{script}"},
          {"kwriteconfig5", "--file", "kscreenlockerrc", "--group", "Greeter", "--key", "WallpaperPlugin",
           "org.kde.image"},
          {"kwriteconfig5", "--file", "kscreenlockerrc", "--group", "Greeter", "--group", "Wallpaper", "--group",
           "org.kde.image", "--group", "General", "--key", "Image", "file://{path}"}}},
        {"sway with swww running",
         HostDesktop::Sway,
         HostFit::Fit,
         {"swww", "swaymsg"},
         nullptr,
         {{"swww", "query"}, {"swww", "img", "--resize", "fit", "{path}"}}},
        {"Cinnamon",
         HostDesktop::Cinnamon,
         HostFit::Center,
         {"gsettings"},
         nullptr,
         {{"gsettings", "set", "org.cinnamon.desktop.background", "picture-uri", "{uri}"},
          {"gsettings", "set", "org.cinnamon.desktop.background", "picture-options", "'centered'"}}},
        {"MATE",
         HostDesktop::Mate,
         HostFit::Stretch,
         {"gsettings"},
         nullptr,
         {{"gsettings", "set", "org.mate.background", "picture-filename", "{gpath}"},
          {"gsettings", "set", "org.mate.background", "picture-options", "'stretched'"}}},
    };
    // A cache folder whose name needs every kind of quoting.
    env_.Set("XDG_CACHE_HOME", (dir_.Root() / "it's \"a\" \\cache").string());
    const fs::path cache = dir_.Root() / "it's \"a\" \\cache" / "tamrind-pm";
    const fs::path picture = Picture(0x102030, 0x405060);
    int caseNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTools fakes(dir_.Root() / ("fakes" + std::to_string(caseNo++)));
        for (const char* tool : c.tools) fakes.Add(tool);
        env_.Set("PATH", fakes.Bin().string());
        if (c.statusVar) env_.Set(c.statusVar, "1");
        std::string error;
        ASSERT_TRUE(pm::wp::ShowOnHost(c.desktop, picture, c.fit, &error)) << error;
        if (c.statusVar) env_.Set(c.statusVar, std::nullopt);

        const std::vector<fs::path> copies = FreshCopies(cache);
        ASSERT_EQ(copies.size(), 1u);
        const fs::path fresh = copies[0];
        EXPECT_EQ(Bands(fresh), std::make_pair(0x102030u, 0x405060u));
        const std::map<std::string, std::string> values = {
            {"{path}", fresh.string()},
            {"{uri}", host::GVariantString(host::FileUri(fresh))},
            {"{gpath}", host::GVariantString(fresh.string())},
            {"{script}", host::KdeScript(fresh, c.fit)},
        };
        std::vector<Argv> expected;
        for (const Argv& argv : c.expected) {
            Argv filled;
            for (std::string arg : argv) {
                for (const auto& [key, value] : values)
                    if (size_t at = arg.find(key); at != std::string::npos) arg.replace(at, key.size(), value);
                filled.push_back(arg);
            }
            expected.push_back(filled);
        }
        EXPECT_EQ(fakes.Calls(), expected);
    }
    // The Plasma script names the copy as a string literal of its own, and
    // the fit as Plasma's fill mode.
    for (const auto& [fit, mode] : {std::pair{HostFit::Fill, 2},
                                    {HostFit::Fit, 1},
                                    {HostFit::Stretch, 0},
                                    {HostFit::Center, 6},
                                    {HostFit::Tile, 3}}) {
        const std::string script = host::KdeScript("/c/x\"y", fit);
        EXPECT_NE(script.find("d.writeConfig(\"Image\", \"file:///c/x\\\"y\");"), std::string::npos) << script;
        EXPECT_NE(script.find("d.writeConfig(\"FillMode\", " + std::to_string(mode) + ");"), std::string::npos)
            << script;
    }
}

// Desktops that read files get PNG and JPEG files as they are, and any
// other picture as a PNG of its pels.
TEST_F(HostDesktopTest, FileDesktopsGetTheOriginalWhereTheyReadItElseAPng) {
    FakeTools fakes(dir_.Root() / "fakes");
    fakes.Add("gsettings");
    env_.Set("PATH", fakes.Bin().string());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* extension;
        bool asItIs;
    } cases[] = {
        {"a.jpg", pm::test::MakeJpeg(8, 6), ".jpg", true},
        {"b.png", pm::test::MakePng(8, 6, {PNG_COLOR_TYPE_RGB, 8, false}), ".png", true},
        {"c.gif", pm::test::MakeGif(8, 6), ".png", false},
        {"d.tif", pm::test::MakeTiff(8, 6, COMPRESSION_PACKBITS), ".png", false},
        {"e.webp", pm::test::MakeWebp(8, 6, true), ".png", false},
        {"f.bmp", pm::test::TwoBandBitmap(0x0000E0, 0xE00000), ".png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path picture = dir_.Root() / c.name;
        pm::test::WriteFile(picture, pm::test::Text(c.bytes));
        std::string error;
        ASSERT_TRUE(pm::wp::ShowOnHost(HostDesktop::Mate, picture, HostFit::Fill, &error)) << error;
        const std::vector<fs::path> copies = FreshCopies(Cache());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0].extension(), c.extension);
        if (c.asItIs) {
            EXPECT_EQ(pm::test::ReadFile(copies[0]), pm::test::Text(c.bytes));
            continue;
        }
        // The PNG holds the picture's pels: blue at the bottom left, red at the top left.
        pm::gpi::Surface s;
        ASSERT_TRUE(pm::display::ReadPng(copies[0].string(), &s, &error)) << error;
        ASSERT_GE(s.height, 4);
        EXPECT_TRUE(pm::test::Near(s.At(1, 1), 0x0000E0, 0)) << std::hex << s.At(1, 1);
        EXPECT_TRUE(pm::test::Near(s.At(1, s.height - 2), 0xE00000, 0)) << std::hex << s.At(1, s.height - 2);
    }
}

// sway's command parser and the shell expansion behind its background
// command read $, backticks, quotes, blanks, ';' and ',' as more than a
// path: swaymsg gets the copy's path as it is when that path is plain, and
// is not run at all when the cache folder's name holds any of them.
TEST_F(HostDesktopTest, SwayIsHandedOnlyPlainPaths) {
    const fs::path picture = Picture(0x102030, 0x405060);
    const struct {
        const char* cache;  // under the test's folder
        bool shown;
    } cases[] = {
        {"plain-cache_1.0", true},     {"$HOME", false},     {"`touch pwned`", false},
        {"$(touch pwned)", false},     {"it's", false},      {"a\"b", false},
        {"back\\slash", false},        {"two words", false}, {"x;exec touch pwned", false},
        {"x,exec touch pwned", false}, {"~", false},         {"star*", false},
        {"caf\xC3\xA9", false},
    };
    int caseNo = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cache);
        const fs::path cacheHome = dir_.Root() / c.cache;
        env_.Set("XDG_CACHE_HOME", cacheHome.string());
        FakeTools fakes(dir_.Root() / ("sway" + std::to_string(caseNo++)));
        fakes.Add("swaymsg");
        env_.Set("PATH", fakes.Bin().string());
        std::string error;
        EXPECT_EQ(pm::wp::ShowOnHost(HostDesktop::Sway, picture, HostFit::Fill, &error), c.shown) << error;
        const std::vector<fs::path> copies = FreshCopies(cacheHome / "tamrind-pm");
        if (c.shown) {
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(fakes.Calls(),
                      (std::vector<std::vector<std::string>>{{"swaymsg", "output", "*", "bg", copies[0], "fill"}}));
        } else {
            EXPECT_TRUE(fakes.Calls().empty()) << "swaymsg was run";
            EXPECT_TRUE(copies.empty()) << "the refused copy is removed";
            EXPECT_NE(error.find("as more than a path"), std::string::npos) << error;
        }
    }
}

// GNOME's own gsettings with its dconf backend, the service started by a
// session bus of the test's own, as in a real session.
TEST_F(HostDesktopTest, TenChangesOfOneTargetGiveGnomeTenFreshPictures) {
    if (!pm::test::Installed("gsettings") ||
        !fs::exists("/usr/share/glib-2.0/schemas/org.gnome.desktop.background.gschema.xml"))
        GTEST_SKIP() << "gsettings or the GNOME schemas are not installed (tools/setup.sh installs them)";
    if (!fs::exists("/usr/libexec/dconf-service") || !pm::test::Installed("dbus-daemon"))
        GTEST_SKIP() << "dconf or dbus is not installed (tools/setup.sh installs them)";
    const fs::path runtime = dir_.Root() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    env_.Set("XDG_RUNTIME_DIR", runtime.string());
    env_.Set("GSETTINGS_BACKEND", "dconf");
    pm::test::PrivateBus bus;
    ASSERT_TRUE(bus.Running());
    env_.Set("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    env_.Set("PM_HOST_DESKTOP", "gnome");
    pm::test::Session session;
    const fs::path target = session.Prefix().Drive('C') / "OS2" / "BITMAP" / "TARGET.BMP";
    auto get = [](const char* schema, const char* key) {
        std::string out;
        host::RunTool({"gsettings", "get", schema, key}, &out, nullptr);
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    };
    std::set<std::string> seen;
    for (uint32_t i = 0; i < 10; ++i) {
        const uint32_t bottom = 0x101010 * (i + 1), top = 0xFF0000 - i;
        pm::test::WriteFile(target, pm::test::Text(pm::test::TwoBandBitmap(bottom, top)));
        ASSERT_NE(WinCreateObject("WPDesktop", "Desktop", kSetupTarget, "", CO_UPDATEIFEXISTS), NULLHANDLE);
        session.Pump();
        const std::vector<fs::path> copies = FreshCopies(Cache());
        ASSERT_EQ(copies.size(), 1u) << "change " << i;
        const std::string uri = "'" + host::FileUri(copies[0]) + "'";
        EXPECT_EQ(get("org.gnome.desktop.background", "picture-uri"), uri);
        EXPECT_EQ(get("org.gnome.desktop.background", "picture-uri-dark"), uri);
        EXPECT_EQ(get("org.gnome.desktop.screensaver", "picture-uri"), uri);
        EXPECT_EQ(get("org.gnome.desktop.background", "picture-options"), "'zoom'");
        EXPECT_TRUE(seen.insert(uri).second) << "change " << i << " reused " << uri;
        EXPECT_EQ(Bands(copies[0]), std::make_pair(bottom, top)) << "change " << i;
    }
    // dconf kept them in its own database, in the test's configuration folder.
    EXPECT_TRUE(fs::exists(dir_.Root() / "config" / "dconf" / "user"));
}

TEST_F(HostDesktopTest, XfceGetsEveryBackdropSet) {
    if (!pm::test::Installed("xfconf-query") || !pm::test::Installed("dbus-daemon"))
        GTEST_SKIP() << "xfconf or dbus is not installed (tools/setup.sh installs them)";
    pm::test::PrivateBus bus;
    ASSERT_TRUE(bus.Running());
    env_.Set("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    const fs::path picture = Picture(0x00FF00, 0x0000FF);
    auto query = [](std::vector<std::string> args) {
        args.insert(args.begin(), {"xfconf-query", "-c", "xfce4-desktop"});
        std::string out;
        host::RunTool(args, &out, nullptr);
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    };
    // A desktop that has no backdrop yet gets the first monitor's.
    std::string error;
    ASSERT_TRUE(pm::wp::ShowOnHost(HostDesktop::Xfce, picture, HostFit::Fill, &error)) << error;
    std::vector<fs::path> copies = FreshCopies(Cache());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(query({"-p", "/backdrop/screen0/monitor0/workspace0/last-image"}), copies[0].string());
    EXPECT_EQ(query({"-p", "/backdrop/screen0/monitor0/workspace0/image-style"}), "5");

    const char* monitors[] = {"/backdrop/screen0/monitorHDMI-1/workspace0/last-image",
                              "/backdrop/screen0/monitorDP-2/workspace3/last-image"};
    for (const char* p : monitors) query({"-p", p, "-n", "-t", "string", "-s", "/old.png"});
    query({"-p", "/backdrop/screen0/monitorDP-2/workspace3/image-style", "-n", "-t", "int", "-s", "5"});
    ASSERT_TRUE(pm::wp::ShowOnHost(HostDesktop::Xfce, picture, HostFit::Fit, &error)) << error;
    copies = FreshCopies(Cache());
    ASSERT_EQ(copies.size(), 1u);
    for (const char* p : monitors) EXPECT_EQ(query({"-p", p}), copies[0].string()) << p;
    // Each backdrop's style follows the fit, the one that had a style too.
    EXPECT_EQ(query({"-p", "/backdrop/screen0/monitorDP-2/workspace3/image-style"}), "4");
    EXPECT_EQ(query({"-p", "/backdrop/screen0/monitorHDMI-1/workspace0/image-style"}), "4");
    EXPECT_EQ(Bands(copies[0]), std::make_pair(0x00FF00u, 0x0000FFu));
}

// The centre pel of a pixmap on an X display, read through Xlib; 0xDEAD
// when it cannot be read.
uint32_t PixmapCentre(const std::string& display, unsigned long pixmap) {
    // Xlib is loaded at run time, so the test program need not be linked with it; the headers
    // supply only types and macros.
    void* so = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!so) return 0xDEAD;
    // decltype takes the function's type from the header without evaluating the expression, so no
    // reference to the symbol is left for the linker.
    auto open = reinterpret_cast<decltype(&XOpenDisplay)>(::dlsym(so, "XOpenDisplay"));
    auto close = reinterpret_cast<decltype(&XCloseDisplay)>(::dlsym(so, "XCloseDisplay"));
    auto getImage = reinterpret_cast<decltype(&XGetImage)>(::dlsym(so, "XGetImage"));
    Display* dpy = open(display.c_str());
    if (!dpy) return 0xDEAD;
    // DisplayWidth, DisplayHeight and DefaultScreen are macros that read the Display structure, so
    // they need no dlsym.
    const int cx = DisplayWidth(dpy, DefaultScreen(dpy)), cy = DisplayHeight(dpy, DefaultScreen(dpy));
    uint32_t pel = 0xDEAD;
    // The whole screen's size is asked for, so the pixmap must be at least that large; X answers a
    // rectangle reaching outside it with a BadMatch error, not with a smaller image.
    if (XImage* image = getImage(dpy, Pixmap(pixmap), 0, 0, unsigned(cx), unsigned(cy), AllPlanes, ZPixmap)) {
        // XGetPixel and XDestroyImage are macros too and call through pointers kept in the image.
        // The result compares with 0xRRGGBB only on a screen whose pels have that layout.
        pel = uint32_t(XGetPixel(image, cx / 2, cy / 2)) & 0xFFFFFF;
        XDestroyImage(image);
    }
    close(dpy);
    return pel;
}

TEST_F(HostDesktopTest, X11RootWindowShowsEachNewPicture) {
    if (!pm::test::Installed("Xvfb") || !pm::test::Installed("xprop"))
        GTEST_SKIP() << "Xvfb or xprop is not installed (tools/setup.sh installs them)";
    pm::test::PrivateX x;
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
    env_.Set("DISPLAY", x.Display());
    auto prop = [](const char* name) {
        std::string out;
        host::RunTool({"xprop", "-root", name}, &out, nullptr);
        size_t hash = out.find("# ");
        return hash == std::string::npos ? std::string("none: " + out)
                                         : out.substr(hash + 2, out.find('\n') - hash - 2);
    };
    for (uint32_t colour : {0x112233u, 0x445566u, 0x778899u}) {
        std::string error;
        ASSERT_TRUE(pm::wp::ShowOnHost(HostDesktop::X11, Picture(colour, colour), HostFit::Fill, &error)) << error;
        const std::string id = prop("_XROOTPMAP_ID");
        ASSERT_EQ(id.rfind("0x", 0), 0u) << id;
        EXPECT_EQ(prop("ESETROOT_PMAP_ID"), id);
        EXPECT_EQ(PixmapCentre(x.Display(), std::stoul(id, nullptr, 16)), colour) << std::hex << colour;
        EXPECT_TRUE(FreshCopies(Cache()).empty()) << "the root window is made from the pels, not from a file";
    }
}

// A picture copied onto the file the X root shows is made into the root's
// picture while it is copied and flushed; the hand-over that follows shows
// it only when the file in place is still that copy, else what the file
// holds then.
TEST_F(HostDesktopTest, X11RootMadeWhileThePictureIsCopiedShowsWhatTheFileHolds) {
    if (!pm::test::Installed("Xvfb") || !pm::test::Installed("xprop"))
        GTEST_SKIP() << "Xvfb or xprop is not installed (tools/setup.sh installs them)";
    pm::test::PrivateX x;
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
    env_.Set("DISPLAY", x.Display());
    env_.Set("PM_HOST_DESKTOP", "x11");
    pm::test::Session session;
    const fs::path target = session.Prefix().Drive('C') / "OS2" / "BITMAP" / "TARGET.BMP";
    const fs::path copied = dir_.Root() / "COPIED.BMP";
    auto rootCentre = [&] {
        std::string out;
        host::RunTool({"xprop", "-root", "_XROOTPMAP_ID"}, &out, nullptr);
        const size_t hash = out.find("# 0x");
        return hash == std::string::npos ? 0xDEADu
                                         : PixmapCentre(x.Display(), std::stoul(out.substr(hash + 2), nullptr, 16));
    };
    struct Case {
        const char* what;
        uint32_t written;  // written over the copy once it is in place; 0 for none
        uint32_t shown;
    } const cases[] = {
        {"the copy as it is", 0, 0x2040A0},
        {"the file rewritten after the copy", 0x60C020, 0x60C020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pm::test::WriteFile(target, pm::test::Text(pm::test::TwoBandBitmap(0x101010, 0x101010)));
        ASSERT_NE(WinCreateObject("WPDesktop", "Desktop", kSetupTarget, "", CO_UPDATEIFEXISTS), NULLHANDLE);
        session.Pump();
        ASSERT_EQ(rootCentre(), 0x101010u);
        pm::test::WriteFile(copied, pm::test::Text(pm::test::TwoBandBitmap(0x2040A0, 0x2040A0)));
        const int fd = ::open(copied.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        pm::dos::AtomicWriter writer;
        ASSERT_EQ(writer.Open(target), 0);
        ASSERT_EQ(writer.CopyFrom(fd), 0);
        ASSERT_EQ(writer.Commit(), 0);
        ::close(fd);
        if (c.written) pm::test::WriteFile(target, pm::test::Text(pm::test::TwoBandBitmap(c.written, c.written)));
        ASSERT_NE(WinCreateObject("WPDesktop", "Desktop", kSetupTarget, "", CO_UPDATEIFEXISTS), NULLHANDLE);
        session.Pump();
        EXPECT_EQ(rootCentre(), c.shown) << std::hex << rootCentre();
    }
}

// A start gives the X root the picture the desktop shows, since the root's
// pixmap ends with its server (a new login shows nothing of ours), unless
// the root shows that very picture already; the other desktops keep their
// settings between sessions and are not told at a start.
TEST_F(HostDesktopTest, AStartGivesTheXRootThePictureUnlessItShowsItAlready) {
    if (!pm::test::Installed("Xvfb") || !pm::test::Installed("xprop"))
        GTEST_SKIP() << "Xvfb or xprop is not installed (tools/setup.sh installs them)";
    auto rootId = [](const std::string& display) {
        std::string out;
        host::RunTool({"xprop", "-display", display, "-root", "_XROOTPMAP_ID"}, &out, nullptr);
        const size_t hash = out.find("# 0x");
        return hash == std::string::npos ? 0ul : std::stoul(out.substr(hash + 2), nullptr, 16);
    };
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    pm::test::Session session;
    const fs::path target = session.Prefix().Drive('C') / "OS2" / "BITMAP" / "TARGET.BMP";
    pm::test::WriteFile(target, pm::test::Text(pm::test::TwoBandBitmap(0x2040A0, 0x2040A0)));
    ASSERT_NE(WinCreateObject("WPDesktop", "Desktop", kSetupTarget, "", CO_UPDATEIFEXISTS), NULLHANDLE);
    session.Pump();
    // Without the desktops' tools, a desktop that was told would say so.
    auto start = [&] {
        env_.Set("PATH", (dir_.Root() / "empty").string());
        WinDestroyWindow(pm::wp::DesktopWindow());
        ASSERT_NE(pm::wp::EnsureDesktopWindow(), NULLHANDLE);
        session.Pump();
        env_.Set("PATH", path);
    };
    auto x = std::make_unique<pm::test::PrivateX>();
    ASSERT_FALSE(x->Display().empty()) << "Xvfb did not start";
    env_.Set("DISPLAY", x->Display());

    struct Case {
        const char* what;
        const char* setting;
        bool newServer;    // the X server is started anew before the start
        uint32_t written;  // written onto the target before the start; 0 for none
        bool set;          // the start sets the root anew
        uint32_t shown;    // the root's centre after it; 0 for no picture
    } const cases[] = {
        {"host off", "off", false, 0, false, 0},
        {"another desktop", "xfce", false, 0, false, 0},
        {"a root without our picture", "x11", false, 0, true, 0x2040A0},
        {"a root that shows it", "x11", false, 0, false, 0x2040A0},
        {"the file written since", "x11", false, 0x60C020, true, 0x60C020},
        {"a new X server", "x11", true, 0, true, 0x60C020},
        {"a new X server, host off", "off", true, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env_.Set("PM_HOST_DESKTOP", c.setting);
        if (c.newServer) {
            x.reset();
            x = std::make_unique<pm::test::PrivateX>();
            ASSERT_FALSE(x->Display().empty()) << "Xvfb did not start";
            env_.Set("DISPLAY", x->Display());
        }
        if (c.written) pm::test::WriteFile(target, pm::test::Text(pm::test::TwoBandBitmap(c.written, c.written)));
        const unsigned long before = rootId(x->Display());
        testing::internal::CaptureStderr();
        start();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("pm: host desktop"), std::string::npos) << err;
        const unsigned long after = rootId(x->Display());
        EXPECT_EQ(after != before, c.set) << std::hex << before << " -> " << after;
        if (c.shown) {
            ASSERT_NE(after, 0ul);
            EXPECT_EQ(PixmapCentre(x->Display(), after), c.shown) << std::hex << PixmapCentre(x->Display(), after);
        } else {
            EXPECT_EQ(after, 0ul) << "the root was set";
        }
    }
}

// The root window's pels (0xRRGGBB, rows from the top) as the X server
// shows them; empty when they cannot be read.
struct RootPels {
    int cx = 0, cy = 0;
    std::vector<uint32_t> pels;
    uint32_t At(int x, int y) const { return pels[size_t(y) * size_t(cx) + size_t(x)]; }
};
RootPels ReadRoot(const std::string& display) {
    RootPels root;
    void* so = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!so) return root;
    auto open = reinterpret_cast<decltype(&XOpenDisplay)>(::dlsym(so, "XOpenDisplay"));
    auto close = reinterpret_cast<decltype(&XCloseDisplay)>(::dlsym(so, "XCloseDisplay"));
    auto getImage = reinterpret_cast<decltype(&XGetImage)>(::dlsym(so, "XGetImage"));
    Display* dpy = open(display.c_str());
    if (!dpy) return root;
    const int cx = DisplayWidth(dpy, DefaultScreen(dpy)), cy = DisplayHeight(dpy, DefaultScreen(dpy));
    if (XImage* image =
            getImage(dpy, RootWindow(dpy, DefaultScreen(dpy)), 0, 0, unsigned(cx), unsigned(cy), AllPlanes, ZPixmap)) {
        root.cx = cx;
        root.cy = cy;
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < cx; ++x) root.pels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
        XDestroyImage(image);
    }
    close(dpy);
    return root;
}

// A picture of four columns, red, green, blue and white, from the left.
uint32_t Columns(int x, int, int cx, int) {
    static const uint32_t kColumns[] = {0xE00000, 0x00C000, 0x0000E0, 0xFFFFFF};
    return kColumns[x * 4 / cx];
}

// The root window from JPEG and PNG files as well as bitmaps, the right way
// up, laid out on each monitor on its own.
TEST_F(HostDesktopTest, X11RootShowsEveryFormatOnEachMonitor) {
    if (!pm::test::Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (tools/setup.sh installs it)";
    using pm::test::Near;
    const fs::path jpeg = dir_.Root() / "quadrants.jpg", png = dir_.Root() / "columns.png";
    pm::test::WriteFile(jpeg, pm::test::Text(pm::test::MakeJpeg(64, 48)));
    pm::test::WriteFile(png, pm::test::Text(pm::test::MakePng(4, 2, {PNG_COLOR_TYPE_RGB, 8, false}, Columns)));
    {
        pm::test::PrivateX x;
        ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
        env_.Set("DISPLAY", x.Display());
        std::string error;
        ASSERT_TRUE(pm::wp::ShowOnHost(HostDesktop::X11, jpeg, HostFit::Stretch, &error)) << error;
        const RootPels root = ReadRoot(x.Display());
        ASSERT_EQ(root.cx, 64);
        // Red top left, green top right, blue bottom left, white bottom right.
        EXPECT_TRUE(Near(root.At(8, 8), 0xE00000, 24)) << std::hex << root.At(8, 8);
        EXPECT_TRUE(Near(root.At(56, 8), 0x00C000, 24)) << std::hex << root.At(56, 8);
        EXPECT_TRUE(Near(root.At(8, 40), 0x0000E0, 24)) << std::hex << root.At(8, 40);
        EXPECT_TRUE(Near(root.At(56, 40), 0xFFFFFF, 24)) << std::hex << root.At(56, 40);
    }
    pm::test::PrivateX x;
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
    env_.Set("DISPLAY", x.Display());
    ASSERT_TRUE(pm::test::SplitScreen(x.Display(), {32, 32})) << "XRandR cannot be loaded";
    // Fill: each 32 x 48 monitor shows the middle of the picture scaled to
    // 96 x 48, green on its left and blue on its right.
    std::string error;
    ASSERT_TRUE(pm::wp::ShowOnHost(HostDesktop::X11, png, HostFit::Fill, &error)) << error;
    RootPels root = ReadRoot(x.Display());
    ASSERT_EQ(root.cx, 64);
    for (int left : {0, 32}) {
        EXPECT_TRUE(Near(root.At(left + 3, 24), 0x00C000, 24)) << left << ": " << std::hex << root.At(left + 3, 24);
        EXPECT_TRUE(Near(root.At(left + 28, 24), 0x0000E0, 24)) << left << ": " << std::hex << root.At(left + 28, 24);
    }
    // Fit: each monitor shows the whole picture, 32 x 16, between black bars.
    ASSERT_TRUE(pm::wp::ShowOnHost(HostDesktop::X11, png, HostFit::Fit, &error)) << error;
    root = ReadRoot(x.Display());
    for (int left : {0, 32}) {
        EXPECT_EQ(root.At(left + 16, 4), 0u) << left;
        EXPECT_EQ(root.At(left + 16, 43), 0u) << left;
        EXPECT_TRUE(Near(root.At(left + 1, 24), 0xE00000, 24)) << left << ": " << std::hex << root.At(left + 1, 24);
        EXPECT_TRUE(Near(root.At(left + 30, 24), 0xFFFFFF, 24)) << left << ": " << std::hex << root.At(left + 30, 24);
    }
}

// A real sway, headless, as the desktop's user: the picture handed to it
// is what its output shows (read back with grim), laid out as the fit says.
TEST_F(HostDesktopTest, SwayShowsThePictureOnItsOutput) {
    if (!pm::test::Installed("swaybg")) GTEST_SKIP() << "swaybg is not installed (tools/setup.sh installs it)";
    pm::test::Watchdog watchdog(60, "sway did not start or did not show the picture");
    // 16 x 16, blue at the bottom, red at the top.
    const fs::path picture = dir_.Root() / "bands.bmp";
    const uint32_t palette[] = {0x0000E0, 0xE00000};
    std::vector<uint8_t> indices(256, 0);
    std::fill(indices.begin() + 128, indices.end(), 1);
    pm::test::WriteFile(picture, pm::test::Text(pm::wp::EncodeOs2Bitmap(16, 16, 8, palette, indices)));
    const fs::path cache = dir_.Root() / "user-cache";
    fs::create_directories(cache);
    pm::test::GiveToDesktopUser(dir_.Root());
    pm::test::PrivateSway sway(64, 48, 1, "output * bg #000000 solid_color\n");
    if (!sway.Missing().empty()) GTEST_SKIP() << sway.Missing();
    ASSERT_TRUE(sway.Running()) << sway.Failure();
    struct Case {
        HostFit fit;
        bool sideShown;  // the picture reaches the output's left edge
    } cases[] = {
        {HostFit::Fill, true}, {HostFit::Fit, false},  // 48 x 48 in the middle, bars beside it
    };
    // swaybg scales with a smoothing filter: the picture's edges blur a little.
    constexpr int kBlur = 48;
    constexpr uint32_t kRed = 0xE00000, kBlue = 0x0000E0;
    for (const Case& c : cases) {
        SCOPED_TRACE(host::HostFitName(c.fit));
        ASSERT_EQ(pm::test::RunAsDesktopUser([&] {
                      ::setenv("SWAYSOCK", sway.IpcSocket().c_str(), 1);
                      ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
                      ::setenv("PATH", "/usr/bin:/bin", 1);
                      std::string error;
                      const bool ok = pm::wp::ShowOnHost(HostDesktop::Sway, picture, c.fit, &error);
                      if (!ok) std::fprintf(stderr, "%s\n", error.c_str());
                      return ok;
                  }),
                  0);
        // swaybg draws on its own time: the output is read until it shows
        // the picture's top (the watchdog ends a picture that never comes).
        pm::gpi::Surface s;
        for (;;) {
            std::string error;
            if (sway.Grab(&s, &error) && s.width == 64 && s.height == 48 &&
                pm::test::Near(s.At(1, 36) & 0xFFFFFF, kRed, kBlur) == c.sideShown &&
                pm::test::Near(s.At(32, 40) & 0xFFFFFF, kRed, kBlur))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(pm::test::Near(s.At(32, 8) & 0xFFFFFF, kBlue, kBlur)) << std::hex << s.At(32, 8);
    }
}

TEST_F(HostDesktopTest, AHostFailureIsToldOnceAndTheDesktopStillChanges) {
    struct Case {
        const char* setting;
        const char* told;
    } cases[] = {
        {"kde", "pm: host desktop (kde): none of qdbus, dbus-send and gdbus"},
        {"sway", "pm: host desktop (sway): neither a running swww nor swaymsg"},
        {"amiga", "pm: host desktop: host_desktop \"amiga\" is none of"},
    };
    env_.Set("PATH", (dir_.Root() / "empty").string());
    pm::test::Session session;
    const fs::path target = session.Prefix().Drive('C') / "OS2" / "BITMAP" / "TARGET.BMP";
    pm::test::WriteFile(target, pm::test::Text(pm::test::TwoBandBitmap(0xAA0000, 0x00AA00)));
    for (const Case& c : cases) {
        env_.Set("PM_HOST_DESKTOP", c.setting);
        testing::internal::CaptureStderr();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(WinCreateObject("WPDesktop", "Desktop", kSetupTarget, "", CO_UPDATEIFEXISTS), NULLHANDLE);
            session.Pump();
        }
        const std::string err = testing::internal::GetCapturedStderr();
        size_t first = err.find(c.told);
        EXPECT_NE(first, std::string::npos) << err;
        EXPECT_EQ(err.find(c.told, first + 1), std::string::npos) << "told more than once:\n" << err;
        EXPECT_EQ(pm::wp::QueryDesktopObject().background, "C:\\OS2\\BITMAP\\TARGET.BMP");
        EXPECT_TRUE(FreshCopies(Cache()).empty()) << "a refused copy was left behind";
    }
}

// The host is handed pictures off the caller's thread: WinCreateObject
// answers while the host's tool is still busy (the tool waits for the test,
// so a caller that waited for it would never return), and of the pictures
// that come meanwhile only the newest reaches the host.
TEST_F(HostDesktopTest, TheHostIsHandedTheNewestPictureWhileTheCallerGoesOn) {
    const fs::path bin = dir_.Root() / "bin", calls = dir_.Root() / "calls", release = dir_.Root() / "release";
    fs::create_directories(bin);
    fs::create_directories(calls);
    // A MATE gsettings that records the picture it is given and, the first
    // time, holds until the test lets it go.
    pm::test::WriteFile(bin / "gsettings",
                        "#!/bin/sh\nPATH=/usr/bin:/bin\n"
                        "case \"$3\" in picture-filename) ;; *) exit 0 ;; esac\n"
                        "n=$(ls '" +
                            calls.string() +
                            "' | wc -l)\n"
                            "printf '%s' \"$4\" > '" +
                            calls.string() +
                            "'/$n\n"
                            "[ \"$n\" = 0 ] || exit 0\n"
                            "while [ ! -e '" +
                            release.string() + "' ]; do sleep 0.01; done\n");
    fs::permissions(bin / "gsettings", fs::perms::owner_all);
    env_.Set("PATH", bin.string());
    env_.Set("PM_HOST_DESKTOP", "mate");
    pm::test::Session session;
    const fs::path target = session.Prefix().Drive('C') / "OS2" / "BITMAP" / "TARGET.BMP";
    pm::test::Watchdog watchdog(60, "WinCreateObject waited for the host's tool");
    const uint32_t colours[] = {0x110000, 0x220000, 0x330000, 0x440000};
    for (uint32_t colour : colours) {
        pm::test::WriteFile(target, pm::test::Text(pm::test::TwoBandBitmap(colour, colour)));
        ASSERT_NE(WinCreateObject("WPDesktop", "Desktop", kSetupTarget, "", CO_UPDATEIFEXISTS), NULLHANDLE);
        // The first picture's hand-over is under way before the next comes.
        while (colour == colours[0] && fs::is_empty(calls)) std::this_thread::yield();
    }
    EXPECT_EQ(pm::wp::QueryDesktopObject().background, "C:\\OS2\\BITMAP\\TARGET.BMP");
    pm::test::WriteFile(release, "");
    session.Pump();
    // The first hand-over, then only the last of the three that came while
    // it ran.
    std::vector<std::string> given;
    for (const auto& e : fs::directory_iterator(calls)) given.push_back(e.path().filename().string());
    ASSERT_EQ(given.size(), 2u);
    const std::vector<fs::path> copies = FreshCopies(Cache());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(pm::test::ReadFile(calls / "1"), "'" + copies[0].string() + "'");
    EXPECT_EQ(Bands(copies[0]), std::make_pair(colours[3], colours[3]));
}

// Work that waits for the host (the desktop's kept copy of its picture)
// runs at once, on the caller's thread, when no hand-over runs, and on the
// hand-over thread once the running one ends.
TEST_F(HostDesktopTest, WorkThatWaitsForTheHostRunsOnceTheHostIsIdle) {
    pm::test::Session session;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started{false};
    pm::wp::HandToHost([&] {
        started = true;
        released.wait();
        return std::string();
    });
    while (!started) std::this_thread::yield();
    std::atomic<int> called{0};
    std::atomic<bool> onCaller{false};
    const std::thread::id caller = std::this_thread::get_id();
    auto work = [&] {
        onCaller = std::this_thread::get_id() == caller;
        ++called;
    };
    pm::wp::WhenHostIdle(work);
    EXPECT_EQ(called, 0) << "ran while the host was busy";
    release.set_value();
    session.Pump();
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(onCaller);
    pm::wp::WhenHostIdle(work);
    EXPECT_EQ(called, 2);
    EXPECT_TRUE(onCaller);
}

// Tamrind's choice at lockup may only copy a new picture onto the target
// file: the host hears of it once the lockup's notices have been handled,
// and only when the file holds something new.
TEST_F(HostDesktopTest, ALockupWithANewTargetShowsItOnTheHost) {
    FakeTools fakes(dir_.Root() / "fakes");
    fakes.Add("gsettings");
    env_.Set("PATH", fakes.Bin().string());
    env_.Set("PM_HOST_DESKTOP", "mate");
    pm::test::Session session;
    static fs::path s_target;
    s_target = session.Prefix().Drive('C') / "OS2" / "BITMAP" / "TARGET.BMP";
    static uint32_t s_next = 0;
    pm::test::WriteFile(s_target, pm::test::Text(pm::test::TwoBandBitmap(0x010101, 0x010101)));
    ASSERT_NE(WinCreateObject("WPDesktop", "Desktop", kSetupTarget, "", CO_UPDATEIFEXISTS), NULLHANDLE);
    session.Pump();
    ASSERT_EQ(fakes.Calls().size(), 2u);

    // The hook stands for the program's notice: it replaces the target
    // when s_next is set.
    auto hook = +[](HAB, HWND) -> BOOL {
        if (s_next) pm::test::WriteFile(s_target, pm::test::Text(pm::test::TwoBandBitmap(s_next, s_next)));
        return FALSE;
    };
    ASSERT_TRUE(WinSetHook(session.Hab(), session.Hmq(), HK_LOCKUP, PFN(hook), NULLHANDLE));
    struct Step {
        uint32_t next;                                           // the colour the lockup writes, 0 for none
        size_t calls;                                            // host calls after the lockup
    } steps[] = {{0, 2}, {0x202020, 4}, {0, 4}, {0x303030, 6}};  // two calls a picture: the file and its fit
    for (const Step& s : steps) {
        s_next = s.next;
        ASSERT_TRUE(WinLockupSystem(session.Hab()));
        session.Pump();
        pm::wp::Unlock();
        EXPECT_EQ(fakes.Calls().size(), s.calls) << "after a lockup writing " << std::hex << s.next;
        if (s.next) {
            const std::vector<fs::path> copies = FreshCopies(Cache());
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(Bands(copies[0]), std::make_pair(s.next, s.next));
        }
    }
    WinReleaseHook(session.Hab(), session.Hmq(), HK_LOCKUP, PFN(hook), NULLHANDLE);
}

}  // namespace
