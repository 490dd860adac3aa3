/*
 * Checks the text side of the driver, with no window or message loop: scripts parsed into steps,
 * steps written back as script lines, and key names turned into input events. Most tests walk a
 * table of inputs and expected results. ParseScript and KeyEvents return false and fill in an
 * error text on bad input, and that text is compared word for word. The tests share no state and
 * can run in any order.
 */
#include <gtest/gtest.h>

#include "driver/Driver.h"
#include "driver/Keys.h"
#include "dos/Clock.h"
#include "pmwin.h"

using pm::driver::ParseScript;
using pm::driver::Step;
using pm::driver::StepKind;

namespace {

TEST(Script, ParsesEveryCommand) {
    const char* text =
        "# start\n"
        "clock 1993-12-31 23:59:00\n"
        "\n"
        "type \"*.BMP\"   # the path\n"
        "key Enter\r\n"
        "select 400/402 \"CASTLE.BMP\"\n"
        "rightclick 400/402\n"
        "menu \"~Select\"\n"
        "answer OK\n"
        "expect-box \"Error RC\"\n"
        "pass 90s\n"
        "pass 250ms\n"
        "screenshot /tmp/a.png\n"
        "contains TAMRIND.LOG \"say \\\"hi\\\"\"\n"
        "dump\n"
        "quit";
    std::vector<Step> steps;
    std::string error;
    ASSERT_TRUE(ParseScript(text, &steps, &error)) << error;
    // Expected step: b is empty for commands with one argument, and both are empty for those
    // without any.
    struct Want {
        StepKind kind;
        const char* a;
        const char* b;
        int line;
    };
    // clang-format off
    const Want want[] = {
        {StepKind::Clock, "1993-12-31", "23:59:00", 2}, {StepKind::Type, "*.BMP", "", 4},
        {StepKind::Key, "Enter", "", 5},               {StepKind::SelectItem, "400/402", "CASTLE.BMP", 6},
        {StepKind::RightClick, "400/402", "", 7},      {StepKind::Menu, "~Select", "", 8},
        {StepKind::Answer, "OK", "", 9},               {StepKind::ExpectBox, "Error RC", "", 10},
        {StepKind::Pass, "90s", "", 11},               {StepKind::Pass, "250ms", "", 12},
        {StepKind::Screenshot, "/tmp/a.png", "", 13},  {StepKind::FileContains, "TAMRIND.LOG", "say \"hi\"", 14},
        {StepKind::Dump, "", "", 15},                  {StepKind::Quit, "", "", 16},
    };
    // clang-format on
    ASSERT_EQ(steps.size(), std::size(want));
    // The sizes were asserted equal first, as this loop indexes want by the steps' count.
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].kind, want[i].kind) << "step " << i;
        EXPECT_EQ(steps[i].a, want[i].a) << "step " << i;
        EXPECT_EQ(steps[i].b, want[i].b) << "step " << i;
        EXPECT_EQ(steps[i].line, want[i].line) << "step " << i;
    }
    // Date and time stay apart in a and b as written, and ms holds the two combined.
    EXPECT_EQ(steps[0].ms, pm::clock::LocalMsFromDate(1993, 12, 31, 23, 59, 0, 0));
    // Steps 8 and 9 are the two pass lines: 90 s x 1000 = 90000 ms, and 250 ms as it stands.
    EXPECT_EQ(steps[8].ms, 90000);
    EXPECT_EQ(steps[9].ms, 250);
}

// A script is UTF-8: what it types and looks for comes in code page 437,
// as the program sees it; host paths, and texts of host files, keep their bytes.
TEST(Script, TextsComeInTheCodePage) {
    const char* text =
        "type caf\xC3\xA9\n"
        "select 400/402 \"na\xC3\xAFve.bmp\"\n"
        "click 400/text:\xC3\x89t\xC3\xA9\n"
        "expect-box \xC3\x89t\xC3\xA9\n"
        "screenshot /tmp/caf\xC3\xA9.png\n"
        "exists C:\\caf\xC3\xA9.bmp\n"
        "contains /tmp/caf\xC3\xA9.txt caf\xC3\xA9\n"
        "contains C:\\caf\xC3\xA9.log caf\xC3\xA9\n";
    std::vector<Step> steps;
    std::string error;
    ASSERT_TRUE(ParseScript(text, &steps, &error)) << error;
    const std::pair<std::string, std::string> want[] = {
        {"caf\x82", ""},
        {"400/402", "na\x8Bve.bmp"},
        {"400/text:\x90t\x82", ""},
        {"\x90t\x82", ""},
        {"/tmp/caf\xC3\xA9.png", ""},
        {"C:\\caf\x82.bmp", ""},
        {"/tmp/caf\xC3\xA9.txt", "caf\xC3\xA9"},
        {"C:\\caf\x82.log", "caf\x82"},
    };
    ASSERT_EQ(steps.size(), std::size(want));
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].a, want[i].first) << "step " << i;
        EXPECT_EQ(steps[i].b, want[i].second) << "step " << i;
    }
}

