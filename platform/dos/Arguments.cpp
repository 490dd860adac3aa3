/*
 * Splits an argument string into words and, separately, turns the process's own argv into OS/2
 * text in place, leaving argv[0] as the host gave it.
 */
#include "dos/Arguments.h"

#include <deque>

#include "dos/PathMap.h"

namespace pm::dos {

std::vector<std::string> SplitArguments(std::string_view s) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i >= s.size()) break;
        std::string word;
        bool quoted = false;
        for (; i < s.size() && (quoted || (s[i] != ' ' && s[i] != '\t')); ++i) {
            // The quote only switches grouping and is dropped: a"b c"d is the one word ab cd, ""
            // is an empty word, and an unclosed quote runs to the end.
            if (s[i] == '"') {
                quoted = !quoted;
            } else {
                word += s[i];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

void ArgumentsToCodePage(int argc, char** argv) {
    if (argc < 2 || !argv) return;
    // Never freed, and a deque never moves its strings: argv points into
    // them until the process ends.
    static auto* kept = new std::deque<std::string>();
    for (int i = 1; i < argc && argv[i]; ++i) {
        kept->push_back(HostTextToOs2(argv[i]));
        argv[i] = kept->back().data();
    }
}

}  // namespace pm::dos
