// PM's wait pointer over long work: while the list is refreshed, and while a
// bitmap is installed with its unpacking, the pointer is SPTR_WAIT; after
// it, the arrow again, also when the work ended in an error box. The
// platform's busy hook, which the base services call while they work on the
// program's thread, records the pointer as the work goes.
#include "TestProcessor.h"
#include "dos/Busy.h"

namespace pm::test {
namespace {

std::vector<HPOINTER> g_seen;

void RecordPointer() { g_seen.push_back(WinQueryPointer(HWND_DESKTOP)); }

TEST(WaitPointer, UpWhileTheWorkRunsAndTheArrowAfter) {
    const struct {
        const char* what;
        const char* mode;  // of the command processor
        const char* file;
        ULONG idCommand;
        const char* box;  // the error box answered, if one comes
    } cases[] = {
        {"refresh", "", "SUNSET.BMP", IDM_REFRESH, nullptr},
        {"installation with unpacking", "", "SUNSET.ZIP", IDM_SELECT, nullptr},
        {"failed unpacking", "exit 7", "SUNSET.ZIP", IDM_SELECT,
         "Error RC 7 de-compressing C:\\BITMAPS\\SUNSET.ZIP with PKUNZIP2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UnpackEnv env(kComspec, c.mode);
        env.Store({.fileSpec = "C:\\BITMAPS\\*", .idDecompressor = ID_DECOMP_AUTO});
        for (const char* name : {"DUSK.BMP", "RIPPLES.BMP", c.file})
            pm::test::WriteFile(env.Bitmaps() / name, BitmapEnv::PictureFor(name));
        const HPOINTER hptrArrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
        const HPOINTER hptrWait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
        ASSERT_NE(hptrWait, NULLHANDLE);
        ASSERT_NE(hptrWait, hptrArrow);

        std::vector<HPOINTER> during;
        HPOINTER hptrAfter = NULLHANDLE;
        const pm::dos::BusyHook previous = pm::dos::SetBusyHook(RecordPointer);
        AppScript script;
        script.Do([&] {
            SelectItem(c.file);
            g_seen.clear();
        });
        script.Do([&] { Post(c.idCommand); });
        if (c.box) script.ExpectBox(c.box).Answer("OK");
        script.Do([&] {
            during = g_seen;
            hptrAfter = WinQueryPointer(HWND_DESKTOP);
        });
        script.Quit();
        env.Run(script);
        pm::dos::SetBusyHook(previous);

        ASSERT_FALSE(during.empty()) << "the work called no busy hook";
        // Up to the error box the work runs under the wait pointer.
        EXPECT_EQ(during.front(), hptrWait);
        if (!c.box) {
            for (HPOINTER hptr : during) EXPECT_EQ(hptr, hptrWait);
        }
        EXPECT_EQ(hptrAfter, hptrArrow);
    }
}

}  // namespace
}  // namespace pm::test
