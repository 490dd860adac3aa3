// pmpasswd: sets the lockup password of a system prefix. It reads the
// password twice from standard input (without echo on a terminal; from a
// pipe or a file, its first two lines), refuses when the two differ, hashes
// it with a fresh salt and writes the line "lock_password_hash = <hash>"
// into the prefix's pm.conf in place of the old one; the password itself is
// stored nowhere. The tool names itself as it was called (installed,
// tamrind-passwd); --help prints the usage on stdout.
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

#include "common/Usage.h"
#include "dos/CodePage.h"
#include "dos/Prefix.h"
#include "dos/Settings.h"
#include "wp/LockupPassword.h"

namespace {

// One line from standard input, without echo when it is a terminal. A line
// of a file written with CR LF ends loses its CR, as a terminal's does.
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
    if (ok && !line->empty() && line->back() == '\r') line->pop_back();
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        std::fprintf(stderr, "\n");
    }
    return ok;
}

// Whether the lockup screen can take every character of the UTF-8 text.
bool Typeable(const std::string& password) {
    std::string typed;
    if (!pm::dos::Utf8ToCodePage(password, &typed)) return false;
    bool fTypeable = true;
    for (const char c : typed)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) fTypeable = false;
    typed.assign(typed.size(), '\0');
    return fTypeable;
}

}  // namespace

int main(int argc, char** argv) {
    const tools::Usage usage(argc > 0 ? argv[0] : nullptr, "pmpasswd",
                             {"[--prefix DIR] [--clear | --print]", "--help"});
    std::string prefix;
    bool clear = false, print = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--prefix") && i + 1 < argc)
            prefix = argv[++i];
        else if (!std::strcmp(argv[i], "--clear"))
            clear = true;
        else if (!std::strcmp(argv[i], "--print"))
            print = true;
        else if (!std::strcmp(argv[i], "--help") && argc == 2)
            return usage.Help();
        else
            return usage.Wrong();
    }
    if (clear && print) return usage.Wrong();

    std::string hash;
    if (!clear) {
        // The same two reads from a terminal and from a pipe: a script that
        // gives the password once is refused as a typist who does not repeat
        // it, and nothing is changed.
        std::string password, again;
        if (!ReadLine("New lockup password: ", &password)) return usage.Fail("no password given");
        if (!ReadLine("Again: ", &again))
            return usage.Fail("the password was given once; it is read twice, as two lines; nothing changed");
        if (again != password) return usage.Fail("the two passwords differ; nothing changed");
        if (password.empty()) return usage.Fail("an empty password; use --clear to remove it");
        // The lockup screen's field takes the printable characters of the
        // system's code page: a password with anything else could never be
        // typed there to end the lockup.
        if (!Typeable(password))
            return usage.Fail(
                "the password holds a character the lockup screen cannot take (a control character, "
                "or one its code page lacks); nothing changed");
        std::string error;
        hash = pm::wp::HashPassword(password, &error);
        password.assign(password.size(), '\0');
        again.assign(again.size(), '\0');
        if (hash.empty()) return usage.Fail(error);
    }
    if (print) {
        std::printf("%s = %s\n", pm::wp::kLockHashKey, hash.c_str());
        return 0;
    }
    if (!prefix.empty()) pm::dos::SetPrefixForTesting(prefix);
    if (!pm::dos::EnsurePrefix()) return 1;
    std::string error;
    if (!pm::wp::StoreLockHash(pm::dos::SettingsFile(), hash, &error)) return usage.Fail(error);
    std::fprintf(stderr, "%s: %s the lockup password in %s\n", usage.Name().c_str(), clear ? "removed" : "set",
                 pm::dos::SettingsFile().c_str());
    return 0;
}
