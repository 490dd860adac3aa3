// The script format of the driver: one step per line, '#' starts a comment;
// arguments are separated by blanks, and one with blanks is written in
// double quotes (\" and \\ inside).
//
// A script is UTF-8 text; what it types and the texts it looks for are
// turned into the system's code page, as the program sees them. Host paths
// (screenshots, dumps, files named by a host path) stay as written.
#include <cctype>
#include <cstdio>

#include "driver/Driver.h"
#include "dos/Clock.h"
#include "dos/CodePage.h"

namespace pm::driver {
namespace {

// The argument limits do not count the command word. A null name ends the table.
struct Command {
    const char* name;
    StepKind kind;
    int minArgs, maxArgs;
};

// Read both ways: ParseScript searches it by name and DescribeStep by kind, so a kind without a
// row would be described as "?".
const Command kCommands[] = {
    {"type", StepKind::Type, 1, 1},
    {"key", StepKind::Key, 1, 1},
    {"click", StepKind::Click, 1, 1},
    {"dblclick", StepKind::DoubleClick, 1, 1},
    {"rightclick", StepKind::RightClick, 1, 1},
    {"select", StepKind::SelectItem, 2, 2},
    {"menu", StepKind::Menu, 1, 1},
    {"answer", StepKind::Answer, 1, 1},
    {"expect-box", StepKind::ExpectBox, 1, 1},
    {"expect-window", StepKind::ExpectWindow, 1, 1},
    {"pass", StepKind::Pass, 1, 1},
    {"clock", StepKind::Clock, 2, 2},
    {"screenshot", StepKind::Screenshot, 1, 1},
    {"exists", StepKind::FileExists, 1, 1},
    {"contains", StepKind::FileContains, 2, 2},
    {"dump", StepKind::Dump, 0, 1},
    {"idle", StepKind::Idle, 0, 0},
    {"quit", StepKind::Quit, 0, 0},
    {"hold", StepKind::Hold, 0, 0},
    {nullptr, StepKind::Idle, 0, 0},
};

// Appends the words of one line. Words found before an error stay in the list, so the caller must
// not use it after a failure.
bool Split(std::string_view line, std::vector<std::string>* words, std::string* error) {
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        // Reached only at the start of a word, so a '#' inside one is kept: a#b is a single word,
        // and "#1" in quotes is text.
        if (line[i] == '#') break;
        std::string word;
        // A quote opens an argument only as its first character; within an unquoted word it is an
        // ordinary character. "" gives an empty word, which still counts as an argument.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash before any other character stays, so "C:\OS2" needs no doubling.
                // Before the closing quote it must be doubled, or it would escape the quote.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
                word.push_back(c);
            }
            if (!closed) {
                *error = "a quoted argument is not closed";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') word.push_back(line[i++]);
        }
        words->push_back(std::move(word));
    }
    return true;
}

// "250ms", "90s", "5m", "2h".
bool ParseDuration(const std::string& text, int64_t* ms) {
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    // Eighteen digits always fit in 64 bits, so the conversion below cannot throw.
    if (digits == 0 || digits > 18) return false;
    int64_t n = std::stoll(text.substr(0, digits));
    std::string unit = text.substr(digits);
    int64_t scale = unit == "ms" ? 1 : unit == "s" ? 1000 : unit == "m" ? 60000 : unit == "h" ? 3600000 : 0;
    // At most 10^15 ms (some 30,000 years), in whatever unit it is written,
    // so that a duration written back in milliseconds reads again.
    constexpr int64_t kMaxMs = 1'000'000'000'000'000;
    // Dividing the limit avoids an overflow in the product: for hours, n may be at most 277777777.
    // A scale of zero is an unknown or missing unit and is tested first, before the division.
    if (scale == 0 || n > kMaxMs / scale) return false;
    *ms = n * scale;
    return true;
}

// "1993-12-31" "23:59:00".
bool ParseDateTime(const std::string& date, const std::string& time, int64_t* ms) {
    int y, mo, d, h, mi, s;
    // Catches trailing text: "1993-12-31x" fills four fields instead of three and is refused.
    char rest;
    if (std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &rest) != 3 ||
        std::sscanf(time.c_str(), "%2d:%2d:%2d%c", &h, &mi, &s, &rest) != 3)
        return false;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1980 || y > 2099 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || h > 23 || mi > 59 || s > 59 ||
        h < 0 || mi < 0 || s < 0)
        return false;
    *ms = pm::clock::LocalMsFromDate(y, mo, d, h, mi, s, 0);
    return true;
}

