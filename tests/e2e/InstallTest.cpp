// The installed program: `cmake --install` into a staging folder, the
// installed tamrind run from there on the headless display, and the Debian
// package built by CPack and inspected with dpkg-deb.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/TempPrefix.h"

namespace {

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

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string build = TAMRIND_BUILD_DIR;
        const Shell r = RunShell("DESTDIR=" + Quote(stage_.Root()) + " cmake --install " + Quote(build) +
                                " --prefix /opt/tamrind",
                            stage_.Root() / "install.out");
        ASSERT_EQ(r.code, 0) << r.output;
        root_ = stage_.Root() / "opt" / "tamrind";
        lib_ = root_ / LibDir(root_) / "tamrind";
    }

    pm::test::TempPrefix stage_;  // only a temporary folder for the staged files here
    fs::path root_, lib_;
};

TEST_F(Installed, FilesInTheirStandardPlaces) {
    for (const fs::path& p : {lib_ / "tamrind", lib_ / "tamrind-standalone", lib_ / "libpm.so", lib_ / "libtamhook.so",
                              lib_ / "TAMRIND.HLP", lib_ / "pmcmd", lib_ / "pkunzip2",
                              root_ / "share/applications/tamrind.desktop",
                              root_ / "share/icons/hicolor/32x32/apps/tamrind.png",
                              root_ / "share/icons/hicolor/64x64/apps/tamrind.png", root_ / "share/man/man1/tamrind.1"})
        EXPECT_TRUE(fs::is_regular_file(p)) << p;
    for (const char* program : {"tamrind", "tamrind-standalone"}) {
        const fs::path link = root_ / "bin" / program;
        ASSERT_TRUE(fs::is_symlink(link)) << link;
        EXPECT_TRUE(fs::read_symlink(link).is_relative()) << fs::read_symlink(link);
        EXPECT_TRUE(fs::equivalent(link, lib_ / program)) << link;
    }
    // Each installed program and library finds the platform library in the
    // installed tree, not in the build.
    for (const char* file : {"tamrind", "tamrind-standalone", "libtamhook.so", "pmcmd", "pkunzip2"}) {
        const Shell r = RunShell("ldd " + Quote(lib_ / file), stage_.Root() / "ldd.out");
        ASSERT_EQ(r.code, 0) << file << "\n" << r.output;
        EXPECT_NE(r.output.find("libpm.so => " + (lib_ / "libpm.so").string()), std::string::npos)
            << file << "\n" << r.output;
        EXPECT_EQ(r.output.find("not found"), std::string::npos) << file << "\n" << r.output;
    }
}

// The installed tamrind, started through its link in bin/, runs a script
// that accepts the first-start dialog and quits; the prefix it lays out
// names the installed command processor and PKUNZIP2.
TEST_F(Installed, TheInstalledProgramStartsAndQuits) {
    const fs::path prefix = stage_.Root() / "prefix";
    const fs::path script = stage_.Root() / "start-quit.pms";
    pm::test::WriteFile(script, "expect-window 407\nclick 407/1\nexpect-window 400\nquit\n");
    const Shell r = RunShell("cd " + Quote(stage_.Root()) + " && env -i PATH=/usr/bin:/bin HOME=" + Quote(stage_.Root()) +
                            " PM_PREFIX=" + Quote(prefix) + " PM_DISPLAY=headless PM_SCRIPT=" + Quote(script) +
                            " timeout 120 " + Quote(root_ / "bin" / "tamrind"),
                        stage_.Root() / "run.out");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("Help Terminated"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(prefix / "drive_c" / "OS2" / "TAMRIND.INI")) << r.output;
    for (const auto& [os2, host] : {std::pair{"CMD.EXE", "pmcmd"}, std::pair{"PKUNZIP2.EXE", "pkunzip2"}}) {
        const fs::path link = prefix / "drive_c" / "OS2" / os2;
        ASSERT_TRUE(fs::is_symlink(link)) << link << "\n" << r.output;
        EXPECT_EQ(fs::read_symlink(link), fs::canonical(lib_ / host)) << os2;
    }
    // The installed PKUNZIP2 through the installed command processor: a
    // missing archive gives its code (3).
    const Shell unzip = RunShell("env -i PM_PREFIX=" + Quote(prefix) + " PATH='C:\\OS2' " + Quote(lib_ / "pmcmd") +
                                " /c PKUNZIP2 -o 'C:\\NONE.ZIP' 'C:\\OUT\\'",
                            stage_.Root() / "unzip.out");
    EXPECT_EQ(unzip.code, 3) << unzip.output;
}

// The Debian package holds the same tree under /usr and says what it needs.
TEST_F(Installed, TheDebianPackage) {
    if (std::system("command -v dpkg-deb >/dev/null 2>&1 && command -v dpkg-shlibdeps >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "dpkg-deb and dpkg-shlibdeps (dpkg-dev) are needed to build the package";
    const fs::path out = stage_.Root() / "package";
    const Shell pack = RunShell("cd " + Quote(TAMRIND_BUILD_DIR) + " && cpack -G DEB -B " + Quote(out), stage_.Root() / "cpack.out");
    ASSERT_EQ(pack.code, 0) << pack.output;
    fs::path deb;
    for (const auto& entry : fs::directory_iterator(out))
        if (entry.path().extension() == ".deb") deb = entry.path();
    ASSERT_FALSE(deb.empty()) << pack.output;

    const Shell contents = RunShell("dpkg-deb -c " + Quote(deb), stage_.Root() / "contents.out");
    ASSERT_EQ(contents.code, 0) << contents.output;
    const std::string lib = "./usr/" + LibDir(root_) + "/tamrind/";
    const std::vector<std::string> files = {"./usr/bin/tamrind -> ", "./usr/bin/tamrind-standalone -> ",
                                            lib + "tamrind", lib + "libpm.so", lib + "libtamhook.so",
                                            lib + "TAMRIND.HLP", lib + "pmcmd", lib + "pkunzip2",
                                            "./usr/share/applications/tamrind.desktop",
                                            "./usr/share/icons/hicolor/64x64/apps/tamrind.png",
                                            "./usr/share/man/man1/tamrind.1"};
    for (const std::string& file : files)
        EXPECT_NE(contents.output.find(file), std::string::npos) << file << "\n" << contents.output;
    EXPECT_EQ(contents.output.find(TAMRIND_BUILD_DIR), std::string::npos) << contents.output;

    const Shell info = RunShell("dpkg-deb -I " + Quote(deb), stage_.Root() / "info.out");
    ASSERT_EQ(info.code, 0) << info.output;
    for (const char* field : {"Package: tamrind", "Version: 1.20", "Depends: ", "libc6", "libfreetype6", "libarchive13",
                              "Maintainer: "})
        EXPECT_NE(info.output.find(field), std::string::npos) << field << "\n" << info.output;
}

}  // namespace
