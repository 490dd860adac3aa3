// The compiled resources of both builds, item by item, against the layout
// the program's windows are specified with. Each build's resources are
// registered under a test module of their own (resources/resources.cmake).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pmwin.h"
#include "res/Resources.h"

namespace {

// Compares every dialog template of both builds with tables of expected items. Cases() lists one
// entry per build and dialog; the test loads the template, checks its header fields, and passes
// the frame and then each child to ExpectItem together with the row at the matching position. Row
// 0 of a case is the frame and row i is child i - 1, so the tables must keep the stored order of
// the items. The style constants below are whole values, not masks: a bit too many fails just as a
// missing one does.
constexpr HMODULE kFull = TAMRIND_TEST_HMOD_FULL;
constexpr HMODULE kStandalone = TAMRIND_TEST_HMOD_STANDALONE;

// Several items of one dialog can carry this id, which is why items are matched by position and
// not looked up by id.
constexpr ULONG kNone = 0xFFFF;  // the id of items that have none
// Differs from kLabel only in being centred instead of left-aligned.
constexpr ULONG kLine = WS_VISIBLE | WS_GROUP | SS_TEXT | DT_CENTER;
constexpr ULONG kLabel = SS_TEXT | DT_LEFT | WS_GROUP | WS_VISIBLE;
constexpr ULONG kEntry = ES_AUTOSCROLL | ES_MARGIN | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG kPush = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
// Unlike kPush it has no WS_TABSTOP, so the Tab key passes it by, and BS_NOPOINTERFOCUS keeps a
// mouse click from moving the focus to it.
constexpr ULONG kHelp = BS_PUSHBUTTON | BS_HELP | BS_NOPOINTERFOCUS | WS_VISIBLE;
constexpr ULONG kCheck = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
// Used for the templates with an empty title and no creation flags. The two titled dialogs, 406
// and 407, use kDlgFrame, which adds the dialog border.
constexpr ULONG kPage = WS_CLIPSIBLINGS | WS_SAVEBITS;
constexpr ULONG kDlgFrame = WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER;

// One row per item; the frame first. textLimit is the ENTRYFDATA limit of
// an entry field (0: no control data expected).
struct Item {
    ULONG id;
    // Window class in "#number" form, as the loader reports the predefined classes: "#1" is the
    // frame, "#3" a button, "#5" static text, "#6" an entry field and "#32" a spin button.
    const char* cls;
    // An empty string must match exactly; a null pointer asks only for some text to be there.
    const char* text;
    // y counts upwards from the bottom edge, so the buttons at y 1 form the lowest row and the
    // first line of a dialog has the largest y.
    LONG x, y, cx, cy;
    ULONG style;
    USHORT textLimit;
};

struct TemplateCase {
    const char* name;
    HMODULE hmod;
    ULONG idDlg;
    ULONG codepage;
    // Not part of the frame's style: it is stored as the frame's four bytes of control data and
    // checked apart from the row.
    ULONG fcf;  // the frame's creation flags
    // Never empty: row 0 is the frame, and the number of children is taken as size() - 1.
    std::vector<Item> items;
};

// Texts of the product information dialog that are ours to word are
// checked for being there, not for their words.
const char* const kOurs = nullptr;

// Expected alike in both builds, as are ProfilePath and Timer; only module and code page differ
// between their cases. The empty texts of 431 and 432 are literal expectations, unlike the kOurs
// lines.
std::vector<Item> ProductInfo() {
    return {
        {406, "#1", "Tamrind - Product Information", 0, 0, 300, 187, kDlgFrame, 0},
        {431, "#5", "", 34, 89, 232, 90, WS_VISIBLE | WS_GROUP, 0},
        {kNone, "#5", kOurs, 270, 89, 12, 8, kLine, 0},
        {432, "#5", "", 4, 75, 292, 8, kLine, 0},
        {kNone, "#5", kOurs, 4, 63, 292, 8, kLine, 0},
        {kNone, "#5", kOurs, 4, 39, 292, 8, kLine, 0},
        {kNone, "#5", kOurs, 4, 27, 292, 8, kLine, 0},
        {kNone, "#5", kOurs, 4, 15, 292, 8, kLine, 0},
        {DID_OK, "#3", "~OK", 131, 1, 38, 10, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 0},
    };
}

std::vector<Item> ProfilePath() {
    return {
        {407, "#1", "Tamrind - Profile Path", 0, 0, 250, 67, kDlgFrame, 0},
        {kNone, "#5", "Specify the path for saved user profile information", 4, 51, 242, 8,
         SS_TEXT | DT_CENTER | WS_GROUP | WS_VISIBLE, 0},
        {480, "#6", "", 4, 27, 242, 8, kEntry, 80},
        {DID_OK, "#3", "~OK", 8, 1, 38, 10, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE, 0},
        {DID_CANCEL, "#3", "Cancel", 54, 1, 38, 10, kPush, 0},
        {484, "#3", "Default", 100, 1, 38, 10, kPush, 0},
        {485, "#3", "Help", 146, 1, 38, 10, kHelp, 0},
    };
}

// Button 492 stands before 491, in stored order and not in order of id.
std::vector<Item> Timer() {
    return {
        {490, "#1", "", 0, 0, 250, 71, kPage, 0},
        {492, "#3", "No timed bitmap selection", 4, 63, 200, 8, kRadio, 0},
        {491, "#3", "Timed bitmap selection", 4, 51, 200, 8, kRadio, 0},
        {kNone, "#5", "Timeout:", 4, 27, 40, 8, kLabel, 0},
        {493, "#32", "", 48, 27, 26, 8, SPBS_MASTER | SPBS_NUMERICONLY | WS_TABSTOP | WS_VISIBLE, 0},
        {kNone, "#5", "minutes", 78, 27, 40, 8, kLabel, 0},
        {494, "#3", "Default", 8, 1, 38, 10, kPush, 0},
        {485, "#3", "Help", 54, 1, 38, 10, kHelp, 0},
    };
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid for the test's loop.
const std::vector<TemplateCase>& Cases() {
    // Where the builds differ, positions shift with the number of lines. The stand-alone 408 has
    // the extra pair for the desktop name, so its frame is 36 units taller and the lines above the
    // pair sit 36 higher. The stand-alone 500 and 510 each lack one choice and are 12 units lower.
    // Ids move as well: 505 is a check box in the full build but the Default button in the
    // stand-alone one, and 514 is the AUTO choice in one and Default in the other.
    static const std::vector<TemplateCase> cases = {
        {"full 406", kFull, 406, 437, FCF_TITLEBAR | FCF_ACCELTABLE, ProductInfo()},
        {"full 407", kFull, 407, 437, FCF_TITLEBAR | FCF_ACCELTABLE, ProfilePath()},
        {"full 408",
         kFull,
         408,
         437,
         0,
         {
             {408, "#1", "", 0, 0, 250, 131, kPage, 0},
             {kNone, "#5", "Saved user profile information:", 4, 111, 200, 8, kLabel, 0},
             {480, "#6", "", 4, 99, 200, 8, kEntry, 80},
             {kNone, "#5", "WorkPlace location:", 4, 75, 200, 8, kLabel, 0},
             {481, "#6", "", 4, 63, 200, 8, kEntry, 128},
             {kNone, "#5", "Target bitmap filename:", 4, 39, 200, 8, kLabel, 0},
             {483, "#6", "", 4, 27, 200, 8, kEntry, 128},
             {484, "#3", "Default", 8, 1, 38, 10, kPush, 0},
             {485, "#3", "Help", 54, 1, 38, 10, kHelp, 0},
         }},
        {"full 490", kFull, 490, 437, 0, Timer()},
        {"full 500",
         kFull,
         500,
         437,
         0,
         {
             {500, "#1", "", 0, 0, 250, 107, kPage, 0},
             {kNone, "#5", "Select random bitmap:", 4, 99, 200, 8, kLabel, 0},
             {501, "#3", "At lockup time", 4, 87, 200, 8, kCheck, 0},
             {502, "#3", "At application startup", 4, 75, 200, 8, kCheck, 0},
             {503, "#3", "Shuffle Bitmaps", 4, 51, 200, 8, kCheck, 0},
             {504, "#3", "Log Bitmaps", 4, 39, 200, 8, kCheck, 0},
             {505, "#3", "Change bitmap only on lockup", 4, 27, 200, 8, kCheck, 0},
             {506, "#3", "Default", 8, 1, 38, 10, kPush, 0},
             {485, "#3", "Help", 54, 1, 38, 10, kHelp, 0},
         }},
        {"full 510",
         kFull,
         510,
         437,
         0,
         {
             {510, "#1", "", 0, 0, 250, 107, kPage, 0},
             {kNone, "#5", "Bitmap de-compression program:", 4, 75, 200, 8, kLabel, 0},
             {511, "#3", "None", 4, 63, 200, 8, kRadio, 0},
             {512, "#3", "PKUNZIP2", 4, 51, 200, 8, kRadio, 0},
             {513, "#3", "UNSQZ2", 4, 39, 200, 8, kRadio, 0},
             {514, "#3", "AUTO", 4, 27, 200, 8, kRadio, 0},
             {515, "#3", "Default", 8, 1, 38, 10, kPush, 0},
             {485, "#3", "Help", 54, 1, 38, 10, kHelp, 0},
         }},
        {"stand-alone 406", kStandalone, 406, 850, FCF_TITLEBAR | FCF_ACCELTABLE, ProductInfo()},
        {"stand-alone 407", kStandalone, 407, 850, FCF_TITLEBAR | FCF_ACCELTABLE, ProfilePath()},
        {"stand-alone 408",
         kStandalone,
         408,
         850,
         0,
         {
             {408, "#1", "", 0, 0, 250, 167, kPage, 0},
             {kNone, "#5", "Saved user profile information:", 4, 147, 200, 8, kLabel, 0},
             {480, "#6", "", 4, 135, 200, 8, kEntry, 80},
             {kNone, "#5", "Desktop Name:", 4, 111, 200, 8, kLabel, 0},
             {482, "#6", "", 4, 99, 200, 8, kEntry, 128},
             {kNone, "#5", "WorkPlace location:", 4, 75, 200, 8, kLabel, 0},
             {481, "#6", "", 4, 63, 200, 8, kEntry, 128},
             {kNone, "#5", "Target bitmap filename:", 4, 39, 200, 8, kLabel, 0},
             {483, "#6", "", 4, 27, 200, 8, kEntry, 128},
             {484, "#3", "Default", 8, 1, 38, 10, kPush, 0},
             {485, "#3", "Help", 54, 1, 38, 10, kHelp, 0},
         }},
        {"stand-alone 490", kStandalone, 490, 850, 0, Timer()},
        {"stand-alone 500",
         kStandalone,
         500,
         850,
         0,
         {
             {500, "#1", "", 0, 0, 250, 95, kPage, 0},
             {kNone, "#5", "Select random bitmap:", 4, 87, 200, 8, kLabel, 0},
             {501, "#3", "At lockup time", 4, 75, 200, 8, kCheck, 0},
             {502, "#3", "At application startup", 4, 63, 200, 8, kCheck, 0},
             {503, "#3", "Shuffle Bitmaps", 4, 39, 200, 8, kCheck, 0},
             {504, "#3", "Log Bitmaps", 4, 27, 200, 8, kCheck, 0},
             {505, "#3", "Default", 8, 1, 38, 10, kPush, 0},
             {485, "#3", "Help", 54, 1, 38, 10, kHelp, 0},
         }},
        {"stand-alone 510",
         kStandalone,
         510,
         850,
         0,
         {
             {510, "#1", "", 0, 0, 250, 95, kPage, 0},
             {kNone, "#5", "Bitmap de-compression program:", 4, 63, 200, 8, kLabel, 0},
             {511, "#3", "None", 4, 51, 200, 8, kRadio, 0},
             {512, "#3", "PKUNZIP2", 4, 39, 200, 8, kRadio, 0},
             {513, "#3", "UNSQZ2", 4, 27, 200, 8, kRadio, 0},
             {514, "#3", "Default", 8, 1, 38, 10, kPush, 0},
             {485, "#3", "Help", 54, 1, 38, 10, kHelp, 0},
         }},
    };
    return cases;
}

// Used for failure traces only. Text that does not fit the buffer is cut off at 255 characters.
std::string Describe(const pm::res::DialogItem& d) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "id %u class %s \"%s\" (%d,%d) %dx%d style 0x%08X", d.id, d.className.c_str(),
                  d.text.c_str(), d.x, d.y, d.cx, d.cy, d.style);
    return buf;
}

