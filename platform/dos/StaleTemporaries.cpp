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
#include "ModuleStart.h"

namespace pm::dos {
namespace {

namespace fs = std::filesystem;

// One held entry: the device and inode it had when it was made, so that a
// later entry of the same name (a process of the same pid) is never taken
// for it; none while it is listed but not made yet.
struct Held {
    bool made = false;
    dev_t dev = 0;
    ino_t ino = 0;
    fs::path path;
};

constexpr int kListWaitMs = 1000;

std::mutex g_mutex;
int g_listFd = -1;  // this process's list, locked while it lives
fs::path g_listPath;
std::vector<Held> g_held;

fs::path RunFolder() { return RunFolderPath(); }

std::string Lines(const std::vector<Held>& held) {
    std::string text;
    for (const Held& h : held)
        text += (h.made ? std::to_string(h.dev) + " " + std::to_string(h.ino) : std::string("- -")) + " " +
                h.path.string() + "\n";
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

// The pid a list is named by; 0 when the name is not a list's.
long PidOfList(const fs::path& list) {
    const std::string stem = list.stem().string();
    if (list.extension() != ".held" || stem.empty() || stem.size() > 10) return 0;
    long pid = 0;
    for (char c : stem) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

void Leave(const fs::path& list, const std::string& path, const char* why) {
    std::fprintf(stderr, "pm: %s names %s, %s; it is left as it is\n", list.c_str(), path.c_str(), why);
}

// Removes one entry of a gone process's list when it is what the system
// makes, where it makes it, and still the one made.
void RemoveIfOurs(const fs::path& list, long pid, const std::string& line) {
    std::istringstream in(line);
    std::string devText, inoText, path;
    if (!(in >> devText >> inoText)) return;
    std::getline(in >> std::ws, path);
    if (path.empty()) return;
    if (path.front() != '/') return Leave(list, path, "not an absolute path");
    const bool made = devText != "-";
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return;  // gone already, or never made
    if (made && (std::to_string(st.st_dev) != devText || std::to_string(st.st_ino) != inoText))
        return Leave(list, path, "which is another file than the one made");
    if (st.st_uid != ::geteuid()) return Leave(list, path, "which belongs to another user");
    const fs::path p(path);
    std::error_code ec;
    if (S_ISREG(st.st_mode)) {
        if (!IsTemporaryNameOf(p.filename().string(), pid))
            return Leave(list, path, "which is not named as a temporary file of that process");
        fs::remove(p, ec);
    } else if (S_ISDIR(st.st_mode)) {
        if (!InSystemTemporaryFolder(p)) return Leave(list, path, "which is not in a system temporary folder");
        if (made)
            fs::remove_all(p, ec);  // links inside are removed, never followed
        else if (::rmdir(path.c_str()) != 0)
            return Leave(list, path, "a folder listed but not known to be made, and not empty");
    } else {
        return Leave(list, path, "which is neither a file nor a folder");
    }
    if (ec) std::fprintf(stderr, "pm: %s cannot be removed: %s\n", path.c_str(), ec.message().c_str());
}

// Removes what a gone process's list names, fd locked and open on it.
void SweepList(const fs::path& list, int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(text.size()))) > 0;)
        text.append(buf, static_cast<size_t>(n));
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) RemoveIfOurs(list, PidOfList(list), line);
}

// This process's list in the prefix, made and locked; the caller holds
// g_mutex. One that a gone process of the same pid left is swept first,
// never just truncated: what it names would be forgotten.
void OpenListLocked() {
    if (g_listFd >= 0) return;
    std::string why;
    if (!CheckRunFolder(&why)) {
        std::fprintf(stderr, "pm: cannot keep the list of temporary files: %s\n", why.c_str());
        return;
    }
    g_listPath = RunFolder() / (std::to_string(::getpid()) + ".held");
    struct stat st {};
    for (;;) {
        // Only a sweep holds a list of this pid, and only for a moment; the
        // wait has a deadline all the same (a process of the same pid in
        // another pid namespace would hold it for good). A list the sweep
        // removed meanwhile is not ours.
        g_listFd = ::open(g_listPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        int locked = -1;
        for (int waited = 0; g_listFd >= 0; ++waited) {
            locked = ::flock(g_listFd, LOCK_EX | LOCK_NB);
            if (locked == 0 || (errno != EWOULDBLOCK && errno != EINTR) || waited == kListWaitMs) break;
            ::usleep(1000);
        }
        const char* problem = nullptr;
        if (locked != 0 || ::fstat(g_listFd, &st) != 0)
            problem = std::strerror(errno);
        else if (!S_ISREG(st.st_mode))
            problem = "not a file";
        if (problem) {
            std::fprintf(stderr, "pm: cannot keep the list of temporary files %s: %s\n", g_listPath.c_str(), problem);
            if (g_listFd >= 0) ::close(g_listFd);
            g_listFd = -1;
            return;
        }
        struct stat named {};
        if (::stat(g_listPath.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino) break;
        ::close(g_listFd);
    }
    if (st.st_size > 0) SweepList(g_listPath, g_listFd);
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

void Sweep(const fs::path& list) {
    const int fd = ::open(list.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st {};
    // The lock is free only when the process that held it is gone.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    SweepList(list, fd);
    ::unlink(list.c_str());
    ::close(fd);
}

void ResetOnPrefixSwitch() { CloseList(); }

}  // namespace

void StartStaleTemporaries() {
    OnPrefixReset(&ResetOnPrefixSwitch);
    AddPrefixSetupStep(&SweepStaleTemporaries);
    ::pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);
}

namespace {

// A normal end takes its list along.
struct ListAtExit {
    ~ListAtExit() { CloseList(); }
} g_listAtExit;

}  // namespace

fs::path TemporaryPathFor(const fs::path& target, long pid, unsigned serial) {
    return target.parent_path() /
           ("." + target.filename().string() + ".tmp" + std::to_string(pid) + "-" + std::to_string(serial));
}

bool IsTemporaryNameOf(const std::string& name, long pid) {
    const std::string mark = ".tmp" + std::to_string(pid) + "-";
    const size_t at = name.rfind(mark);
    if (name.size() < 2 || name.front() != '.' || at == std::string::npos || at < 2) return false;
    const std::string serial = name.substr(at + mark.size());
    return !serial.empty() && serial.size() <= 10 && serial.find_first_not_of("0123456789") == std::string::npos;
}

void HoldTemporary(const fs::path& host) {
    std::lock_guard lock(g_mutex);
    OpenListLocked();
    g_held.push_back(Held{false, 0, 0, fs::absolute(host)});
    WriteList();
}

void ConfirmTemporary(const fs::path& host) {
    struct stat st {};
    if (::lstat(host.c_str(), &st) != 0) return;
    const fs::path path = fs::absolute(host);
    std::lock_guard lock(g_mutex);
    for (Held& h : g_held)
        if (h.path == path && !h.made) {
            h = Held{true, st.st_dev, st.st_ino, path};
            WriteList();
            return;
        }
}

void ReleaseTemporary(const fs::path& host) {
    const fs::path path = fs::absolute(host);
    std::lock_guard lock(g_mutex);
    // The latest entry of the name: one that was not made after all is
    // listed after an earlier entry of the same name that was.
    for (auto h = g_held.rbegin(); h != g_held.rend(); ++h)
        if (h->path == path) {
            g_held.erase(std::next(h).base());
            WriteList();
            return;
        }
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
