/*
 * Holds the code page 437 converters against sources of the host: iconv for the character table
 * and towupper_l for the capitals, each test skipped where the host lacks the converter or the
 * locale. Single characters are turned both ways, with 0 standing for a character the page does
 * not have, and UTF-8 text goes to the code page and back. DosQueryCp is asked through the OS/2
 * interface and has to put 437 first.
 */
#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cstdint>
#include <string>

#include "bsedos.h"
#include "dos/CodePage.h"

namespace {

// The host's own converter, as a second opinion on the table.
char32_t IconvUnicode(iconv_t cd, unsigned char ch) {
    char in = char(ch);
    uint32_t out = 0;
    char* pin = &in;
    char* pout = reinterpret_cast<char*>(&out);
    size_t cin = 1, cout = sizeof out;
    // iconv counts cout down from 4, so nothing left means that one whole UTF-32 unit was written;
    // a byte it refuses gives 0.
    if (iconv(cd, &pin, &cin, &pout, &cout) == size_t(-1) || cout != 0) return 0;
    return out;
}

}  // namespace

TEST(CodePage, EveryCharacterIsTheHostsCodePage437) {
    // Naming the byte order keeps iconv from writing a byte order mark first, which would take up
    // the four bytes meant for the character.
    iconv_t cd = iconv_open("UTF-32LE", "IBM437");
    if (cd == iconv_t(-1)) GTEST_SKIP() << "the host's iconv has no IBM437";
    for (int ch = 0x20; ch < 0x100; ++ch) {
        // Like the codes below 0x20, 0x7F is a control character to iconv, so it is not compared.
        if (ch == 0x7F) continue;
        const char32_t expected = IconvUnicode(cd, (unsigned char)ch);
        EXPECT_EQ(pm::dos::CodePageToUnicode((unsigned char)ch), expected) << std::hex << ch;
        EXPECT_EQ(pm::dos::UnicodeToCodePage(expected), ch) << std::hex << ch;
    }
    iconv_close(cd);
    EXPECT_EQ(pm::dos::UnicodeToCodePage(U'\u65E5'), 0);
    EXPECT_EQ(pm::dos::UnicodeToCodePage(U'\u00C0'), 0) << "A-grave is not in 437";
}

// Each Latin letter's capital, where the code page has both, as Unicode says;
// the Greek letters of 437 are symbols there (sigma, phi) and keep their case.
TEST(CodePage, UpperCaseFollowsUnicodeWhereTheCodePageHasTheCapital) {
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (!utf8) GTEST_SKIP() << "no C.UTF-8 locale";
    for (int ch = 1; ch < 0x100; ++ch) {
        const auto c = (unsigned char)ch;
        const char32_t cp = pm::dos::CodePageToUnicode(c);
        const auto upper = cp < 0x250 ? char32_t(towupper_l(wint_t(cp), utf8)) : cp;
        // A capital outside the page comes back as 0 and the letter stays as it is: 0x85 is
        // a-grave, its capital U+00C0 is not in 437, so 0x85 is expected again.
        const unsigned char inPage = pm::dos::UnicodeToCodePage(upper);
        EXPECT_EQ(pm::dos::CodePageUpper(c), inPage ? inPage : c) << std::hex << ch;
    }
    freelocale(utf8);
    EXPECT_EQ(pm::dos::CodePageUpper(0x82), 0x90);  // e-acute, E-acute
}

TEST(CodePage, Utf8TextConvertsWhereTheCodePageHasIt) {
    struct Case {
        std::string utf8;
        bool ok;
        std::string text;
    } const cases[] = {
        {"caf\xC3\xA9 \xE2\x94\x9C", true, "caf\x82 \xC3"},
        {"", true, ""},
        {"\xE6\x97\xA5", false, ""},
        {"caf\xE9", false, ""},       // Latin-1, not UTF-8
        {"\xED\xA0\x80", false, ""},  // a surrogate
        {"\xC1\x81", false, ""},      // an overlong 'A'
    };
    for (const Case& c : cases) {
        std::string out = "before";
        EXPECT_EQ(pm::dos::Utf8ToCodePage(c.utf8, &out), c.ok) << c.utf8;
        // The text put in beforehand shows that a refused conversion leaves the output alone.
        EXPECT_EQ(out, c.ok ? c.text : "before") << c.utf8;
        if (c.ok) {
            EXPECT_EQ(pm::dos::CodePageToUtf8(c.text), c.utf8);
        }
    }
}

TEST(CodePage, DosQueryCpReportsTheProcessCodePageFirst) {
    ULONG pages[4] = {};
    ULONG cb = 0;
    ASSERT_EQ(DosQueryCp(sizeof pages, pages, &cb), (APIRET)NO_ERROR);
    ASSERT_GE(cb, sizeof(ULONG));
    EXPECT_EQ(pages[0], 437u);
    ULONG one = 0;
    // Room for one page still gets that page, and cb tells the bytes filled.
    EXPECT_EQ(DosQueryCp(sizeof one, &one, &cb), (APIRET)ERROR_CPLIST_TOO_SMALL);
    EXPECT_EQ(one, 437u);
    EXPECT_EQ(cb, sizeof one);
    EXPECT_EQ(DosQueryCp(sizeof pages, nullptr, &cb), (APIRET)ERROR_INVALID_PARAMETER);
}
