#include "dos/Arguments.h"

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

}  // namespace pm::dos
