// Collating weights and case folding of code page 437.
#include "Collate.h"

#include <array>

#include "dos/CodePage.h"

namespace pm::win::controls {

namespace {

// A character code and the letter whose weight it takes.
struct CharPair {
    unsigned char ch;
    unsigned char other;
};

// Accented letters of code page 437 and the plain letter they collate as,
// closed by a zero row.
// clang-format off
constexpr CharPair kAccentBase[] = {
    {0x80, 'C'}, {0x81, 'U'}, {0x82, 'E'}, {0x83, 'A'}, {0x84, 'A'}, {0x85, 'A'}, {0x86, 'A'},
    {0x87, 'C'}, {0x88, 'E'}, {0x89, 'E'}, {0x8A, 'E'}, {0x8B, 'I'}, {0x8C, 'I'}, {0x8D, 'I'},
    {0x8E, 'A'}, {0x8F, 'A'}, {0x90, 'E'}, {0x93, 'O'}, {0x94, 'O'}, {0x95, 'O'}, {0x96, 'U'},
    {0x97, 'U'}, {0x98, 'Y'}, {0x99, 'O'}, {0x9A, 'U'}, {0xA0, 'A'}, {0xA1, 'I'}, {0xA2, 'O'},
    {0xA3, 'U'}, {0xA4, 'N'}, {0xA5, 'N'}, {0, 0},
};
// clang-format on

struct Tables {
    std::array<unsigned char, 256> weight{};
    // Starts with each character weighing its own code, then overwrites the lower-case letters and
    // the accented ones. So 'a' and 0x83 both end at 65, the code of 'A'. The last loop stops at
    // the row whose ch is 0, so that row must stay at the end of the table.
    Tables() {
        for (int i = 0; i < 256; ++i) weight[size_t(i)] = (unsigned char)i;
        for (int c = 'a'; c <= 'z'; ++c) weight[size_t(c)] = (unsigned char)(c - 'a' + 'A');
        for (const CharPair* p = kAccentBase; p->ch; ++p) weight[p->ch] = p->other;
    }
};

// Built on the first call, so other static initialisers can use the weights whatever order they
// run in.
const Tables& TheTables() {
    static const Tables tables;
    return tables;
}

// Folds with UpperChar and not with the collating weights, so two texts can collate as equal and
// still differ here.
bool SameChar(char a, char b, bool fCase) {
    if (fCase) return a == b;
    return UpperChar((unsigned char)a) == UpperChar((unsigned char)b);
}

}  // namespace

unsigned char CollateWeight(unsigned char ch) { return TheTables().weight[ch]; }

unsigned char UpperChar(unsigned char ch) { return pm::dos::CodePageUpper(ch); }

// A result of 0 means equal weights, not identical texts: "apple" and "Apple" give 0. "b" against
// "Apple" gives 66 - 65 = 1, and "app" against "apple" gives -1 by length.
int CollateCompare(std::string_view a, std::string_view b) {
    const auto& w = TheTables().weight;
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // The casts matter where char is signed: codes from 0x80 up would become negative and
        // index outside the table.
        int d = int(w[(unsigned char)a[i]]) - int(w[(unsigned char)b[i]]);
        if (d != 0) return d;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameChar(a[i], b[i], false)) return false;
    return true;
}

bool StartsWith(std::string_view text, std::string_view prefix, bool fCase) {
    // Also keeps text[i] in range in the loop below.
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (!SameChar(text[i], prefix[i], fCase)) return false;
    return true;
}

bool Contains(std::string_view text, std::string_view part, bool fCase) {
    if (part.empty()) return true;
    // Written as a sum because text.size() - part.size() would wrap round when part is the longer
    // one. For "abc" and "bc" it tries positions 0 and 1.
    for (size_t start = 0; start + part.size() <= text.size(); ++start)
        if (StartsWith(text.substr(start), part, fCase)) return true;
    return false;
}

}  // namespace pm::win::controls
