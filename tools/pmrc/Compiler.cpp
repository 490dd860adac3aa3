// The resource script compiler: a lexer with the two preprocessor
// directives (#define and #include), a recursive-descent parser over the
// resulting token stream, and writers for the blobs of res/Format.h.
#include "Compiler.h"

#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "Picture.h"
#include "Symbols.h"
#include "pmwin.h"
#include "res/Format.h"
#include "res/Resources.h"

namespace pmrc {

namespace fs = std::filesystem;
using pm::res::format::Writer;

namespace {

// The lexer produces the last four kinds; End is the kind of the parser's own marker for the end
// of the script.
enum class Tok { End, Ident, Number, String, Punct };

// Each token carries its file and line because Preprocess joins the tokens of the script and its
// includes into one vector, and messages must still point at the source.
struct Token {
    Tok kind = Tok::End;
    std::string text;   // identifier, string contents, or the punctuation
    int64_t value = 0;  // numbers
    std::string file;
    int line = 0;
};

// Thrown by ErrorAt and turned into Result::error by Compile. In header mode Directive and
// Preprocess catch it earlier, to skip one line.
struct CompileError {
    std::string message;
};

// Gives messages the form "menu.rc:12: text". Being noreturn, it can close functions such as
// ExprParser::Term that have no value left to return.
[[noreturn]] void ErrorAt(const std::string& file, int line, const std::string& message) {
    throw CompileError{file + ":" + std::to_string(line) + ": " + message};
}

// ---------------------------------------------------------------- reading files

struct Source {
    Options options;
    // Files read so far, in reading order. Compile hands the list out after a failure too.
    std::vector<fs::path> inputs;
    // Filled completely by Preprocess before the parser starts, so a statement sees the last value
    // of a name: with "#define A 1", "MENU A" and a later "#define A 2", the menu gets id 2.
    std::map<std::string, int64_t> defines;
    // The files being preprocessed now, outermost first; Directive compares a new include with
    // them to stop recursion.
    std::vector<fs::path> includeStack;
};

// Only a regular file is read: a folder opens, but reads as nothing.
bool ReadWholeFile(const fs::path& path, std::string* out) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file still counts as read: copying nothing sets the fail bit of ss, not of the
    // input stream, and the result is an empty text.
    if (in.bad()) return false;
    *out = ss.str();
    return true;
}

// A file name as messages show it: a long one is cut.
std::string Shown(const std::string& name) {
    // 40 + 3 + 17 makes 60, so a cut name is as long as the longest one shown whole.
    return name.size() <= 60 ? name : name.substr(0, 40) + "..." + name.substr(name.size() - 17);
}

// Whether a file is there. A name the system refuses to look up (too long,
// a folder that cannot be searched) is an error of the script, with the
// system's reason.
bool Exists(const fs::path& path, const Token& at) {
    std::error_code ec;
    const bool there = fs::exists(path, ec);
    // These two codes just mean "not here", so ResolveInclude can go on to its next folder.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        ErrorAt(at.file, at.line, Shown(path.filename().string()) + ": " + ec.message());
    return there;
}

// Where an included file or picture is: beside the including file, else in
// the include folders. Empty when it is nowhere.
fs::path ResolveInclude(const Source& src, const fs::path& from, const std::string& name, const Token& at) {
    // The escape \0 can put a zero into a string, and the system would end the path there: "a\0b"
    // would look up "a".
    if (name.find('\0') != std::string::npos) ErrorAt(at.file, at.line, "a file name holds no zero character");
    fs::path rel(name);
    // An absolute name is returned without a look at the disk; a missing file shows up when the
    // caller reads it.
    if (rel.is_absolute()) return rel;
    fs::path candidate = from.parent_path() / rel;
    if (Exists(candidate, at)) return candidate;
    // The folders are tried in the order given, and the first that has the file wins.
    for (const auto& dir : src.options.includeDirs) {
        candidate = dir / rel;
        if (Exists(candidate, at)) return candidate;
    }
    return {};
}

// ---------------------------------------------------------------- lexing

class Lexer {
public:
    // The text is held as a view, so the caller's string must outlive the lexer.
    Lexer(std::string_view text, std::string file) : text_(text), file_(std::move(file)) {}

