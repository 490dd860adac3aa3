// Buttons: commands and help from push buttons, check boxes, radio groups,
// mnemonics and dialog codes; statics' dialog code and mnemonics.
#include <string>

#include "display/Display.h"
#include "support/OwnerFixture.h"
#include "support/ReferenceScreen.h"

using namespace pm::test;

namespace {

class Button : public OwnerFixture {
protected:
    static USHORT Check(HWND hwnd) { return SHORT1FROMMR(WinSendMsg(hwnd, BM_QUERYCHECK, 0, 0)); }
    void Click(HWND hwnd) {
        WinSendMsg(hwnd, WM_BUTTON1DOWN, MPFROM2SHORT(2, 2), 0);
        WinSendMsg(hwnd, WM_BUTTON1UP, MPFROM2SHORT(2, 2), 0);
    }
};

TEST_F(Button, PushButtonPostsCommandAndHelpButtonPostsHelp) {
    HWND hwndOk = Create(WC_BUTTON, "~OK", BS_PUSHBUTTON | BS_DEFAULT, DID_OK);
    HWND hwndHelp = Create(WC_BUTTON, "Help", BS_PUSHBUTTON | BS_HELP | BS_NOPOINTERFOCUS, 485);
    Click(hwndOk);
    Click(hwndHelp);
    Key(hwndOk, KC_VIRTUALKEY, ' ', VK_SPACE);
    Key(hwndOk, KC_VIRTUALKEY | KC_KEYUP, ' ', VK_SPACE);
    EXPECT_TRUE(Log().Empty());  // commands are posted, not sent
    Pump(hab);
    const Row expected[] = {
        {WM_COMMAND, DID_OK, MAKEULONG(CMDSRC_PUSHBUTTON, TRUE), pm::test::kPosted},
        {WM_HELP, 485, MAKEULONG(CMDSRC_PUSHBUTTON, TRUE), pm::test::kPosted},
        {WM_COMMAND, DID_OK, MAKEULONG(CMDSRC_PUSHBUTTON, FALSE), pm::test::kPosted},
        {0},
    };
    EXPECT_TRUE(Log().Matches("push button posts command and help button posts help", expected));
    EXPECT_NE(WinQueryFocus(HWND_DESKTOP), hwndHelp);  // BS_NOPOINTERFOCUS keeps the focus where it was
}

TEST_F(Button, ReleaseOutsideIsNoClick) {
    HWND hwnd = Create(WC_BUTTON, "Go", BS_PUSHBUTTON, 7);
    WinSendMsg(hwnd, WM_BUTTON1DOWN, MPFROM2SHORT(2, 2), 0);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(hwnd, BM_QUERYHILITE, 0, 0)));
    WinSendMsg(hwnd, WM_MOUSEMOVE, MPFROM2SHORT(500, 500), 0);
    WinSendMsg(hwnd, WM_BUTTON1UP, MPFROM2SHORT(500, 500), 0);
    Pump(hab);
    const Row none[] = {{0}};
    EXPECT_TRUE(Log().Matches("release outside is no click (none)", none));
}

TEST_F(Button, AutoCheckBoxTogglesBeforeNotifying) {
    HWND hwnd = Create(WC_BUTTON, "At lockup time", BS_AUTOCHECKBOX | WS_TABSTOP, 501);
    Click(hwnd);
    EXPECT_EQ(Check(hwnd), 1);
    WinSendMsg(hwnd, BM_CLICK, MPFROMSHORT(TRUE), 0);
    EXPECT_EQ(Check(hwnd), 0);
    HWND hwndPlain = Create(WC_BUTTON, "Plain", BS_CHECKBOX, 502);
    Click(hwndPlain);
    EXPECT_EQ(Check(hwndPlain), 0);  // a plain check box leaves its state to the owner
    const Row expected[] = {
        {WM_CONTROL, MAKEULONG(501, BN_CLICKED), kAny},
        {WM_CONTROL, MAKEULONG(501, BN_CLICKED), kAny},
        {WM_CONTROL, MAKEULONG(502, BN_CLICKED), kAny},
        {0},
    };
    EXPECT_TRUE(Log().Matches("auto check box toggles before notifying", expected));
}

