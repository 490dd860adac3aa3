#include "StaleTemporaries.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "bsedos.h"
#include "dos/Environment.h"
#include "dos/PathMap.h"
#include "dos/Prefix.h"
#include "RunFolder.h"
#include "dos/Settings.h"

namespace pm::dos {
namespace {

namespace fs = std::filesystem;

// One held entry: the device and inode it had when it was made, so that a
// later entry of the same name (a process of the same pid) is never taken
// for it.
struct Held {
    dev_t dev = 0;
    ino_t ino = 0;
    fs::path path;
};

std::mutex g_mutex;
int g_listFd = -1;  // this process's list, locked while it lives
fs::path g_listPath;
std::vector<Held> g_held;

fs::path RunFolder() { return RunFolderPath(); }

std::string Lines(const std::vector<Held>& held) {
    std::string text;
    for (const Held& h : held)
        text += std::to_string(h.dev) + " " + std::to_string(h.ino) + " " + h.path.string() + "\n";
    return text;
}

// Rewrites the list in place; it holds a few lines at most.
void WriteList() {
    if (g_listFd < 0) return;
    const std::string text = Lines(g_held);
    if (::pwrite(g_listFd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) return;
    if (::ftruncate(g_listFd, static_cast<off_t>(text.size())) != 0) return;
}

void CloseList() {
    std::lock_guard lock(g_mutex);
    if (g_listFd >= 0) {
        ::unlink(g_listPath.c_str());
        ::close(g_listFd);
    }
    g_listFd = -1;
    g_listPath.clear();
    g_held.clear();
}

// This process's list in the prefix, made and locked; the caller holds g_mutex.
void OpenListLocked() {
    if (g_listFd >= 0) return;
    std::string why;
    if (!CheckRunFolder(&why)) {
        std::fprintf(stderr, "pm: cannot keep the list of temporary files: %s\n", why.c_str());
        return;
    }
    g_listPath = RunFolder() / (std::to_string(::getpid()) + ".held");
    g_listFd = ::open(g_listPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (g_listFd < 0 || ::flock(g_listFd, LOCK_EX | LOCK_NB) != 0) {
        std::fprintf(stderr, "pm: cannot keep the list of temporary files %s: %s\n", g_listPath.c_str(),
                     std::strerror(errno));
        if (g_listFd >= 0) ::close(g_listFd);
        g_listFd = -1;
        return;
    }
    WriteList();
}

void OpenList() {
    std::lock_guard lock(g_mutex);
    OpenListLocked();
}

// A child made by fork shares its parent's list and lock; it lets go of both
// (the parent keeps them) and takes a list of its own when it first holds
// something.
void BeforeFork() { g_mutex.lock(); }
void AfterForkInParent() { g_mutex.unlock(); }
void AfterForkInChild() {
    if (g_listFd >= 0) ::close(g_listFd);
    g_listFd = -1;
    g_listPath.clear();
    g_held.clear();
    g_mutex.unlock();
}

// Removes one entry of a gone process's list, if it is still the one made.
void RemoveIfUnchanged(const std::string& line) {
    std::istringstream in(line);
    unsigned long long dev = 0, ino = 0;
    if (!(in >> dev >> ino)) return;
    std::string path;
    std::getline(in >> std::ws, path);
    if (path.empty() || path.front() != '/') return;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || st.st_dev != dev || st.st_ino != ino) return;
    std::error_code ec;
    if (S_ISDIR(st.st_mode))
        fs::remove_all(path, ec);  // links inside are removed, never followed
    else
        fs::remove(path, ec);
}

void Sweep(const fs::path& list) {
    const int fd = ::open(list.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    // The lock is free only when the process that held it is gone.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) RemoveIfUnchanged(line);
    ::unlink(list.c_str());
    ::close(fd);
}

void ResetOnPrefixSwitch() { CloseList(); }

[[maybe_unused]] const bool g_registered =
    (OnPrefixReset(&ResetOnPrefixSwitch), AddPrefixSetupStep(&SweepStaleTemporaries),
     ::pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild), true);

// A normal end takes its list along.
struct ListAtExit {
    ~ListAtExit() { CloseList(); }
} g_listAtExit;

}  // namespace

void HoldTemporary(const fs::path& host) {
    struct stat st {};
    if (::lstat(host.c_str(), &st) != 0) return;
    std::lock_guard lock(g_mutex);
    OpenListLocked();
    g_held.push_back(Held{st.st_dev, st.st_ino, fs::absolute(host)});
    WriteList();
}

void ReleaseTemporary(const fs::path& host) {
    const fs::path path = fs::absolute(host);
    std::lock_guard lock(g_mutex);
    const auto before = g_held.size();
    std::erase_if(g_held, [&](const Held& h) { return h.path == path; });
    if (g_held.size() != before) WriteList();
}

bool InSystemTemporaryFolder(const fs::path& host) {
    const fs::path parent = host.parent_path();
    std::vector<std::string> folders{std::string(1, BootDrive()) + ":\\OS2\\TEMP"};
    for (const char* name : {"TMP", "TEMP"})
        if (const char* value = ScanEnvironment(name)) folders.emplace_back(value);
    for (const std::string& os2 : folders) {
        fs::path folder;
        std::error_code ec;
        if (MapToHost(os2, folder) == NO_ERROR && fs::equivalent(folder, parent, ec)) return true;
    }
    return false;
}

void SweepStaleTemporaries() {
    std::string why;
    // A folder that is not ours is not swept: what it names is not ours to remove.
    if (!CheckRunFolder(&why)) {
        std::fprintf(stderr, "pm: stale temporary files are not looked for: %s\n", why.c_str());
        return;
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(RunFolder(), ec)) {
        const fs::path& p = entry.path();
        if (p.extension() == ".held" && p != g_listPath) Sweep(p);
    }
    OpenList();
}

}  // namespace pm::dos
