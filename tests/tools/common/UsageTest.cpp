// The host tools' command lines as a user meets them: called through a link
// named as the package installs it, a tool says that name; --help prints the
// usage on stdout with status 0, a wrong use the same usage on stderr with
// status 2, and a failure one line "NAME: ..." with status 1.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>

#include "tools/Programs.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

enum class Shows { Help, Usage, Failure };

struct Case {
    const char* program;  // the built tool
    const char* called;   // the name of the link it is called through
    std::vector<std::string> args;
    const char* input;  // on a pipe
    Shows shows;
};

TEST(ToolCommandLine, NamesItselfAsCalledAndSaysItsUsageWhereAsked) {
    TempPrefix dir;
    const std::string missing = (dir.Root() / "missing.ini").string();
    const std::string prefix = (dir.Root() / "prefix").string();
    const Case cases[] = {
        {"prfutil", "tamrind-prfutil", {"--help"}, "", Shows::Help},
        {"prfutil", "prfutil", {"--help"}, "", Shows::Help},
        {"prfutil", "tamrind-prfutil", {}, "", Shows::Usage},
        {"prfutil", "tamrind-prfutil", {"list"}, "", Shows::Usage},
        {"prfutil", "tamrind-prfutil", {"frobnicate", missing}, "", Shows::Usage},
        {"prfutil", "tamrind-prfutil", {"get", missing, "APP"}, "", Shows::Usage},
        {"prfutil", "tamrind-prfutil", {"--help", "extra"}, "", Shows::Usage},
        {"prfutil", "tamrind-prfutil", {"list", missing}, "", Shows::Failure},
        {"pmpasswd", "tamrind-passwd", {"--help"}, "", Shows::Help},
        {"pmpasswd", "pmpasswd", {"--help"}, "", Shows::Help},
        {"pmpasswd", "tamrind-passwd", {"--frobnicate"}, "a\na\n", Shows::Usage},
        {"pmpasswd", "tamrind-passwd", {"--clear", "--print"}, "", Shows::Usage},
        {"pmpasswd", "tamrind-passwd", {"--prefix"}, "a\na\n", Shows::Usage},
        {"pmpasswd", "tamrind-passwd", {"--help", "--print"}, "", Shows::Usage},
        {"pmpasswd", "tamrind-passwd", {"--print"}, "a\nb\n", Shows::Failure},
        {"pmpasswd", "tamrind-passwd", {"--prefix", prefix}, "", Shows::Failure},
    };
    std::map<std::string, std::string> help;  // what --help printed, by the name called
    for (const Case& c : cases) {
        const fs::path link = dir.Root() / "bin" / c.called;
        if (!fs::exists(link)) {
            fs::create_directories(link.parent_path());
            fs::create_symlink(BuiltProgram(c.program), link);
        }
        const RunOutcome r = RunBuilt({.program = link.string(), .args = c.args, .input = c.input});
        std::string line = c.called;
        for (const std::string& a : c.args) line += " " + a;
        SCOPED_TRACE(line);
        switch (c.shows) {
        case Shows::Help: {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out.rfind(std::string("usage: ") + c.called + " ", 0), 0u) << r.out;
            // Every form of the usage starts with the name called.
            std::istringstream lines(r.out);
            for (std::string form; std::getline(lines, form);)
                EXPECT_EQ(form.substr(7, std::strlen(c.called) + 1), std::string(c.called) + " ") << form;
            help[c.called] = r.out;
            break;
        }
        case Shows::Usage:
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            ASSERT_TRUE(help.count(c.called)) << "the table gives --help first";
            EXPECT_EQ(r.err, help[c.called]);
            break;
        case Shows::Failure:
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err.rfind(std::string(c.called) + ": ", 0), 0u) << r.err;
            EXPECT_EQ(r.err.find("usage"), std::string::npos) << r.err;
            break;
        }
    }
}

}  // namespace
}  // namespace pm::test
