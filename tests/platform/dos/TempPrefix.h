// A system prefix of a test's own in a fresh temporary folder, removed again
// afterwards. Optional settings are written before the platform first looks
// at the prefix (for example a boot drive other than C).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dos/Prefix.h"
#include "dos/Settings.h"

namespace pm::test {

class TempPrefix {
public:
    explicit TempPrefix(const std::string& settings = "") {
        std::string pattern = (std::filesystem::temp_directory_path() / "pmtest-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root_ = std::filesystem::canonical(pattern);
        if (!settings.empty()) std::ofstream(root_ / "pm.conf") << settings;
        pm::dos::SetPrefixForTesting(root_);
    }
    ~TempPrefix() {
        pm::dos::SetPrefixForTesting({});
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempPrefix(const TempPrefix&) = delete;
    TempPrefix& operator=(const TempPrefix&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    // The host folder of a drive that lies in the prefix ("drive_c").
    std::filesystem::path Drive(char letter) const {
        return root_ / (std::string("drive_") + static_cast<char>(std::tolower(letter)));
    }

private:
    std::filesystem::path root_;
};

// Runs the enclosed code with another host working directory.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ScopedCwd() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
    }

private:
    std::filesystem::path old_;
};

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace pm::test
