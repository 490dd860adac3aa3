// TAMHOOK, loaded at run time as the program's loader would bind it.
//
// The library's data lives once per process, so each scenario runs in a
// process of its own (a death-test child, re-executed in the threadsafe
// style) and ends with exit status 0 when every check held; a failed check
// prints what failed and exits with 1.
//
// DosLoadModule is observed by interposing: this test program defines it,
// so TAMHOOK's import binds here first; the definition counts the calls and
// passes them on to the platform's (or fails them when told to).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <os2.h>

#include "dos/Settings.h"
#include "support/Dispatch.h"
#include "win/Hooks.h"
#include "wp/Lockup.h"

namespace {

int g_cLoads = 0;
bool g_failLoads = false;

}  // namespace

extern "C" APIRET APIENTRY DosLoadModule(PSZ pszFailName, ULONG cbFailName, PCSZ pszModName, PHMODULE phmod) {
    ++g_cLoads;
    if (g_failLoads) return ERROR_MOD_NOT_FOUND;
    using Fn = APIRET (*)(PSZ, ULONG, PCSZ, PHMODULE);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "DosLoadModule"));
    if (!real) {
        std::fprintf(stderr, "the platform's DosLoadModule cannot be found\n");
        std::_Exit(3);
    }
    return real(pszFailName, cbFailName, pszModName, phmod);
}

namespace {

#define REQUIRE(cond)                                                             \
    do {                                                                          \
        if (!(cond)) {                                                            \
            std::fprintf(stderr, "check failed, line %d: %s\n", __LINE__, #cond); \
            std::_Exit(1);                                                        \
        }                                                                         \
    } while (0)

const std::string kLibrary = std::string(TAMRIND_BUILD_DIR) + "/libtamhook.so";

struct Notice {
    HWND hwnd;
    ULONG mp1;
    ULONG mp2;
};
std::vector<Notice> g_notices;

MRESULT EXPENTRY NoticeWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND) {
        g_notices.push_back({hwnd, LONGFROMMP(mp1), LONGFROMMP(mp2)});
        return MRFROMLONG(0);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

using PFNWPSHOOK = BOOL(EXPENTRY*)(HWND, BOOL);

// One process's world: a prefix, PM, two windows to notify, the library.
struct World {
    HAB hab = NULLHANDLE;
    HWND hwndA = NULLHANDLE;
    HWND hwndB = NULLHANDLE;
    PFNWPSHOOK pfnWPSHook = nullptr;

    World() {
        std::filesystem::path prefix =
            std::filesystem::temp_directory_path() / ("hook-test-" + std::to_string(::getpid()));
        pm::dos::SetPrefixForTesting(prefix);
        hab = WinInitialize(0);
        REQUIRE(WinCreateMsgQueue(hab, 0) != NULLHANDLE);
        REQUIRE(WinRegisterClass(hab, "HookTestNotice", NoticeWndProc, 0, 0));
        hwndA = WinCreateWindow(HWND_OBJECT, "HookTestNotice", "A", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1, nullptr,
                                nullptr);
        hwndB = WinCreateWindow(HWND_OBJECT, "HookTestNotice", "B", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 2, nullptr,
                                nullptr);
        REQUIRE(hwndA != NULLHANDLE && hwndB != NULLHANDLE);
        void* lib = dlopen(kLibrary.c_str(), RTLD_NOW);
        if (!lib) std::fprintf(stderr, "%s\n", dlerror());
        REQUIRE(lib != nullptr);
        pfnWPSHook = reinterpret_cast<PFNWPSHOOK>(dlsym(lib, "WPSHook"));
        REQUIRE(pfnWPSHook != nullptr);
    }

    // Dispatches what is queued; a bounded loop, so nothing can hang here.
    std::vector<Notice> Pump() {
        g_notices.clear();
        pm::test::DispatchQueued(hab);
        return g_notices;
    }

    // A lockup the program did not start; returns the notices it caused.
    std::vector<Notice> LockupAndUnlock() {
        REQUIRE(pm::wp::LockupFromOutside());
        std::vector<Notice> notices = Pump();
        pm::wp::Unlock();
        return notices;
    }
};

bool OneNoticeTo(const std::vector<Notice>& notices, HWND hwnd) {
    return notices.size() == 1 && notices[0].hwnd == hwnd && notices[0].mp1 == 418 && notices[0].mp2 == 0;
}

void FirstCallLoadsTheModuleLaterCallsDoNot() {
    World w;
    REQUIRE(g_cLoads == 0);
    REQUIRE(w.pfnWPSHook(w.hwndA, TRUE) == TRUE);
    REQUIRE(g_cLoads == 1);
    REQUIRE(w.pfnWPSHook(w.hwndA, FALSE) == TRUE);
    REQUIRE(w.pfnWPSHook(w.hwndB, TRUE) == TRUE);
    REQUIRE(g_cLoads == 1);
    std::exit(0);
}

void LockupNotStartedByTheProgramPostsOneNoticeEach() {
    World w;
    REQUIRE(w.pfnWPSHook(w.hwndA, TRUE) == TRUE);
    REQUIRE(OneNoticeTo(w.LockupAndUnlock(), w.hwndA));
    REQUIRE(OneNoticeTo(w.LockupAndUnlock(), w.hwndA));
    std::exit(0);
}

void ReleaseReplacesTheWindowAndEndsNotices() {
    World w;
    REQUIRE(w.pfnWPSHook(w.hwndA, TRUE) == TRUE);
    std::vector<pm::win::HookEntry> hooks = pm::win::QueryHooks(HK_LOCKUP);
    REQUIRE(hooks.size() == 1);
    REQUIRE(hooks[0].hmq == NULLHANDLE);  // system-wide
    REQUIRE(hooks[0].hmod != NULLHANDLE);
    REQUIRE(w.pfnWPSHook(w.hwndB, FALSE) == TRUE);
    REQUIRE(pm::win::QueryHooks(HK_LOCKUP).empty());
    REQUIRE(w.LockupAndUnlock().empty());
    // The procedure itself now posts to the window of the release call.
    REQUIRE(reinterpret_cast<PFNLOCKUPHOOK>(hooks[0].pfn)(w.hab, NULLHANDLE) == TRUE);
    REQUIRE(OneNoticeTo(w.Pump(), w.hwndB));
    std::exit(0);
}

void NoModuleHandleChangesNothing() {
    World w;
    g_failLoads = true;
    REQUIRE(w.pfnWPSHook(w.hwndB, TRUE) == FALSE);
    REQUIRE(g_cLoads == 1);
    REQUIRE(pm::win::QueryHooks(HK_LOCKUP).empty());
    REQUIRE(w.LockupAndUnlock().empty());
    // Without a handle the next call tries again, and then works.
    g_failLoads = false;
    REQUIRE(w.pfnWPSHook(w.hwndA, TRUE) == TRUE);
    REQUIRE(g_cLoads == 2);
    REQUIRE(OneNoticeTo(w.LockupAndUnlock(), w.hwndA));
    std::exit(0);
}

class HookLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (!std::filesystem::exists(kLibrary)) GTEST_SKIP() << kLibrary << " is not built (target tamhook)";
    }
};