// One script that must not parse; a null text ends the table.
struct BadCase {
    const char* text;
    const char* error;  // the whole message, line number first
};

// A step written back (in failure messages, in dumps) reads as the same
// step: quotes and backslashes inside an argument, and empty arguments.
TEST(Script, DescribedStepsReadBackAsTheSameSteps) {
    // The hard cases are a backslash just before the closing quote, which must be doubled or it
    // would escape that quote, and a backslash followed by a quote inside an argument. The same
    // accented text appears under a drive path and under a plain file name, since DescribeStep
    // must undo whatever conversion the parser made.
    const char* lines[] = {
        "contains TAMRIND.LOG \"say \\\"hi\\\"\"",
        "type \"C:\\\\OS2\\\\\"",
        "type C:\\OS2\\*.BMP",
        "select 403 \"\"",
        "click \"\"",
        "exists \"a \\\\\\\" b\"",
        "dump",
        "dump \"x y\"",
        "clock 1993-12-31 23:59:00",
        "type \"Σ\"",
        "select 403 \"naïve über.bmp\"",
        "contains C:\\LOG.TXT \"Grüße\"",
        "contains host.txt \"Grüße\"",
    };
    for (const char* line : lines) {
        std::vector<Step> steps, back;
        std::string error;
        ASSERT_TRUE(ParseScript(line, &steps, &error)) << line << ": " << error;
        ASSERT_EQ(steps.size(), 1u) << line;
        // The two lines need not be equal as text, since quoting may differ; only the kind and the
        // arguments of the steps they parse to are compared.
        const std::string described = pm::driver::DescribeStep(steps[0]);
        ASSERT_TRUE(ParseScript(described, &back, &error)) << line << " -> " << described << ": " << error;
        ASSERT_EQ(back.size(), 1u) << described;
        EXPECT_EQ(back[0].kind, steps[0].kind) << described;
        EXPECT_EQ(back[0].a, steps[0].a) << line << " -> " << described;
        EXPECT_EQ(back[0].b, steps[0].b) << line << " -> " << described;
    }
    // Text in the code page is written back as the script had it, in UTF-8.
    std::vector<Step> steps;
    std::string error;
    ASSERT_TRUE(ParseScript("select 403 \"naïve über.bmp\"", &steps, &error)) << error;
    // Arguments come back in quotes even where the script had none, as 403 does here.
    EXPECT_EQ(pm::driver::DescribeStep(steps[0]), "select \"403\" \"naïve über.bmp\"");
    // A duration comes back in milliseconds, however long it is.
    for (const char* line : {"pass 90s", "pass 99999999999s", "pass 277777777h", "pass 1000000000000000ms"}) {
        // The long values sit at or below the limit of 10^15 ms: 277777777 h x 3600000 =
        // 999999997200000 ms, just under it, and the last one is the limit itself.
        std::vector<Step> steps, back;
        std::string error;
        ASSERT_TRUE(ParseScript(line, &steps, &error)) << line << ": " << error;
        const std::string described = pm::driver::DescribeStep(steps[0]);
        ASSERT_TRUE(ParseScript(described, &back, &error)) << line << " -> " << described << ": " << error;
        EXPECT_EQ(back[0].ms, steps[0].ms) << described;
    }
    // One millisecond over the limit that the loop above still accepted.
    EXPECT_FALSE(ParseScript("pass 1000000000000001ms", &steps, &error)) << "longer than 10^15 ms";
    // The number alone fits in 64 bits, but times 3600000 it is about 3.6 x 10^24, so the range
    // has to be checked before multiplying.
    EXPECT_FALSE(ParseScript("pass 999999999999999999h", &steps, &error)) << "would overflow";
}

