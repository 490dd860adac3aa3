// Message boxes: the buttons of each style, the default button, Esc, the
// records the driver reads, and the layout of their text.
#include <string>

#include "platform/win/dialog/DialogTestSupport.h"
#include "support/Watchdog.h"
#include "win/Events.h"
#include "win/Input.h"
#include "win/WindowTree.h"
#include "win/controls/ControlSupport.h"
#include "win/dialog/MessageBox.h"

using namespace pm::test;

namespace {

// Acts as the user while a box is up: each time the loop is idle it takes
// the next key and posts it to the box's focus window. When the keys are
// used up and the box is still there, it dismisses the box with kTimedOut:
// the watchdog that keeps a lost key from hanging the test.
class BoxAnswerer : public pm::win::IdleSource {
public:
    std::vector<KeyPress> keys;
    // Stays null unless a test sets it, and then the owner is not probed: ownerWasDisabled being
    // false can also mean that nobody looked.
    HWND hwndOwner = NULLHANDLE;
    bool ownerWasDisabled = false;
    // A copy taken at each idle call while the box is up. It keeps result 0 after the box has
    // closed, so a test can compare it with the final record.
    pm::win::MessageBoxRecord seenWhileUp;

    // Handles one step per call and returns true when it has posted a key or dismissed the box.
    // With the keys Esc and Alt+Y, the first call posts Esc and the second Alt+Y; a third, reached
    // only if the box is still up, dismisses it.
    bool OnIdle(int64_t) override {
        auto boxes = pm::win::MessageBoxes();
        // A result of 0 marks a box that has not been answered yet. Without this test the keys
        // would be used up before a box exists or after it has closed.
        if (boxes.empty() || boxes.back().result != 0) return false;
        seenWhileUp = boxes.back();
        HWND box = boxes.back().hwndBox;
        if (hwndOwner) ownerWasDisabled = !WinIsWindowEnabled(hwndOwner);
        if (next < keys.size()) {
            const KeyPress& k = keys[next++];
            // The focus is asked for anew for each key, because the key before may have moved it;
            // with no focus window the key goes to the box itself.
            HWND focus = WinQueryFocus(HWND_DESKTOP);
            WinPostMsg(focus ? focus : box, WM_CHAR, MPFROMSH2CH(k.fs, 1, 0), MPFROM2SHORT(k.chr, k.vk));
            return true;
        }
        // kTimedOut is none of the results the tests expect, so a key that had no effect shows up
        // as a failed comparison.
        WinDismissDlg(box, kTimedOut);
        return true;
    }

private:
    // Only replacing the whole object sets this back to 0; assigning new keys alone does not.
    size_t next = 0;
};

class MessageBox : public OwnerFixture {
protected:
    void SetUp() override {
        OwnerFixture::SetUp();
        pm::win::ClearEvents();
        // The address of the member is registered, so a test may assign a new value to answerer
        // without registering it again.
        pm::win::SetIdleSource(&answerer);
    }
    void TearDown() override {
        // Taken out before the base class tears down, so that no idle call reaches answerer from
        // then on, nor after the fixture is gone.
        pm::win::SetIdleSource(nullptr);
        OwnerFixture::TearDown();
    }
    BoxAnswerer answerer;
};

const KeyPress kEnter{KC_VIRTUALKEY, 0, VK_NEWLINE};
const KeyPress kEsc{KC_VIRTUALKEY, 0, VK_ESC};

struct BoxCase {
    const char* name;
    ULONG style;
    std::vector<KeyPress> keys;
    ULONG result;
};

// The result alone proves the keys worked in order: in the Yes/No case an Esc that closed the box
// would give something other than MBID_YES, and a Y that was ignored would end in kTimedOut.
TEST_F(MessageBox, EachStyleAnswersWithItsButtons) {
    const BoxCase cases[] = {
        {"OK, Enter", MB_OK | MB_ICONEXCLAMATION, {kEnter}, MBID_OK},
        {"OK, Esc closes the only button", MB_OK, {kEsc}, MBID_OK},
        {"OK/Cancel, Esc", MB_OKCANCEL, {kEsc}, MBID_CANCEL},
        {"Yes/No, second default", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, {kEnter}, MBID_NO},
        {"Yes/No/Cancel, third default", MB_YESNOCANCEL | MB_DEFBUTTON3, {kEnter}, MBID_CANCEL},
        {"Yes/No has no Esc, then Alt+Y", MB_YESNO, {kEsc, {KC_CHAR | KC_ALT, 'y', 0}}, MBID_YES},
        {"Abort/Retry/Ignore, mnemonic i", MB_ABORTRETRYIGNORE | MB_ICONHAND, {{KC_CHAR, 'i', 0}}, MBID_IGNORE},
        {"Retry/Cancel, Enter", MB_RETRYCANCEL, {kEnter}, MBID_RETRY},
        {"Enter", MB_ENTER, {kEnter}, MBID_ENTER},
        {"Enter/Cancel, Esc", MB_ENTERCANCEL, {kEsc}, MBID_CANCEL},
        {"Cancel, Enter", MB_CANCEL, {kEnter}, MBID_CANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pm::win::ClearEvents();
        // Resets the key index along with the rest. Otherwise it would still be 1 after the first
        // case, the single key of the second would be skipped, and the box would be dismissed with
        // kTimedOut.
        answerer = BoxAnswerer{};
        answerer.keys = c.keys;
        EXPECT_EQ(WinMessageBox(HWND_DESKTOP, hwndOwner, "text", "caption", 0, c.style), c.result);
    }
}

TEST_F(MessageBox, IsRecordedWhileUpAndWithItsResult) {
    answerer.keys = {kEnter};
    answerer.hwndOwner = hwndOwner;
    ULONG style = MB_OK | MB_ICONEXCLAMATION | MB_HELP | MB_MOVEABLE;
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, hwndOwner, "Error RC 2\nC:\\X.BMP", "Select Bitmap - Error", 441, style),
              ULONG(MBID_OK));
    // This was sampled during the modal loop, while the next line asks after the box has returned;
    // together they show that the owner is disabled and then enabled again.
    EXPECT_TRUE(answerer.ownerWasDisabled) << "application modal";
    EXPECT_TRUE(WinIsWindowEnabled(hwndOwner));
    EXPECT_NE(answerer.seenWhileUp.hwndBox, NULLHANDLE);
    EXPECT_EQ(answerer.seenWhileUp.result, 0u);
    auto boxes = pm::win::MessageBoxes();
    // An assertion rather than an expectation, because boxes[0] is read below and must exist.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error RC 2\nC:\\X.BMP");
    EXPECT_EQ(boxes[0].caption, "Select Bitmap - Error");
    EXPECT_EQ(boxes[0].idWindow, 441u);
    EXPECT_EQ(boxes[0].flStyle, style);
    EXPECT_EQ(boxes[0].result, ULONG(MBID_OK));
}

