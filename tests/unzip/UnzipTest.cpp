// Tamrind unpacking through the prefix's own command processor and PKUNZIP2:
// a ZIP of a bitmap installs with AUTO; a damaged or escaping archive, and
// UNSQZ2 that the system does not have, show their status in the
// De-Compress box, and nothing is written outside the unpacking folder.
#include "bitmaps/BitmapEnv.h"
#include "tools/ZipMaker.h"

namespace pm::test {
namespace {

// The prefix's names, without those an installation may change: the
// unpacking folders, the bitmap folder (the target and the samples the
// desktop lays out at its first start), the profiles and the log; and the
// platform's own cache of facts about the host (the system font's file),
// which the first text drawn in a new prefix writes.
std::set<std::string> Untouched(const fs::path& root) {
    std::set<std::string> names = pm::test::TreeOf(root);
    std::erase_if(names, [](const std::string& n) {
        return n.rfind("drive_c/OS2/TEMP", 0) == 0 || n.rfind("drive_c/OS2/BITMAP", 0) == 0 || n.ends_with(".INI") ||
               n.ends_with(".LOG") ||
               // the font file's record, written at the first text drawn
               n == "cache" || n == "cache/system-font" ||
               // the desktop's last picture, kept when it shows one
               n == "cache/desktop-picture" ||
               // the running process's rendezvous socket, there while it lives
               (n.rfind("run/", 0) == 0 && n.ends_with(".sock"));
    });
    return names;
}

TEST(Unzip, ArchivesThroughTheSystemsPrograms) {
    const std::string bmp = BitmapEnv::PictureFor("SUNSET.BMP");
    struct Case {
        const char* what;
        const char* file;
        std::vector<pm::test::ZipEntry> entries;  // none: the bytes below
        std::string bytes;
        const char* box;            // none: the unpacked bitmap is installed
        const char* tmp = nullptr;  // TMP of CONFIG.SYS
    } cases[] = {
        {"a ZIP of a bitmap", "SUNSET.ZIP", {pm::test::File("SUNSET.BMP", bmp)}, "", nullptr},
        {"damaged",
         "BAD.ZIP",
         {},
         "PK\x03\x04 this is no archive",
         "Error RC 2 de-compressing C:\\BITMAPS\\BAD.ZIP with PKUNZIP2"},
        {"escaping names",
         "EVIL.ZIP",
         {pm::test::File("EVIL.BMP", bmp), pm::test::File("../../ESCAPED.BMP", bmp)},
         "",
         "Error RC 4 de-compressing C:\\BITMAPS\\EVIL.ZIP with PKUNZIP2"},
        {"a link",
         "LINK.ZIP",
         {pm::test::Symlink("LINK.BMP", "/etc/passwd")},
         "",
         "Error RC 4 de-compressing C:\\BITMAPS\\LINK.ZIP with PKUNZIP2"},
        {"a sub-folder beside the bitmap",
         "NESTED.ZIP",
         {pm::test::File("NESTED.BMP", bmp), pm::test::Folder("EXTRA/"),
          pm::test::File("EXTRA/DEEP/README.TXT", "read me")},
         "",
         nullptr},
        {"TMP names a missing folder", "SUNSET.ZIP", {pm::test::File("SUNSET.BMP", bmp)}, "", nullptr, "C:\\NOSUCH"},
        {"no UNSQZ2 on the system",
         "SUNSET.RAM",
         {},
         "squeezed",
         "Error RC 1 de-compressing C:\\BITMAPS\\SUNSET.RAM with UNSQZ2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitmapEnv env;
        env.Store({.fileSpec = "C:\\BITMAPS\\*", .idDecompressor = ID_DECOMP_AUTO});
        const fs::path file = env.Bitmaps() / c.file;
        if (c.entries.empty())
            pm::test::WriteFile(file, c.bytes);
        else
            ASSERT_TRUE(pm::test::WriteZip(file, c.entries));
        if (c.tmp) {
            std::ofstream(env.Drive('C') / "CONFIG.SYS", std::ios::app) << "SET TMP=" << c.tmp << "\r\n";
            pm::dos::SetPrefixForTesting(env.Root());  // the environment is read anew
            ASSERT_TRUE(pm::dos::EnsurePrefix());
        }
        const std::string archive = pm::test::ReadFile(file);
        const auto before = Untouched(env.Root());

        AppScript script;
        script.Do([&] { SelectItem(c.file); }).Do([] { Post(IDM_SELECT); });
        // After a failed unpacking the archive itself is installed, which the
        // desktop refuses as no bitmap.
        if (c.box) script.ExpectBox(c.box).Answer("OK").ExpectBox("Error setting new bitmap").Answer("OK");
        script.Quit();
        env.Run(script);

        if (c.box) {
            ASSERT_EQ(BoxTexts().size(), 2u);
            EXPECT_EQ(BoxTexts()[0], c.box);
        } else {
            EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
            EXPECT_TRUE(ReadHost(env.Target()) == bmp) << "the unpacked bitmap is installed";
        }
        EXPECT_TRUE(pm::test::ReadFile(file) == archive) << "the archive keeps its bytes";
        EXPECT_EQ(Untouched(env.Root()), before);
        const fs::path temp = env.Drive('C') / "OS2" / "TEMP";
        if (fs::exists(temp)) {
            EXPECT_TRUE(fs::is_empty(temp)) << testing::PrintToString(pm::test::TreeOf(temp));
        }
        if (c.tmp) {
            EXPECT_TRUE(fs::exists(temp)) << "unpacked under \\OS2\\TEMP";
        }
    }
}

}  // namespace
}  // namespace pm::test