bool IsOs2Path(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

// Replaces the text in place, so it must run once for each argument; a second run would take code
// page bytes for UTF-8.
bool ToCodePage(std::string* text, std::string* error) {
    if (pm::dos::Utf8ToCodePage(*text, text)) return true;
    *error =
        "'" + *text + "' is not UTF-8 text that code page " + std::to_string(pm::dos::kSystemCodePage) + " can show";
    return false;
}

}  // namespace

// One answer covers both arguments of a step. For "contains" the path therefore decides how the
// sought text is compared: in the code page for a drive path, as the script's UTF-8 bytes for a
// host path.
bool TextsInCodePage(const Step& step) {
    switch (step.kind) {
    case StepKind::Screenshot:
    case StepKind::Dump:
    case StepKind::Pass:
    case StepKind::Clock: return false;
    case StepKind::FileExists:
    case StepKind::FileContains:
        // The text of a file of the system is in its code page too.
        return IsOs2Path(step.a);
    default: return true;
    }
}

// All or nothing: the steps are collected in a local list and handed over only after the last line
// has parsed, so an error leaves the caller's list unchanged.
bool ParseScript(std::string_view text, std::vector<Step>* steps, std::string* error) {
    std::vector<Step> out;
    int lineNo = 0;
    size_t pos = 0;
    // With <=, a last line without a newline is read too; after a final newline one empty line
    // follows and is skipped. Then pos is past the size and the loop ends.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Accepts lines ending in CR LF; otherwise the CR would become part of the last word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = end + 1;
        ++lineNo;
        // Returns false so that each error below can leave the function in one statement, with the
        // line number in front.
        auto fail = [&](const std::string& what) {
            *error = "line " + std::to_string(lineNo) + ": " + what;
            return false;
        };
        std::vector<std::string> words;
        std::string why;
        if (!Split(line, &words, &why)) return fail(why);
        if (words.empty()) continue;
        const Command* c = kCommands;
        while (c->name && words[0] != c->name) ++c;
        if (!c->name) return fail("unknown command '" + words[0] + "'");
        int args = int(words.size()) - 1;
        if (args < c->minArgs || args > c->maxArgs)
            return fail("'" + words[0] + "' takes " + std::to_string(c->minArgs) +
                        (c->maxArgs != c->minArgs ? " or " + std::to_string(c->maxArgs) : "") + " argument" +
                        (c->maxArgs == 1 ? "" : "s") + ", not " + std::to_string(args));
        Step step;
        step.kind = c->kind;
        step.line = lineNo;
        if (args >= 1) step.a = words[1];
        if (args >= 2) step.b = words[2];
        if (c->kind == StepKind::Pass && !ParseDuration(step.a, &step.ms))
            return fail("'" + step.a + "' is not a duration (250ms, 90s, 5m, 2h)");
        if (c->kind == StepKind::Clock && !ParseDateTime(step.a, step.b, &step.ms))
            return fail("'" + step.a + " " + step.b + "' is not a date and time (1993-12-31 23:59:00)");
        // For a command with one argument, b is simply empty here. This must come after step.kind
        // and step.a are set, as TextsInCodePage reads both.
        if (TextsInCodePage(step) && (!ToCodePage(&step.a, &why) || !ToCodePage(&step.b, &why))) return fail(why);
        if ((c->kind == StepKind::Type || c->kind == StepKind::Key || c->kind == StepKind::Menu ||
             c->kind == StepKind::Answer) &&
            step.a.empty())
            return fail("'" + words[0] + "' needs a non-empty argument");
        out.push_back(std::move(step));
    }
    *steps = std::move(out);
    return true;
}

std::string DescribeStep(const Step& step) {
    const Command* c = kCommands;
    while (c->name && c->kind != step.kind) ++c;
    std::string s = c->name ? c->name : "?";
    if (step.kind == StepKind::Pass) return s + " " + std::to_string(step.ms) + "ms";
    // Written so that the line reads back as this step: every argument the
    // command takes (an empty one as ""), quoted, with \" and \\ inside.
    const int args = !step.b.empty() || (c->name && c->minArgs >= 2)   ? 2
                     : !step.a.empty() || (c->name && c->minArgs >= 1) ? 1
                                                                       : 0;
    // Texts the script gave in UTF-8 are written back in UTF-8, as read.
    const bool inCodePage = TextsInCodePage(step);
    for (const std::string* arg : {&step.a, &step.b}) {
        if (arg == &step.b ? args < 2 : args < 1) break;
        s += " \"";
        for (char ch : inCodePage ? pm::dos::CodePageToUtf8(*arg) : *arg) {
            if (ch == '"' || ch == '\\') s += '\\';
            s += ch;
        }
        s += '"';
    }
    return s;
}

}  // namespace pm::driver
