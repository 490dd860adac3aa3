// pmpasswd: sets the lockup password of a system prefix. It reads the
// password from standard input (twice, without echo, on a terminal), hashes
// it with a fresh salt and writes the line "lock_password_hash = <hash>"
// into the prefix's pm.conf in place of the old one; the password itself is
// stored nowhere.
//
//   pmpasswd [--prefix DIR]            set the password
//   pmpasswd [--prefix DIR] --clear    remove it: the lockup ends on any key
//   pmpasswd --print                   only print the hash line
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "dos/Prefix.h"
#include "dos/Settings.h"
#include "wp/LockupPassword.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: pmpasswd [--prefix DIR] [--clear | --print]\n");
    return 2;
}

// One line from standard input, without echo when it is a terminal.
bool ReadLine(const char* prompt, std::string* line) {
    const bool tty = ::isatty(STDIN_FILENO);
    termios old{};
    if (tty) {
        std::fprintf(stderr, "%s", prompt);
        ::tcgetattr(STDIN_FILENO, &old);
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool ok = bool(std::getline(std::cin, *line));
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        std::fprintf(stderr, "\n");
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string prefix;
    bool clear = false, print = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--prefix") && i + 1 < argc)
            prefix = argv[++i];
        else if (!std::strcmp(argv[i], "--clear"))
            clear = true;
        else if (!std::strcmp(argv[i], "--print"))
            print = true;
        else
            return Usage();
    }
    if (clear && print) return Usage();

    std::string hash;
    if (!clear) {
        std::string password, again;
        if (!ReadLine("New lockup password: ", &password))
            return std::fprintf(stderr, "pmpasswd: no password given\n"), 1;
        if (::isatty(STDIN_FILENO) && (!ReadLine("Again: ", &again) || again != password))
            return std::fprintf(stderr, "pmpasswd: the two passwords differ; nothing changed\n"), 1;
        if (password.empty()) return std::fprintf(stderr, "pmpasswd: an empty password; use --clear to remove it\n"), 1;
        std::string error;
        hash = pm::wp::HashPassword(password, &error);
        password.assign(password.size(), '\0');
        if (hash.empty()) return std::fprintf(stderr, "pmpasswd: %s\n", error.c_str()), 1;
    }
    if (print) {
        std::printf("%s = %s\n", pm::wp::kLockHashKey, hash.c_str());
        return 0;
    }
    if (!prefix.empty()) pm::dos::SetPrefixForTesting(prefix);
    if (!pm::dos::EnsurePrefix()) return 1;
    std::string error;
    if (!pm::wp::StoreLockHash(pm::dos::SettingsFile(), hash, &error))
        return std::fprintf(stderr, "pmpasswd: %s\n", error.c_str()), 1;
    std::fprintf(stderr, "pmpasswd: %s the lockup password in %s\n", clear ? "removed" : "set",
                 pm::dos::SettingsFile().c_str());
    return 0;
}