    // The tokens of one line; false at the end of the text.
    bool NextLine(std::vector<Token>* tokens, bool* directive) {
        tokens->clear();
        *directive = false;
        // A comment still open here is reported by the caller, at the line
        // where it began.
        if (pos_ >= text_.size()) return false;
        // Counted before the line is lexed, so that errors and tokens carry line numbers starting
        // at 1.
        ++line_;
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        std::string_view line = text_.substr(pos_, end - pos_);
        // The position moves on before any token is read. If this line then throws, the next call
        // starts at the following line; Preprocess relies on that to skip header lines without
        // looping.
        pos_ = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t i = 0;
        // A '#' opens a directive when it is the first character after blanks and no comment is
        // open from an earlier line. Elsewhere it ends as an unexpected character.
        if (!inComment_) {
            size_t first = line.find_first_not_of(" \t");
            if (first != std::string_view::npos && line[first] == '#') {
                *directive = true;
                i = first + 1;
            }
        }
        while (i < line.size()) {
            char c = line[i];
            if (inComment_) {
                size_t e = line.find("*/", i);
                if (e == std::string_view::npos) break;
                inComment_ = false;
                i = e + 2;
            } else if (c == ' ' || c == '\t') {
                ++i;
            } else if (line.compare(i, 2, "//") == 0) {
                break;
            } else if (line.compare(i, 2, "/*") == 0) {
                inComment_ = true;
                commentLine_ = line_;
                i += 2;
            } else if (c == '"') {
                tokens->push_back(LexString(line, &i));
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                tokens->push_back(LexNumber(line, &i));
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                size_t s = i;
                while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) ++i;
                tokens->push_back(Make(Tok::Ident, std::string(line.substr(s, i - s))));
            } else if (std::string_view("{}(),|+-~").find(c) != std::string_view::npos) {
                tokens->push_back(Make(Tok::Punct, std::string(1, c)));
                ++i;
            } else {
                ErrorAt(file_, line_, std::string("unexpected character '") + c + "'");
            }
        }
        return true;
    }

    int Line() const { return line_; }
    bool InComment() const { return inComment_; }
    int CommentLine() const { return commentLine_; }

private:
    Token Make(Tok kind, std::string text) {
        Token t;
        t.kind = kind;
        t.text = std::move(text);
        t.file = file_;
        t.line = line_;
        return t;
    }

    // Takes the whole run of letters and digits, so "12abc" is one bad number instead of the
    // number 12 followed by a name.
    Token LexNumber(std::string_view line, size_t* i) {
        size_t s = *i;
        while (*i < line.size() && std::isalnum(static_cast<unsigned char>(line[*i]))) ++*i;
        std::string digits(line.substr(s, *i - s));
        // C suffixes (10L, 0x8000UL) are allowed so that headers read alike.
        while (!digits.empty() &&
               (digits.back() == 'L' || digits.back() == 'l' || digits.back() == 'U' || digits.back() == 'u'))
            digits.pop_back();
        size_t used = 0;
        int64_t v = 0;
        try {
            // Base 0 reads C prefixes: "0x10" is 16 and "010" is 8. "08" stops after the first
            // digit, so used is 1 of 2 and the check below refuses it.
            v = std::stoll(digits, &used, 0);
        } catch (...) {
            // Reached when there are no digits or the value does not fit 64 bits; zero makes the
            // length check below fail, so both end as a bad number.
            used = 0;
        }
        if (used != digits.size() || digits.empty()) ErrorAt(file_, line_, "bad number '" + digits + "'");
        Token t = Make(Tok::Number, digits);
        t.value = v;
        return t;
    }

    // On entry *i is at the opening quote, on return just past the closing one. A string cannot
    // run on to the next line.
    Token LexString(std::string_view line, size_t* i) {
        std::string s;
        size_t j = *i + 1;
        for (;; ++j) {
            if (j >= line.size()) ErrorAt(file_, line_, "unterminated string");
            char c = line[j];
            if (c == '"') {
                // A doubled quote stands for one quote character.
                if (j + 1 < line.size() && line[j + 1] == '"') {
                    s += '"';
                    ++j;
                    continue;
                }
                break;
            }
            if (c == '\\' && j + 1 < line.size()) {
                // Stepping over the escaped character here keeps \" from closing the string.
                char e = line[++j];
                switch (e) {
                case 'n': s += '\n'; break;
                case 't': s += '\t'; break;
                case 'r': s += '\r'; break;
                case '\\': s += '\\'; break;
                case '"': s += '"'; break;
                case '0': s += '\0'; break;
                default: ErrorAt(file_, line_, std::string("unknown escape \\") + e);
                }
                continue;
            }
            s += c;
        }
        *i = j + 1;
        return Make(Tok::String, s);
    }

    std::string_view text_;
    std::string file_;
    size_t pos_ = 0;
    int line_ = 0;
    bool inComment_ = false;
    int commentLine_ = 0;
};

// ---------------------------------------------------------------- expressions

// Evaluates an expression over tokens [pos, end): numbers, defined names,
// built-in PM names, unary - and ~, binary | + -, parentheses.
class ExprParser {
public:
    ExprParser(const std::vector<Token>& toks, size_t* pos, const std::map<std::string, int64_t>& defines)
        : toks_(toks), pos_(*pos), posOut_(pos), defines_(defines) {}
    // Hands the position back to the caller. Used as a temporary, the parser is destroyed at the
    // end of the full expression, so the caller's position is up to date in the next statement.
    ~ExprParser() { *posOut_ = pos_; }

