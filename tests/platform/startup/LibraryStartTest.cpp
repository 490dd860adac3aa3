// The platform registers what it registers in its modules' start functions,
// called from one place (platform/startup/Library.cpp). A file that registers
// through an initialiser of its own runs at an order nobody wrote down, and a
// static archive would drop it without a word; these checks find one.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pm::test {
namespace {

namespace fs = std::filesystem;

// What registers by being loaded: a definition at namespace scope (it starts
// a line; bodies are indented) whose initialiser is a parenthesised
// expression with a comma, `const bool x = (Register(&f), true);`, or a
// lambda called on the spot, unless the compiler computes it (constexpr);
// and a function the loader runs, which only the start-ups may be (the
// library's, and a program's own in platform/startup/).
std::string Trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// Whether a comma stands directly inside the outer parentheses of text,
// which they enclose whole.
bool CommaExpression(const std::string& text) {
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
    int depth = 0;
    bool comma = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') --depth;
        if (depth == 0 && i + 1 < text.size()) return false;  // the outer pair closes early
        if (c == ',' && depth == 1) comma = true;
    }
    return comma;
}

bool CalledLambda(const std::string& text) {
    std::string squeezed;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) squeezed += c;
    return squeezed.front() == '[' && squeezed.size() > 3 && squeezed.ends_with("}()");
}

bool RegistersAsItLoads(const std::string& statement) {
    const size_t eq = statement.find('=');
    if (statement.substr(0, eq).find("constexpr") != std::string::npos) return false;
    std::string init = Trimmed(std::string_view(statement).substr(eq + 1));
    if (!init.ends_with(";")) return false;
    init = Trimmed(init.substr(0, init.size() - 1));
    return !init.empty() && (CommaExpression(init) || CalledLambda(init));
}

bool RunsAsItLoads(const std::string& source) {
    return source.find("__attribute__((constructor") != std::string::npos ||
           source.find(".init_array") != std::string::npos;
}

struct Finding {
    std::string where;
    std::string text;
};

// Each definition with an initialiser that starts a line at namespace scope,
// whole, with the number of its first line.
std::vector<std::pair<int, std::string>> TopLevelDefinitions(const std::string& source) {
    std::vector<std::pair<int, std::string>> out;
    std::istringstream in(source);
    std::string line, statement;
    int number = 0, first = 0, depth = 0;
    while (std::getline(in, line)) {
        ++number;
        if (statement.empty()) {
            const bool starts = !line.empty() &&
                                (std::isalpha(static_cast<unsigned char>(line[0])) || line[0] == '_' || line[0] == '[');
            // A function, a record or a namespace opens a body before any '='.
            const size_t eq = line.find('='), brace = line.find('{');
            if (!starts || line.rfind("namespace", 0) == 0 || eq == std::string::npos ||
                (brace != std::string::npos && brace < eq))
                continue;
            first = number;
            depth = 0;
        }
        statement += line + "\n";
        // It ends at a ';' outside every bracket, or with a body that closes
        // without one (a function with a default argument).
        bool ended = false, closed = false;
        for (char c : line) {
            if (c == '{' || c == '(') ++depth;
            if (c == '}' || c == ')') --depth;
            if (c == '}' && depth <= 0) closed = true;
            if (c == ';' && depth <= 0) ended = true;
        }
        if (ended || (closed && depth <= 0)) {
            out.emplace_back(first, statement);
            statement.clear();
        }
    }
    return out;
}

std::vector<Finding> Scan(const fs::path& root, const fs::path& startUps) {
    std::vector<Finding> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
        std::ifstream f(path);
        std::stringstream ss;
        ss << f.rdbuf();
        const std::string source = ss.str();
        const std::string name = fs::relative(path, root).string();
        for (const auto& [line, statement] : TopLevelDefinitions(source))
            if (RegistersAsItLoads(statement)) found.push_back({name + ":" + std::to_string(line), statement});
        if (path.parent_path() != startUps && RunsAsItLoads(source)) found.push_back({name, "runs as it loads"});
    }
    return found;
}

std::string Describe(const std::vector<Finding>& found) {
    std::string out;
    for (const auto& f : found) out += "  " + f.where + ": " + f.text + "\n";
    return out;
}

TEST(LibraryStart, NoFileRegistersAsItLoads) {
    const fs::path platform = fs::path(TAMRIND_SOURCE_DIR) / "platform";
    const std::vector<Finding> found = Scan(platform, platform / "startup");
    EXPECT_TRUE(found.empty()) << "register these in the module's start function (docs/layers.md, \"Start-up\"):\n"
                               << Describe(found);
}

// The scan itself, on small sources: what it must find and what it must leave.
TEST(LibraryStart, ScanFindsRegistrationsByInitialiser) {
    struct Case {
        const char* source;
        bool found;
    };
    const Case cases[] = {
        {"const bool g_registered = (OnPrefixReset(&Reset), true);\n", true},
        {"[[maybe_unused]] const bool g_registered = (OnPrefixReset(&Reset), true);\n", true},
        {"[[maybe_unused]] const bool g_registered =\n    (OnPrefixReset(&Reset), Other(), true);\n", true},
        {"static const int g_ignored = (::signal(SIGXFSZ, SIG_IGN), 0);\n", true},
        {"const bool g_started = (win::SetDesktopStart([] { EnsureDesktopWindow(); }), true);\n", true},
        {"const bool g_started = [] {\n    OnPrefixReset(&Reset);\n    return true;\n}();\n", true},
        {"__attribute__((constructor)) void Early() {}\n", true},
        {"__attribute__((section(\".init_array\"), used)) void (*g_early)() = Early;\n", true},
        // Left alone: a function's own once-only guard, plain constants, a call in a body.
        {"void F() {\n    static const bool once = (std::atexit(Stop), true);\n}\n", false},
        {"constexpr int kLimit = (1 << 12);\n", false},
        {"constexpr std::array<bool, 2> kPlain = [] {\n    std::array<bool, 2> a{};\n    return a;\n}();\n", false},
        {"const std::pair<int, int> kPair = {1, 2};\n", false},
        {"const auto kLess = [](int a, int b) { return a < b; };\n", false},
        {"const Row kRows[] = {\n    {\"a\", (1, 2)},\n};\n", false},
        {"int Pick(int a) { return a == 1 ? (a, 2) : 3; }\n", false},
        // A function with a default argument ends where its body does.
        {"void Take(int a = 0) {\n    Use(a);\n}\nconst bool g_r = (OnPrefixReset(&Reset), true);\n", true},
        {"void StartModule() { OnPrefixReset(&Reset); }\n", false},
    };
    const fs::path dir = fs::path(::testing::TempDir()) / "library-start-scan";
    for (const Case& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "File.cpp") << "namespace {\n\n" << c.source << "\n}  // namespace\n";
        const std::vector<Finding> found = Scan(dir, dir / "startup");
        EXPECT_EQ(!found.empty(), c.found) << c.source << Describe(found);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pm::test
