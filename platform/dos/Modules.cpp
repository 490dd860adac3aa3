// Modules by their OS/2 names: "TAMHOOK" is the host library libtamhook.so,
// looked for beside the running program, beside the platform library, in the
// build folder and along the LIBPATH of the system's CONFIG.SYS.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "bsedos.h"
#include "dos/Environment.h"
#include "dos/HandleTable.h"
#include "dos/PathMap.h"

namespace {

namespace fs = std::filesystem;

struct Module {
    std::string name;  // the OS/2 name, upper case, without extension
    fs::path file;
    void* lib = nullptr;
    unsigned uses = 0;
};

std::mutex g_mutex;
pm::dos::HandleTable<Module> g_modules;

std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "TAMHOOK", "tamhook.dll" -> "TAMHOOK"; a path keeps only its file name.
std::string ModuleName(std::string_view given) {
    std::string name(given);
    const auto slash = name.find_last_of("\\/:");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.size() > 4 && pm::dos::SameName(std::string_view(name).substr(name.size() - 4), ".DLL"))
        name.resize(name.size() - 4);
    return Upper(name);
}

fs::path Beside(const void* symbol) {
    Dl_info info{};
    if (dladdr(symbol, &info) && info.dli_fname) return fs::path(info.dli_fname).parent_path();
    return {};
}

std::vector<fs::path> SearchFolders() {
    std::vector<fs::path> folders;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) folders.push_back(exe.parent_path());
    folders.push_back(Beside(reinterpret_cast<const void*>(&DosLoadModule)));
    for (const std::string& dir : pm::dos::LibPath()) {
        fs::path host;
        if (pm::dos::MapToHost(dir, host) == NO_ERROR) folders.push_back(host);
    }
    return folders;
}

// The host file of a module, or an empty path.
fs::path FindModuleFile(std::string_view given) {
    const std::string name = ModuleName(given);
    if (name.empty()) return {};
    const bool hasPath = given.find_first_of("\\/:") != std::string_view::npos;
    const std::string file = "lib" + Lower(name) + ".so";
    std::error_code ec;
    if (hasPath) {
        // A module named with its path lies in that folder.
        fs::path host;
        std::string dir(given.substr(0, given.find_last_of("\\/:") + 1));
        if (dir.size() == 2 && dir[1] == ':') dir += '.';
        if (pm::dos::MapToHost(dir, host) != NO_ERROR) return {};
        return fs::is_regular_file(host / file, ec) ? host / file : fs::path();
    }
    for (const fs::path& folder : SearchFolders())
        if (!folder.empty() && fs::is_regular_file(folder / file, ec)) return folder / file;
    return {};
}

void FillFailName(PSZ buf, ULONG cb, std::string_view name) {
    if (!buf || cb == 0) return;
    const size_t n = std::min<size_t>(name.size(), cb - 1);
    std::memcpy(buf, name.data(), n);
    buf[n] = '\0';
}

}  // namespace

PMAPI APIRET APIENTRY DosLoadModule(PSZ pszFailName, ULONG cbFailName, PCSZ pszModName, PHMODULE phmod) {
    if (!pszModName || !phmod) return ERROR_INVALID_PARAMETER;
    const std::string name = ModuleName(pszModName);
    const fs::path file = FindModuleFile(pszModName);
    if (file.empty()) {
        FillFailName(pszFailName, cbFailName, name);
        return ERROR_MOD_NOT_FOUND;
    }
    std::lock_guard lock(g_mutex);
    // The same module loaded twice is the same handle.
    if (HMODULE h = g_modules.FindHandle([&](const Module& m) { return m.name == name || m.file == file; })) {
        ++g_modules.Get(h)->uses;
        *phmod = h;
        return NO_ERROR;
    }
    void* lib = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        // The file is there but cannot be loaded (a missing import, not a
        // library at all): OS/2 reports the module that failed.
        FillFailName(pszFailName, cbFailName, name);
        return ERROR_MOD_NOT_FOUND;
    }
    const HMODULE h = g_modules.Add(Module{name, file, lib, 1});
    if (!h) {
        ::dlclose(lib);
        return ERROR_TOO_MANY_OPEN_FILES;
    }
    *phmod = h;
    return NO_ERROR;
}

PMAPI APIRET APIENTRY DosFreeModule(HMODULE hmod) {
    std::lock_guard lock(g_mutex);
    Module* m = g_modules.Get(hmod);
    if (!m) return ERROR_INVALID_HANDLE;
    if (--m->uses == 0) {
        ::dlclose(m->lib);
        g_modules.Remove(hmod);
    }
    return NO_ERROR;
}

PMAPI APIRET APIENTRY DosQueryModuleHandle(PCSZ pszModName, PHMODULE phmod) {
    if (!pszModName || !phmod) return ERROR_INVALID_PARAMETER;
    const std::string name = ModuleName(pszModName);
    std::lock_guard lock(g_mutex);
    const HMODULE h = g_modules.FindHandle([&](const Module& m) { return m.name == name; });
    if (!h) return ERROR_MOD_NOT_FOUND;
    *phmod = h;
    return NO_ERROR;
}

PMAPI APIRET APIENTRY DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN* ppfn) {
    if (!ppfn) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    Module* m = g_modules.Get(hmod);
    if (!m) return ERROR_INVALID_HANDLE;
    // Host libraries export by name only; an ordinal has nothing to name.
    if (!pszName || ordinal != 0) return ERROR_INVALID_ORDINAL;
    void* sym = ::dlsym(m->lib, pszName);
    if (!sym) return ERROR_PROC_NOT_FOUND;
    *ppfn = reinterpret_cast<PFN>(sym);
    return NO_ERROR;
}
