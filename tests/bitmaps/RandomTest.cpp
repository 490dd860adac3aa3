// The random choice: the generator's draws, the index it makes of a draw,
// and what a choice does on the running program's list.
#include "BitmapEnv.h"

namespace tamrind::test {
namespace {

TEST(Random, DrawsFromTheUnseededState) {
    SeedRandom(1);
    const ULONG draws[] = {DrawRandom(), DrawRandom(), DrawRandom()};
    EXPECT_EQ(draws[0], 16838u);
    EXPECT_EQ(draws[1], 5758u);
    EXPECT_EQ(draws[2], 10113u);
    SeedRandom(0);
    EXPECT_EQ(DrawRandom(), 0u);
}

// The virtual clock starts at 9:05:00.00, so the start-up seed is 0 and the
// start-up choice draws 0: the first item, whatever the list's length.
TEST(Random, SeedZeroAtStartUpTakesTheFirstItem) {
    BitmapEnv env;
    env.Store({.flOptions = OPT_RANDOM_AT_STARTUP});
    env.AddBitmaps({"C.BMP", "A.BMP", "B.BMP"});
    AppScript script;
    script.Do([] { EXPECT_EQ(Selection(), 0); }).Quit();
    env.Run(script);
    EXPECT_EQ(ReadHost(env.Target()), BitmapEnv::PictureFor("A.BMP"));
}

// One item: chosen at every draw, whatever the draw.
TEST(Random, OneItemIsChosenEveryTime) {
    BitmapEnv env;
    env.Store({.flOptions = OPT_LOG});
    env.AddBitmaps({"ONLY.BMP"});
    AppScript script;
    for (ULONG seed : {0u, 1u, 7u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        script.Do([seed] { SeedRandom(seed); }).Do([] { Post(IDM_RANDOM); }).Do([] { EXPECT_EQ(Selection(), 0); });
    }
    script.Quit();
    env.Run(script);
    std::string expected;
    for (int i = 0; i < 5; ++i) expected += "C:\\BITMAPS\\ONLY.BMP selected at 9:05 on 2026/03/07\r\n";
    EXPECT_EQ(ReadHost(env.Log()), expected);
}

// An empty list: no draw, no alarm, no box, nothing installed.
TEST(Random, EmptyListDrawsNothing) {
    BitmapEnv env;
    env.Store({.flOptions = OPT_LOG});
    ULONG ulExpected = 0, ulAfter = 1;
    size_t cAlarms = 0;
    std::string target;
    AppScript script;
    script
        .Do([&] {
            target = ReadHost(env.Target());
            SeedRandom(4242);
            ulExpected = DrawRandom();
            SeedRandom(4242);
            cAlarms = CountAlarms();
        })
        .Do([] { Post(IDM_RANDOM); })
        .Do([&] {
            ulAfter = DrawRandom();
            EXPECT_EQ(CountAlarms(), cAlarms);
            EXPECT_EQ(Selection(), LIT_NONE);
        })
        .Quit();
    env.Run(script);
    EXPECT_EQ(ulAfter, ulExpected);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(ReadHost(env.Target()), target);
    EXPECT_FALSE(fs::exists(env.Log()));
}

// ---------------------------------------------------------------- uniformity

// A client of its own whose Select command only counts the selected item.
std::vector<int>* g_pCounts = nullptr;

MRESULT EXPENTRY CountingClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == IDM_SELECT) {
        const LONG i = (LONG)LONGFROMMR(
            WinSendMsg(WinWindowFromID(hwnd, ID_LISTBOX), LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), MPVOID));
        if (i >= 0 && (size_t)i < g_pCounts->size()) ++(*g_pCounts)[(size_t)i];
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Every item is equally likely: over 100,000 choices at a fixed seed the
// counts pass a chi-square test at the 0.1 % level, for list lengths that
// do and do not divide 32768.
TEST(Random, ChoicesAreUniformOverTheItems) {
    struct Case {
        int cItems;
        double chiSquareLimit;  // the 99.9 % point for cItems - 1 degrees of freedom
    } cases[] = {{2, 10.83}, {3, 13.82}, {7, 22.46}, {16, 37.70}};
    pm::test::TempPrefix prefix;
    const HAB hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, NULLHANDLE);
    ASSERT_TRUE(WinRegisterClass(hab, "CountingClient", CountingClientProc, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cItems);
        const HWND hwndClient = WinCreateWindow(HWND_DESKTOP, "CountingClient", "", 0, 0, 0, 300, 300, NULLHANDLE,
                                                HWND_TOP, 1, nullptr, nullptr);
        ASSERT_NE(hwndClient, NULLHANDLE);
        const HWND hwndList = WinCreateWindow(hwndClient, WC_LISTBOX, "", 0, 0, 0, 300, 300, hwndClient, HWND_TOP,
                                              ID_LISTBOX, nullptr, nullptr);
        ASSERT_NE(hwndList, NULLHANDLE);
        for (int i = 0; i < c.cItems; ++i) {
            const std::string text = "ITEM" + std::to_string(i);
            WinSendMsg(hwndList, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(text.c_str()));
        }
        std::vector<int> counts((size_t)c.cItems);
        g_pCounts = &counts;
        SeedRandom(20260307);
        const int cDraws = 100000;
        for (int i = 0; i < cDraws; ++i) ASSERT_TRUE(SelectRandomBitmap(hwndClient));
        g_pCounts = nullptr;
        const double expected = (double)cDraws / c.cItems;
        double chiSquare = 0;
        int cTotal = 0;
        for (int n : counts) {
            chiSquare += (n - expected) * (n - expected) / expected;
            cTotal += n;
        }
        EXPECT_EQ(cTotal, cDraws);
        EXPECT_LT(chiSquare, c.chiSquareLimit) << testing::PrintToString(counts);
        WinDestroyWindow(hwndClient);
    }
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

}  // namespace
}  // namespace tamrind::test