    // The three operators share one precedence and group from the left, unlike C: "1 | 1 + 1" is
    // (1 | 1) + 1 = 2, not 3. Parsing stops at the first token that continues no expression and
    // leaves it to the caller.
    int64_t Parse() {
        int64_t v = Term();
        while (pos_ < toks_.size() && toks_[pos_].kind == Tok::Punct &&
               (toks_[pos_].text == "|" || toks_[pos_].text == "+" || toks_[pos_].text == "-")) {
            std::string op = toks_[pos_++].text;
            int64_t r = Term();
            // Sums wrap as unsigned numbers do; range checks come after.
            const uint64_t a = uint64_t(v), b = uint64_t(r);
            v = int64_t(op == "|" ? (a | b) : op == "+" ? a + b : a - b);
        }
        return v;
    }

private:
    int64_t Term() {
        if (pos_ >= toks_.size()) Fail("expression expected");
        // Nesting is bounded, so a script of a million '(' is an error, not
        // the end of the stack.
        struct Depth {
            int& level;
            // The level drops again in the destructor, on each way out of Term, so it measures
            // nesting and not the number of terms: a long flat sum stays at 1.
            explicit Depth(int& counter) : level(counter) { ++level; }
            ~Depth() { --level; }
        } depth(depth_);
        if (depth_ > kMaxNesting) Fail("expression nested too deep");
        const Token& t = toks_[pos_];
        if (t.kind == Tok::Number) {
            ++pos_;
            return t.value;
        }
        if (t.kind == Tok::Ident) {
            ++pos_;
            // The script's own names come first, so a #define can replace a built-in symbol.
            if (auto it = defines_.find(t.text); it != defines_.end()) return it->second;
            if (auto v = BuiltinSymbol(t.text)) return *v;
            ErrorAt(t.file, t.line, "unknown name '" + t.text + "'");
        }
        if (t.kind == Tok::Punct && (t.text == "-" || t.text == "~")) {
            ++pos_;
            int64_t v = Term();
            // Negation goes through unsigned so that the lowest value does not overflow. The
            // complement is taken in 32 bits and stays positive: ~0 is 4294967295, which fits a
            // U32Expr field but is out of range for U16Expr.
            return t.text == "-" ? int64_t(0 - uint64_t(v)) : int64_t(~uint32_t(v));
        }
        if (t.kind == Tok::Punct && t.text == "(") {
            ++pos_;
            int64_t v = Parse();
            if (pos_ >= toks_.size() || toks_[pos_].text != ")") Fail("')' expected");
            ++pos_;
            return v;
        }
        ErrorAt(t.file, t.line, "expression expected, found '" + t.text + "'");
    }
    // Past the end, the error points at the last token. back() needs a token to exist: Directive
    // starts an expression with at least three, and Parser starts one inside a statement.
    [[noreturn]] void Fail(const std::string& what) {
        const Token& t = pos_ < toks_.size() ? toks_[pos_] : toks_.back();
        ErrorAt(t.file, t.line, what);
    }

    static constexpr int kMaxNesting = 200;

    const std::vector<Token>& toks_;
    size_t pos_;
    size_t* posOut_;
    int depth_ = 0;
    const std::map<std::string, int64_t>& defines_;
};

// ---------------------------------------------------------------- preprocessing

void Preprocess(Source& src, std::string_view text, const fs::path& file, bool headerOnly, std::vector<Token>* out);

// Handles one directive line, whose '#' the lexer has already removed. With headerOnly set it
// collects numeric defines and passes over everything else without an error.
void Directive(Source& src, const fs::path& file, const std::vector<Token>& toks, bool headerOnly,
               std::vector<Token>* out) {
    // A '#' alone on its line does nothing.
    if (toks.empty()) return;
    const Token& name = toks[0];
    if (name.kind == Tok::Ident && name.text == "define") {
        if (toks.size() < 2 || toks[1].kind != Tok::Ident) {
            if (headerOnly) return;
            ErrorAt(name.file, name.line, "#define needs a name");
        }
        if (toks.size() == 2) return;  // a bare guard define carries no number
        size_t pos = 2;
        try {
            // The value is worked out now, from the names known so far: "#define B A + 1" needs A
            // defined above it, and a later change of A leaves B as it was.
            int64_t v = ExprParser(toks, &pos, src.defines).Parse();
            // Inside the try block on purpose: in a header, a define with text left over is
            // dropped like any other that is not a plain number.
            if (pos != toks.size()) ErrorAt(name.file, name.line, "#define " + toks[1].text + ": trailing text");
            src.defines[toks[1].text] = v;
        } catch (const CompileError&) {
            // A header's other kinds of #define (macros, strings) are skipped.
            if (!headerOnly) throw;
        }
        return;
    }
    // Conditionals in a header have no effect either: the #define lines of both branches are read,
    // and the last value for a name stays. A header's own #include lines are not followed.
    if (headerOnly) return;  // only #define lines count in a header
    if (name.kind == Tok::Ident && name.text == "include") {
        if (toks.size() != 2 || toks[1].kind != Tok::String)
            ErrorAt(name.file, name.line, "#include needs a quoted file name");
        fs::path path = ResolveInclude(src, file, toks[1].text, name);
        if (path.empty()) ErrorAt(name.file, name.line, "cannot find include file \"" + Shown(toks[1].text) + "\"");
        for (const auto& open : src.includeStack) {
            std::error_code ec;
            // Compares the files themselves, so another spelling of the same path is caught too.
            // Just the open files count: including a file twice in a row is allowed.
            if (fs::equivalent(open, path, ec)) ErrorAt(name.file, name.line, "recursive #include of " + toks[1].text);
        }
        std::string text;
        if (!ReadWholeFile(path, &text)) ErrorAt(name.file, name.line, "cannot read " + path.string());
        src.inputs.push_back(path);
        std::string ext = path.extension().string();
        // The extension picks the mode: a header gives its defines, any other file is read as part
        // of the script. The comparison is case-sensitive.
        bool header = ext == ".h" || ext == ".hpp";
        Preprocess(src, text, path, header, out);
        return;
    }
    ErrorAt(name.file, name.line, "unknown directive #" + name.text);
}

