// Unpacking in the stand-alone build: a failed unpacking ends the
// installation with nothing changed; a successful one works in a directory
// of its own, with every name reaching the processor as one argument.
#include "StandaloneEnv.h"

namespace pm::test {
namespace {

struct FailureCase {
    const char* what;
    USHORT idDecompressor;
    const char* file;
    std::string bytes;
    const char* configSys;
    const char* mode;
    std::string text;  // of the box
    size_t cRuns;
};

// Whatever makes the unpacking fail, its box is the only thing that
// happens: target, desktop, list (with shuffle on) and log stay as they were.
TEST(Unpack, FailureEndsTheInstallation) {
    const std::vector<FailureCase> cases = {
        {"PKUNZIP2 with a plain bitmap", ID_DECOMP_PKUNZIP2, "PLAIN.BMP", TinyBitmap(0xABCDEF), kComspec, "",
         "Error RC 11 de-compressing C:\\BITMAPS\\PLAIN.BMP with PKUNZIP2", 1},
        {"UNSQZ2 fails", ID_DECOMP_UNSQZ2, "SUNSET.RAM", "RAM", kComspec, "exit 3",
         "Error RC 3 de-compressing C:\\BITMAPS\\SUNSET.RAM with UNSQZ2", 1},
        {"PKUNZIP2 killed", ID_DECOMP_PKUNZIP2, "SUNSET.ZIP", FakeZip("S"), kComspec, "signal KILL",
         "Error RC 99 de-compressing C:\\BITMAPS\\SUNSET.ZIP with PKUNZIP2", 1},
        {"no command processor", ID_DECOMP_PKUNZIP2, "SUNSET.ZIP", FakeZip("S"),
         "SET COMSPEC=C:\\NONE.EXE\nSET PATH=C:\\NOWHERE\n", "",
         "Error RC -1 de-compressing C:\\BITMAPS\\SUNSET.ZIP with PKUNZIP2", 0},
        {"a percent sign is refused", ID_DECOMP_PKUNZIP2, "A%PATH%.ZIP", FakeZip("A"), kComspec, "",
         "Error RC 123 de-compressing C:\\BITMAPS\\A%PATH%.ZIP with PKUNZIP2", 0},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        StandaloneEnv env(c.configSys, c.mode);
        env.Store(
            {.fileSpec = "C:\\BITMAPS\\*", .flOptions = OPT_SHUFFLE | OPT_LOG, .idDecompressor = c.idDecompressor});
        pm::test::WriteFile(env.Bitmaps() / c.file, c.bytes);
        pm::test::WriteFile(env.Bitmaps() / "OTHER.BMP", BitmapEnv::PictureFor("OTHER.BMP"));
        const std::string before = TinyBitmap(0x404040);
        pm::test::WriteFile(env.Target(), before);
        AppScript script;
        script.Do([&] { SelectItem(c.file); })
            .Do([] { Post(IDM_SELECT); })
            .ExpectBox(c.text)
            .Answer("OK")
            .Do([] { EXPECT_EQ(ListItems().size(), 2u); })
            .Quit();
        env.Run(script);
        const auto boxes = pm::win::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        ExpectBoxRecord(boxes[0], c.text, "De-Compress Bitmap - Error", IDMB_DECOMPRESS_ERROR);
        EXPECT_EQ(env.Runs().size(), c.cRuns);
        EXPECT_EQ(ReadHost(env.Target()), before);
        EXPECT_TRUE(ObjectRequests().empty());
        EXPECT_FALSE(fs::exists(env.Log()));
        EXPECT_EQ(ReadHost(env.Bitmaps() / c.file), c.bytes);
        env.ExpectNoUnpackFolders();
    }
}

struct SuccessCase {
    const char* what;
    USHORT idDecompressor;
    const char* file;
    std::vector<std::string> args;  // "<dir>" stands for the unpacking directory
    const char* configSys = kComspec;
    const char* dirBase = "C:\\OS2\\TEMP\\";
};

// The archive is unpacked into a fresh directory of the program's own, the
// bitmap there is installed and logged, and the directory goes again. Names
// the command processor could read as more than one command reach it whole.
TEST(Unpack, IntoADirectoryOfItsOwnWithEveryNameWhole) {
    const std::vector<SuccessCase> cases = {
        {"PKUNZIP2", ID_DECOMP_PKUNZIP2, "SUNSET.ZIP", {"/c", "PKUNZIP2", "-o", "C:\\BITMAPS\\SUNSET.ZIP", "<dir>"}},
        {"UNSQZ2", ID_DECOMP_UNSQZ2, "SUNSET.RAM", {"/c", "UNSQZ2", "C:\\BITMAPS\\SUNSET.RAM", "<dir>", "/r/x"}},
        {"under TMP",
         ID_DECOMP_PKUNZIP2,
         "SUNSET.ZIP",
         {"/c", "PKUNZIP2", "-o", "C:\\BITMAPS\\SUNSET.ZIP", "<dir>"},
         "SET COMSPEC=C:\\TOOLS\\TESTCMD.EXE\nSET TMP=C:\\SCRATCH\\\n",
         "C:\\SCRATCH\\"},
        {"blanks",
         ID_DECOMP_PKUNZIP2,
         "MY  SUNSET.ZIP",
         {"/c", "PKUNZIP2", "-o", "C:\\BITMAPS\\MY  SUNSET.ZIP", "<dir>"}},
        {"ampersand and semicolon",
         ID_DECOMP_PKUNZIP2,
         "A&touch PWNED;touch PWNED.ZIP",
         {"/c", "PKUNZIP2", "-o", "C:\\BITMAPS\\A&touch PWNED;touch PWNED.ZIP", "<dir>"}},
        {"command substitution",
         ID_DECOMP_UNSQZ2,
         "$(touch PWNED)`touch PWNED`.RAM",
         {"/c", "UNSQZ2", "C:\\BITMAPS\\$(touch PWNED)`touch PWNED`.RAM", "<dir>", "/r/x"}},
    };
    for (const SuccessCase& c : cases) {
        SCOPED_TRACE(c.what);
        StandaloneEnv env(c.configSys);
        env.Store({.fileSpec = "C:\\BITMAPS\\*", .flOptions = OPT_LOG, .idDecompressor = c.idDecompressor});
        pm::test::WriteFile(env.Bitmaps() / c.file, FakeZip(c.file));
        // A bitmap of the archive's base name beside it and in the shared
        // temporary folder: neither is the unpacked one, neither is touched.
        const std::string base = fs::path(c.file).stem().string() + ".BMP";
        pm::test::WriteFile(env.Bitmaps() / base, "beside");
        pm::test::WriteFile(env.Drive('C') / "OS2" / "TEMP" / base, "shared");
        AppScript script;
        script.Do([&] { SelectItem(c.file); }).Do([] { Post(IDM_SELECT); }).Quit();
        env.Run(script);

        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
        EXPECT_FALSE(fs::exists(env.Work() / "PWNED") || fs::exists(env.Root() / "PWNED"));
        EXPECT_EQ(ReadHost(env.Target()), kUnpacked);
        EXPECT_EQ(ReadHost(env.Bitmaps() / base), "beside");
        EXPECT_EQ(ReadHost(env.Drive('C') / "OS2" / "TEMP" / base), "shared");
        EXPECT_EQ(ReadHost(env.Bitmaps() / c.file), FakeZip(c.file));
        ASSERT_EQ(ObjectRequests().size(), 1u);
        const auto runs = env.Runs();
        ASSERT_EQ(runs.size(), 1u);
        ASSERT_EQ(runs[0].size(), c.args.size()) << testing::PrintToString(runs[0]);
        std::string dir;
        for (size_t i = 0; i < c.args.size(); ++i) {
            if (c.args[i] != "<dir>") {
                EXPECT_EQ(runs[0][i], c.args[i]) << i;
                continue;
            }
            dir = runs[0][i];
            EXPECT_EQ(dir.rfind(c.dirBase, 0), 0u) << dir;
            EXPECT_GT(dir.size(), std::strlen(c.dirBase) + 1) << dir;
        }
        EXPECT_EQ(ReadHost(env.Log()), dir + base + " selected at 9:05 on 2026/03/07\r\n");
        // Only the shared file is left in the temporary folders.
        for (const fs::path& folder : {env.Drive('C') / "OS2" / "TEMP", env.Drive('C') / "SCRATCH"})
            for (const auto& entry : fs::directory_iterator(folder))
                EXPECT_EQ(entry.path().filename(), base) << entry.path();
    }
}

}  // namespace
}  // namespace pm::test
