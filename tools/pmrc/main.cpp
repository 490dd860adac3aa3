// pmrc SCRIPT -o OUT.cpp [-I DIR]... [--module N] [--depfile FILE]
//
// Compiles a resource script into a C++ source file that registers the
// resources for module N (default 0, the program's own module). With
// --depfile it also writes the files it read, for the build's dependencies.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Compiler.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
    std::fprintf(stderr, "usage: pmrc SCRIPT -o OUT.cpp [-I DIR]... [--module N] [--depfile FILE]\n");
    return 2;
}

// Writes a file whole through a temporary file beside it, so a failed run
// never leaves half a source file for the build to compile.
bool WriteAtomically(const fs::path& path, const std::string& text) {
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        out.flush();
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    return !ec;
}

std::string DepEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == ' ' || c == '#') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path script, output, depfile;
    pmrc::Options options;
    uint32_t hmod = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "-o") {
            const char* v = value();
            if (!v) return Usage();
            output = v;
        } else if (a == "-I") {
            const char* v = value();
            if (!v) return Usage();
            options.includeDirs.emplace_back(v);
        } else if (a == "--module") {
            const char* v = value();
            if (!v) return Usage();
            hmod = uint32_t(std::strtoul(v, nullptr, 0));
        } else if (a == "--depfile") {
            const char* v = value();
            if (!v) return Usage();
            depfile = v;
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else if (script.empty()) {
            script = a;
        } else {
            return Usage();
        }
    }
    if (script.empty() || output.empty()) return Usage();

    pmrc::Result result = pmrc::CompileFile(script, options);
    if (!result.ok) {
        std::fprintf(stderr, "pmrc: %s\n", result.error.c_str());
        return 1;
    }
    if (!WriteAtomically(output, pmrc::EmitCpp(result.resources, hmod, script.filename().string()))) {
        std::fprintf(stderr, "pmrc: cannot write %s\n", output.string().c_str());
        return 1;
    }
    if (!depfile.empty()) {
        std::string deps = DepEscape(output.string()) + ":";
        for (const auto& in : result.inputs) deps += " \\\n  " + DepEscape(fs::absolute(in).string());
        deps += "\n";
        if (!WriteAtomically(depfile, deps)) {
            std::fprintf(stderr, "pmrc: cannot write %s\n", depfile.string().c_str());
            return 1;
        }
    }
    return 0;
}
