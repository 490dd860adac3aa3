// pmrc: the resource compiler. It reads a resource script (docs/resources.md
// gives the language), and produces one blob per resource in the layouts of
// platform/res/Format.h, plus the list of files it read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pmrc {

struct Resource {
    uint32_t type = 0;
    uint32_t id = 0;
    std::vector<uint8_t> data;
};

struct Options {
    std::vector<std::filesystem::path> includeDirs;  // searched after the including file's folder
};

struct Result {
    bool ok = false;
    std::string error;                          // "file:line: message" when !ok
    std::vector<Resource> resources;            // in script order
    std::vector<std::filesystem::path> inputs;  // every file read, the script first
};

Result CompileFile(const std::filesystem::path& script, const Options& options);
// Compiles script text held in memory; name is used in messages and as the
// folder for relative includes (its parent path).
Result CompileText(std::string_view text, const std::filesystem::path& name, const Options& options);

// The C++ source that holds the blobs and registers them for module hmod
// from a static initialiser.
std::string EmitCpp(const std::vector<Resource>& resources, uint32_t hmod, std::string_view origin);

}  // namespace pmrc
