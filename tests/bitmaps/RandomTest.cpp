// The random choice: the generator's draws, the index it makes of a draw,
// and what a choice does on the running program's list.
#include "BitmapEnv.h"

namespace pm::test {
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

// A message queue and counting clients with lists of n items, in a prefix of
// their own.
class CountingLists {
public:
    CountingLists() {
        hab_ = WinInitialize(0);
        hmq_ = WinCreateMsgQueue(hab_, 0);
        WinRegisterClass(hab_, "CountingClient", CountingClientProc, 0, 0);
    }
    ~CountingLists() {
        g_pCounts = nullptr;
        WinDestroyMsgQueue(hmq_);
        WinTerminate(hab_);
    }
    bool Ready() const { return hab_ != NULLHANDLE && hmq_ != NULLHANDLE; }

    // A client whose list holds cItems items; the choices are counted in counts.
    HWND Make(int cItems, std::vector<int>* counts) {
        const HWND hwndClient = WinCreateWindow(HWND_DESKTOP, "CountingClient", "", 0, 0, 0, 300, 300, NULLHANDLE,
                                                HWND_TOP, 1, nullptr, nullptr);
        const HWND hwndList = WinCreateWindow(hwndClient, WC_LISTBOX, "", 0, 0, 0, 300, 300, hwndClient, HWND_TOP,
                                              ID_LISTBOX, nullptr, nullptr);
        for (int i = 0; hwndList && i < cItems; ++i) {
            const std::string text = "ITEM" + std::to_string(i);
            WinSendMsg(hwndList, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(text.c_str()));
        }
        counts->assign((size_t)cItems, 0);
        g_pCounts = counts;
        return hwndList ? hwndClient : NULLHANDLE;
    }

private:
    pm::test::TempPrefix prefix_;
    HAB hab_ = NULLHANDLE;
    HMQ hmq_ = NULLHANDLE;
};

// Runs check(c, hwndClient, counts) on a counting client with a list of
// c.cItems items, for each case.
template <class Case, size_t N, class Check>
void OnEachList(const Case (&cases)[N], Check check) {
    CountingLists lists;
    ASSERT_TRUE(lists.Ready());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cItems);
        std::vector<int> counts;
        const HWND hwndClient = lists.Make(c.cItems, &counts);
        ASSERT_NE(hwndClient, NULLHANDLE);
        check(c, hwndClient, counts);
        WinDestroyWindow(hwndClient);
    }
}

double ChiSquare(const std::vector<int>& counts, int cDraws) {
    const double expected = (double)cDraws / (double)counts.size();
    double chiSquare = 0;
    for (int n : counts) chiSquare += (n - expected) * (n - expected) / expected;
    return chiSquare;
}

// Every item is equally likely: over 100,000 choices at a fixed seed the
// counts pass a chi-square test at the 0.1 % level, for list lengths that
// do and do not divide 32768.
TEST(Random, ChoicesAreUniformOverTheItems) {
    struct Case {
        int cItems;
        double chiSquareLimit;  // the 99.9 % point for cItems - 1 degrees of freedom
    } cases[] = {{2, 10.83}, {3, 13.82}, {7, 22.46}, {16, 37.70}};
    OnEachList(cases, [](const Case& c, HWND hwndClient, const std::vector<int>& counts) {
        SeedRandom(20260307);
        const int cDraws = 100000;
        for (int i = 0; i < cDraws; ++i) ASSERT_TRUE(SelectRandomBitmap(hwndClient));
        int cTotal = 0;
        for (int n : counts) cTotal += n;
        EXPECT_EQ(cTotal, cDraws);
        EXPECT_LT(ChiSquare(counts, cDraws), c.chiSquareLimit) << testing::PrintToString(counts);
    });
}

// A list of up to 32,768 items takes one draw a choice, as it always has,
// so a seed chooses the same items as before; a longer list takes two.
TEST(Random, ListsLongerThanOneDrawTakeTwoDraws) {
    struct Case {
        int cItems;
        LONG iChosen;  // the first choice after SeedRandom(1), whose draws are 16838 and 5758
        int cDraws;
    } cases[] = {{32768, 16838, 1}, {32769, 16838, 2}, {70000, 35970, 2}};
    OnEachList(cases, [](const Case& c, HWND hwndClient, const std::vector<int>& counts) {
        SeedRandom(1);
        ASSERT_TRUE(SelectRandomBitmap(hwndClient));
        EXPECT_EQ(counts[(size_t)c.iChosen], 1);
        SeedRandom(1);
        for (int i = 0; i < c.cDraws; ++i) DrawRandom();
        const ULONG ulNext = DrawRandom();
        SeedRandom(1);
        ASSERT_TRUE(SelectRandomBitmap(hwndClient));
        EXPECT_EQ(DrawRandom(), ulNext) << "a choice took another number of draws";
    });
}

// A list of 70,000 items: one draw could reach fewer than half of them.
// Over 420,000 choices (six an item) nearly every item comes up, the top of
// the list as much as the rest, and the counts of its 70 blocks of 1,000
// pass a chi-square test at the 0.1 % level.
TEST(Random, EveryPartOfALongListComesUp) {
    const struct { int cItems; } cases[] = {{70000}};
    OnEachList(cases, [](const auto& c, HWND hwndClient, const std::vector<int>& counts) {
        const int cDraws = 420000;
        SeedRandom(20260307);
        for (int i = 0; i < cDraws; ++i) ASSERT_TRUE(SelectRandomBitmap(hwndClient));
        int cChosen = 0, cTopChosen = 0, cAbove65536 = 0;
        std::vector<int> blocks(70);
        for (int i = 0; i < c.cItems; ++i) {
            cChosen += counts[(size_t)i] > 0;
            if (i >= c.cItems - 100) cTopChosen += counts[(size_t)i] > 0;
            if (i >= 65536) cAbove65536 += counts[(size_t)i];
            blocks[(size_t)(i / 1000)] += counts[(size_t)i];
        }
        // Each item is missed with a chance of e^-6, about 0.25 %.
        EXPECT_GT(cChosen, 69500);
        EXPECT_GE(cTopChosen, 97);
        const double expectedAbove = cDraws * (c.cItems - 65536.0) / c.cItems;
        EXPECT_NEAR(cAbove65536, expectedAbove, expectedAbove * 0.05);
        EXPECT_LT(ChiSquare(blocks, cDraws), 111.1) << testing::PrintToString(blocks);  // 69 degrees of freedom
    });
}

}  // namespace
}  // namespace pm::test