// Lexes one file line by line, sends directives to Directive, which calls back here for an
// #include, and appends the other tokens to out. Included tokens thus land exactly where the
// #include stood.
void Preprocess(Source& src, std::string_view text, const fs::path& file, bool headerOnly, std::vector<Token>* out) {
    // An error leaves this entry on the stack, but then it ends the whole compile: errors are
    // swallowed in headers alone, and those include nothing.
    src.includeStack.push_back(file);
    Lexer lexer(text, file.filename().string());
    std::vector<Token> line;
    bool directive = false;
    for (;;) {
        bool more = false;
        try {
            more = lexer.NextLine(&line, &directive);
        } catch (const CompileError&) {
            if (!headerOnly) throw;
            continue;  // a header line we cannot read is not ours to judge
        }
        if (!more) break;
        if (directive) {
            Directive(src, file, line, headerOnly, out);
        } else if (!headerOnly) {
            out->insert(out->end(), line.begin(), line.end());
        }
    }
    // Checked after the loop because the lexer cannot tell an open comment from one that closes on
    // a later line; the message names the line where it began.
    if (lexer.InComment() && !headerOnly)
        ErrorAt(file.filename().string(), lexer.CommentLine(), "comment not closed before the end of the file");
    src.includeStack.pop_back();
}

// ---------------------------------------------------------------- parsing

class Parser {
public:
    // Keeps a reference to src, which must outlive the parser, and takes over the tokens. They are
    // not changed afterwards, so the references that Peek returns stay valid while parsing goes
    // on.
    Parser(Source& src, std::vector<Token> toks, fs::path scriptDir)
        : src_(src), toks_(std::move(toks)), dir_(std::move(scriptDir)) {
        // Errors at the end of the script point at its last token's line.
        if (!toks_.empty()) end_ = toks_.back();
        end_.kind = Tok::End;
        end_.text = "end of script";
    }

    // Moves the resources out, so it can be called once per parser. A script without tokens gives
    // an empty list.
    std::vector<Resource> Run() {
        while (!AtEnd()) Statement();
        return std::move(resources_);
    }

private:
    // -------------------------------------------------- token helpers
    bool AtEnd() const { return pos_ >= toks_.size(); }
    const Token& Peek() const { return AtEnd() ? end_ : toks_[pos_]; }
    [[noreturn]] void Fail(const std::string& message) const {
        const Token& t = Peek();
        ErrorAt(t.file, t.line, message);
    }
    // Keywords match in exact case, and the kind is checked as well, so the string "END" does not
    // close a block.
    bool IsWord(const char* w) const { return !AtEnd() && Peek().kind == Tok::Ident && Peek().text == w; }
    bool IsPunct(const char* p) const { return !AtEnd() && Peek().kind == Tok::Punct && Peek().text == p; }
    bool AcceptWord(const char* w) {
        if (!IsWord(w)) return false;
        ++pos_;
        return true;
    }
    bool AcceptComma() {
        if (!IsPunct(",")) return false;
        ++pos_;
        return true;
    }
    void ExpectComma() {
        if (!AcceptComma()) Fail("',' expected, found '" + Peek().text + "'");
    }
    // The comma expression steps over the brace once IsPunct has matched it. BEGIN and { are
    // equivalent, and either may be closed by END or }.
    void Begin() {
        if (AcceptWord("BEGIN") || (IsPunct("{") && (++pos_, true))) return;
        Fail("BEGIN expected, found '" + Peek().text + "'");
    }
    bool AcceptEnd() {
        if (AcceptWord("END")) return true;
        if (IsPunct("}")) {
            ++pos_;
            return true;
        }
        // Loops of the form "while (!AcceptEnd())" depend on this error: a script cut off inside a
        // block stops here.
        if (AtEnd()) Fail("END expected before the end of the script");
        return false;
    }
    std::string String() {
        if (Peek().kind != Tok::String) Fail("string expected, found '" + Peek().text + "'");
        return toks_[pos_++].text;
    }
    int64_t Expr() { return ExprParser(toks_, &pos_, src_.defines).Parse(); }
    // Accepts both the signed and the unsigned spelling of a 16-bit value: -1 and 65535 give the
    // same bits, while 65536 is an error.
    uint16_t U16Expr(const char* what) {
        const Token& at = Peek();
        int64_t v = Expr();
        if (v < -32768 || v > 65535)
            ErrorAt(at.file, at.line, std::string(what) + " out of range: " + std::to_string(v));
        return uint16_t(v);
    }
    // Narrower than U16Expr, because a coordinate is signed: 40000 would turn into -25536.
    int16_t CoordExpr(const char* what) {
        const Token& at = Peek();
        int64_t v = Expr();
        if (v < -32768 || v > 32767)
            ErrorAt(at.file, at.line, std::string(what) + " out of range: " + std::to_string(v));
        return int16_t(v);
    }
    // Keeps the low 32 bits, so -1 and 0xFFFFFFFF are the same style or class value.
    uint32_t U32Expr() { return uint32_t(Expr()); }
    // A value that only continues the statement if a comma follows.
    bool MoreArgs() { return AcceptComma(); }

