// The resource compiler on small scripts: what it writes, what the loaders
// read back, and how it reports bad scripts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

#include "Compiler.h"
#include "Picture.h"
#include "pmwin.h"
#include "res/Resources.h"
#include "support/RunBuilt.h"

namespace fs = std::filesystem;

namespace {

// The name given here is what error messages start with, hence the "test.rc:" prefixes in the
// table of bad scripts.
pmrc::Result Compile(const std::string& text, const pmrc::Options& options = {}) {
    return pmrc::CompileText(text, "test.rc", options);
}

// Registers blobs under a module of their own; the registry keeps pointers,
// so the blobs and the tables live as long as the test program.
HMODULE Register(const std::vector<pmrc::Resource>& resources) {
    static HMODULE next = 0x7C00;
    // Deques, because adding at the end leaves earlier elements where they are; pointers already
    // handed to the registry stay valid when a later test registers more.
    static std::deque<std::vector<uint8_t>> blobs;
    static std::deque<std::vector<pm::res::ResourceEntry>> tables;
    auto& table = tables.emplace_back();
    for (const auto& r : resources) {
        auto& b = blobs.emplace_back(r.data);
        table.push_back({r.type, r.id, b.data(), b.size()});
    }
    // RegisterModule gets a pointer and no count, so this all-zero entry marks the end of the
    // table. It cannot be mistaken for a resource, since the compiler refuses id 0.
    table.push_back({0, 0, nullptr, 0});
    pm::res::RegisterModule(next, table.data());
    // Each call uses up one handle (0x7C00, then 0x7C01), so tests may reuse resource ids without
    // meeting each other's tables.
    return next++;
}

// Compiles a dialog and reads it back through the loader, so that both sides must agree on the
// binary layout. The script mixes hexadecimal and bracketed defines, negative numbers, a built-in
// and a named class, and control data.
TEST(Pmrc, DialogRoundTripsThroughTheLoader) {
    auto r = Compile(R"(#define IDD 77
#define IDC_NAME (0x10)
CODEPAGE 850
DLGTEMPLATE IDD FOCUS IDC_NAME
BEGIN
    DIALOG "Title", IDD, 1, 2, 100, 50, WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU
    {
        CONTROL "Name:", -1, 4, 30, 40, 8, WC_STATIC, SS_TEXT | DT_LEFT
        CONTROL "", IDC_NAME, 50, 30, 40, 8, WC_ENTRYFIELD, ES_MARGIN | WS_TABSTOP CTLDATA 8, 32, 0, 32
        CONTROL "x", 5, -3, 0, 10, 10, "Custom Class", 0
    }
END
)");
    ASSERT_TRUE(r.ok) << r.error;
    HMODULE hmod = Register(r.resources);
    pm::res::DialogTemplate t;
    ASSERT_TRUE(pm::res::LoadDialog(hmod, 77, &t));
    EXPECT_EQ(t.codepage, 850u);
    EXPECT_EQ(t.idFocus, 0x10u);
    EXPECT_EQ(t.frame.className, "#1");
    EXPECT_EQ(t.frame.text, "Title");
    EXPECT_EQ(t.frame.style, WS_VISIBLE | FS_DLGBORDER);
    // The frame's control data holds the creation flags as four bytes, low byte first:
    // FCF_TITLEBAR (1) with FCF_SYSMENU (2) gives 3.
    EXPECT_EQ((std::vector<uint8_t>{0x03, 0, 0, 0}), t.frame.ctlData);
    ASSERT_EQ(t.frame.children.size(), 3u);
    // Ids are 16 bits wide and unsigned here, so the -1 of the script reads back as 0xFFFF.
    // Coordinates keep their sign, as the x of -3 below shows.
    EXPECT_EQ(t.frame.children[0].id, 0xFFFFu);
    // A built-in class comes back as "#" and its number, a class named by a string as that string.
    EXPECT_EQ(t.frame.children[0].className, "#5");
    EXPECT_EQ(t.frame.children[1].className, "#6");
    // Each CTLDATA number takes two bytes, low byte first: 8, 32, 0, 32 becomes 8 0, 32 0, 0 0, 32
    // 0.
    EXPECT_EQ((std::vector<uint8_t>{8, 0, 32, 0, 0, 0, 32, 0}), t.frame.children[1].ctlData);
    EXPECT_EQ(t.frame.children[2].className, "Custom Class");
    EXPECT_EQ(t.frame.children[2].x, -3);
}

// A header is read for its #define lines only.
TEST(Pmrc, HeaderGivesOnlyItsNumericDefines) {
    // The process id in the name keeps test programs running at the same time out of each other's
    // files.
    fs::path dir = fs::temp_directory_path() / ("pmrc-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The macro with a parameter, the string define, the struct and the conditional include must
    // all be passed over without an error. Only ID_A and ID_B are needed by the menu script.
    std::ofstream(dir / "ids.h") << "#pragma once\n#define ID_A 0x20\n#define ID_B (ID_A + 1)\n"
                                    "#define MACRO(x) ((x) * 2)\n#define TEXT \"s\"\n"
                                    "struct S { char a[ID_A]; };  // not a resource line\n"
                                    "#ifdef __cplusplus\n#include <vector>\n#endif\n";
    std::ofstream(dir / "menu.rc") << "MENU ID_B\nBEGIN\n MENUITEM \"~A\", ID_A\nEND\n";
    // main.rc is never written to disk: its text is passed in, and its path supplies the folder in
    // which the two includes are found.
    auto r = pmrc::CompileText("#include \"ids.h\"\n#include \"menu.rc\"\n", dir / "main.rc", {});
    // Removed before the first ASSERT, which would leave the function on failure and the folder
    // behind. The result no longer needs the files.
    fs::remove_all(dir);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.resources.size(), 1u);
    // ID_B is worked out from the other define: 0x20 + 1 = 0x21.
    EXPECT_EQ(r.resources[0].id, 0x21u);
    HMODULE hmod = Register(r.resources);
    pm::res::MenuTemplate m;
    ASSERT_TRUE(pm::res::LoadMenu(hmod, 0x21, &m));
    ASSERT_EQ(m.items.size(), 1u);
    EXPECT_EQ(m.items[0].id, 0x20);
    EXPECT_EQ(r.inputs.size(), 2u) << "ids.h and menu.rc";
}

struct BadScript {
    std::string script;
    const char* where;    // file and line the message must start with
    const char* message;  // part of the message
};

TEST(Pmrc, BadScriptsAreRefusedWithTheirLine) {
    // Longer than the 255 bytes that common file systems allow for one name, so opening it fails
    // with the system's own "File name too long".
    const std::string longName(300, 'n');
    // The line expected is the one where the fault is met, counted from 1: in the first script the
    // comma is missing on the third line. The scripts with thousands of brackets or minus signs
    // check that nesting is limited before recursion could use up the stack, and the last one adds
    // 1 to the largest signed 64-bit number.
    const BadScript cases[] = {
        {"MENU 1\nBEGIN\n  MENUITEM \"a\" 2\nEND\n", "test.rc:3:", "',' expected"},
        {"\n\nMENU 1\nBEGIN\n  MENUITEM \"a\", NOSUCH\nEND\n", "test.rc:5:", "unknown name 'NOSUCH'"},
        {"ACCELTABLE 5\nBEGIN\n  \"ab\", 1, ALT\nEND\n", "test.rc:3:", "one character"},
        {"HELPTABLE 1\nBEGIN\nEND\nHELPTABLE 1\nBEGIN\nEND\n", "test.rc:4:", "defined twice"},
        {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"\", 1, 0, 0, 10, 10\n BEGIN\n  CONTROL \"\", 1, 0, 0, 1, 1, 5, 0\n "
         "END\nEND\n",
         "test.rc:5:", "a class is a string or a WC_* value"},
        {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"\", 1, 0, 40000, 10, 10\n BEGIN\n END\nEND\n",
         "test.rc:3:", "y out of range"},
        {"MENU 1\nBEGIN\n  MENUITEM \"a\", 1\n", "test.rc:3:", "END expected before the end"},
        {"#include \"missing.rc\"\n", "test.rc:1:", "cannot find include file"},
        {"STRINGTABLE\n", "test.rc:1:", "unknown statement 'STRINGTABLE'"},
        {"MENU 1 BEGIN MENUITEM \"unterminated, 1 END\n", "test.rc:1:", "unterminated string"},
        {"CODEPAGE 0\n", "test.rc:1:", "bad code page"},
        {"MENU 0\nBEGIN\nEND\n", "test.rc:1:", "resource id out of range"},
        {"BITMAP 1 \"nowhere.xpm\"\n", "test.rc:1:", "cannot read picture"},
        // A comment left open is reported at the line where it began.
        {"MENU 1\nBEGIN\nEND\n/* never closed\n\n", "test.rc:4:", "comment not closed"},
        {"MENU 1 BEGIN END /* never closed", "test.rc:1:", "comment not closed"},
        {"\n#include \"" + longName + "\"\n", "test.rc:2:", "File name too long"},
        {"\n\nBITMAP 1 \"" + longName + ".xpm\"\n", "test.rc:3:", "File name too long"},
        {"ICON 1 \"./" + longName + "\"\n", "test.rc:1:", "File name too long"},
        {"BITMAP 1 \"a.xpm\\0b\"\n", "test.rc:1:", "no zero character"},
        {"MENU 1\nBEGIN\n MENUITEM \"a\", " + std::string(100000, '(') + "1\nEND\n", "test.rc:3:", "nested too deep"},
        {"MENU 1\nBEGIN\n MENUITEM \"a\", " + std::string(50000, '-') + "1\nEND\n", "test.rc:3:", "nested too deep"},
        {"MENU 0x7FFFFFFFFFFFFFFF + 1\nBEGIN\nEND\n", "test.rc:1:", "resource id out of range"},
    };
    for (const auto& c : cases) {
        // Cut to 80 characters because some scripts are up to 100000 characters long.
        SCOPED_TRACE(c.script.substr(0, 80));
        auto r = Compile(c.script);
        EXPECT_FALSE(r.ok);
        // rfind with position 0 can match only at the very start, so this tests for a prefix.
        EXPECT_EQ(r.error.rfind(c.where, 0), 0u) << r.error;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    }
}

// Letters keep their case, and a quoted key without CHAR still gets AF_CHAR, as the second entry
// shows. The entries must also come back in script order, since they are compared by index.
TEST(Pmrc, AcceleratorKeysAreStoredAsWritten) {
    auto r = Compile(
        "ACCELTABLE 9\nBEGIN\n \"O\", 1, CHAR, ALT\n \"o\", 1, ALT\n VK_F3, 7, VIRTUALKEY, SHIFT\n"
        " VK_F4, SC_CLOSE, VIRTUALKEY, ALT, SYSCOMMAND\nEND\n");
    ASSERT_TRUE(r.ok) << r.error;
    pm::res::AccelTemplate t;
    ASSERT_TRUE(pm::res::LoadAccel(Register(r.resources), 9, &t));
    ASSERT_EQ(t.entries.size(), 4u);
    const pm::res::AccelEntry want[] = {{AF_CHAR | AF_ALT, 'O', 1},
                                        {AF_CHAR | AF_ALT, 'o', 1},
                                        {AF_VIRTUALKEY | AF_SHIFT, VK_F3, 7},
                                        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F4, SC_CLOSE}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(t.entries[i].fs, want[i].fs) << i;
        EXPECT_EQ(t.entries[i].key, want[i].key) << i;
        EXPECT_EQ(t.entries[i].cmd, want[i].cmd) << i;
    }
}

