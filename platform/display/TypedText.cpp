/*
 * Takes typed UTF-8 apart one character at a time and sorts each into a code page byte or a count
 * of refusals.
 */
#include "TypedText.h"

#include "dos/CodePage.h"

namespace pm::display {

TypedText TypedTextToCodePage(std::string_view utf8) {
    TypedText out;
    while (!utf8.empty()) {
        char32_t cp = 0;
        size_t n = dos::DecodeUtf8(utf8, &cp);
        if (n == 0) {  // a broken sequence counts once, up to the next lead byte
            // Starting at 1 keeps the loop moving: even a lone bad byte is removed below.
            n = 1;
            while (n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) ++n;
            ++out.cRefused;
        } else if (const unsigned char ch = dos::UnicodeToCodePage(cp)) {
            out.chars.push_back(static_cast<char>(ch));
        } else {
            ++out.cRefused;
        }
        utf8.remove_prefix(n);
    }
    return out;
}

}  // namespace pm::display