// Two groups: the first has no WS_GROUP on its radio buttons, so it runs from
// the first sibling to the static with WS_GROUP; the second starts there.
TEST_F(Button, AutoRadioButtonsClearTheirGroupOnly) {
    HWND r1 = Create(WC_BUTTON, "No timed", BS_AUTORADIOBUTTON, 492);
    HWND r2 = Create(WC_BUTTON, "Timed", BS_AUTORADIOBUTTON, 491);
    Create(WC_STATIC, "Other:", SS_TEXT | WS_GROUP, 0xFFFF);
    HWND r3 = Create(WC_BUTTON, "None", BS_AUTORADIOBUTTON, 511);
    HWND r4 = Create(WC_BUTTON, "Auto", BS_AUTORADIOBUTTON, 514);
    WinSendMsg(r3, BM_SETCHECK, MPFROMSHORT(TRUE), 0);
    Click(r1);
    EXPECT_EQ(Check(r1), 1);
    Click(r2);
    struct {
        HWND hwnd;
        USHORT check;
    } const states[] = {{r1, 0}, {r2, 1}, {r3, 1}, {r4, 0}, {NULLHANDLE, 0}};
    for (auto* s = states; s->hwnd; ++s) EXPECT_EQ(Check(s->hwnd), s->check) << WinQueryWindowUShort(s->hwnd, QWS_ID);
    EXPECT_EQ(SHORT(SHORT1FROMMR(WinSendMsg(r1, BM_QUERYCHECKINDEX, 0, 0))), 1);
    // Checking by message also clears the others of an auto radio group.
    WinSendMsg(r4, BM_SETCHECK, MPFROMSHORT(TRUE), 0);
    EXPECT_EQ(Check(r3), 0);
    const Row expected[] = {
        {WM_CONTROL, MAKEULONG(492, BN_CLICKED), kAny},
        {WM_CONTROL, MAKEULONG(491, BN_CLICKED), kAny},
        {0},
    };
    EXPECT_TRUE(Log().Matches("auto radio buttons clear their group only", expected));
}

TEST_F(Button, DialogCodesAndMnemonics) {
    HWND hwndDef = Create(WC_BUTTON, "~OK", BS_PUSHBUTTON | BS_DEFAULT, 1);
    HWND hwndBox = Create(WC_BUTTON, "~Log", BS_AUTOCHECKBOX, 2);
    HWND hwndRadio = Create(WC_BUTTON, "~Auto", BS_AUTORADIOBUTTON, 3);
    HWND hwndText = Create(WC_STATIC, "~Path:", SS_TEXT | DT_MNEMONIC, 4);
    HWND hwndPlain = Create(WC_STATIC, "~Path:", SS_TEXT, 5);
    struct {
        HWND hwnd;
        ULONG code;
        char mnemonic;
        BOOL fMatch;
    } const rows[] = {
        {hwndDef, DLGC_BUTTON | DLGC_PUSHBUTTON | DLGC_DEFAULT, 'o', TRUE},
        {hwndBox, DLGC_BUTTON | DLGC_CHECKBOX, 'L', TRUE},
        {hwndRadio, DLGC_BUTTON | DLGC_RADIOBUTTON, 'x', FALSE},
        {hwndText, DLGC_STATIC, 'p', TRUE},
        {hwndPlain, DLGC_STATIC, 'p', FALSE},  // without DT_MNEMONIC the tilde is plain text
        {NULLHANDLE, 0, 0, 0},
    };
    for (auto* r = rows; r->hwnd; ++r) {
        EXPECT_EQ(LONGFROMMR(WinSendMsg(r->hwnd, WM_QUERYDLGCODE, 0, 0)), r->code) << r->code;
        EXPECT_EQ(LONGFROMMR(WinSendMsg(r->hwnd, WM_MATCHMNEMONIC, MPFROMCHAR(r->mnemonic), 0)), r->fMatch)
            << r->mnemonic;
    }
    WinSendMsg(hwndDef, BM_SETDEFAULT, MPFROMSHORT(FALSE), 0);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwndDef, WM_QUERYDLGCODE, 0, 0)), ULONG(DLGC_BUTTON | DLGC_PUSHBUTTON));
}

