// Resource scripts through pmrc: a bad script is refused with its file and
// line; every resource of an accepted one loads through the platform's own
// loaders (the compiler writes nothing the program could not read). The
// script lies in a folder with pictures and a header it may include.
#include <cctype>
#include <fstream>

#include "Compiler.h"
#include "FuzzSupport.h"
#include "gpi/BitmapDecode.h"
#include "res/Resources.h"

namespace {

const std::filesystem::path& ScriptDir() {
    static const std::filesystem::path dir = [] {
        const std::filesystem::path d = pm::test::Scratch() / "rc";
        std::filesystem::create_directories(d);
        std::ofstream(d / "pic.xpm") << "/* XPM */ static const char* p[] = {\"2 2 2 1\", \"a c #FF0000\", "
                                        "\"b c None\", \"ab\", \"ba\"};\n";
        std::ofstream(d / "solid.xpm") << "\"2 1 2 1\", \"a c #0000FF\", \"b c #FFFFFF\", \"ab\"\n";
        std::ofstream(d / "ids.h") << "#define ID_A 10\n#define ID_B (ID_A + 1)\n";
        return d;
    }();
    return dir;
}

// "file:line: message", the file being any name without a colon.
bool NamesFileAndLine(const std::string& error) {
    const size_t colon = error.find(':');
    size_t at = colon + 1;
    while (colon != std::string::npos && at < error.size() && std::isdigit(static_cast<unsigned char>(error[at]))) ++at;
    return colon != std::string::npos && colon > 0 && at > colon + 1 && error.compare(at, 2, ": ") == 0;
}

bool Loads(HMODULE hmod, const pmrc::Resource& r) {
    switch (r.type) {
    case RT_DIALOG: {
        pm::res::DialogTemplate t;
        return pm::res::LoadDialog(hmod, r.id, &t);
    }
    case RT_MENU: {
        pm::res::MenuTemplate t;
        return pm::res::LoadMenu(hmod, r.id, &t);
    }
    case RT_ACCELTABLE: {
        pm::res::AccelTemplate t;
        return pm::res::LoadAccel(hmod, r.id, &t);
    }
    case RT_HELPTABLE: {
        std::vector<pm::res::HelpTableEntry> t;
        return pm::res::LoadHelpTable(hmod, r.id, &t);
    }
    case RT_HELPSUBTABLE: {
        std::vector<pm::res::HelpSubtableEntry> t;
        return pm::res::LoadHelpSubtable(hmod, r.id, &t);
    }
    case RT_BITMAP: {
        const uint8_t* p = nullptr;
        size_t n = 0;
        pm::gpi::Surface s;
        std::string error;
        return pm::res::LoadBitmapFile(hmod, r.type, r.id, &p, &n) && pm::gpi::DecodeBitmap({p, n}, &s, &error);
    }
    case RT_POINTER: {
        const uint8_t* p = nullptr;
        size_t n = 0;
        pm::gpi::PointerImage image;
        std::string error;
        return pm::res::LoadBitmapFile(hmod, r.type, r.id, &p, &n) &&
               pm::gpi::DecodePointer({p, n}, 32, &image, &error);
    }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path name = ScriptDir() / "fuzz.rc";
    pmrc::Result result = pmrc::CompileText(pm::test::Text(data, size), name, {});
    if (!result.ok) {
        FUZZ_CHECK(NamesFileAndLine(result.error));
        return 0;
    }
    // Each accepted script gets a module number of its own. The registry
    // keeps pointers to the table; an older module's are never looked at
    // again, so one table and its blobs are reused for every input.
    static std::vector<pm::res::ResourceEntry> table;
    static std::vector<std::vector<uint8_t>> blobs;
    static HMODULE next = 0x10000;
    table.clear();
    blobs.clear();
    blobs.reserve(result.resources.size());
    for (const auto& r : result.resources) {
        auto& blob = blobs.emplace_back(r.data);
        table.push_back({r.type, r.id, blob.data(), blob.size()});
    }
    table.push_back({0, 0, nullptr, 0});
    const HMODULE hmod = next++;
    pm::res::RegisterModule(hmod, table.data());
    for (const auto& r : result.resources) FUZZ_CHECK(Loads(hmod, r));
    return 0;
}