TEST_F(HookLibrary, FirstCallLoadsTheModuleLaterCallsDoNot) {
    EXPECT_EXIT(FirstCallLoadsTheModuleLaterCallsDoNot(), ::testing::ExitedWithCode(0), "");
}

TEST_F(HookLibrary, LockupNotStartedByTheProgramPostsOneNoticeEach) {
    EXPECT_EXIT(LockupNotStartedByTheProgramPostsOneNoticeEach(), ::testing::ExitedWithCode(0), "");
}

TEST_F(HookLibrary, ReleaseReplacesTheWindowAndEndsNotices) {
    EXPECT_EXIT(ReleaseReplacesTheWindowAndEndsNotices(), ::testing::ExitedWithCode(0), "");
}

TEST_F(HookLibrary, NoModuleHandleChangesNothing) {
    EXPECT_EXIT(NoModuleHandleChangesNothing(), ::testing::ExitedWithCode(0), "");
}

// The dynamic symbol table defines WPSHook and nothing else of the library.
TEST_F(HookLibrary, ExportsWPSHookOnly) {
    std::string cmd = "nm -D --defined-only " + kLibrary + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        char type = 0;
        char name[400];
        if (std::sscanf(line, "%*s %c %399s", &type, name) == 2 && type != 'A') names.insert(name);
    }
    ASSERT_EQ(pclose(p), 0) << "nm failed";
    EXPECT_EQ(names, std::set<std::string>{"WPSHook"});
}

}  // namespace