TEST_F(Button, StaticTextGoesThroughWindowParams) {
    HWND hwnd = Create(WC_STATIC, "File Path:", SS_TEXT | DT_VCENTER, 403);
    char sz[8] = {};
    EXPECT_EQ(WinQueryWindowText(hwnd, sizeof sz, sz), 7);
    EXPECT_STREQ(sz, "File Pa");
    EXPECT_EQ(WinQueryWindowTextLength(hwnd), 10);
    WinSetWindowText(hwnd, "Other");
    EXPECT_EQ(WinQueryWindowTextLength(hwnd), 5);
}

// Pels of a painted control, one letter per colour: k black, d grey, m the
// face's light grey, w white, . anything else; a row from the left at height y.
std::string RowOf(HWND hwnd, LONG y, LONG cx) {
    POINTL org{0, 0};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &org, 1);
    std::string row;
    for (LONG x = 0; x < cx; ++x) {
        ULONG c = pm::display::Screen().At(org.x + x, org.y + y) & 0xFFFFFF;
        row += c == 0x000000 ? 'k' : c == 0x808080 ? 'd' : c == 0xCCCCCC ? 'm' : c == 0xFFFFFF ? 'w' : '.';
    }
    return row;
}

std::string ColumnOf(HWND hwnd, LONG x, LONG cy) {
    POINTL org{0, 0};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &org, 1);
    std::string col;
    for (LONG y = cy - 1; y >= 0; --y) {  // from the top
        ULONG c = pm::display::Screen().At(org.x + x, org.y + y) & 0xFFFFFF;
        col += c == 0x000000 ? 'k' : c == 0x808080 ? 'd' : c == 0xCCCCCC ? 'm' : c == 0xFFFFFF ? 'w' : '.';
    }
    return col;
}

TEST_F(Button, PushButtonsHaveTheSystemsBevel) {
    // A sunken outer ring, a two-pel raised edge, the face; the default
    // button's outer ring is black all round.
    struct Case {
        ULONG style;
        const char *left, *right, *top, *bottom;
    } const cases[] = {
        {BS_PUSHBUTTON, "dwwm", "mddw", "dwwm", "mddw"},
        {BS_PUSHBUTTON | BS_DEFAULT, "kwwm", "mddk", "kwwm", "mddk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HWND hwnd = Create(WC_BUTTON, "", c.style, 1, nullptr, 60, 26);
        WinUpdateWindow(hwndOwner);
        Pump(hab);
        std::string row = RowOf(hwnd, 13, 60), col = ColumnOf(hwnd, 30, 26);
        EXPECT_EQ(row.substr(0, 4), c.left) << row;
        EXPECT_EQ(row.substr(56), c.right) << row;
        EXPECT_EQ(col.substr(0, 4), c.top) << col;
        EXPECT_EQ(col.substr(22), c.bottom) << col;
        WinDestroyWindow(hwnd);
    }
}

// A push button's text stands in its face as on the reference: its
// baseline (the first letter's last row) and its mnemonic's line, counted
// from the button's top. The reference's "~OK" button, 26 rows high, begins
// at row 200 of attrib4-v1.bmp, its O at column 61. (Its letters are a pel
// taller than the menus' on that screen, so their top is not compared.)
TEST_F(Button, PushButtonTextStandsInItsFaceAsOnTheReference) {
    const pm::gpi::Surface ref = pm::test::ReferenceScreen("attrib4-v1.bmp");
    if (ref.width == 0) GTEST_SKIP() << "the reference screens are not in " TAMRIND_FIXTURES;
    HWND hwnd = Create(WC_BUTTON, "~OK", BS_PUSHBUTTON, 1, nullptr, 88, 26);
    WinUpdateWindow(hwndOwner);
    Pump(hab);
    const pm::gpi::Surface& screen = pm::display::Screen();
    POINTL top{0, 25};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &top, 1);
    const int yTop = screen.height - 1 - int(top.y);
    int x0 = -1;  // the first column of the text's ink, inside the bevel
    for (int x = int(top.x) + 3; x < int(top.x) + 85 && x0 < 0; ++x)
        for (int y = yTop + 3; y < yTop + 23; ++y)
            if (pm::test::PelFromTop(screen, x, y) == 0x000000) x0 = x;
    ASSERT_GE(x0, 0);
    auto rows = [](const pm::gpi::Surface& s, int x, int y0) {
        std::string out;
        for (int y = y0 + 3; y < y0 + 23; ++y) {  // the rows inside the bevel
            bool ink = false;
            for (int dx = 0; dx < 7; ++dx) ink = ink || pm::test::PelFromTop(s, x + dx, y) == 0x000000;
            out += ink ? '#' : '.';
        }
        // The last row of the letter and the row of the line under it.
        const size_t line = out.rfind('#');
        return std::make_pair(out.find_last_of('#', line - 2), line);
    };
    EXPECT_EQ(rows(screen, x0, yTop), rows(ref, 61, 200));
    WinDestroyWindow(hwnd);
}

