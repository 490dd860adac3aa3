// The installed program: `cmake --install` into a staging folder, the
// installed tamrind run from there on the headless display, and the Debian
// package built by CPack and inspected with dpkg-deb.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/TempPrefix.h"
#include "support/RunBuilt.h"
#include "support/Windows.h"

namespace {

using pm::test::kMainFrame;
using pm::test::kMainList;
using pm::test::kProfilePathDialog;
using pm::test::ProfilePathItem;

namespace fs = std::filesystem;

struct Shell {
    int code = -1;
    std::string output;
};

// Runs a command line with sh, output and errors captured in a file.
Shell RunShell(const std::string& command, const fs::path& outFile) {
    Shell r;
    const int status = std::system((command + " >'" + outFile.string() + "' 2>&1").c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.output = pm::test::ReadFile(outFile);
    return r;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// Where GNUInstallDirs put the libraries in the build's configuration.
std::string LibDir(const fs::path& root) {
    for (const char* dir : {"lib", "lib64"})
        if (fs::is_directory(root / dir / "tamrind")) return dir;
    return "lib";
}

std::string Trim(std::string s) {
    const size_t b = s.find_first_not_of(" \t\n");
    const size_t e = s.find_last_not_of(" \t\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Every library the platform loads with dlopen by a fixed name, as its
// sources spell it (directly, or through the display's OpenHostLibrary).
std::set<std::string> DlopenedLibraries() {
    std::set<std::string> names;
    const std::regex call(R"re((?:dlopen|OpenHostLibrary)\(\s*"([^"]+\.so[^"]*)")re");
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TAMRIND_SOURCE_DIR) / "platform")) {
        if (!entry.is_regular_file() || (entry.path().extension() != ".cpp" && entry.path().extension() != ".h"))
            continue;
        const std::string text = pm::test::ReadFile(entry.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it)
            names.insert((*it)[1]);
    }
    return names;
}

// The font family the platform asks fontconfig for.
// A string constant of platform/gpi/Font.cpp: the system font's family
// (kSystemFamily), the path of the face text is drawn in (kTextFace).
std::string FontConstant(const std::string& name) {
    const std::string text = pm::test::ReadFile(fs::path(TAMRIND_SOURCE_DIR) / "platform/gpi/Font.cpp");
    std::smatch m;
    return std::regex_search(text, m, std::regex(name + R"re(\[\] = "([^"]+)")re")) ? m[1].str() : "";
}

// The Debian package that holds a file (a path or a dpkg -S pattern) on
// this machine, without its architecture; empty when none does.
std::string OwningPackage(const std::string& pattern, const fs::path& scratch) {
    const Shell r = RunShell("dpkg -S '" + pattern + "'", scratch);
    if (r.code != 0) return "";
    return r.output.substr(0, r.output.find_first_of(":,"));
}

// The package names of a control field ("a (>= 1), b | c" gives a, b, c).
std::set<std::string> PackagesOf(const std::string& field) {
    std::set<std::string> names;
    std::string item;
    std::istringstream in(field);
    while (std::getline(in, item, ',')) {
        std::istringstream alternatives(item);
        std::string one;
        while (std::getline(alternatives, one, '|')) {
            one = Trim(one.substr(0, one.find('(')));
            one = one.substr(0, one.find(':'));
            if (!one.empty()) names.insert(one);
        }
    }
    return names;
}

std::string Join(const std::set<std::string>& names) {
    std::string all;
    for (const std::string& n : names) all += (all.empty() ? "" : ", ") + n;
    return all;
}

// A compressed file's text (a manual page, the changelog), through gzip.
std::string Gunzipped(const fs::path& file, const fs::path& scratch) {
    const Shell r = RunShell("gzip -dc " + Quote(file), scratch);
    return r.code == 0 ? r.output : "";
}

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string build = TAMRIND_BUILD_DIR;
        const Shell r =
            RunShell("DESTDIR=" + Quote(stage_.Root()) + " cmake --install " + Quote(build) + " --prefix /opt/tamrind",
                     stage_.Root() / "install.out");
        ASSERT_EQ(r.code, 0) << r.output;
        root_ = stage_.Root() / "opt" / "tamrind";
        lib_ = root_ / LibDir(root_) / "tamrind";
    }

    // Runs an installed tamrind with a clean environment on a fresh prefix,
    // with a script that accepts the first-start dialog and quits.
    pm::test::RunOutcome StartAndQuit(const fs::path& program, const fs::path& prefix) {
        const fs::path script = stage_.Root() / "start-quit.pms";
        pm::test::WriteFile(script, "expect-window " + kProfilePathDialog + "\nclick " + ProfilePathItem(DID_OK) +
                                        "\n"
                                        "expect-window " +
                                        kMainFrame + "\nquit\n");
        return pm::test::RunBuilt({.program = program.string(),
                                   .prefix = prefix,
                                   .script = script,
                                   .cwd = stage_.Root(),
                                   .env = {"PATH=/usr/bin:/bin", "HOME=" + stage_.Root().string()},
                                   .fCleanEnvironment = true});
    }

    pm::test::TempPrefix stage_;  // only a temporary folder for the staged files here
    fs::path root_, lib_;
};

TEST_F(Installed, FilesInTheirStandardPlaces) {
    for (const fs::path& p :
         {lib_ / "tamrind", lib_ / "tamrind-standalone", lib_ / "libpm.so", lib_ / "libtamhook.so",
          lib_ / "TAMRIND.HLP", lib_ / "pmcmd", lib_ / "pkunzip2", root_ / "share/applications/tamrind.desktop",
          root_ / "share/icons/hicolor/32x32/apps/tamrind.png", root_ / "share/icons/hicolor/64x64/apps/tamrind.png",
          lib_ / "prfutil", lib_ / "pmpasswd", lib_ / "tamrind-launch", root_ / "lib/systemd/user/tamrind.service",
          root_ / "share/doc/tamrind/copyright", root_ / "share/doc/tamrind/changelog.Debian.gz"})
        EXPECT_TRUE(fs::is_regular_file(p)) << p;
    // The tools' links carry the program's name, so that they clash with no
    // other package's commands.
    for (const auto& [link, program] :
         {std::pair{"tamrind", "tamrind"}, std::pair{"tamrind-standalone", "tamrind-standalone"},
          std::pair{"tamrind-prfutil", "prfutil"}, std::pair{"tamrind-passwd", "pmpasswd"}}) {
        const fs::path path = root_ / "bin" / link;
        ASSERT_TRUE(fs::is_symlink(path)) << path;
        EXPECT_TRUE(fs::read_symlink(path).is_relative()) << fs::read_symlink(path);
        EXPECT_TRUE(fs::equivalent(path, lib_ / program)) << path;
    }
    // Each installed program and library finds the platform library in the
    // installed tree, not in the build.
    for (const char* file :
         {"tamrind", "tamrind-standalone", "libtamhook.so", "pmcmd", "pkunzip2", "prfutil", "pmpasswd"}) {
        const Shell r = RunShell("ldd " + Quote(lib_ / file), stage_.Root() / "ldd.out");
        ASSERT_EQ(r.code, 0) << file << "\n" << r.output;
        EXPECT_NE(r.output.find("libpm.so => " + (lib_ / "libpm.so").string()), std::string::npos) << file << "\n"
                                                                                                   << r.output;
        EXPECT_EQ(r.output.find("not found"), std::string::npos) << file << "\n" << r.output;
    }
}

// The installed manual page tells every setting the platform reads from
// settings.conf, with its environment variable, as the settings table in
// the sources has them.
TEST_F(Installed, TheManualPageCoversEverySetting) {
    const std::string table = pm::test::ReadFile(fs::path(TAMRIND_SOURCE_DIR) / "platform/dos/HostSettings.cpp");
    const std::string page = Gunzipped(root_ / "share/man/man1/tamrind.1.gz", stage_.Root() / "gzip.out");
    const std::regex row(R"re(\{"([a-z_]+)", "(PM_[A-Z_]+)"\})re");
    std::set<std::string> keys;
    for (auto it = std::sregex_iterator(table.begin(), table.end(), row); it != std::sregex_iterator(); ++it) {
        keys.insert((*it)[1]);
        const std::string entry = ".BR " + (*it)[1].str() + " \" (\" " + (*it)[2].str() + " )";
        EXPECT_NE(page.find(entry), std::string::npos) << "the manual page has no entry " << entry;
    }
    ASSERT_TRUE(keys.count("host_desktop") && keys.count("host_lock"))
        << "the settings table was not read: " << Join(keys);
    for (const char* topic : {".SH SETTINGS", "settings.conf", ".SH LOCKUP PASSWORD", "tamrind\\-passwd",
                              ".SH BACKGROUND MODE", "tamrind.service", ".SH FILES", "TAMRIND.LOG", ".SH EXIT STATUS"})
        EXPECT_NE(page.find(topic), std::string::npos) << topic;
}

// Every command in bin/ has its compressed manual page, whose NAME names it;
// the tools, called through their links, name themselves so in their usage.
TEST_F(Installed, EveryCommandHasItsManualPageAndTheToolsSayTheirNames) {
    std::set<std::string> commands;
    for (const auto& entry : fs::directory_iterator(root_ / "bin")) commands.insert(entry.path().filename());
    ASSERT_EQ(Join(commands), "tamrind, tamrind-passwd, tamrind-prfutil, tamrind-standalone");
    for (const std::string& command : commands) {
        const fs::path page = root_ / "share/man/man1" / (command + ".1.gz");
        ASSERT_TRUE(fs::is_regular_file(page)) << "no manual page " << page;
        const std::string text = Gunzipped(page, stage_.Root() / "gzip.out");
        // The NAME line: "tamrind, tamrind\-standalone \- what it does".
        const size_t at = text.find(".SH NAME\n");
        ASSERT_NE(at, std::string::npos) << page;
        const size_t from = at + std::strlen(".SH NAME\n");
        std::string names = text.substr(from, text.find(" \\- ", from) - from);
        names.erase(std::remove(names.begin(), names.end(), '\\'), names.end());
        EXPECT_NE((", " + names + ",").find(", " + command + ","), std::string::npos) << page << " names " << names;
        // The manual page renders without a warning of man or groff.
        const Shell render = RunShell(
            "{ LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z " + Quote(page) + " >/dev/null; }",
            stage_.Root() / "man.out");
        EXPECT_EQ(render.code, 0) << page;
        EXPECT_EQ(render.output, "") << page;
    }
    for (const char* tool : {"tamrind-prfutil", "tamrind-passwd"}) {
        const pm::test::RunOutcome help =
            pm::test::RunBuilt({.program = (root_ / "bin" / tool).string(), .args = {"--help"}});
        EXPECT_EQ(help.status, 0) << tool;
        EXPECT_EQ(help.out.rfind(std::string("usage: ") + tool + " ", 0), 0u) << help.out;
    }
}

// The installed tamrind, started through its link in bin/, runs a script
// that accepts the first-start dialog and quits; the prefix it lays out
// names the installed command processor and PKUNZIP2.
TEST_F(Installed, TheInstalledProgramStartsAndQuits) {
    const fs::path prefix = stage_.Root() / "prefix";
    const pm::test::RunOutcome r = StartAndQuit(root_ / "bin" / "tamrind", prefix);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("Help Terminated"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(prefix / "drive_c" / "OS2" / "TAMRIND.INI")) << r.output;
    for (const auto& [os2, host] : {std::pair{"CMD.EXE", "pmcmd"}, std::pair{"PKUNZIP2.EXE", "pkunzip2"}}) {
        const fs::path link = prefix / "drive_c" / "OS2" / os2;
        ASSERT_TRUE(fs::is_symlink(link)) << link << "\n" << r.output;
        EXPECT_EQ(fs::read_symlink(link), fs::canonical(lib_ / host)) << os2;
    }
    // The installed PKUNZIP2 through the installed command processor: a
    // missing archive gives its code (3).
    const pm::test::RunOutcome unzip =
        pm::test::RunBuilt({.program = (lib_ / "pmcmd").string(),
                            .args = {"/c", "PKUNZIP2", "-o", "C:\\NONE.ZIP", "C:\\OUT\\"},
                            .prefix = prefix,
                            .env = {"PATH=C:\\OS2", "PM_DISPLAY"},
                            .fCleanEnvironment = true});
    EXPECT_EQ(unzip.status, 3) << unzip.output;

    // The tools run from their links: prfutil reads the profile the program
    // wrote, tamrind-passwd prints a hash line for a password on stdin.
    const pm::test::RunOutcome list =
        pm::test::RunBuilt({.program = (root_ / "bin" / "tamrind-prfutil").string(),
                            .args = {"list", (prefix / "drive_c" / "OS2" / "TAMRIND.INI").string()}});
    EXPECT_EQ(list.status, 0) << list.output;
    EXPECT_NE(list.output.find("Tamrind\tUser Profile Information\t"), std::string::npos) << list.output;
    const pm::test::RunOutcome hash = pm::test::RunBuilt(
        {.program = (root_ / "bin" / "tamrind-passwd").string(), .args = {"--print"}, .input = "secret\nsecret\n"});
    EXPECT_EQ(hash.status, 0) << hash.output;
    EXPECT_EQ(hash.output.rfind("lock_password_hash = $y$", 0), 0u) << hash.output;
}

// The installed desktop entry runs a command of the installed tree by its
// absolute path, and that command starts the installed program.
TEST_F(Installed, TheDesktopEntryRunsTheInstalledProgram) {
    std::istringstream lines(pm::test::ReadFile(root_ / "share/applications/tamrind.desktop"));
    std::string exec;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
    ASSERT_EQ(exec, "/opt/tamrind/" + LibDir(root_) + "/tamrind/tamrind-launch");
    const fs::path command = stage_.Root() / exec.substr(1);
    ASSERT_TRUE(fs::is_regular_file(command)) << command;
    EXPECT_EQ(::access(command.c_str(), X_OK), 0) << command << " is not executable";
    const fs::path prefix = stage_.Root() / "prefix";
    const pm::test::RunOutcome r = StartAndQuit(command, prefix);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(prefix / "drive_c" / "OS2" / "TAMRIND.INI")) << r.output;
}

// The user service as systemd runs it: the unit's own ExecStart and
// Environment, a session whose desktop is MATE (a recording gsettings on the
// PATH) and an X display that does not exist. The program runs without a
// window, hands the bitmap it installs to the desktop, and ends with status
// 0 on the unit's stop signal.
TEST_F(Installed, TheUserServiceRunsInTheBackgroundAndEndsOnItsStopSignal) {
    const std::string unit = pm::test::ReadFile(root_ / "lib/systemd/user/tamrind.service");
    std::string execStart, environment, killSignal = "SIGTERM", restart;
    std::istringstream lines(unit);
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "ExecStart")
            execStart = value;
        else if (key == "Environment")
            environment += " " + value;
        else if (key == "KillSignal")
            killSignal = value;
        else if (key == "Restart")
            restart = value;
    }
    EXPECT_EQ(restart, "on-failure") << unit;
    ASSERT_EQ(execStart, "/opt/tamrind/bin/tamrind") << "ExecStart names the installed program\n" << unit;
    EXPECT_NE(environment.find("PM_DISPLAY=headless"), std::string::npos) << unit;

