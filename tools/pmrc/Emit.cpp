// Writes the compiled resources as a C++ source file: one byte array per
// resource, the entry table, and a static object that registers the table
// when the program (or a test) is loaded.
#include <cstdio>
#include <string>

#include "Compiler.h"

namespace pmrc {

std::string EmitCpp(const std::vector<Resource>& resources, uint32_t hmod, std::string_view origin) {
    std::string out;
    out += "// Compiled by pmrc from " + std::string(origin) + ". Do not edit: change the script.\n";
    out += "#include \"res/Resources.h\"\n\nnamespace {\n\n";
    char buf[64];
    for (size_t i = 0; i < resources.size(); ++i) {
        const Resource& r = resources[i];
        std::snprintf(buf, sizeof buf, "// type %u, id %u\n", r.type, r.id);
        out += buf;
        out += "const uint8_t kResource" + std::to_string(i) + "[] = {";
        for (size_t b = 0; b < r.data.size(); ++b) {
            if (b % 16 == 0) out += "\n   ";
            std::snprintf(buf, sizeof buf, " 0x%02X,", r.data[b]);
            out += buf;
        }
        out += "\n};\n\n";
    }
    out += "const pm::res::ResourceEntry kEntries[] = {\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        std::snprintf(buf, sizeof buf, "    {%u, %u, ", resources[i].type, resources[i].id);
        out += buf;
        std::string name = "kResource" + std::to_string(i);
        out += name + ", sizeof " + name + "},\n";
    }
    out += "    {0, 0, nullptr, 0},\n};\n\n";
    std::snprintf(buf, sizeof buf, "0x%Xu", hmod);
    out += "struct Registration {\n    Registration() { pm::res::RegisterModule(" + std::string(buf) +
           ", kEntries); }\n};\n";
    out += "const Registration g_registration;\n\n}  // namespace\n";
    return out;
}

}  // namespace pmrc
