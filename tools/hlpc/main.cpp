// hlpc: compiles the readable source of a help library into the binary help
// library file that the Help Manager reads.
//
//   hlpc SOURCE OUTPUT
#include <cstdio>
#include <fstream>
#include <sstream>

#include "help/HelpLibrary.h"
#include "help/HelpSource.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hlpc SOURCE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "hlpc: %s: cannot be opened\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    pm::help::Library lib;
    std::string error;
    if (!pm::help::ParseHelpSource(text.str(), &lib, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!pm::help::WriteLibraryFile(argv[2], lib, &error)) {
        std::fprintf(stderr, "hlpc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