    // -------------------------------------------------- statements
    void Statement() {
        const Token& t = Peek();
        if (t.kind != Tok::Ident) Fail("statement expected, found '" + t.text + "'");
        std::string word = t.text;
        ++pos_;
        if (word == "CODEPAGE") {
            const Token& at = Peek();
            int64_t cp = Expr();
            if (cp <= 0 || cp > 65535) ErrorAt(at.file, at.line, "bad code page " + std::to_string(cp));
            // Holds for the menus, accelerator tables and dialogs that follow, until the next
            // CODEPAGE; help tables and pictures do not write it.
            codepage_ = uint16_t(cp);
        } else if (word == "ICON" || word == "POINTER") {
            Picture(RT_POINTER, word == "POINTER");  // icons are pointers to PM
        } else if (word == "BITMAP") {
            Picture(RT_BITMAP, false);
        } else if (word == "MENU") {
            Menu();
        } else if (word == "ACCELTABLE") {
            Accel();
        } else if (word == "HELPTABLE") {
            HelpTable();
        } else if (word == "HELPSUBTABLE") {
            HelpSubtable();
        } else if (word == "DLGTEMPLATE") {
            DlgTemplate();
        } else {
            ErrorAt(t.file, t.line, "unknown statement '" + word + "'");
        }
    }

    // Reads an id and claims it for its type. MENU 1 and DLGTEMPLATE 1 can stand together, but
    // ICON 1 and POINTER 1 clash, since both are stored as RT_POINTER.
    uint32_t ResourceId(uint32_t type) {
        const Token& at = Peek();
        int64_t id = Expr();
        if (id < 1 || id > 65535) ErrorAt(at.file, at.line, "resource id out of range: " + std::to_string(id));
        if (!seen_.insert({type, uint32_t(id)}).second)
            ErrorAt(at.file, at.line, "resource " + std::to_string(id) + " of this type is defined twice");
        return uint32_t(id);
    }

    // Takes the blob over. The token is the one after the statement's keyword, saved by the caller
    // so that a size error points at the start of the statement.
    void Add(uint32_t type, uint32_t id, std::vector<uint8_t> data, const Token& at) {
        if (data.size() > 0x7FFFFFFF) ErrorAt(at.file, at.line, "resource too large");
        resources_.push_back(Resource{type, id, std::move(data)});
    }

    void Picture(uint32_t type, bool pointer) {
        const Token at = Peek();
        uint32_t id = ResourceId(type);
        std::string name = String();
        // ResolveInclude wants a file and uses its folder, so "x" merely fills the place of the
        // file name. Pictures are looked for beside the main script, even if the statement came
        // from an included file.
        fs::path path = ResolveInclude(src_, dir_ / "x", name, at);
        if (path.empty()) ErrorAt(at.file, at.line, "cannot read picture " + Shown(name) + ": not found");
        std::string text, error;
        if (!ReadWholeFile(path, &text)) ErrorAt(at.file, at.line, "cannot read picture " + Shown(name));
        // Recorded before the picture is parsed, so a file with bad contents is among the inputs
        // as well.
        src_.inputs.push_back(path);
        // The namespace is needed: inside this class, plain Picture is the method.
        pmrc::Picture pic;
        std::vector<uint8_t> blob;
        // The encoder runs only after the parse has succeeded, so error holds the message of the
        // step that failed.
        bool ok = ParseXpm(text, &pic, &error) && (type == RT_BITMAP ? EncodeBitmapArray(pic, &blob, &error)
                                                                     : EncodeColorIcon(pic, pointer, &blob, &error));
        if (!ok) ErrorAt(at.file, at.line, name + ": " + error);
        Add(type, id, std::move(blob), at);
    }

