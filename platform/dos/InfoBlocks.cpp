// DosGetInfoBlocks: one process block, made at the first call, and one
// thread block per thread, both kept for the life of what they describe.
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "bsedos.h"
#include "dos/Environment.h"
#include "dos/InfoBlocks.h"
#include "dos/PathMap.h"

namespace pm::dos {
namespace {

constexpr ULONG kTextProgram = 2;

std::atomic<ULONG> g_type{kTextProgram};
std::atomic<ULONG> g_nextOrdinal{2};  // 1 is the process's first thread

// The program's name and its arguments as OS/2 gives them: the name, its
// zero, the arguments separated by blanks (quoted where they hold one), two
// zeros. The host's command line, in the system's names and code page.
std::string CommandBlock() {
    std::ifstream f("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::string program, args;
    size_t at = 0;
    for (int i = 0; at < raw.size(); ++i) {
        size_t end = raw.find('\0', at);
        if (end == std::string::npos) end = raw.size();
        const std::string word = raw.substr(at, end - at);
        at = end + 1;
        if (i == 0) {
            std::string os2;
            program = MapToOs2(word, os2) == NO_ERROR ? os2 : HostTextToOs2(word);
            continue;
        }
        if (!args.empty()) args += ' ';
        const std::string text = HostTextToOs2(word);
        args += text.find(' ') != std::string::npos ? "\"" + text + "\"" : text;
    }
    return program + '\0' + args + '\0' + '\0';
}

struct ProcessBlock {
    PIB pib{};
    std::string cmd;
    std::string env;
};

ProcessBlock& Process() {
    static ProcessBlock* block = [] {
        auto* b = new ProcessBlock;
        b->cmd = CommandBlock();
        b->env = EnvironmentBlock();
        b->pib.pib_ulpid = ULONG(::getpid());
        b->pib.pib_ulppid = ULONG(::getppid());
        b->pib.pib_pchcmd = b->cmd.data();
        b->pib.pib_pchenv = b->env.data();
        return b;
    }();
    return *block;
}

struct ThreadBlock {
    TIB2 tib2{};
    TIB tib{};
    ThreadBlock() {
        tib2.tib2_ultid = ::gettid() == ::getpid() ? 1 : g_nextOrdinal.fetch_add(1);
        tib.tib_ptib2 = &tib2;
        tib.tib_ordinal = tib2.tib2_ultid;
    }
};

}  // namespace

void SetProgramType(ULONG type) { g_type = type; }

}  // namespace pm::dos

PMAPI APIRET APIENTRY DosGetInfoBlocks(PTIB* pptib, PPIB* pppib) {
    thread_local pm::dos::ThreadBlock t_block;
    if (pptib) *pptib = &t_block.tib;
    if (pppib) {
        PIB* pib = &pm::dos::Process().pib;
        pib->pib_ultype = pm::dos::g_type.load();
        *pppib = pib;
    }
    return NO_ERROR;
}