TEST(Script, ErrorsNameTheLine) {
    const BadCase cases[] = {
        {"idle\nfly away\n", "line 2: unknown command 'fly'"},
        {"click\n", "line 1: 'click' takes 1 argument, not 0"},
        {"\n\nselect 402\n", "line 3: 'select' takes 2 arguments, not 1"},
        {"dump a b\n", "line 1: 'dump' takes 0 or 1 argument, not 2"},
        {"type \"open\n", "line 1: a quoted argument is not closed"},
        {"pass 10\n", "line 1: '10' is not a duration (250ms, 90s, 5m, 2h)"},
        {"pass 5 m\n", "line 1: 'pass' takes 1 argument, not 2"},
        {"pass 3d\n", "line 1: '3d' is not a duration (250ms, 90s, 5m, 2h)"},
        {"clock 1993-02-30 10:00:00\n", "line 1: '1993-02-30 10:00:00' is not a date and time (1993-12-31 23:59:00)"},
        {"clock 1993-12-31 24:00:00\n", "line 1: '1993-12-31 24:00:00' is not a date and time (1993-12-31 23:59:00)"},
        {"# ok\nkey \"\"\n", "line 2: 'key' needs a non-empty argument"},
        {"idle\ntype \xE6\x97\xA5\n", "line 2: '\xE6\x97\xA5' is not UTF-8 text that code page 437 can show"},
        {"select 402 caf\xE9\n", "line 1: 'caf\xE9' is not UTF-8 text that code page 437 can show"},
        {nullptr, nullptr},
    };
    for (const BadCase* c = cases; c->text; ++c) {
        // One step is put in beforehand, so that steps wrongly added or cleared both show in the
        // size. In the first case "idle" parses before "fly" fails, and must still not be added.
        std::vector<Step> steps{Step{}};
        std::string error;
        EXPECT_FALSE(ParseScript(c->text, &steps, &error)) << c->text;
        EXPECT_EQ(error, c->error) << c->text;
        EXPECT_EQ(steps.size(), 1u) << "a failed parse leaves the steps alone";
    }
}

// A character key has virtual key 0, and a key without a character has chr 0; the key itself is
// the last entry of vks, after its modifiers.
struct KeyCase {
    const char* name;
    std::vector<USHORT> vks;  // of the presses, in order
    USHORT chr;               // of the key itself
};

// The case of a letter in a name does not matter, only Shift does: "Alt+O" gives 'o' and
// "Alt+Shift+o" gives 'O'. A lone "+" is a key, although it otherwise joins the parts of a name.
TEST(Keys, NamesGiveTheKeysAUserPresses) {
    // clang-format off
    const KeyCase cases[] = {
        {"Enter", {VK_NEWLINE}, 0x0D},           {"esc", {VK_ESC}, 0x1B},
        {"Tab", {VK_TAB}, 0x09},                 {"F1", {VK_F1}, 0},
        {"Shift+F10", {VK_SHIFT, VK_F10}, 0},    {"Alt+O", {VK_ALT, 0}, 'o'},
        {"Alt+Shift+o", {VK_ALT, VK_SHIFT, 0}, 'O'}, {"Ctrl+PageDown", {VK_CTRL, VK_PAGEDOWN}, 0},
        {"x", {0}, 'x'},                         {"+", {0}, '+'},
    };
    // clang-format on
    for (const KeyCase& c : cases) {
        std::vector<pm::win::InputEvent> ev;
        std::string error;
        ASSERT_TRUE(pm::driver::KeyEvents(c.name, &ev, &error)) << c.name << ": " << error;
        // Each key gives one press and one release. For Alt+Shift+o that is 6 events: presses at 0
        // to 2, releases at 3 to 5, so the release of press i is at 5 - i.
        ASSERT_EQ(ev.size(), c.vks.size() * 2) << c.name;
        for (size_t i = 0; i < c.vks.size(); ++i) {
            EXPECT_EQ(ev[i].vk, c.vks[i]) << c.name << " press " << i;
            EXPECT_FALSE(ev[i].fs & KC_KEYUP) << c.name;
            // Releases come in the opposite order.
            EXPECT_EQ(ev[ev.size() - 1 - i].vk, c.vks[i]) << c.name << " release " << i;
            EXPECT_TRUE(ev[ev.size() - 1 - i].fs & KC_KEYUP) << c.name;
        }
        // The last press is the key itself, with the modifiers already down.
        const pm::win::InputEvent& key = ev[c.vks.size() - 1];
        EXPECT_EQ(key.chr, c.chr) << c.name;
        EXPECT_EQ(key.kind, pm::win::InputKind::Key);
    }
    std::vector<pm::win::InputEvent> ev;
    std::string error;
    EXPECT_FALSE(pm::driver::KeyEvents("Hyper+X", &ev, &error));
    EXPECT_EQ(error, "unknown modifier 'Hyper' in 'Hyper+X'");
    EXPECT_FALSE(pm::driver::KeyEvents("F13", &ev, &error));
    EXPECT_EQ(error, "unknown key 'F13'");
    // Letters carry their scan code, as from a keyboard.
    std::vector<pm::win::InputEvent> o = pm::driver::CharEvents('o');
    EXPECT_EQ(o[0].scan, 0x18);
    // The first event for a capital already carries the scan code of the letter, the same physical
    // key as for a small one, and not that of a Shift press.
    EXPECT_EQ(pm::driver::CharEvents('A')[0].scan, 0x1E);
}

}  // namespace
