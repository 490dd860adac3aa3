// The lockup screen: it shows the picture of the desktop's background file
// as that file is at each lockup (PNG, JPEG, bitmaps; black when there is
// none or it is damaged), calls the lockup hooks every time, ends on a key
// press or a click without a password, and with a password only when the
// right one is typed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "LockupSupport.h"
#include "support/RunBuilt.h"
#include "support/Watchdog.h"
#include "dos/Clock.h"
#include "dos/PathMap.h"
#include "win/MessageLoop.h"
#include "platform/gpi/pictures/PictureMaker.h"
#include "wp/WindowList.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Click;
using pm::test::Key;
using pm::test::Near;
using pm::test::ScopedEnv;
using pm::test::ScreenAt;
using pm::test::Type;

constexpr char kTargetSetup[] = "OBJECTID=<WP_DESKTOP>;BACKGROUND=C:\\OS2\\BITMAP\\TARGET.PNG";

uint32_t Stripes(int, int y, int, int cy) {
    return y < cy / 2 ? 0x102030 : 0xF0E0D0;  // top half first
}

// The lockup windows that the lockup hook was called with, one per call.
std::vector<HWND> g_hooked;

BOOL EXPENTRY RecordLockup(HAB, HWND hwndLockup) { return g_hooked.push_back(hwndLockup), TRUE; }

class LockupScreen : public ::testing::Test {
protected:
    LockupScreen() : LockupScreen("") {}
    explicit LockupScreen(const std::string& settings) : session_(settings) {}

    void SetUp() override {
        ASSERT_NE(pm::wp::EnsureDesktopWindow(), NULLHANDLE);
        session_.Pump();
        g_hooked.clear();
        ASSERT_TRUE(WinSetHook(session_.Hab(), session_.Hmq(), HK_LOCKUP, PFN(RecordLockup), NULLHANDLE));
    }
    void TearDown() override {
        pm::wp::Unlock();
        WinReleaseHook(session_.Hab(), session_.Hmq(), HK_LOCKUP, PFN(RecordLockup), NULLHANDLE);
    }
    fs::path Target() const { return session_.Prefix().Drive('C') / "OS2" / "BITMAP" / "TARGET.PNG"; }
    void WriteTarget(const std::vector<uint8_t>& bytes) const {
        pm::test::WriteFile(Target(), std::string(bytes.begin(), bytes.end()));
    }
    void Lock() {
        ASSERT_TRUE(WinLockupSystem(session_.Hab()));
        session_.Pump();
        ASSERT_TRUE(pm::wp::IsLocked());
    }

    // Before the environment of the session: no password from the host.
    ScopedEnv noHash_{pm::wp::kLockHashVariable, nullptr};
    pm::test::Session session_;
};

TEST_F(LockupScreen, ShowsTheTargetAsItIsAtEachLockup) {
    WriteTarget(pm::test::MakePng(32, 24, {PNG_COLOR_TYPE_RGB, 8, false}));
    ASSERT_NE(WinCreateObject("WPDesktop", nullptr, kTargetSetup, nullptr, CO_UPDATEIFEXISTS), NULLHANDLE);
    session_.Pump();

    struct Step {
        const char* what;
        std::vector<uint8_t> content;  // the target file at the lockup
        uint32_t topLeft, topRight, bottomLeft, bottomRight;
        int tolerance;
    } steps[] = {
        {"a PNG in quadrants", pm::test::MakePng(32, 24, {PNG_COLOR_TYPE_RGB, 8, false}), 0xE00000, 0x00C000, 0x0000E0,
         0xFFFFFF, 0},
        {"a JPEG in stripes, written between lockups", pm::test::MakeJpeg(32, 24, 3, false, Stripes), 0x102030,
         0x102030, 0xF0E0D0, 0xF0E0D0, 12},
        {"an OS/2 bitmap", pm::test::TwoBandBitmap(0x2040C0, 0xC02020), 0xC02020, 0xC02020, 0x2040C0, 0x2040C0, 0},
        {"a GIF", pm::test::MakeGif(32, 24), 0xE00000, 0x00C000, 0x0000E0, 0xFFFFFF, 0},
        {"a TIFF in LZW tiles", pm::test::MakeTiff(32, 24, COMPRESSION_LZW, true), 0xE00000, 0x00C000, 0x0000E0,
         0xFFFFFF, 0},
        {"a lossy WebP", pm::test::MakeWebp(32, 24, false), 0xE00000, 0x00C000, 0x0000E0, 0xFFFFFF, 24},
        {"a damaged file: black", std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}, 0, 0, 0, 0,
         0},
    };
    int cLockups = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        WriteTarget(s.content);
        Lock();
        ++cLockups;
        ASSERT_EQ(g_hooked.size(), size_t(cLockups)) << "every lockup calls the lockup hooks once";
        EXPECT_EQ(g_hooked.back(), pm::wp::LockupWindow());
        EXPECT_TRUE(Near(ScreenAt(0.2, 0.8), s.topLeft, s.tolerance)) << std::hex << ScreenAt(0.2, 0.8);
        EXPECT_TRUE(Near(ScreenAt(0.8, 0.8), s.topRight, s.tolerance)) << std::hex << ScreenAt(0.8, 0.8);
        EXPECT_TRUE(Near(ScreenAt(0.2, 0.2), s.bottomLeft, s.tolerance)) << std::hex << ScreenAt(0.2, 0.2);
        EXPECT_TRUE(Near(ScreenAt(0.8, 0.2), s.bottomRight, s.tolerance)) << std::hex << ScreenAt(0.8, 0.2);
        // A second request while locked changes nothing.
        EXPECT_TRUE(WinLockupSystem(session_.Hab()));
        EXPECT_EQ(g_hooked.size(), size_t(cLockups));
        pm::wp::Unlock();
        session_.Pump();
    }
    // The desktop kept the picture it was told about; the lockup read the file only for itself.
    EXPECT_TRUE(Near(ScreenAt(0.2, 0.8), 0xE00000, 0)) << std::hex << ScreenAt(0.2, 0.8);
}

