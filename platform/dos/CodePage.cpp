/*
 * Converts text between code page 437 and UTF-8 one character at a time, with a Unicode code point
 * as the step between. Utf8ToCodePage chains DecodeUtf8 and UnicodeToCodePage; CodePageToUtf8
 * chains CodePageToUnicode and AppendUtf8. Bytes below 0x80 stand for themselves, and kUpperHalf
 * serves the rest in both directions. Capital letters come from a table of their own, and
 * DosQueryCp reports the system code page to programs.
 */
#include "dos/CodePage.h"

#include <array>

#include "bsedos.h"

namespace pm::dos {
namespace {

// Unicode of the characters 0x80..0xFF of code page 437.
constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

struct CasePair {
    unsigned char lower;
    unsigned char upper;
};

// Small letters of code page 437 whose capital it has too, closed by a zero
// row. The others (a-acute, e-grave, y-diaeresis...) have no capital in 437.
// clang-format off
constexpr CasePair kCasePairs[] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F}, {0x87, 0x80},
    {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}, {0, 0},
};
// clang-format on

struct Tables {
    // Starts as the identity with a to z raised, then the pairs overwrite their own entries: 0x81
    // becomes 0x9A. A small letter without a capital in 437 stays as it is.
    std::array<unsigned char, 256> upper{};
    Tables() {
        for (int i = 0; i < 256; ++i) upper[size_t(i)] = (unsigned char)(i >= 'a' && i <= 'z' ? i - 'a' + 'A' : i);
        for (const CasePair* p = kCasePairs; p->lower; ++p) upper[p->lower] = p->upper;
    }
};

const Tables& TheTables() {
    // Built on the first call; the language makes this initialisation happen once even when
    // threads race for it.
    static const Tables tables;
    return tables;
}

}  // namespace

char32_t CodePageToUnicode(unsigned char ch) { return ch < 0x80 ? char32_t(ch) : char32_t(kUpperHalf[ch - 0x80]); }

// Returns 0 both for U+0000 and for a character that 437 lacks, so a caller has to look at cp to
// tell them apart.
unsigned char UnicodeToCodePage(char32_t cp) {
    if (cp == 0) return 0;
    if (cp < 0x80) return (unsigned char)cp;
    for (size_t i = 0; i < 128; ++i)
        if (kUpperHalf[i] == cp) return (unsigned char)(0x80 + i);
    return 0;
}

unsigned char CodePageUpper(unsigned char ch) { return TheTables().upper[ch]; }

// Decodes the first character of text and returns the bytes it took. On empty or malformed input
// it returns 0 and leaves *cp alone.
size_t DecodeUtf8(std::string_view text, char32_t* cp) {
    if (text.empty()) return 0;
    const auto b = (unsigned char)text[0];
    if (b < 0x80) {
        *cp = b;
        return 1;
    }
    // 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only begin overlong forms, and 0xF5
    // upward would pass U+10FFFF; none of them may lead.
    const size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || text.size() < n) return 0;
    // Keeps the payload bits of the lead byte: 5, 4 or 3 for lengths 2, 3 and 4. C3 A9 starts with
    // 3 and ends as 3 * 64 + 0x29 = 0xE9.
    char32_t v = b & (0xFF >> (n + 1));
    for (size_t i = 1; i < n; ++i) {
        const auto c = (unsigned char)text[i];
        if ((c & 0xC0) != 0x80) return 0;
        v = (v << 6) | (c & 0x3F);
    }
    // The shortest form only, no surrogates, nothing past U+10FFFF.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // E0 80 80, for instance, passes the checks above but decodes to 0, below the 0x800 that three
    // bytes must reach.
    if (v < kLeast[n] || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) return 0;
    *cp = v;
    return n;
}

// Expects a valid code point: neither surrogates nor values past U+10FFFF are caught here.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// All or nothing: one malformed sequence or one character outside 437 fails the whole text, and
// *out is then untouched.
bool Utf8ToCodePage(std::string_view utf8, std::string* out) {
    std::string text;
    text.reserve(utf8.size());
    while (!utf8.empty()) {
        char32_t cp = 0;
        const size_t n = DecodeUtf8(utf8, &cp);
        if (n == 0) return false;
        const unsigned char ch = UnicodeToCodePage(cp);
        if (ch == 0 && cp != 0) return false;
        text += char(ch);
        utf8.remove_prefix(n);
    }
    *out = std::move(text);
    return true;
}

std::string CodePageToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) AppendUtf8(out, CodePageToUnicode((unsigned char)c));
    return out;
}

}  // namespace pm::dos

// The process code page first, then the code pages the system has prepared.
PMAPI APIRET APIENTRY DosQueryCp(ULONG cb, PULONG arCP, PULONG pcCP) {
    if (!arCP || !pcCP) return ERROR_INVALID_PARAMETER;
    const ULONG pages[] = {pm::dos::kSystemCodePage, pm::dos::kSystemCodePage};
    const ULONG fit = cb / sizeof(ULONG);
    // cb counts bytes. Without room for one entry nothing is written, not even *pcCP.
    if (fit == 0) return ERROR_CPLIST_TOO_SMALL;
    const ULONG n = fit < 2 ? fit : 2;
    for (ULONG i = 0; i < n; ++i) arCP[i] = pages[i];
    *pcCP = n * sizeof(ULONG);
    // With room for one entry the caller still gets the process code page and its size, together
    // with the error.
    return fit < 2 ? ERROR_CPLIST_TOO_SMALL : NO_ERROR;
}
