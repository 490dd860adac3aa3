// Unpacking compressed bitmaps through the test's command processor: the
// settings and extensions that start it, the command lines it receives, its
// failures, and names that must reach it as one argument or not at all.
#include "TestProcessor.h"

namespace pm::test {
namespace {

// The path named by the last log line.
std::string LoggedPath(const fs::path& log) {
    const std::string text = pm::test::ReadFile(log);
    const size_t at = text.rfind(" selected at ");
    if (at == std::string::npos) return "(no log line)";
    const size_t start = text.rfind("\r\n", at);
    return text.substr(start == std::string::npos ? 0 : start + 2, at - (start == std::string::npos ? 0 : start + 2));
}

struct UnpackCase {
    const char* what;
    USHORT idDecompressor;
    const char* spec;
    const char* file;  // made on drive C (or, without a folder part, in the current folder)
    // The processor's arguments; "<dir>" stands for the unpacking folder. None: no run.
    std::vector<std::string> args;
    const char* configSys = kComspec;
    const char* dirBase = "C:\\OS2\\TEMP\\";
};

constexpr char kZip[] = "C:\\BITMAPS\\SUNSET.ZIP";

// Every row installs its file by hand with the log on. A run that unpacks
// installs the unpacked bitmap and logs its path; without a run the file
// itself is installed and logged. Whatever lies beside the archive (here a
// bitmap of the archive's base name) keeps its bytes.
TEST(Unpack, SettingsExtensionsAndNames) {
    const std::vector<UnpackCase> cases = {
        {"None", ID_DECOMP_NONE, "C:\\BITMAPS\\*", "BITMAPS/SUNSET.ZIP", {}},
        {"any other setting is None", 600, "C:\\BITMAPS\\*", "BITMAPS/SUNSET.ZIP", {}},
        {"PKUNZIP2 takes a plain bitmap too",
         ID_DECOMP_PKUNZIP2,
         "C:\\BITMAPS\\*",
         "BITMAPS/PLAIN.BMP",
         {"/c", "PKUNZIP2", "-o", "C:\\BITMAPS\\PLAIN.BMP", "<dir>"}},
        {"UNSQZ2 with its switches last",
         ID_DECOMP_UNSQZ2,
         "C:\\BITMAPS\\*",
         "BITMAPS/SUNSET.ZIP",
         {"/c", "UNSQZ2", kZip, "<dir>", "/r/x"}},
        {"AUTO ZIP", ID_DECOMP_AUTO, "C:\\BITMAPS\\*", "BITMAPS/SUNSET.ZIP", {"/c", "PKUNZIP2", "-o", kZip, "<dir>"}},
        {"AUTO RAM",
         ID_DECOMP_AUTO,
         "C:\\BITMAPS\\*",
         "BITMAPS/SUNSET.RAM",
         {"/c", "UNSQZ2", "C:\\BITMAPS\\SUNSET.RAM", "<dir>", "/r/x"}},
        {"AUTO lower case", ID_DECOMP_AUTO, "C:\\BITMAPS\\*", "BITMAPS/sunset.zip", {}},
        {"AUTO mixed case", ID_DECOMP_AUTO, "C:\\BITMAPS\\*", "BITMAPS/SUNSET.Zip", {}},
        {"AUTO longer extension", ID_DECOMP_AUTO, "C:\\BITMAPS\\*", "BITMAPS/SUNSET.ZIPX", {}},
        {"AUTO BMP", ID_DECOMP_AUTO, "C:\\BITMAPS\\*", "BITMAPS/SUNSET.BMP", {}},
        {"AUTO dot only in a folder name", ID_DECOMP_AUTO, "C:\\PIC.ZIP\\*", "PIC.ZIP/SUNSET", {}},
        {"PKUNZIP2 dot only in a folder name",
         ID_DECOMP_PKUNZIP2,
         "C:\\PIC.DIR\\*",
         "PIC.DIR/SUNSET",
         {"/c", "PKUNZIP2", "-o", "C:\\PIC.DIR\\SUNSET", "<dir>"}},
        {"no dot at all", ID_DECOMP_PKUNZIP2, "C:\\BITMAPS\\*", "BITMAPS/SUNSET", {}},
        {"bare name", ID_DECOMP_AUTO, "*.ZIP", "SUNSET.ZIP", {"/c", "PKUNZIP2", "-o", "SUNSET.ZIP", "<dir>"}},
        {"CMD.EXE along PATH when COMSPEC names a folder",
         ID_DECOMP_AUTO,
         "C:\\BITMAPS\\*",
         "BITMAPS/SUNSET.ZIP",
         {"/c", "PKUNZIP2", "-o", kZip, "<dir>"},
         "SET COMSPEC=C:\\TOOLS\nSET PATH=C:\\NOWHERE;C:\\TOOLS\n"},
        {"under TMP of the environment",
         ID_DECOMP_AUTO,
         "C:\\BITMAPS\\*",
         "BITMAPS/SUNSET.ZIP",
         {"/c", "PKUNZIP2", "-o", kZip, "<dir>"},
         "SET COMSPEC=C:\\TOOLS\\TESTCMD.EXE\nSET TMP=C:\\SCRATCH\\\n",
         "C:\\SCRATCH\\"},
        // Names the command processor could read as more than one command:
        // each reaches the processor as one argument, and nothing else runs.
        {"blanks",
         ID_DECOMP_AUTO,
         "C:\\BITMAPS\\*",
         "BITMAPS/MY  SUNSET.ZIP",
         {"/c", "PKUNZIP2", "-o", "C:\\BITMAPS\\MY  SUNSET.ZIP", "<dir>"}},
        {"ampersand and semicolon",
         ID_DECOMP_AUTO,
         "C:\\BITMAPS\\*",
         "BITMAPS/A&touch PWNED;touch PWNED.ZIP",
         {"/c", "PKUNZIP2", "-o", "C:\\BITMAPS\\A&touch PWNED;touch PWNED.ZIP", "<dir>"}},
        {"command substitution",
         ID_DECOMP_AUTO,
         "C:\\BITMAPS\\*",
         "BITMAPS/$(touch PWNED)`touch PWNED`.ZIP",
         {"/c", "PKUNZIP2", "-o", "C:\\BITMAPS\\$(touch PWNED)`touch PWNED`.ZIP", "<dir>"}},
    };
    for (const UnpackCase& c : cases) {
        SCOPED_TRACE(c.what);
        UnpackEnv env(c.configSys);
        env.Store({.fileSpec = c.spec, .flOptions = OPT_LOG, .idDecompressor = c.idDecompressor});
        const fs::path file =
            std::string(c.file).find('/') == std::string::npos ? env.Work() / c.file : env.Drive('C') / c.file;
        const std::string item = file.filename().string();
        pm::test::WriteFile(file, BitmapEnv::PictureFor(item));
        const fs::path beside = file.parent_path() / (file.stem().string() + ".BMP");
        if (beside != file) pm::test::WriteFile(beside, "kept");
        AppScript script;
        script.Do([&] { SelectItem(item); }).Do([] { Post(IDM_SELECT); }).Quit();
        env.Run(script);

        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
        EXPECT_EQ(pm::test::ReadFile(file), BitmapEnv::PictureFor(item));
        if (beside != file) {
            EXPECT_EQ(pm::test::ReadFile(beside), "kept");
        }
        EXPECT_FALSE(fs::exists(env.Work() / "PWNED") || fs::exists(env.Root() / "PWNED"));
        env.ExpectNoUnpackFolders();
        const auto runs = env.Runs();
        if (c.args.empty()) {
            EXPECT_TRUE(runs.empty()) << runs.size();
            EXPECT_EQ(ReadHost(env.Target()), BitmapEnv::PictureFor(item));
            const std::string selected = std::string(c.spec).find('\\') == std::string::npos
                                             ? item
                                             : std::string(c.spec, std::strrchr(c.spec, '\\') + 1) + item;
            EXPECT_EQ(LoggedPath(env.Log()), selected);
            continue;
        }
        ASSERT_EQ(runs.size(), 1u);
        const std::vector<std::string>& args = runs[0];
        ASSERT_EQ(args.size(), c.args.size()) << testing::PrintToString(args);
        std::string dir;
        for (size_t i = 0; i < args.size(); ++i) {
            if (c.args[i] == "<dir>") {
                dir = args[i];
                EXPECT_EQ(dir.rfind(c.dirBase, 0), 0u) << dir;
                EXPECT_GT(dir.size(), std::strlen(c.dirBase)) << dir;
                EXPECT_EQ(dir.back(), '\\') << dir;
            } else {
                EXPECT_EQ(args[i], c.args[i]) << i;
            }
        }
        EXPECT_EQ(ReadHost(env.Target()), kUnpacked);
        // The log names the unpacked bitmap, which is gone by now.
        EXPECT_EQ(LoggedPath(env.Log()), dir + file.stem().string() + ".BMP");
    }
}

// A failed unpacking shows its status and the installation goes on with the
// selected file under its own path.
TEST(Unpack, FailureShowsItsStatusAndInstallsTheFileItself) {
    struct Case {
        const char* what;
        const char* configSys;
        const char* mode;
        const char* file;
        const char* program;
        int rc;
        bool fRuns;
    } cases[] = {
        {"status", kComspec, "exit 7", "SUNSET.ZIP", "PKUNZIP2", 7, true},
        {"status of UNSQZ2", kComspec, "exit 255", "SUNSET.RAM", "UNSQZ2", 255, true},
        {"killed", kComspec, "signal KILL", "SUNSET.ZIP", "PKUNZIP2", 99, true},
        {"trapped", kComspec, "signal SEGV", "SUNSET.ZIP", "PKUNZIP2", 99, true},
        {"no command processor", "SET COMSPEC=C:\\NONE.EXE\nSET PATH=C:\\NOWHERE\n", "", "SUNSET.ZIP", "PKUNZIP2", -1,
         false},
        {"no COMSPEC and no PATH", "SET COMSPEC=\nSET PATH=\n", "", "SUNSET.ZIP", "PKUNZIP2", -1, false},
        {"a percent sign is refused", kComspec, "", "A%PATH%.ZIP", "PKUNZIP2", 123, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnpackEnv env(c.configSys, c.mode);
        env.Store({.fileSpec = "C:\\BITMAPS\\*", .flOptions = OPT_LOG, .idDecompressor = ID_DECOMP_AUTO});
        pm::test::WriteFile(env.Bitmaps() / c.file, BitmapEnv::PictureFor(c.file));
        const std::string path = std::string("C:\\BITMAPS\\") + c.file;
        const std::string text = "Error RC " + std::to_string(c.rc) + " de-compressing " + path + " with " + c.program;
        AppScript script;
        script.Do([&] { SelectItem(c.file); }).Do([] { Post(IDM_SELECT); }).ExpectBox(text).Answer("OK").Quit();
        env.Run(script);

        const auto boxes = pm::win::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        ExpectBoxRecord(boxes[0], text, "De-Compress Bitmap - Error", IDMB_DECOMPRESS_ERROR);
        EXPECT_EQ(env.Runs().size(), c.fRuns ? 1u : 0u);
        EXPECT_EQ(ReadHost(env.Target()), BitmapEnv::PictureFor(c.file));
        EXPECT_EQ(LoggedPath(env.Log()), path);
        env.ExpectNoUnpackFolders();
    }
}

// Names no listing can hold (the file system refuses these characters), handed
// to the unpacking directly: a pipe reaches the processor intact; a double
// quote or a control character is refused before any program starts.
TEST(Unpack, NamesThatQuotingCannotCarryAreRefused) {
    struct Case {
        std::string path;
        bool fRuns;
    } cases[] = {
        {"C:\\BITMAPS\\A|touch PWNED.ZIP", true},
        {"C:\\BITMAPS\\A\" & touch PWNED & \".ZIP", false},
        {"C:\\BITMAPS\\A\x01"
         "B.ZIP",
         false},
        {"C:\\BITMAPS\\A\tB.ZIP", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.path));
        UnpackEnv env(kComspec, "record");
        env.Store({});
        BOOL fUnpacked = TRUE;
        bool fReturned = false;
        UnpackedBitmap unpacked{};
        CHAR szPath[CCHSELECTEDPATH];
        std::snprintf(szPath, sizeof szPath, "%s", c.path.c_str());
        AppScript script;
        script.Do([&] {
            fUnpacked = UnpackBitmap(MainClient(), ID_DECOMP_AUTO, szPath, sizeof szPath, &unpacked);
            fReturned = true;
        });
        if (!c.fRuns) script.ExpectBox("Error RC 123 de-compressing").Answer("OK");
        script.Do([&] {
            ASSERT_TRUE(fReturned);
            RemoveUnpackedBitmap(&unpacked);
        });
        script.Quit();
        env.Run(script);

        const auto runs = env.Runs();
        EXPECT_FALSE(fs::exists(env.Work() / "PWNED") || fs::exists(env.Root() / "PWNED"));
        env.ExpectNoUnpackFolders();
        if (c.fRuns) {
            EXPECT_TRUE(fUnpacked);
            ASSERT_EQ(runs.size(), 1u);
            ASSERT_EQ(runs[0].size(), 5u);
            EXPECT_EQ(runs[0][3], c.path);
            EXPECT_TRUE(BoxTexts().empty());
        } else {
            EXPECT_FALSE(fUnpacked);
            EXPECT_TRUE(unpacked.fFailed);
            EXPECT_STREQ(szPath, c.path.c_str());
            EXPECT_TRUE(runs.empty());
            ASSERT_EQ(BoxTexts().size(), 1u);
            EXPECT_EQ(BoxTexts()[0], "Error RC 123 de-compressing " + c.path + " with PKUNZIP2");
        }
    }
}

}  // namespace
}  // namespace pm::test