// A 3 x 2 picture of three colours: every pel lands in its place, bottom
// row first, rows padded to four bytes.
TEST(Pmrc, XpmBecomesABitmapArrayPelByPel) {
    const char* xpm =
        "/* XPM */ static const char* p[] = {\"3 2 3 1\", \"a c #FF0000\", \"b c #00FF00\","
        " \"c c #0000FF\", \"abc\", \"cba\"};";
    pmrc::Picture pic;
    std::string error;
    ASSERT_TRUE(pmrc::ParseXpm(xpm, &pic, &error)) << error;
    std::vector<uint8_t> out;
    ASSERT_TRUE(pmrc::EncodeBitmapArray(pic, &out, &error)) << error;
    // 92 bytes of headers, 16 palette entries of 4 bytes, 2 rows of 4 bytes.
    ASSERT_EQ(out.size(), 92u + 64u + 8u);
    // One bit tells only two colours apart, so three take 4 bits per pel. That depth has 16
    // palette entries, the 64 bytes counted above, although only three are used.
    EXPECT_EQ(out[14 + 28], 4) << "3 colours need 4 bits";
    EXPECT_EQ(out[92 + 0], 0x00);  // palette entry 0 is blue, green, red, 0
    EXPECT_EQ(out[92 + 2], 0xFF);
    // Colours are numbered in the order the picture defines them: entry 1 is b, green, whose FF is
    // the second byte of its four.
    EXPECT_EQ(out[92 + 4 + 1], 0xFF);
    const uint8_t* rows = out.data() + 92 + 64;
    // Two pels share a byte, the left one in the high half. "cba" is 2, 1, 0, which gives 0x21 and
    // then 0x00; "abc" is 0, 1, 2, which gives 0x01 and 0x20. A row needs two bytes and is padded
    // to four, so the second starts at rows[4].
    EXPECT_EQ(rows[0], 0x21) << "bottom row \"cba\"";
    EXPECT_EQ(rows[1], 0x00);
    EXPECT_EQ(rows[4], 0x01) << "top row \"abc\"";
    EXPECT_EQ(rows[5], 0x20);
}