TEST_F(LockupScreen, WithoutABackgroundTheScreenIsBlack) {
    Lock();
    EXPECT_EQ(pm::wp::LockupPicture(), nullptr);
    for (double f : {0.1, 0.5, 0.9}) EXPECT_EQ(ScreenAt(f, f), 0u) << f;
}

// What the lockup's notices install shows as soon as they have been
// handled, and a picture written while the screen is up (by another
// process, say) shows within a second.
constexpr ULONG kMsgInstall = WM_USER + 7;
std::vector<uint8_t> g_installed;  // what the notice writes onto the target
fs::path g_target;

MRESULT EXPENTRY InstallerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == kMsgInstall) {
        pm::test::WriteFile(g_target, std::string(g_installed.begin(), g_installed.end()));
        return MRFROMLONG(0);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

HWND g_hwndInstaller = NULLHANDLE;

// A program's lockup hook: it posts itself a notice and installs a new
// picture when it handles it.
BOOL EXPENTRY NoticeLockup(HAB, HWND) { return WinPostMsg(g_hwndInstaller, kMsgInstall, MPVOID, MPVOID); }

TEST_F(LockupScreen, ShowsWhatIsInstalledWhileLocked) {
    pm::clock::UseVirtual(pm::clock::LocalMsFromDate(2026, 3, 7, 9, 5, 0, 0));
    WriteTarget(pm::test::MakePng(32, 24, {PNG_COLOR_TYPE_RGB, 8, false}));
    ASSERT_NE(WinCreateObject("WPDesktop", nullptr, kTargetSetup, nullptr, CO_UPDATEIFEXISTS), NULLHANDLE);
    session_.Pump();
    ASSERT_TRUE(WinRegisterClass(session_.Hab(), "LockupInstaller", InstallerProc, 0, 0));
    g_hwndInstaller =
        WinCreateWindow(HWND_OBJECT, "LockupInstaller", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
    ASSERT_NE(g_hwndInstaller, NULLHANDLE);
    g_target = Target();
    g_installed = pm::test::TwoBandBitmap(0x2040C0, 0xC02020);
    ASSERT_TRUE(WinSetHook(session_.Hab(), session_.Hmq(), HK_LOCKUP, PFN(NoticeLockup), NULLHANDLE));
    Lock();
    WinReleaseHook(session_.Hab(), session_.Hmq(), HK_LOCKUP, PFN(NoticeLockup), NULLHANDLE);
    EXPECT_EQ(ScreenAt(0.2, 0.8), 0xC02020u)
        << "the notice's picture, not the one before: " << std::hex << ScreenAt(0.2, 0.8);
    EXPECT_EQ(ScreenAt(0.8, 0.2), 0x2040C0u) << std::hex << ScreenAt(0.8, 0.2);

    struct Step {
        const char* what;
        std::vector<uint8_t> content;  // written onto the target while locked
        uint32_t top, bottom;
        int tolerance;
    } steps[] = {
        {"a JPEG in stripes", pm::test::MakeJpeg(32, 24, 3, false, Stripes), 0x102030, 0xF0E0D0, 12},
        {"an OS/2 bitmap of the same size as the last", pm::test::TwoBandBitmap(0x20A040, 0x202020), 0x202020, 0x20A040,
         0},
        {"a damaged file: black", std::vector<uint8_t>{'B', 'M', 0, 0}, 0, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        WriteTarget(s.content);
        pm::win::LetTimePass(1000);
        EXPECT_TRUE(pm::wp::IsLocked());
        EXPECT_TRUE(Near(ScreenAt(0.5, 0.8), s.top, s.tolerance)) << std::hex << ScreenAt(0.5, 0.8);
        EXPECT_TRUE(Near(ScreenAt(0.5, 0.2), s.bottom, s.tolerance)) << std::hex << ScreenAt(0.5, 0.2);
    }
    WinDestroyWindow(g_hwndInstaller);
    pm::clock::UseReal();
}

// A lockup in a new session shows the background that the profile keeps
// from an earlier one, although nothing has told this session's desktop.
TEST(LockupAfterAStart, ShowsTheKeptBackground) {
    ScopedEnv noHash(pm::wp::kLockHashVariable, nullptr);
    pm::test::Session session("", [] {
        std::filesystem::path host;
        ASSERT_EQ(pm::dos::MapToHost("C:\\OS2\\BITMAP\\TARGET.PNG", host), NO_ERROR);
        const std::vector<uint8_t> png = pm::test::MakePng(32, 24, {PNG_COLOR_TYPE_RGB, 8, false});
        pm::test::WriteFile(host, std::string(png.begin(), png.end()));
        ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "PM_Workplace:ObjectSettings", "<WP_DESKTOP>",
                                          "BACKGROUND=C:\\OS2\\BITMAP\\TARGET.PNG"));
    });
    session.Pump();
    ASSERT_TRUE(WinLockupSystem(session.Hab()));
    session.Pump();
    EXPECT_TRUE(Near(ScreenAt(0.2, 0.8), 0xE00000, 0)) << std::hex << ScreenAt(0.2, 0.8);
    EXPECT_TRUE(Near(ScreenAt(0.8, 0.2), 0xFFFFFF, 0)) << std::hex << ScreenAt(0.8, 0.2);
    pm::wp::Unlock();
}

TEST_F(LockupScreen, WithoutAPasswordAPressEndsIt) {
    struct Case {
        const char* what;
        void (*act)();
        bool endsIt;
    } cases[] = {
        {"a key", [] { Key(0, 'x'); }, true},
        {"Enter", [] { Key(VK_NEWLINE); }, true},
        {"a click", [] { Click(10, 10); }, true},
        {"only a release",
         [] {
             pm::win::InputEvent ev;
             ev.kind = pm::win::InputKind::Key;
             ev.chr = 'x';
             ev.fs = KC_KEYUP;
             pm::win::PostInput(ev);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lock();
        EXPECT_FALSE(pm::wp::LockupWantsPassword());
        c.act();
        session_.Pump();
        EXPECT_EQ(pm::wp::IsLocked(), !c.endsIt);
        pm::wp::Unlock();
    }
}

class LockupPassword : public LockupScreen {
protected:
    void SetUp() override {
        std::string error;
        hash_ = pm::wp::HashPassword("open sesame", &error);
        ASSERT_FALSE(hash_.empty()) << error;
        LockupScreen::SetUp();
    }
    std::string hash_;
};

TEST_F(LockupPassword, OnlyTheRightPasswordEndsIt) {
    ScopedEnv env(pm::wp::kLockHashVariable, hash_.c_str());
    Lock();
    ASSERT_TRUE(pm::wp::LockupWantsPassword());
    struct Step {
        const char* what;
        std::string typed;
        bool locked;
        bool wrongShown;
    } steps[] = {
        {"a click does not end it", "", true, false},
        {"a wrong password", "open sesame!", true, true},
        {"the right one after Backspace over a wrong end", "open sesamx\be", false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.typed.empty()) {
            Click(10, 10);
            Key(0, 'q', KC_KEYUP);  // nothing typed by a release
        }
        for (char c : s.typed) {
            if (c == '\b')
                Key(VK_BACKSPACE);
            else
                Type(std::string(1, c));
        }
        if (!s.typed.empty()) Key(VK_NEWLINE);
        session_.Pump();
        EXPECT_EQ(pm::wp::IsLocked(), s.locked);
        EXPECT_EQ(pm::wp::LockupMessage().find("Wrong password") != std::string::npos, s.wrongShown)
            << pm::wp::LockupMessage();
    }
}

// The field takes characters of the code page (e-acute is 0x82); the hash
// is of the password as the host writes it, in UTF-8, as the password tool
// reads it from a terminal or a file.
TEST_F(LockupPassword, AnAccentedPasswordEndsIt) {
    std::string error;
    const std::string hash = pm::wp::HashPassword("s\xc3\xa9same ouvre-toi", &error);
    ASSERT_FALSE(hash.empty()) << error;
    ScopedEnv env(pm::wp::kLockHashVariable, hash.c_str());
    Lock();
    ASSERT_TRUE(pm::wp::LockupWantsPassword());
    Type("s\x82same ouvre-toi");
    Key(VK_NEWLINE);
    session_.Pump();
    EXPECT_FALSE(pm::wp::IsLocked()) << pm::wp::LockupMessage();
}

// The message under the field is drawn whole, with room on both sides: the
// box is as wide as the text needs in the system font.
TEST_F(LockupPassword, TheWrongPasswordMessageFitsInTheBox) {
    ScopedEnv env(pm::wp::kLockHashVariable, hash_.c_str());
    Lock();
    Type("wrong");
    Key(VK_NEWLINE);
    session_.Pump();
    ASSERT_NE(pm::wp::LockupMessage().find("Wrong password"), std::string::npos);
    const pm::gpi::Surface& screen = pm::display::Screen();
    auto at = [&](int x, int y) { return screen.At(x, y) & 0xFFFFFF; };
    // The box's edges along its middle row, and the red ink of the message.
    const int mid = screen.height / 2;
    int left = screen.width / 2, right = screen.width / 2;
    while (left > 0 && at(left - 1, mid) != 0) --left;
    while (right < screen.width - 1 && at(right + 1, mid) != 0) ++right;
    int inkLeft = screen.width, inkRight = -1;
    for (int y = 0; y < screen.height; ++y)
        for (int x = left; x <= right; ++x)
            if (at(x, y) == 0xFF0000) inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
    ASSERT_GE(inkRight, inkLeft) << "no message drawn";
    EXPECT_GE(inkLeft - left, 8) << "the message reaches the box's left edge";
    EXPECT_GE(right - inkRight, 8) << "the message reaches the box's right edge";
}

TEST_F(LockupPassword, TheFieldIsDrawnInTheMiddleOverThePicture) {
    ScopedEnv env(pm::wp::kLockHashVariable, hash_.c_str());
    Lock();
    // The dialog colour of the box in the middle; black around it.
    EXPECT_EQ(ScreenAt(0.5, 0.5 + 30.0 / pm::display::ScreenHeight()), 0xCCCCCCu);
    EXPECT_EQ(ScreenAt(0.1, 0.5), 0u);
}

// Keys meant for another window reach the lockup screen, and Ctrl+Esc
// brings no window list up over it.
TEST_F(LockupPassword, InputElsewhereGoesToTheLockupScreen) {
    ScopedEnv env(pm::wp::kLockHashVariable, hash_.c_str());
    Lock();
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, pm::wp::DesktopWindow()));
    pm::test::CtrlEsc();
    session_.Pump();
    EXPECT_EQ(pm::wp::WindowListFrame(), NULLHANDLE);
    EXPECT_TRUE(pm::wp::IsLocked());
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, pm::wp::DesktopWindow()));
    Type("open sesame");
    Key(VK_NEWLINE);
    session_.Pump();
    EXPECT_FALSE(pm::wp::IsLocked()) << "the password typed elsewhere reached the lockup screen";
}

