// The command-line manners the host tools share. A tool names itself as it
// was called, by the last part of argv[0], so an installed link
// (tamrind-passwd) says its own name and not the name of the file behind
// it; --help prints the usage on stdout and ends with status 0, a wrong use
// prints it on stderr and ends with status 2; a failure is one line
// "NAME: MESSAGE" on stderr and status 1.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace tools {

class Usage {
public:
    // forms: the command lines the tool takes, without its name; fallback:
    // the name used when argv[0] is missing or empty.
    Usage(const char* argv0, const char* fallback, std::initializer_list<const char*> forms)
        : name_(argv0 ? argv0 : ""), forms_(forms) {
        name_.erase(0, name_.find_last_of('/') + 1);
        if (name_.empty()) name_ = fallback;
    }

    const std::string& Name() const { return name_; }

    int Help() const {
        Print(stdout);
        return 0;
    }
    int Wrong() const {
        Print(stderr);
        return 2;
    }
    int Fail(const std::string& message) const {
        std::fprintf(stderr, "%s: %s\n", name_.c_str(), message.c_str());
        return 1;
    }

private:
    void Print(std::FILE* to) const {
        for (size_t i = 0; i < forms_.size(); ++i)
            std::fprintf(to, "%s %s %s\n", i == 0 ? "usage:" : "      ", name_.c_str(), forms_[i]);
    }

    std::string name_;
    std::vector<const char*> forms_;
};

}  // namespace tools
