// The bitmap list: what a refresh lists from the path field, and the paths
// the selected items stand for.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>

#include "BitmapEnv.h"

namespace pm::test {
namespace {

enum class Kind { Normal, Hidden, System, ReadOnly, Folder };

struct File {
    const char* name;
    Kind kind;
};

void Make(const fs::path& dir, const File& f) {
    const fs::path p = dir / f.name;
    if (f.kind == Kind::Folder) {
        fs::create_directories(p);
        return;
    }
    pm::test::WriteFile(p, BitmapEnv::PictureFor(f.name));
    const char* attr = f.kind == Kind::Hidden ? "2" : f.kind == Kind::System ? "4" : nullptr;
    if (attr) {
        ASSERT_EQ(setxattr(p.c_str(), "user.os2.attr", attr, 1, 0), 0) << "xattrs are needed for " << f.name;
    }
    if (f.kind == Kind::ReadOnly) fs::permissions(p, fs::perms::owner_write, fs::perm_options::remove);
}

struct ListCase {
    const char* what;
    std::vector<File> files;  // in C:\BITMAPS, made in this order
    const char* field;        // typed into the path field before the refresh
    std::vector<std::string> items;
};

TEST(BitmapList, RefreshListsWhatTheFieldNames) {
    const std::vector<ListCase> cases = {
        {"empty field", {{"A.BMP", Kind::Normal}}, "", {}},
        {"folder without a pattern", {{"A.BMP", Kind::Normal}}, "C:\\BITMAPS", {}},
        {"one named file", {{"A.BMP", Kind::Normal}, {"B.BMP", Kind::Normal}}, "C:\\BITMAPS\\B.BMP", {"B.BMP"}},
        {"hidden and system left out, read-only kept",
         {{"SHOWN.BMP", Kind::Normal},
          {"HIDDEN.BMP", Kind::Hidden},
          {"SYSTEM.BMP", Kind::System},
          {".DOT.BMP", Kind::Normal},
          {"LOCKED.BMP", Kind::ReadOnly},
          {"SUB.BMP", Kind::Folder}},
         "C:\\BITMAPS\\*.BMP",
         {"LOCKED.BMP", "SHOWN.BMP"}},
        // The folder search hands these out as C, Z, a, b (by bytes); the list
        // keeps its own ascending order.
        {"ascending order",
         {{"b.bmp", Kind::Normal}, {"Z.BMP", Kind::Normal}, {"a.bmp", Kind::Normal}, {"C.BMP", Kind::Normal}},
         "C:\\BITMAPS\\*",
         {"a.bmp", "b.bmp", "C.BMP", "Z.BMP"}},
        {"no match", {{"A.BMP", Kind::Normal}}, "C:\\BITMAPS\\*.ZIP", {}},
        {"missing folder", {}, "C:\\NOWHERE\\*.BMP", {}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        BitmapEnv env;
        env.Store({.fileSpec = "C:\\BITMAPS\\*.BMP"});
        for (const File& f : c.files) Make(env.Bitmaps(), f);
        AppScript script;
        script.Do([&] { SetPathField(c.field); })
            .Do([] { Post(IDM_REFRESH); })
            .Do([&] {
                EXPECT_EQ(ListItems(), c.items);
                EXPECT_STREQ(MainState()->szFileSpec, c.field);
            })
            .Quit();
        env.Run(script);
        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    }
}

// A folder deep in a home directory, its pattern exactly cch characters
// long: C:\HOME\USER\PICTURES\WALLPAPERS\...\*.BMP.
std::string DeepPattern(size_t cch) {
    std::string dir = "C:\\HOME\\USER\\PICTURES\\WALLPAPERS";
    const std::string pattern = "\\*.BMP";
    while (dir.size() + pattern.size() < cch) {
        // A backslash and up to 12 letters, never leaving room for only a backslash.
        const size_t need = cch - pattern.size() - dir.size();
        const size_t cLetters = need <= 13 ? need - 1 : need == 14 ? 11 : 12;
        dir += "\\" + std::string(cLetters, char('A' + dir.size() % 26));
    }
    return dir + pattern;
}

// A stored pattern longer than the entry field's default limit comes back
// whole at the start: the path field shows it, the list holds the folder's
// pictures, a picture installs from it, and it is stored back unchanged.
TEST(BitmapList, LongStoredPatternComesBackWhole) {
    for (size_t cch : {40u, 80u, 127u}) {
        const std::string pattern = DeepPattern(cch);
        ASSERT_EQ(pattern.size(), cch);
        SCOPED_TRACE(pattern);
        BitmapEnv env;
        env.Store({.fileSpec = pattern});
        fs::path folder = env.Drive('C');
        const std::string dir = pattern.substr(3, pattern.rfind('\\') - 3);
        for (size_t at = 0; at <= dir.size();) {
            const size_t end = std::min(dir.find('\\', at), dir.size());
            folder /= dir.substr(at, end - at);
            at = end + 1;
        }
        for (const char* name : {"DUSK.BMP", "SUNSET.BMP"})
            pm::test::WriteFile(folder / name, BitmapEnv::PictureFor(name));
        AppScript script;
        script
            .Do([&] {
                CHAR sz[CCHMAXPATH_TAMRIND] = "";
                WinQueryWindowText(PathField(), sizeof sz, sz);
                EXPECT_EQ(std::string(sz), pattern);
                EXPECT_EQ(ListItems(), (std::vector<std::string>{"DUSK.BMP", "SUNSET.BMP"}));
            })
            .Steps({MakeStep(StepKind::SelectItem, kMainList, "SUNSET.BMP"), MakeStep(StepKind::Key, "Enter")})
            .Quit();
        env.Run(script);
        EXPECT_TRUE(ReadHost(env.Target()) == BitmapEnv::PictureFor("SUNSET.BMP")) << "SUNSET.BMP was not installed";
        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
        const HINI hini = PrfOpenProfile(NULLHANDLE, "C:\\OS2\\TAMRIND.INI");
        ASSERT_NE(hini, NULLHANDLE);
        UserProfile block{};
        ULONG cb = sizeof block;
        EXPECT_TRUE(PrfQueryProfileData(hini, "Tamrind", "User Profile Information", &block, &cb));
        PrfCloseProfile(hini);
        EXPECT_EQ(std::string(block.szFileSpec), pattern);
    }
}

// A pattern without a backslash is searched in the current folder, and the
// paths are the bare names, which name files of that folder too.
TEST(BitmapList, BarePatternResolvesAgainstTheCurrentFolder) {
    BitmapEnv env;
    env.Store({.fileSpec = "*.BMP"});
    env.AddBitmaps({"SAME.BMP"});  // in C:\BITMAPS: must not be taken
    pm::test::WriteFile(env.Work() / "SAME.BMP", TinyBitmap(0x00FF00));
    pm::test::WriteFile(env.Work() / "OTHER.BMP", TinyBitmap(0x0000FF));
    AppScript script;
    script.Do([] {
              EXPECT_EQ(ListItems(), (std::vector<std::string>{"OTHER.BMP", "SAME.BMP"}));
          })
        .Do([] { SelectItem("SAME.BMP"); })
        .Do([] { Post(IDM_SELECT); })
        .Quit();
    env.Run(script);
    EXPECT_EQ(ReadHost(env.Target()), TinyBitmap(0x00FF00));
}

// The paths come from the pattern of the last refresh, not from a
// later edit of the path field that was never confirmed.
TEST(BitmapList, UnconfirmedEditKeepsTheListedFolder) {
    BitmapEnv env;
    env.Store({});
    env.AddBitmaps({"A.BMP"});
    pm::test::WriteFile(env.Drive('C') / "OTHER" / "A.BMP", TinyBitmap(0xABCDEF));
    AppScript script;
    script.Do([] { SetPathField("C:\\OTHER\\*.BMP"); })
        .Do([] { SelectItem("A.BMP"); })
        .Do([] { Post(IDM_SELECT); })
        .Do([] { EXPECT_STREQ(MainState()->szFileSpec, "C:\\BITMAPS\\*.BMP"); })
        .Quit();
    env.Run(script);
    EXPECT_EQ(ReadHost(env.Target()), BitmapEnv::PictureFor("A.BMP"));
}

// Select and Delete with nothing selected: only the error alarm.
TEST(BitmapList, NothingSelectedSoundsTheAlarm) {
    for (USHORT idCommand : {IDM_SELECT, IDM_DELETE}) {
        SCOPED_TRACE(idCommand);
        BitmapEnv env;
        env.Store({.flOptions = OPT_LOG});
        env.AddBitmaps({"A.BMP", "B.BMP"});
        size_t cBefore = 0;
        std::string target;
        AppScript script;
        script.Do([&] { cBefore = CountAlarms(), target = ReadHost(env.Target()); })
            .Do([&] { Post(idCommand); })
            .Do([&] {
                const auto alarms = pm::win::Alarms();
                ASSERT_EQ(alarms.size(), cBefore + 1);
                EXPECT_EQ(alarms.back(), (ULONG)WA_ERROR);
                EXPECT_EQ(ListItems().size(), 2u);
            })
            .Quit();
        env.Run(script);
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_EQ(ReadHost(env.Target()), target);
        EXPECT_FALSE(fs::exists(env.Log()));
        EXPECT_TRUE(fs::exists(env.Bitmaps() / "A.BMP") && fs::exists(env.Bitmaps() / "B.BMP"));
    }
}

// A name that with its folder runs past 127 characters is carried whole:
// the installation copies and the deletion removes the file it names.
TEST(BitmapList, LongNameIsCarriedWhole) {
    const std::string name = std::string(150, 'L') + ".BMP";
    for (USHORT idCommand : {IDM_SELECT, IDM_DELETE}) {
        SCOPED_TRACE(idCommand);
        BitmapEnv env;
        env.Store({});
        env.AddBitmaps({name, std::string(127 - 11, 'L')});  // the 127-character cut of the path names this one
        AppScript script;
        script.Do([&] { SelectItem(name); }).Do([&] { Post(idCommand); });
        if (idCommand == IDM_DELETE) script.ExpectBox(name).Answer("OK");
        script.Quit();
        env.Run(script);
        if (idCommand == IDM_SELECT) {
            EXPECT_EQ(ReadHost(env.Target()), BitmapEnv::PictureFor(name));
        } else {
            EXPECT_FALSE(fs::exists(env.Bitmaps() / name));
            EXPECT_TRUE(fs::exists(env.Bitmaps() / std::string(127 - 11, 'L')));
        }
        EXPECT_EQ(BoxTexts().size(), idCommand == IDM_DELETE ? 1u : 0u);
    }
}

}  // namespace
}  // namespace pm::test

namespace pm::test {
namespace {

// Host names beyond ASCII, and the list items that stand for them: the
// letters code page 437 has as themselves, any other byte as "#HH".
struct ForeignName {
    const char* host;
    const char* item;
};
const ForeignName kForeignNames[] = {
    {"caf\xC3\xA9.bmp", "caf\x82.bmp"},
    {"na\xC3\xAFve \xC3\xBC"
     "ber.bmp",
     "na\x8Bve \x81"
     "ber.bmp"},
    {"\xE6\x97\xA5\xE6\x9C\xAC.bmp", "#E6#97#A5#E6#9C#AC.bmp"},  // two Japanese characters
    {"latin1 \xE9.bmp", "latin1 #E9.bmp"},                       // a byte that is not UTF-8
};

// Each item is clicked in the list as a user clicks it, installed, and then
// deleted: both reach the very file the item stands for.
TEST(BitmapList, NamesBeyondAsciiAreShownInstalledAndDeleted) {
    for (const ForeignName& n : kForeignNames) {
        SCOPED_TRACE(n.item);
        BitmapEnv env;
        env.Store({});
        for (const ForeignName& each : kForeignNames) env.AddBitmaps({each.host});
        // In the list's order, where an accented letter sorts as its plain one.
        const std::vector<std::string> items = {"#E6#97#A5#E6#9C#AC.bmp", "caf\x82.bmp", "latin1 #E9.bmp",
                                                "na\x8Bve \x81"
                                                "ber.bmp"};
        std::vector<std::string> left = items;
        std::erase(left, n.item);
        AppScript script;
        script.Do([&] { EXPECT_EQ(ListItems(), items); })
            .Step1(StepKind::SelectItem, kMainList, n.item)
            .Do([] { Post(IDM_SELECT); })
            .Do([&] { EXPECT_EQ(ReadHost(env.Target()), BitmapEnv::PictureFor(n.host)); })
            .Step1(StepKind::SelectItem, kMainList, n.item)
            .Do([] { Post(IDM_DELETE); })
            .ExpectBox(std::string("C:\\BITMAPS\\") + n.item + "\n\n")
            .Answer("OK")
            .Do([&] { EXPECT_EQ(ListItems(), left); })
            .Quit();
        env.Run(script);
        const std::vector<std::string> boxes = BoxTexts();
        EXPECT_EQ(boxes.size(), 1u) << "only the confirmation: " << (boxes.empty() ? "" : boxes.back());
        for (const ForeignName& each : kForeignNames)
            EXPECT_EQ(fs::exists(env.Bitmaps() / each.host), &each != &n) << each.item;
    }
}

}  // namespace
}  // namespace pm::test