// The plain checks are not fatal, so one run reports every field of an item that is off. The trace
// shows the item as loaded, which helps to spot a shifted row.
void ExpectItem(const Item& want, const pm::res::DialogItem& got, const std::string& where) {
    SCOPED_TRACE(where + ": " + Describe(got));
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.className, want.cls);
    if (want.text)
        EXPECT_EQ(got.text, want.text);
    else
        EXPECT_FALSE(got.text.empty()) << "a fixed line of our own wording";
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.cx, want.cx);
    EXPECT_EQ(got.cy, want.cy);
    EXPECT_EQ(got.style, want.style);
    if (want.textLimit) {
        // The size must be right before the bytes are copied into the structure. A failure here
        // leaves this function only; the calling test goes on with the next item.
        ASSERT_EQ(got.ctlData.size(), sizeof(ENTRYFDATA));
        ENTRYFDATA efd;
        std::memcpy(&efd, got.ctlData.data(), sizeof efd);
        EXPECT_EQ(efd.cb, sizeof(ENTRYFDATA));
        EXPECT_EQ(efd.cchEditLimit, want.textLimit);
        EXPECT_EQ(efd.ichMinSel, 0);
        // The initial selection runs from 0 to the limit, so it covers any text the field can
        // hold.
        EXPECT_EQ(efd.ichMaxSel, want.textLimit);
    } else if (want.cls != std::string("#1")) {
        // Frames are left out because their control data holds the creation flags, which the test
        // checks itself. The std::string in the condition makes it compare characters, not
        // pointers.
        EXPECT_TRUE(got.ctlData.empty());
    }
}

