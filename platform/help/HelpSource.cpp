// Parser of the readable help library source (format in HelpSource.h).
#include "help/HelpSource.h"

#include <cctype>
#include <charconv>
#include <set>
#include <utility>
#include <vector>

namespace pm::help {

namespace {

// Reads help source text line by line into a Library. ParseHelpSource runs a fresh SourceParser,
// whose Run hands each line to Line; that gathers panel text or passes dot lines to Directive. A
// panel collects in current_ until the next .panel or the end of the source, when FinishPanel
// checks it and adds it to the library. The first error, kept in error_ with its line number,
// stops the parse. Lines are trimmed of blanks and a trailing carriage return first, so
// indentation carries no meaning.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The whole string must be a decimal number from 1 to 65535: "12a", "+5", "0", "65536" and an
// empty string are refused. id is set only on success.
bool ParseId(std::string_view s, USHORT* id) {
    unsigned v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v == 0 || v > 0xFFFF) return false;
    *id = USHORT(v);
    return true;
}

// Splits "word rest" at the first blank.
std::pair<std::string_view, std::string_view> SplitWord(std::string_view s) {
    size_t sp = s.find_first_of(" \t");
    if (sp == std::string_view::npos) return {s, {}};
    // The rest is trimmed at both ends: "panel  12 main" gives "panel" and "12 main".
    return {s.substr(0, sp), Trim(s.substr(sp))};
}

class SourceParser {
public:
    // Moves the library to out only when no error was found; until then out is untouched.
    bool Run(std::string_view source, Library* out, std::string* error) {
        size_t pos = 0;
        while (pos <= source.size()) {
            size_t nl = source.find('\n', pos);
            std::string_view line =
                source.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
            ++lineNo_;
            if (!Line(line)) break;
            if (nl == std::string_view::npos) break;
            pos = nl + 1;
        }
        // No .panel line follows the last panel, so it is finished here.
        if (error_.empty()) FinishPanel();
        if (error_.empty() && lib_.panels.empty()) Error("the source defines no panel");
        // Links may point forward: they are checked once every panel is known,
        // each at the line of its .link.
        for (const auto& [link, line] : links_) {
            if (!error_.empty()) break;
            if (!ids_.count(link.second)) {
                // Error takes its line number from lineNo_, so that is set back to the line of the
                // .link.
                lineNo_ = line;
                Error("panel " + std::to_string(link.first) + " links to missing panel " + std::to_string(link.second));
            }
        }
        // What the checks above let through is still refused, at the end.
        std::string why;
        if (error_.empty() && !ValidateLibrary(lib_, &why)) Error(why);
        if (!error_.empty()) {
            if (error) *error = error_;
            return false;
        }
        *out = std::move(lib_);
        return true;
    }

private:
    bool Error(const std::string& msg) {
        error_ = "line " + std::to_string(lineNo_) + ": " + msg;
        return false;
    }

    bool Line(std::string_view raw) {
        std::string_view line = Trim(raw);
        // Returns before paragraphEnded_ is touched, so a comment line between two text lines does
        // not split the paragraph.
        if (!line.empty() && line.front() == '#') return true;
        if (!line.empty() && line.front() == '.') return Directive(line.substr(1));
        if (!inPanel_) return line.empty() ? true : Error("text outside a panel");
        if (line.empty()) {
            // Blank lines ahead of the first text do not count, so a text never starts with a line
            // break.
            paragraphEnded_ = !current_.text.empty();
            return true;
        }
        // Source lines of one paragraph are joined by a space and paragraphs by one newline,
        // however many blank lines part them: "a", "b", "", "", "c" becomes "a b", newline, "c".
        if (!current_.text.empty()) current_.text += paragraphEnded_ ? '\n' : ' ';
        current_.text.append(line);
        paragraphEnded_ = false;
        return true;
    }

    // Handles a line without its leading dot. .library is accepted anywhere and leaves an open
    // panel open; .title and .link need an open panel.
    bool Directive(std::string_view d) {
        auto [word, rest] = SplitWord(d);
        if (word == "library") {
            if (rest.empty()) return Error(".library needs a title");
            if (rest.size() > 0xFFFF) return Error("the library title is longer than 65535 bytes");
            lib_.title = rest;
            return true;
        }
        if (word == "panel") {
            // The panel before this one must be finished before current_ is reset, or its content
            // would be lost.
            FinishPanel();
            if (!error_.empty()) return false;
            auto [idText, name] = SplitWord(rest);
            current_ = Panel{};
            if (!ParseId(idText, &current_.id))
                return Error("'" + std::string(idText) + "' is not a panel id (1 to 65535)");
            if (name.find_first_of(" \t") != std::string_view::npos) return Error("a panel name is one word");
            current_.name = name;
            inPanel_ = true;
            paragraphEnded_ = false;
            panelLine_ = lineNo_;
            return true;
        }
        if (!inPanel_) return Error("." + std::string(word) + " outside a panel");
        if (word == "title") {
            if (rest.empty()) return Error(".title needs a text");
            current_.title = rest;
            return true;
        }
        if (word == "link") {
            USHORT id;
            if (!ParseId(rest, &id)) return Error("'" + std::string(rest) + "' is not a panel id (1 to 65535)");
            // Keeps the count within the 16-bit link count of the library file.
            if (current_.links.size() == 0xFFFF) return Error("a panel has at most 65535 links");
            current_.links.push_back(id);
            // Recorded with its line because the target may be defined further down; Run checks it
            // at the end.
            links_.push_back({{current_.id, id}, lineNo_});
            return true;
        }
        return Error("unknown directive ." + std::string(word));
    }

    // Checks the open panel and moves it into lib_; without an open panel it does nothing. On
    // failure the panel is not added and error_ is set.
    void FinishPanel() {
        if (!inPanel_) return;
        inPanel_ = false;
        // What is wrong with a panel is told at its .panel line.
        auto fail = [&](const std::string& msg) {
            lineNo_ = panelLine_;
            Error(msg);
        };
        const std::string where = "panel " + std::to_string(current_.id);
        std::string lower(current_.name);
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (current_.title.empty()) return fail(where + " has no .title");
        if (!ids_.insert(current_.id).second) return fail(where + " is defined twice");
        // Lower-case copies in a set make "Main" and "MAIN" collide, matching the comparison in
        // ValidateLibrary. Panels without a name are exempt.
        if (!lower.empty() && !names_.insert(lower).second)
            return fail("panel name '" + current_.name + "' is used twice");
        if (current_.name.size() > 0xFFFF || current_.title.size() > 0xFFFF || current_.text.size() > 0x7FFFFFFF)
            return fail(where + " has a field that is too long");
        lib_.panels.push_back(std::move(current_));
    }

    Library lib_;
    Panel current_;
    // Ids of finished panels only; complete once Run has finished the last one.
    std::set<USHORT> ids_;
    std::set<std::string> names_;                                   // lower case
    std::vector<std::pair<std::pair<USHORT, USHORT>, int>> links_;  // (panel, target), line
    bool inPanel_ = false;
    // A blank line came after some text, so the next text line starts a new paragraph.
    bool paragraphEnded_ = false;
    int lineNo_ = 0;
    int panelLine_ = 0;
    std::string error_;
};

}  // namespace

// On failure error, if given, holds "line N: " and the reason; on success it is left alone.
bool ParseHelpSource(std::string_view source, Library* out, std::string* error) {
    SourceParser parser;
    return parser.Run(source, out, error);
}

}  // namespace pm::help