// The cases are bare quoted strings, since the parser does not insist on the C declaration around
// them. A refusal must also leave a text in error.
TEST(Pmrc, BadPicturesAreRefused) {
    const char* cases[] = {
        "\"2 1 1 1\", \"a c #000000\", \"aaa\"",  // row too long
        "\"2 1 1 1\", \"a c #000000\", \"ab\"",   // undefined colour
        "\"2 1 1 1\", \"a c #00000\", \"aa\"",    // bad colour
        "\"2 2 1 1\", \"a c #000000\", \"aa\"",   // rows missing
        "\"0 1 1 1\", \"a c #000000\", \"\"",     // no width
    };
    for (const char* c : cases) {
        pmrc::Picture pic;
        std::string error;
        EXPECT_FALSE(pmrc::ParseXpm(c, &pic, &error)) << c;
        EXPECT_FALSE(error.empty()) << c;
    }
    pmrc::Picture pic;
    std::string error;
    // "None" is a valid colour to the parser, so this step has to succeed; the refusal comes from
    // the encoder.
    ASSERT_TRUE(pmrc::ParseXpm("\"1 1 1 1\", \"a c None\", \"a\"", &pic, &error)) << error;
    std::vector<uint8_t> out;
    EXPECT_FALSE(pmrc::EncodeBitmapArray(pic, &out, &error)) << "a bitmap has no transparent colour";
}

}  // namespace