TEST(Templates, EveryItemOfBothBuilds) {
    for (const auto& tc : Cases()) {
        SCOPED_TRACE(tc.name);
        pm::res::DialogTemplate t;
        // Fatal for the whole test: after a failed load the remaining cases are not run.
        ASSERT_TRUE(pm::res::LoadDialog(tc.hmod, tc.idDlg, &t));
        EXPECT_EQ(t.codepage, tc.codepage);
        EXPECT_EQ(t.idFocus, 0u);
        ExpectItem(tc.items[0], t.frame, "frame");
        // Guards the copy of four bytes below. They are copied, not read through a cast pointer,
        // as a byte vector promises no ULONG object at that place.
        ASSERT_EQ(t.frame.ctlData.size(), 4u);
        ULONG fcf;
        std::memcpy(&fcf, t.frame.ctlData.data(), 4);
        EXPECT_EQ(fcf, tc.fcf);
        // Keeps the index i - 1 in range: ProfilePath has 7 rows, so its frame must have 6
        // children.
        ASSERT_EQ(t.frame.children.size(), tc.items.size() - 1);
        for (size_t i = 1; i < tc.items.size(); ++i) {
            ExpectItem(tc.items[i], t.frame.children[i - 1], "item " + std::to_string(i));
            // The dialogs are flat; a child with children of its own would otherwise go unnoticed,
            // since ExpectItem does not look at them.
            EXPECT_TRUE(t.frame.children[i - 1].children.empty());
        }
    }
}

}  // namespace