    // MENU id BEGIN items END
    void Menu() {
        const Token at = Peek();
        uint32_t id = ResourceId(RT_MENU);
        std::vector<uint8_t> blob;
        Writer w(&blob);
        w.Tag(pm::res::format::kMenuTag);
        w.U16(codepage_);
        MenuList(w, 0);
        Add(RT_MENU, id, std::move(blob), at);
    }

    // Writes a 16-bit item count and then the items. MenuItem calls it again for each SUBMENU with
    // depth + 1, the top level being 0, and the limit bounds that recursion.
    void MenuList(Writer& w, int depth) {
        if (depth > pm::res::format::kMaxMenuDepth) Fail("submenus nested too deep");
        Begin();
        // The count goes in front of the items but is known only at END, so the items are gathered
        // in a buffer of their own first.
        std::vector<uint8_t> body;
        Writer items(&body);
        size_t count = 0;
        while (!AcceptEnd()) {
            MenuItem(items, depth);
            ++count;
        }
        if (count > 65535) Fail("too many menu items");
        w.U16(uint16_t(count));
        w.Bytes(body.data(), body.size());
    }

    // MENUITEM "text", id [, style [, attr]]   MENUITEM SEPARATOR [, attr]
    // SUBMENU "text", id [, style [, attr]] BEGIN ... END
    void MenuItem(Writer& w, int depth) {
        bool submenu = false;
        if (AcceptWord("SUBMENU")) {
            submenu = true;
        } else if (!AcceptWord("MENUITEM")) {
            Fail("MENUITEM or SUBMENU expected, found '" + Peek().text + "'");
        }
        uint16_t style = MIS_TEXT, attr = 0, id = 0;
        std::string text;
        if (!submenu && AcceptWord("SEPARATOR")) {
            // A separator takes no text or id, so an empty string and 0 are written for them; the
            // item layout is the same as for the others.
            style = MIS_SEPARATOR;
            if (MoreArgs()) attr = U16Expr("attribute");
        } else {
            text = String();
            ExpectComma();
            id = U16Expr("item id");
            if (MoreArgs()) {
                style = U16Expr("style");
                // A drawn item has no text; every other item shows its text.
                if (!(style & (MIS_SEPARATOR | MIS_BITMAP | MIS_OWNERDRAW))) style |= MIS_TEXT;
                if (MoreArgs()) attr = U16Expr("attribute");
            }
        }
        if (submenu) style |= MIS_SUBMENU;
        // Tested after SUBMENU has set its own flag. Without it, a MENUITEM could carry
        // MIS_SUBMENU with no item list written behind it.
        if ((style & MIS_SUBMENU) && !submenu) Fail("MIS_SUBMENU is given by SUBMENU, not by a style");
        w.U16(style);
        w.U16(attr);
        w.U16(id);
        w.Str(text);
        // The nested list directly follows the fields of the item it belongs to.
        if (submenu) MenuList(w, depth + 1);
    }

    // ACCELTABLE id BEGIN key, cmd [, option]... END
    void Accel() {
        const Token at = Peek();
        uint32_t id = ResourceId(RT_ACCELTABLE);
        std::vector<uint8_t> blob;
        Writer w(&blob);
        w.Tag(pm::res::format::kAccelTag);
        w.U16(codepage_);
        // Collected first, because the entry count is written ahead of the entries.
        std::vector<pm::res::AccelEntry> entries;
        Begin();
        while (!AcceptEnd()) {
            pm::res::AccelEntry e{};
            bool charKey = false;
            if (Peek().kind == Tok::String) {
                const Token& k = Peek();
                std::string s = String();
                if (s.size() != 1) ErrorAt(k.file, k.line, "an accelerator key string holds one character");
                // The cast keeps a character above 127 positive: byte 0xE4 becomes key 228 rather
                // than a sign-extended value.
                e.key = uint8_t(s[0]);
                charKey = true;
            } else {
                e.key = U16Expr("key");
            }
            ExpectComma();
            e.cmd = U16Expr("command");
            while (MoreArgs()) e.fs |= AccelOption();
            // A quoted key with no kind given is a character: "q", 10, CONTROL ends with
            // AF_CONTROL | AF_CHAR. A numeric key has no such default and must name its kind, or
            // the next check fails.
            if (charKey && !(e.fs & (AF_CHAR | AF_VIRTUALKEY | AF_SCANCODE))) e.fs |= AF_CHAR;
            if (!(e.fs & (AF_CHAR | AF_VIRTUALKEY | AF_SCANCODE)))
                Fail("accelerator needs CHAR, VIRTUALKEY or SCANCODE");
            entries.push_back(e);
        }
        w.U16(uint16_t(entries.size()));
        for (auto& e : entries) {
            w.U16(e.fs);
            w.U16(e.key);
            w.U16(e.cmd);
        }
        Add(RT_ACCELTABLE, id, std::move(blob), at);
    }