TEST_F(Button, RadioButtonsAreRingedDiscsOfTheFace) {
    HWND hwnd = Create(WC_BUTTON, "Blue", BS_AUTORADIOBUTTON, 1, nullptr, 100, 16);
    WinUpdateWindow(hwndOwner);
    Pump(hab);
    // Across the middle: the ring's grey and white, then the grey disc.
    std::string row = RowOf(hwnd, 8, 13);
    EXPECT_NE(row.find("dwmmmmmmmwd"), std::string::npos) << row;
    WinSendMsg(hwnd, BM_SETCHECK, MPFROMSHORT(1), 0);
    WinUpdateWindow(hwndOwner);
    Pump(hab);
    row = RowOf(hwnd, 8, 13);
    EXPECT_NE(row.find("dwmmkkkmmwd"), std::string::npos) << "the dot: " << row;
    WinDestroyWindow(hwnd);
}

TEST_F(Button, CheckBoxesAreBevelledBoxesOfTheFace) {
    // A 13-pel box: the push button's bevel around a face of the dialog's grey
    // (not the entry field's yellow), centred on the line.
    HWND hwnd = Create(WC_BUTTON, "Archive", BS_AUTOCHECKBOX, 1, nullptr, 100, 16);
    WinUpdateWindow(hwndOwner);
    Pump(hab);
    std::string row = RowOf(hwnd, 5, 100);
    EXPECT_EQ(row.substr(0, 14), "dwwmmmmmmmddwm") << row;
    // The text starts nine pels past the box (its first ink a pel later).
    size_t xInk = row.find_first_not_of('m', 13);
    EXPECT_GE(xInk, 22u) << row;
    EXPECT_LE(xInk, 24u) << row;
    std::string col = ColumnOf(hwnd, 6, 16);
    EXPECT_EQ(col.substr(2, 13), "dwwmmmmmmmddw") << col;
    // Checked, a black tick is drawn on the face.
    WinSendMsg(hwnd, BM_SETCHECK, MPFROMSHORT(1), 0);
    WinUpdateWindow(hwndOwner);
    Pump(hab);
    int cBlack = 0;
    for (LONG y = 2; y < 15; ++y) {
        std::string r = RowOf(hwnd, y, 13);
        for (char ch : r) cBlack += ch == 'k';
    }
    EXPECT_GT(cBlack, 8);
    WinDestroyWindow(hwnd);
}

}  // namespace