// The box's own window id is idWindow, and MB_HELP adds a help button.
MRESULT EXPENTRY InspectingOwner(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Reads the box's id and help button through its window handle, then lets the base class answer.
// The order matters, as the base may dismiss the box in the same call.
class InspectingAnswerer : public BoxAnswerer {
public:
    USHORT idBox = 0;
    ULONG helpStyle = 0;
    bool OnIdle(int64_t ms) override {
        auto boxes = pm::win::MessageBoxes();
        // The id doubles as the "already looked" flag, so this works once per box only for a
        // nonzero id, such as the 442 used below.
        if (!boxes.empty() && boxes.back().result == 0 && !idBox) {
            idBox = WinQueryWindowUShort(boxes.back().hwndBox, QWS_ID);
            HWND help = WinWindowFromID(boxes.back().hwndBox, MBID_HELP);
            // A missing help button leaves 0 here, so the BS_HELP check fails for a missing button
            // as well as for one with the wrong style.
            helpStyle = help ? WinQueryWindowULong(help, QWL_STYLE) : 0;
        }
        return BoxAnswerer::OnIdle(ms);
    }
};

TEST_F(MessageBox, WindowIdAndHelpButton) {
    InspectingAnswerer inspect;
    inspect.keys = {kEnter};
    pm::win::SetIdleSource(&inspect);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "t", "c", 442, MB_OK | MB_HELP), ULONG(MBID_OK));
    EXPECT_EQ(inspect.idBox, 442);
    EXPECT_TRUE(inspect.helpStyle & BS_HELP);
    (void)InspectingOwner;
}

TEST_F(MessageBox, UnknownButtonSetIsAnError) {
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, hwndOwner, "t", "c", 0, 0x000F), ULONG(MBID_ERROR));
    // A refused style leaves no record at all, rather than a record that carries the error.
    EXPECT_TRUE(pm::win::MessageBoxes().empty());
}

// What the user sees of a box while it is up: the characters its text
// static draws (line after line, as the static paints them, each line within
// its width), whether the title bar has room for the whole caption, and
// whether the box lies on the screen.
struct BoxView {
    std::string drawn;
    // Starts true and is only ever cleared, so it also holds when no text was found; the test
    // therefore checks separately that drawn is not empty.
    bool linesFit = true;
    bool captionWhole = false;
    bool onScreen = false;
};

