// A folder of 70,000 pictures: every item of the list, past 32,767 and past
// 65,535 too, installs and deletes exactly the file it names.
#include <cstdio>

#include "BitmapEnv.h"

namespace pm::test {
namespace {

constexpr LONG kFiles = 70000;

std::string NameOf(LONG i) {
    CHAR sz[32];
    std::snprintf(sz, sizeof sz, "F%05ld.BMP", (long)i);
    return sz;
}

// F00000.BMP to F69999.BMP: the list's order is the names' order, so item i
// is F<i>. The items the cases act on are pictures of their own; every other
// name is a hard link to a shared picture (a new one every 50,000 names, below
// the file system's limit of links), so the folder is made fast.
void MakeFolder(BitmapEnv& env, const std::vector<LONG>& distinct) {
    fs::path shared;
    for (LONG i = 0; i < kFiles; ++i) {
        if (i % 50000 == 0) {
            shared = env.Bitmaps() / NameOf(i);
            pm::test::WriteFile(shared, TinyBitmap(0x808080));
        } else {
            fs::create_hard_link(shared, env.Bitmaps() / NameOf(i));
        }
    }
    for (LONG i : distinct) {
        fs::remove(env.Bitmaps() / NameOf(i));
        pm::test::WriteFile(env.Bitmaps() / NameOf(i), BitmapEnv::PictureFor(NameOf(i)));
    }
}

std::string ItemText(LONG i) {
    CHAR sz[32] = "";
    WinSendMsg(ListBox(), LM_QUERYITEMTEXT, MPFROMLBINDEXSHORT(i, sizeof sz), MPFROMP(sz));
    return sz;
}

LONG ItemCount() { return (LONG)LONGFROMMR(WinSendMsg(ListBox(), LM_QUERYITEMCOUNT, MPVOID, MPVOID)); }

enum class How { SelectAndEnter, EndAndEnter, Delete };

struct Case {
    LONG item;
    How how;
};

// Each case as a user acts: the script driver's select (which scrolls the
// row into view and clicks it), the End key, Enter in the list, the pop-up
// menu's Delete and the confirmation's OK.
TEST(LargeList, EveryItemInstallsAndDeletesItsOwnFile) {
    const Case cases[] = {
        {kFiles - 1, How::EndAndEnter},  // its 16-bit index is 4,463
        {32767, How::SelectAndEnter},
        {32768, How::SelectAndEnter},
        {65534, How::SelectAndEnter},  // 0xFFFE: a list index, not LIT_SORTASCENDING
        {65536, How::SelectAndEnter},  // its 16-bit index is 0
        // Deletions from the bottom up, so that item i still names F<i>.
        {kFiles - 1, How::Delete},  // its 16-bit index names F04463.BMP
        {65535, How::Delete},       // 0xFFFF: a list index, not LIT_NONE
        {40000, How::Delete},
    };
    BitmapEnv env;
    env.Store({.flOptions = OPT_LOG});
    std::vector<LONG> distinct;
    for (const Case& c : cases) distinct.push_back(c.item);
    MakeFolder(env, distinct);

    std::string expectedLog;
    LONG cItems = kFiles;
    AppScript script;
    script.Do([] { ASSERT_EQ(ItemCount(), kFiles); });
    for (const Case& c : cases) {
        const std::string name = NameOf(c.item);
        switch (c.how) {
        case How::SelectAndEnter:
            script.Steps({MakeStep(StepKind::SelectItem, kMainList, name), MakeStep(StepKind::Key, "Enter")});
            break;
        case How::EndAndEnter:
            script.Steps({MakeStep(StepKind::SelectItem, kMainList, NameOf(1)), MakeStep(StepKind::Key, "End"),
                          MakeStep(StepKind::Key, "Enter")});
            break;
        case How::Delete:
            script.Steps({MakeStep(StepKind::SelectItem, kMainList, name), MakeStep(StepKind::RightClick, kMainList),
                          MakeStep(StepKind::Menu, "Bitmap"), MakeStep(StepKind::Menu, "Delete"),
                          MakeStep(StepKind::ExpectBox, name), MakeStep(StepKind::Answer, "OK")});
            break;
        }
        if (c.how == How::Delete) {
            --cItems;
            script.Do([&env, c, name, cItems] {
                SCOPED_TRACE(name);
                EXPECT_FALSE(fs::exists(env.Bitmaps() / name));
                EXPECT_EQ(ItemCount(), cItems);
                if (c.item < cItems) {
                    EXPECT_EQ(ItemText(c.item), NameOf(c.item + 1));
                }
                EXPECT_EQ(ItemText(c.item - 1), NameOf(c.item - 1));
            });
        } else {
            expectedLog += "C:\\BITMAPS\\" + name + " selected at 9:05 on 2026/03/07\r\n";
            script.Do([&env, name] {
                EXPECT_TRUE(ReadHost(env.Target()) == BitmapEnv::PictureFor(name)) << name << " was not installed";
            });
        }
    }
    script.Quit();
    env.Run(script);

    EXPECT_EQ(ReadHost(env.Log()), expectedLog);
    for (LONG i : {LONG(0), LONG(4463), LONG(32767), LONG(65534), LONG(65536)})
        EXPECT_TRUE(fs::exists(env.Bitmaps() / NameOf(i))) << NameOf(i);
}

}  // namespace
}  // namespace pm::test
