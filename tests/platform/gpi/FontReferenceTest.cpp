// The system font beside the text of a real screen: the menu items of the
// reference's pop-up menu drawn again in the system font, and the two
// compared by the height of their capitals, the width of their stems, their
// widths and the pels they share.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "GpiTestSupport.h"
#include "support/ReferenceScreen.h"

using pm::test::PelFromTop;
using pm::test::SmallScreen;

namespace {

// The ink of a string: (column from its first ink, row up from its baseline).
using Ink = std::set<std::pair<int, int>>;

struct Sample {
    const char* text;  // in the code page
    int baseline;      // its row on warp4-folder-menu-v1.bmp; the ink starts at column 252
};
// clang-format off
const Sample kSamples[] = {
    {"\x99" "ffnen", 22}, {"Einstellungen", 38}, {"Hilfe", 54}, {"Erstellen...", 78}, {"Verschieben...", 94},
    {"Kopieren...", 110}, {"Einf\x81gen...", 126}, {"L\x94schen...", 158}, {"Aufnehmen", 182},
    {"Suchen...", 206}, {"Symbol fixieren", 230}, {"System", 254}, {"Befehlszeilen", 270},
};
// clang-format on

// The reference's ink of a sample: its black pels from 11 rows above the
// baseline to 2 below (the mnemonic's line, 3 below, left out), up to the
// submenu arrows.
Ink ReferenceInk(const pm::gpi::Surface& ref, const Sample& s) {
    Ink ink;
    for (int y = s.baseline - 11; y <= s.baseline + 2; ++y)
        for (int x = 250; x < 358; ++x)
            if (PelFromTop(ref, x, y) == 0x000000) ink.insert({x, s.baseline - y});
    return ink;
}

// The system font's ink of a sample, drawn black on white.
Ink OwnInk(const Sample& s) {
    SmallScreen screen(200, 24);
    RECTL all{0, 0, 200, 24};
    WinFillRect(screen.hps, &all, CLR_WHITE);
    GpiSetColor(screen.hps, CLR_BLACK);
    POINTL at{4, 8};
    GpiCharStringAt(screen.hps, &at, LONG(std::strlen(s.text)), s.text);
    Ink ink;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x)
            if ((screen.At(x, y) & 0xFFFFFF) == 0 && y - 8 <= 11 && y - 8 >= -2) ink.insert({x, y - 8});
    return ink;
}

// Moved so that its first column is 0.
Ink FromFirstColumn(const Ink& ink) {
    Ink out;
    if (ink.empty()) return out;
    int first = ink.begin()->first;
    for (const auto& p : ink) first = std::min(first, p.first);
    for (const auto& p : ink) out.insert({p.first - first, p.second});
    return out;
}

int Width(const Ink& ink) {
    int w = 0;
    for (const auto& p : ink) w = std::max(w, p.first + 1);
    return w;
}

// The rows of the first letter (its first five columns) from the baseline up.
int FirstLetterHeight(const Ink& ink) {
    int top = -1;
    for (const auto& p : ink)
        if (p.first < 5 && p.second >= 0) top = std::max(top, p.second);
    return top + 1;
}

// The share of ink pels with ink beside them in their row: stems two pels
// wide give nearly 1.
double Stems(const Ink& ink) {
    int beside = 0;
    for (const auto& p : ink) beside += ink.count({p.first - 1, p.second}) || ink.count({p.first + 1, p.second});
    return ink.empty() ? 0 : double(beside) / double(ink.size());
}

TEST(FontReference, MenuTextAsOnTheReference) {
    const pm::gpi::Surface ref = pm::test::ReferenceScreen("warp4-folder-menu-v1.bmp");
    if (ref.width == 0) GTEST_SKIP() << "the reference screens are not in " TAMRIND_FIXTURES;
    long refWidth = 0, ownWidth = 0, refPels = 0, shared = 0;
    Ink refAll, ownAll;
    for (const Sample& s : kSamples) {
        const Ink r = FromFirstColumn(ReferenceInk(ref, s)), o = FromFirstColumn(OwnInk(s));
        ASSERT_FALSE(r.empty()) << s.text;
        ASSERT_FALSE(o.empty()) << s.text;
        refWidth += Width(r);
        ownWidth += Width(o);
        refPels += long(r.size());
        for (const auto& p : o) shared += r.count(p);
        const int offset = int(&s - kSamples) * 200;  // each sample apart
        for (const auto& p : r) refAll.insert({p.first + offset, p.second});
        for (const auto& p : o) ownAll.insert({p.first + offset, p.second});
    }
    const Sample& e = kSamples[1];  // "Einstellungen": its E is a capital without an accent
    EXPECT_EQ(FirstLetterHeight(FromFirstColumn(OwnInk(e))), FirstLetterHeight(FromFirstColumn(ReferenceInk(ref, e))))
        << "the height of the capitals";
    EXPECT_GE(Stems(ownAll), Stems(refAll) - 0.03) << "stems as wide as the reference's";
    EXPECT_NEAR(double(ownWidth) / double(refWidth), 1.0, 0.08) << ownWidth << " pels of text against " << refWidth;
    EXPECT_GE(double(shared) / double(refPels), 0.5) << "the reference's ink that the system font's covers";
}

}  // namespace