// Measures the text again with the same word-break rules instead of reading pixels, taking one
// line per pass from the top of the static downwards.
BoxView Look(HWND hwndBox) {
    BoxView v;
    for (HWND h : pm::win::Descendants(hwndBox)) {
        pm::win::WindowInfo info;
        // The low four style bits hold the kind of static, so an icon in the box is passed over
        // and only text is collected.
        if (!pm::win::QueryWindowInfo(h, &info) || info.className != "#5" || (info.style & 0x000F) != SS_TEXT) continue;
        RECTL rcl{};
        WinQueryWindowRect(h, &rcl);
        HPS hps = WinGetPS(h);
        const LONG cyLine = pm::win::controls::QueryFontSize(hps).cyChar;
        RECTL rclLine = rcl;
        size_t done = 0;
        // A line counts only if its whole height fits, with one pel of slack at the bottom. With
        // 16-pel lines and yBottom 0, a height of 47 holds three lines (31, 15, -1), but 46 holds
        // two, since the third would end at -2.
        while (done < info.text.size() && rclLine.yTop - cyLine >= rcl.yBottom - 1) {
            // DT_QUERYEXTENT writes the measured extent into the rectangle it is given, so each
            // call gets a copy and rclLine keeps the full width for the next line.
            RECTL rclText = rclLine;
            const LONG used = WinDrawText(hps, LONG(info.text.size() - done), info.text.c_str() + done, &rclText, 0, 0,
                                          DT_LEFT | DT_TOP | DT_WORDBREAK | DT_QUERYEXTENT);
            // Zero means no progress, and a negative count must not reach the size_t casts below,
            // where it would become a huge number.
            if (used <= 0) break;
            if (rclText.xRight > rcl.xRight) v.linesFit = false;
            v.drawn += info.text.substr(done, size_t(used));
            done += size_t(used);
            rclLine.yTop -= cyLine;
        }
        WinReleasePS(hps);
    }
    HWND hwndTitle = WinWindowFromID(hwndBox, FID_TITLEBAR);
    char szCaption[256] = "";
    WinQueryWindowText(hwndTitle, sizeof szCaption, szCaption);
    RECTL rclTitle{};
    WinQueryWindowRect(hwndTitle, &rclTitle);
    HPS hps = WinGetPS(hwndTitle);
    // Four pels of the title bar's width are kept free: in a bar 200 pels wide the caption may
    // take up to 196.
    v.captionWhole = pm::win::controls::TextWidth(hps, szCaption) <= rclTitle.xRight - 4;
    WinReleasePS(hps);
    SWP swp{};
    WinQueryWindowPos(hwndBox, &swp);
    // Positions count from the lower left corner, and touching the far edge is allowed: on a
    // screen 640 wide, x 40 with cx 600 passes and cx 601 does not.
    v.onScreen = swp.x >= 0 && swp.y >= 0 && swp.x + swp.cx <= WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) &&
                 swp.y + swp.cy <= WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    return v;
}

class LookingAnswerer : public BoxAnswerer {
public:
    BoxView view;
    bool OnIdle(int64_t ms) override {
        auto boxes = pm::win::MessageBoxes();
        // Each idle call replaces the whole view, so what remains is the last look before the box
        // closed. It has to come before the base class call, which may dismiss the box.
        if (!boxes.empty() && boxes.back().result == 0) view = Look(boxes.back().hwndBox);
        return BoxAnswerer::OnIdle(ms);
    }
};

// The text as read: line breaks and blanks aside, the characters in order.
std::string Letters(const std::string& text) {
    // Wrapping drops the blanks at a break, so text is compared without them: "a path" drawn as
    // "a" and "path" gives "apath" either way. Bytes of accented characters pass through
    // unchanged.
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r') out += c;
    return out;
}