// The program itself: a bad script ends it with status 1 and one message
// naming the file and the line, never with an abort.
TEST(Pmrc, TheProgramRefusesBadScriptsWithStatusOne) {
    const fs::path dir = fs::temp_directory_path() / ("pmrc-run-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string longName(300, 'n');
    const struct {
        std::string script;
        const char* message;
    } cases[] = {
        {"MENU 1\nBEGIN\nEND\n/* open\n", "bad.rc:4: comment not closed"},
        {"#include \"" + longName + "\"\n", "bad.rc:1: "},
        {"BITMAP 1 \"" + longName + "\"\n", "bad.rc:1: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Opening the stream empties the file, so each case replaces the script before it, and the
        // stream is closed before the program starts.
        std::ofstream(dir / "bad.rc") << c.script;
        const pm::test::RunOutcome run = pm::test::RunBuilt(
            {.program = "pmrc", .args = {(dir / "bad.rc").string(), "-o", (dir / "out.cpp").string()}});
        EXPECT_EQ(run.status, 1) << run.err;
        // The program is given the full path, but its message names the file without the folder.
        EXPECT_EQ(run.err.rfind(std::string("pmrc: ") + c.message, 0), 0u) << run.err;
        EXPECT_FALSE(fs::exists(dir / "out.cpp")) << "no output for a bad script";
    }
    fs::remove_all(dir);
}