// The settings file holds the hash, not the password, and the lockup reads
// it from there when the environment names none.
TEST_F(LockupPassword, TheHashComesFromTheSettingsFile) {
    const fs::path conf = session_.Prefix().Root() / "pm.conf";
    std::string error;
    ASSERT_TRUE(pm::wp::StoreLockHash(conf, hash_, &error)) << error;
    std::ifstream in(conf);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find("open sesame"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(pm::wp::kLockHashKey) + " = $y$"), std::string::npos) << text;
    EXPECT_NE(text.find("boot_drive"), std::string::npos) << "the other settings stay: " << text;

    Lock();
    EXPECT_TRUE(pm::wp::LockupWantsPassword());
    Type("open sesame");
    Key(VK_ENTER);
    session_.Pump();
    EXPECT_FALSE(pm::wp::IsLocked());

    // An empty PM_LOCK_HASH overrides the file: no password.
    ScopedEnv none(pm::wp::kLockHashVariable, "");
    Lock();
    EXPECT_FALSE(pm::wp::LockupWantsPassword());
}

TEST(LockupPasswordHash, HashesAreSaltedAndCheckedExactly) {
    std::string error;
    const std::string a = pm::wp::HashPassword("secret", &error), b = pm::wp::HashPassword("secret", &error);
    ASSERT_FALSE(a.empty()) << error;
    EXPECT_NE(a, b) << "two hashes of one password differ by their salt";
    EXPECT_EQ(a.rfind("$y$", 0), 0u) << a;
    struct Case {
        const char* password;
        std::string hash;
        bool matches;
    } cases[] = {
        {"secret", a, true},
        {"secret", b, true},
        {"Secret", a, false},
        {"secre", a, false},
        {"", a, false},
        {"secret", "secret", false},  // a password in the clear is no hash
        {"secret", "$y$garbage", false},
        {"secret", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pm::wp::PasswordMatches(c.password, c.hash), c.matches) << c.password << " / " << c.hash;
    EXPECT_TRUE(pm::wp::HashIsUsable(a));
    EXPECT_FALSE(pm::wp::HashIsUsable("secret"));
}

TEST(LockupPasswordHash, StoringReplacesTheLineAndKeepsTheRest) {
    pm::test::TempPrefix prefix;
    const fs::path conf = prefix.Root() / "other.conf";
    pm::test::WriteFile(conf, "boot_drive = C\nlock_password_hash = $6$old\n# note\nlock_password_hash=$6$older\n");
    std::string error;
    ASSERT_TRUE(pm::wp::StoreLockHash(conf, "$y$new", &error)) << error;
    std::ifstream in(conf);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "boot_drive = C\nlock_password_hash = $y$new\n# note\n");
    ASSERT_TRUE(pm::wp::StoreLockHash(conf, "", &error)) << error;
    in = std::ifstream(conf);
    text.assign((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "boot_drive = C\n# note\n");
    EXPECT_FALSE(pm::wp::StoreLockHash(conf, "$y$a\nboot_drive = D", &error)) << "a hash is one line";
    // A FIFO in the file's place is refused at once and left there.
    pm::test::Watchdog watchdog(20, "storing a hash waited on a FIFO");
    fs::remove(conf);
    ASSERT_EQ(::mkfifo(conf.c_str(), 0600), 0);
    EXPECT_FALSE(pm::wp::StoreLockHash(conf, "$y$new", &error));
    EXPECT_NE(error.find("a FIFO"), std::string::npos) << error;
    struct stat st {};
    EXPECT_TRUE(::lstat(conf.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
}

}  // namespace

namespace {

// pmpasswd as a user runs it: the file that holds the hash is readable by
// its owner only, from the first password on and after every change.
TEST(Pmpasswd, TheFileWithTheHashIsTheOwnersAlone) {
    pm::test::TempPrefix dir;
    const fs::path prefix = dir.Root() / "prefix";
    const fs::path conf = prefix / "pm.conf";
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--prefix", prefix.string()});
        return pm::test::RunBuilt({.program = "pmpasswd", .args = args, .input = "pass word\npass word\n"}).status;
    };
    auto mode = [&] { return unsigned(fs::status(conf).permissions()); };
    const mode_t mask = ::umask(022);
    ASSERT_EQ(run({}), 0);
    EXPECT_EQ(mode(), 0600u) << "a new prefix's settings file";
    ASSERT_EQ(run({}), 0);
    EXPECT_EQ(mode(), 0600u) << "a second password";
    ASSERT_EQ(::chmod(conf.c_str(), 0644), 0);
    ASSERT_EQ(run({}), 0);
    EXPECT_EQ(mode(), 0600u) << "a file others could read, as older prefixes have it";
    ASSERT_EQ(::chmod(conf.c_str(), 0400), 0);
    ASSERT_EQ(run({}), 0);
    EXPECT_EQ(mode(), 0400u) << "a stricter mode stays";
    ASSERT_EQ(::chmod(conf.c_str(), 0644), 0);
    ASSERT_EQ(run({"--clear"}), 0);
    EXPECT_EQ(mode(), 0644u) << "without a hash the file keeps the mode it has";
    ::umask(mask);
    std::ifstream in(conf);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find(pm::wp::kLockHashKey), std::string::npos) << text;
}

}  // namespace