TEST_F(MessageBox, IsSizedToItsTextAndCaptionWithinTheScreen) {
    // The path comes to 274 characters without a single blank, so it can only be wrapped by
    // breaking inside a word.
    std::string deepPath = "C:";
    for (int i = 0; i < 30; ++i) deepPath += "\\Folder" + std::to_string(i);
    deepPath += "\\PICTURE.BMP";
    std::string manyLines;
    for (int i = 0; i < 200; ++i) manyLines += "line " + std::to_string(i) + "\n";
    struct Case {
        const char* name;
        std::string text;
        std::string caption;
        ULONG style;
        bool wholeText;  // false: taller than the screen, only its first lines fit
    } const cases[] = {
        {"one line with a wide number", "Unknown error number 528383", "Error: WinStartTimer in CreateMsg",
         MB_OK | MB_ICONEXCLAMATION | MB_HELP, true},
        {"caption wider than the text", "Error:  Invalid HWND used", "Error: WinCreateWindow Static Text in CreateMsg",
         MB_OK | MB_ICONEXCLAMATION | MB_HELP, true},
        {"moveable box with a long caption", "x", "De-Compress Bitmap - Error while unpacking the archive",
         MB_OK | MB_MOVEABLE, true},
        {"a long path with blanks and accents",
         "Error RC 5\nC:\\Users\\Zoë\\Pictures\\Holidays 1993\\Évian-les-Bains at dawn seen from the "
         "lake shore.BMP\nC:\\OS2\\BITMAP\\TAMRIND.BMP",
         "Select Bitmap - Error", MB_OK | MB_ICONEXCLAMATION | MB_HELP | MB_MOVEABLE, true},
        {"a path wider than the screen", "Error RC 3\n" + deepPath, "Select Bitmap - Error", MB_OK, true},
        {"more lines than the screen holds", manyLines, "Many", MB_OK, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pm::win::ClearEvents();
        // A new object for each case starts with the first key and an empty view, so nothing seen
        // in one case can satisfy the next.
        LookingAnswerer look;
        look.keys = {kEnter};
        pm::win::SetIdleSource(&look);
        EXPECT_EQ(WinMessageBox(HWND_DESKTOP, hwndOwner, c.text.c_str(), c.caption.c_str(), 0, c.style),
                  ULONG(MBID_OK));
        // look ends with this pass of the loop, so the fixture's answerer must be registered again
        // before then.
        pm::win::SetIdleSource(&answerer);
        EXPECT_TRUE(look.view.onScreen);
        EXPECT_TRUE(look.view.linesFit);
        EXPECT_TRUE(look.view.captionWhole);
        if (c.wholeText) {
            EXPECT_EQ(Letters(look.view.drawn), Letters(c.text));
        } else {
            // rfind with position 0 tests for a prefix: "line0line1" matches the start of
            // "line0line1line2". An empty string would match too, which is why drawn is checked
            // below.
            EXPECT_EQ(Letters(c.text).rfind(Letters(look.view.drawn), 0), 0u) << "the first lines, in order";
        }
        EXPECT_FALSE(look.view.drawn.empty());
    }
}

// With nobody to answer (the headless screen, no driver acting as the
// user), a box says its caption and text on stderr and takes what Enter
// takes: its default button.
TEST_F(OwnerFixture, ABoxNobodyCanAnswerTakesItsDefaultButton) {
    // No idle source is there to dismiss a stuck box, so this guard takes over the part that
    // kTimedOut plays in the other tests.
    pm::test::Watchdog watchdog(30, "a box waited for a user who is not there");
    // This test uses OwnerFixture directly, which keeps the answerer of the MessageBox fixture
    // out; a source left behind by another test would make the result meaningless.
    ASSERT_EQ(pm::win::QueryIdleSource(), nullptr);
    const struct {
        ULONG style;
        ULONG result;
        const char* button;
    } cases[] = {
        {MB_OK | MB_ICONEXCLAMATION | MB_HELP, MBID_OK, "(OK)"},
        {MB_OKCANCEL | MB_DEFBUTTON2, MBID_CANCEL, "(Cancel)"},
        {MB_YESNO | MB_ICONQUESTION, MBID_YES, "(Yes)"},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, MBID_CANCEL, "(Cancel)"},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, MBID_RETRY, "(Retry)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ::testing::internal::CaptureStderr();
        const ULONG result =
            WinMessageBox(HWND_DESKTOP, hwndOwner, "Unable to save the settings", "Error: Prf in main", 442, c.style);
        // Ends the capture before the first expectation, so that the checks' own output is not
        // swallowed.
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result);
        for (const char* part : {"\"Error: Prf in main\" (id 442)", "\"Unable to save the settings\"", c.button})
            EXPECT_NE(said.find(part), std::string::npos) << part << " in: " << said;
    }
}

TEST(MessageBoxText, WrapsAtBlanksAndKeepsLineFeedsAndTheBlanksInALine) {
    struct Case {
        const char* text;
        // The longest line allowed, in characters. At 9, "one  two   three" breaks after the 8
        // characters of "one  two", and the three blanks at the break disappear.
        size_t columns;
        std::vector<std::string> lines;
    } const cases[] = {
        {"short", 10, {"short"}},
        {"one two three four", 10, {"one two", "three four"}},
        {"first\nsecond", 60, {"first", "second"}},
        {"a\n\nb", 60, {"a", "", "b"}},
        {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
        {"", 10, {""}},
        {"trailing\n", 10, {"trailing", ""}},
        // Blanks inside a line stay as they are; at a break they go.
        {"Error:  Invalid HWND used", 60, {"Error:  Invalid HWND used"}},
        {"one  two   three", 9, {"one  two", "three"}},
        {"abcd  efgh", 5, {"abcd", "efgh"}},
    };
    for (const auto& c : cases) {
        // The lines are compared as a whole list, so empty ones count: empty text gives one empty
        // line, not none, and a line feed at the end adds an empty last line.
        EXPECT_EQ(pm::win::WrapMessageText(c.text, c.columns), c.lines) << c.text;
    }
}

}  // namespace