    uint16_t AccelOption() {
        static const std::map<std::string, uint16_t> kOptions = {
            {"CHAR", AF_CHAR},       {"VIRTUALKEY", AF_VIRTUALKEY}, {"SCANCODE", AF_SCANCODE},
            {"SHIFT", AF_SHIFT},     {"CONTROL", AF_CONTROL},       {"ALT", AF_ALT},
            {"LONEKEY", AF_LONEKEY}, {"SYSCOMMAND", AF_SYSCOMMAND}, {"HELP", AF_HELP}};
        if (Peek().kind == Tok::Ident) {
            // The short option words are tried before any expression, so a #define named SHIFT
            // does not change the option. Other input, such as AF_CHAR | AF_ALT, goes through
            // U16Expr.
            if (auto it = kOptions.find(Peek().text); it != kOptions.end()) {
                ++pos_;
                return it->second;
            }
        }
        return U16Expr("accelerator option");
    }

    // HELPTABLE id BEGIN HELPITEM window, subtable, extended-panel ... END
    // HELPSUBTABLE id BEGIN HELPSUBITEM item, panel ... END
    void HelpTable() {
        HelpRows(RT_HELPTABLE, "HELPITEM", {"window id", "subtable id", "panel id"}, pm::res::format::kHelpTableTag);
    }
    void HelpSubtable() {
        HelpRows(RT_HELPSUBTABLE, "HELPSUBITEM", {"item id", "panel id"}, pm::res::format::kHelpSubtableTag);
    }

    // Common code of both help tables: each row is the keyword and one 16-bit number per entry of
    // fields, whose strings serve in range errors. The numbers are kept in one flat list, row
    // after row.
    void HelpRows(uint32_t type, const char* keyword, std::vector<const char*> fields, const char (&tag)[4]) {
        const Token at = Peek();
        uint32_t id = ResourceId(type);
        std::vector<uint16_t> values;
        Begin();
        while (!AcceptEnd()) {
            if (!AcceptWord(keyword)) Fail(std::string(keyword) + " expected, found '" + Peek().text + "'");
            for (size_t i = 0; i < fields.size(); ++i) {
                if (i > 0) ExpectComma();
                values.push_back(U16Expr(fields[i]));
            }
        }
        if (values.size() / fields.size() > 65535) Fail("too many rows");
        std::vector<uint8_t> blob;
        Writer w(&blob);
        w.Tag(tag);
        // Each row adds exactly fields.size() numbers, so the division leaves no rest: 6 values in
        // a table of 3 fields are 2 rows.
        w.U16(uint16_t(values.size() / fields.size()));
        for (uint16_t v : values) w.U16(v);
        Add(type, id, std::move(blob), at);
    }

    // DLGTEMPLATE id [FOCUS id] BEGIN DIALOG ... END
    void DlgTemplate() {
        // Writes the tag, code page and focus id (0 when FOCUS is absent), then one dialog.
        const Token at = Peek();
        uint32_t id = ResourceId(RT_DIALOG);
        uint16_t focus = 0;
        if (AcceptWord("FOCUS")) focus = U16Expr("focus id");
        Begin();
        if (!AcceptWord("DIALOG")) Fail("DIALOG expected, found '" + Peek().text + "'");
        std::vector<uint8_t> blob;
        Writer w(&blob);
        w.Tag(pm::res::format::kDialogTag);
        w.U16(codepage_);
        w.U16(focus);
        Dialog(w);
        // Dialog has already taken the END of its control list; this one closes the template, so a
        // second DIALOG in the same block is an error.
        if (!AcceptEnd()) Fail("END expected after the dialog, found '" + Peek().text + "'");
        Add(RT_DIALOG, id, std::move(blob), at);
    }

    // DIALOG "title", id, x, y, cx, cy [, style [, frame-flags]] BEGIN controls END
    void Dialog(Writer& w) {
        std::string text = String();
        ExpectComma();
        uint16_t id = U16Expr("dialog id");
        int16_t box[4];
        Box(box);
        uint32_t style = 0, fcf = 0;
        if (MoreArgs()) {
            style = U32Expr();
            if (MoreArgs()) fcf = U32Expr();
        }
        std::vector<uint8_t> ctl(4);
        // The frame flags become the dialog's control data, lowest byte first: 0x1234 is stored as
        // 34 12 00 00.
        for (int i = 0; i < 4; ++i) ctl[size_t(i)] = uint8_t(fcf >> (8 * i));
        Begin();
        // The controls are parsed into their own buffer, since their count stands between the
        // dialog's header and the first control.
        std::vector<uint8_t> body;
        Writer children(&body);
        size_t count = 0;
        while (!AcceptEnd()) {
            Control(children);
            ++count;
        }
        // "#1" is the form Control gives to the class value 0xFFFF0001, so dialog and controls
        // share one class notation.
        ItemHeader(w, style, id, box, "#1", text, ctl);
        w.U16(uint16_t(count));
        w.Bytes(body.data(), body.size());
    }

