// Programs: DosExecPgm, DosSearchPath.
//
// A program is a host process started with posix_spawn. Its path is an OS/2
// path mapped to the host; its arguments come in OS/2 form (the program
// name, a zero, the argument string, two zeros) and the argument string is
// split into words as an OS/2 C runtime splits it. The words cross to the
// host process as host text (Os2NameToHost: the code page's characters in
// UTF-8, escapes back to their bytes); a program of the system turns them
// back at load (startup/Os2Program.cpp), a host tool uses them as they are. Its environment is the one
// given, or the system's OS/2 environment (see Environment.h); only the
// platform's own PM_PREFIX and PM_DISPLAY are added, so that a program on the
// platform finds the same system.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bsedos.h"
#include "dos/Environment.h"
#include "ErrorTable.h"
#include "dos/Arguments.h"
#include "dos/Busy.h"
#include "dos/PathMap.h"
#include "dos/Settings.h"

namespace {

// How often a synchronous run lets the busy hook look at the screen.
constexpr int kBusyIntervalMs = 30;

// Waits for the child to end. While it runs the caller's thread is blocked,
// so the busy hook is called at once and then every kBusyIntervalMs; the wait itself is on a
// pidfd, which wakes the moment the child ends. Without a hook (or a pidfd)
// it is a plain waitpid.
bool WaitForChild(pid_t pid, int* status) {
    const int pidfd = pm::dos::BusyHookSet() ? int(::syscall(SYS_pidfd_open, pid, 0)) : -1;
    if (pidfd >= 0) {
        pollfd fd{pidfd, POLLIN, 0};
        for (;;) {
            pm::dos::WhileBusy();
            const int r = ::poll(&fd, 1, kBusyIntervalMs);
            if (r > 0 || (r < 0 && errno != EINTR)) break;
        }
        ::close(pidfd);
    }
    while (::waitpid(pid, status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

namespace fs = std::filesystem;

// The strings of a block of zero-terminated strings ended by an empty one.
std::vector<std::string> BlockStrings(const char* block) {
    std::vector<std::string> strings;
    while (block && *block) {
        strings.emplace_back(block);
        block += strings.back().size() + 1;
    }
    return strings;
}

void FillName(PCH buf, LONG cb, std::string_view name) {
    if (!buf || cb <= 0) return;
    const size_t n = std::min<size_t>(name.size(), static_cast<size_t>(cb) - 1);
    std::memcpy(buf, name.data(), n);
    buf[n] = '\0';
}

bool IsRegularFile(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

PMAPI APIRET APIENTRY DosExecPgm(PCH pObjname, LONG cbObjname, ULONG execFlag, PCSZ pArg, PCSZ pEnv, PRESULTCODES pRes,
                                 PCSZ pName) {
    if (!pName || !pRes) return ERROR_INVALID_PARAMETER;
    if (execFlag != EXEC_SYNC) {
        std::fprintf(stderr, "pm: DosExecPgm mode %u is not implemented\n", static_cast<unsigned>(execFlag));
        return ERROR_INVALID_FUNCTION;
    }
    fs::path host;
    if (APIRET rc = pm::dos::MapToHost(pName, host)) {
        FillName(pObjname, cbObjname, pName);
        return rc;
    }
    if (!IsRegularFile(host)) {
        FillName(pObjname, cbObjname, pName);
        struct stat parent {};
        return ::stat(host.parent_path().c_str(), &parent) == 0 ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }

    std::vector<std::string> args;
    if (pArg && *pArg) {
        args.emplace_back(pArg);
        const char* rest = pArg + args[0].size() + 1;
        for (auto& w : pm::dos::SplitArguments(rest)) args.push_back(std::move(w));
    } else {
        args.emplace_back(pName);
    }
    std::vector<std::string> env = pEnv ? BlockStrings(pEnv) : BlockStrings(pm::dos::EnvironmentBlock().c_str());
    env.push_back("PM_PREFIX=" + pm::dos::PrefixDir().string());
    env.push_back("PM_DISPLAY=" + pm::dos::DisplayName());

    std::vector<char*> argv, envp;
    for (auto& a : args) {
        a = pm::dos::Os2NameToHost(a);
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int err = ::posix_spawn(&pid, host.c_str(), nullptr, nullptr, argv.data(), envp.data());
    if (err != 0) {
        FillName(pObjname, cbObjname, pName);
        return err == ENOEXEC ? ERROR_BAD_EXE_FORMAT : pm::dos::ErrorFromErrno(err);
    }
    int status = 0;
    if (!WaitForChild(pid, &status)) return pm::dos::ErrorFromErrno(errno);
    if (WIFEXITED(status)) {
        pRes->codeTerminate = TC_EXIT;
        pRes->codeResult = static_cast<ULONG>(WEXITSTATUS(status));
    } else {
        const int sig = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        const bool killed = sig == SIGKILL || sig == SIGTERM || sig == SIGINT || sig == SIGHUP;
        pRes->codeTerminate = killed ? TC_KILLPROCESS : TC_TRAP;
        pRes->codeResult = static_cast<ULONG>(sig);
    }
    return NO_ERROR;
}

PMAPI APIRET APIENTRY DosSearchPath(ULONG flag, PCSZ pszPathOrName, PCSZ pszFilename, PBYTE pBuf, ULONG cbBuf) {
    if (!pszPathOrName || !pszFilename || !pBuf) return ERROR_INVALID_PARAMETER;
    std::string list = pszPathOrName;
    if (flag & SEARCH_ENVIRONMENT) {
        const char* value = pm::dos::ScanEnvironment(pszPathOrName);
        if (!value) return ERROR_ENVVAR_NOT_FOUND;
        list = value;
    }
    std::vector<std::string> dirs;
    if (flag & SEARCH_CUR_DIRECTORY) dirs.emplace_back(".");
    for (size_t at = 0; at <= list.size();) {
        const size_t semi = std::min(list.find(';', at), list.size());
        if (semi > at) dirs.push_back(list.substr(at, semi - at));
        at = semi + 1;
    }
    for (const std::string& dir : dirs) {
        std::string candidate = dir;
        if (!candidate.empty() && candidate.back() != '\\' && candidate.back() != '/' && candidate.back() != ':')
            candidate += '\\';
        candidate += pszFilename;
        fs::path host;
        if (pm::dos::MapToHost(candidate, host) != NO_ERROR || !IsRegularFile(host)) continue;
        std::string os2;
        if (pm::dos::MapToOs2(host, os2) != NO_ERROR) continue;
        if (os2.size() + 1 > cbBuf) return ERROR_BUFFER_OVERFLOW;
        std::memcpy(pBuf, os2.c_str(), os2.size() + 1);
        return NO_ERROR;
    }
    return ERROR_FILE_NOT_FOUND;
}