    const fs::path home = stage_.Root() / "home", tools = stage_.Root() / "tools", prefix = home / "prefix";
    fs::create_directories(home);
    fs::create_directories(tools);
    pm::test::WriteFile(tools / "gsettings", "#!/bin/sh\necho \"$@\" >> \"$GSETTINGS_LOG\"\n");
    fs::permissions(tools / "gsettings", fs::perms::owner_all);
    const fs::path ready = stage_.Root() / "ready.png", told = stage_.Root() / "gsettings.log";
    // The script only plays the user of the first start and the one bitmap,
    // then holds: the rest is the service's own run.
    const fs::path script = stage_.Root() / "service.pms";
    pm::test::WriteFile(script, "expect-window " + kProfilePathDialog + "\nclick " + ProfilePathItem(DID_OK) +
                                    "\n"
                                    "expect-window " +
                                    kMainFrame + "\nselect " + kMainList +
                                    " RIPPLES.BMP\n"
                                    "key Enter\nscreenshot " +
                                    ready.string() + "\nhold\n");
    const std::string program = (stage_.Root() / execStart.substr(1)).string();
    const Shell r = RunShell(
        "cd " + Quote(home) + " && env -i PATH=" + Quote(tools.string() + ":/usr/bin:/bin") + " HOME=" + Quote(home) +
            " XDG_CURRENT_DESKTOP=MATE DISPLAY=:999 GSETTINGS_LOG=" + Quote(told) + " PM_PREFIX=" + Quote(prefix) +
            " PM_SCRIPT=" + Quote(script) + environment + " timeout 120 '" + program + "' & p=$!; while [ ! -e " +
            Quote(ready) + " ] && kill -0 $p 2>/dev/null; do sleep 0.05; done; kill -s " + killSignal.substr(3) +
            " $p; wait $p; echo \"status $?\"",
        stage_.Root() / "service.out");
    EXPECT_NE(r.output.find("status 0"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(ready)) << r.output;
    EXPECT_NE(pm::test::ReadFile(told).find("set org.mate.background picture-filename '" + (home / ".cache").string()),
              std::string::npos)
        << pm::test::ReadFile(told) << "\n"
        << r.output;
    EXPECT_TRUE(fs::exists(prefix / "drive_c" / "OS2" / "TAMRIND.INI")) << r.output;
}

// The Debian package holds the same tree under /usr and says what it needs.
TEST_F(Installed, TheDebianPackage) {
    if (std::system("command -v dpkg-deb >/dev/null 2>&1 && command -v dpkg-shlibdeps >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "dpkg-deb and dpkg-shlibdeps (dpkg-dev) are needed to build the package";
    const fs::path out = stage_.Root() / "package";
    const Shell pack =
        RunShell("cd " + Quote(TAMRIND_BUILD_DIR) + " && cpack -G DEB -B " + Quote(out), stage_.Root() / "cpack.out");
    ASSERT_EQ(pack.code, 0) << pack.output;
    fs::path deb;
    for (const auto& entry : fs::directory_iterator(out))
        if (entry.path().extension() == ".deb") deb = entry.path();
    ASSERT_FALSE(deb.empty()) << pack.output;

    const Shell contents = RunShell("dpkg-deb -c " + Quote(deb), stage_.Root() / "contents.out");
    ASSERT_EQ(contents.code, 0) << contents.output;
    const std::string lib = "./usr/" + LibDir(root_) + "/tamrind/";
    const std::vector<std::string> files = {"./usr/bin/tamrind -> ",
                                            "./usr/bin/tamrind-standalone -> ",
                                            "./usr/bin/tamrind-prfutil -> ",
                                            "./usr/bin/tamrind-passwd -> ",
                                            lib + "prfutil",
                                            lib + "pmpasswd",
                                            "./usr/lib/systemd/user/tamrind.service",
                                            lib + "tamrind",
                                            lib + "libpm.so",
                                            lib + "libtamhook.so",
                                            lib + "TAMRIND.HLP",
                                            lib + "pmcmd",
                                            lib + "pkunzip2",
                                            lib + "tamrind-launch",
                                            "./usr/share/applications/tamrind.desktop",
                                            "./usr/share/icons/hicolor/64x64/apps/tamrind.png",
                                            "./usr/share/man/man1/tamrind.1.gz",
                                            "./usr/share/man/man1/tamrind-standalone.1.gz -> tamrind.1.gz",
                                            "./usr/share/man/man1/tamrind-prfutil.1.gz",
                                            "./usr/share/man/man1/tamrind-passwd.1.gz",
                                            "./usr/share/doc/tamrind/copyright",
                                            "./usr/share/doc/tamrind/changelog.Debian.gz"};
    for (const std::string& file : files)
        EXPECT_NE(contents.output.find(file), std::string::npos) << file << "\n" << contents.output;
    EXPECT_EQ(contents.output.find(TAMRIND_BUILD_DIR), std::string::npos) << contents.output;

    // The package's own files, unpacked into a clean root, run as they are.
    const fs::path clean = stage_.Root() / "clean";
    const Shell unpack = RunShell("dpkg-deb -x " + Quote(deb) + " " + Quote(clean), stage_.Root() / "unpack.out");
    ASSERT_EQ(unpack.code, 0) << unpack.output;
    const fs::path cleanPrefix = stage_.Root() / "clean-prefix";
    const pm::test::RunOutcome run = StartAndQuit(clean / "usr/bin/tamrind", cleanPrefix);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(cleanPrefix / "drive_c" / "OS2" / "TAMRIND.INI")) << run.output;
    EXPECT_EQ(fs::read_symlink(cleanPrefix / "drive_c" / "OS2" / "PKUNZIP2.EXE"),
              fs::canonical(clean / ("usr/" + LibDir(root_) + "/tamrind/pkunzip2")));

    const Shell info = RunShell("dpkg-deb -I " + Quote(deb), stage_.Root() / "info.out");
    ASSERT_EQ(info.code, 0) << info.output;
    for (const char* field :
         {"Package: tamrind", "Version: 1.20", "Depends: ", "libc6", "libfreetype6", "libarchive13", "Maintainer: "})
        EXPECT_NE(info.output.find(field), std::string::npos) << field << "\n" << info.output;

    // What the programs load at run time is not seen by dpkg-shlibdeps: each
    // library named to dlopen, and the system font, must come from a package
    // the control file names. The packages are those that hold the files on
    // this machine.
    const Shell depends = RunShell("dpkg-deb -f " + Quote(deb) + " Depends", stage_.Root() / "depends.out");
    const Shell recommends = RunShell("dpkg-deb -f " + Quote(deb) + " Recommends", stage_.Root() / "recommends.out");
    const std::set<std::string> required = PackagesOf(depends.output);
    std::set<std::string> named = required;
    named.merge(PackagesOf(recommends.output));
    const std::set<std::string> loaded = DlopenedLibraries();
    ASSERT_FALSE(loaded.empty()) << "no dlopen of a library by name found in the platform's sources";
    const std::string packaged = pm::test::ReadFile(lib_ / "libpm.so");
    for (const std::string& soname : loaded) {
        EXPECT_NE(packaged.find(soname), std::string::npos) << soname << " is not in the installed libpm.so";
        const std::string package = OwningPackage("*/" + soname, stage_.Root() / "dpkg-S.out");
        ASSERT_FALSE(package.empty()) << "no package of this machine holds " << soname;
        EXPECT_TRUE(named.count(package)) << soname << " comes from " << package
                                          << ", which the package neither depends on nor recommends: " << Join(named);
    }
    const std::string family = FontConstant("kSystemFamily");
    ASSERT_FALSE(family.empty()) << "the system font's family is not found in platform/gpi/Font.cpp";
    const Shell font = RunShell("fc-match -f '%{file}' '" + family + "'", stage_.Root() / "fc-match.out");
    ASSERT_EQ(font.code, 0) << font.output;
    const std::string fontPackage = OwningPackage(font.output, stage_.Root() / "dpkg-S.out");
    ASSERT_FALSE(fontPackage.empty()) << "no package holds " << font.output;
    // Without its font the program cannot draw a letter: it is a Depends.
    EXPECT_TRUE(required.count(fontPackage))
        << family << " is in " << fontPackage << ", not in Depends: " << Join(required);
    // The bold face every text is drawn in is opened by its path; it is an X
    // font package, which Debian lets no package depend on, and without it the
    // text is drawn in the system font's own face: it is recommended.
    const std::string textFace = FontConstant("kTextFace");
    ASSERT_FALSE(textFace.empty()) << "the text face is not found in platform/gpi/Font.cpp";
    const std::string textPackage = OwningPackage(textFace, stage_.Root() / "dpkg-S.out");
    ASSERT_FALSE(textPackage.empty()) << "no package holds " << textFace;
    EXPECT_TRUE(named.count(textPackage)) << textFace << " is in " << textPackage
                                          << ", which the package neither depends on nor recommends: " << Join(named);
}

}  // namespace