    // Each number is preceded by its comma, so the caller must stop right after the id and leave
    // the comma unread.
    void Box(int16_t box[4]) {
        const char* names[4] = {"x", "y", "cx", "cy"};
        for (int i = 0; i < 4; ++i) {
            ExpectComma();
            box[i] = CoordExpr(names[i]);
        }
    }

    // The layout shared by a dialog and its controls. The caller must write a 16-bit child count
    // right after it: Dialog its number of controls, Control 0.
    static void ItemHeader(Writer& w, uint32_t style, uint16_t id, const int16_t box[4], const std::string& cls,
                           const std::string& text, const std::vector<uint8_t>& ctl) {
        w.U32(style);
        w.U16(id);
        // The cast keeps the bits of a negative coordinate: -1 is written as 65535.
        for (int i = 0; i < 4; ++i) w.U16(uint16_t(box[i]));
        w.Str(cls);
        w.Str(text);
        w.U16(uint16_t(ctl.size()));
        w.Bytes(ctl.data(), ctl.size());
    }

    // CONTROL "text", id, x, y, cx, cy, class, style [CTLDATA word, ...]
    void Control(Writer& w) {
        if (!AcceptWord("CONTROL")) Fail("CONTROL expected, found '" + Peek().text + "'");
        std::string text = String();
        ExpectComma();
        uint16_t id = U16Expr("control id");
        int16_t box[4];
        Box(box);
        ExpectComma();
        std::string cls;
        if (Peek().kind == Tok::String) {
            cls = String();
            if (cls.empty()) Fail("empty class name");
        } else {
            const Token& at = Peek();
            uint32_t v = U32Expr();
            // A numeric class has all ones in its upper half, and its lower half becomes the name:
            // 0xFFFF0003 gives "#3". A small number such as 3 is refused.
            if ((v & 0xFFFF0000u) != 0xFFFF0000u) ErrorAt(at.file, at.line, "a class is a string or a WC_* value");
            cls = "#" + std::to_string(v & 0xFFFFu);
        }
        ExpectComma();
        uint32_t style = U32Expr();
        // Stays empty without CTLDATA, and ItemHeader then writes the length 0. The keyword itself
        // must be followed by at least one word.
        std::vector<uint8_t> ctl;
        if (AcceptWord("CTLDATA")) {
            Writer c(&ctl);
            do {
                c.U16(U16Expr("control data word"));
            } while (AcceptComma());
        }
        ItemHeader(w, style, id, box, cls, text, ctl);
        w.U16(0);  // controls hold no items of their own
    }

    Source& src_;
    std::vector<Token> toks_;
    Token end_;
    fs::path dir_;
    size_t pos_ = 0;
    // The code page written until the script's first CODEPAGE statement.
    uint16_t codepage_ = 437;
    // The type and id pairs already used, for the duplicate check in ResourceId.
    std::set<std::pair<uint32_t, uint32_t>> seen_;
    std::vector<Resource> resources_;
};

// Runs the two passes in order: all files are preprocessed into one token list before the first
// statement is parsed. This is where a CompileError stops; callers get it as text in the result.
Result Compile(Source& src, std::string_view text, const fs::path& name) {
    Result result;
    try {
        std::vector<Token> toks;
        Preprocess(src, text, name, false, &toks);
        Parser parser(src, std::move(toks), name.parent_path());
        // Assigned after the whole script has parsed, so a failed compile hands out no partial
        // list of resources.
        result.resources = parser.Run();
        result.ok = true;
    } catch (const CompileError& e) {
        result.error = e.message;
    }
    // Outside the try block, so the caller also learns which files were read before an error.
    result.inputs = src.inputs;
    return result;
}

}  // namespace

// The text comes from the caller and is not read from name, which serves for messages and as the
// starting point for relative includes and pictures. It is not added to the inputs.
Result CompileText(std::string_view text, const fs::path& name, const Options& options) {
    Source src;
    src.options = options;
    return Compile(src, text, name);
}

Result CompileFile(const fs::path& script, const Options& options) {
    Source src;
    src.options = options;
    std::string text;
    if (!ReadWholeFile(script, &text)) {
        Result r;
        // No line is given here, as nothing has been lexed yet; the list of inputs stays empty
        // too.
        r.error = script.string() + ": cannot read the script";
        return r;
    }
    src.inputs.push_back(script);
    return Compile(src, text, script);
}

}  // namespace pmrc
