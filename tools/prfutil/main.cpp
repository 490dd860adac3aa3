// prfutil: looks into and edits OS/2 profile (INI) files on the host.
//
//   prfutil list FILE                 one line per key: APP<TAB>KEY<TAB>VALUE-IN-HEX
//   prfutil get FILE APP KEY          the raw value on stdout
//   prfutil set FILE APP KEY TEXT     stores TEXT with its terminating zero
//   prfutil setbin FILE APP KEY HEX   stores the bytes given in hex
//   prfutil delete FILE APP [KEY]     removes a key, or a whole application
//   prfutil copy FILE OUT             reads FILE and writes it anew to OUT
//
// FILE is a host path. A change is a read-modify-write of its one key under
// the profile's lock, as every program's changes are, so the file may be in
// use by running programs meanwhile. Every failure is a message on stderr and
// exit status 1 (2 for wrong usage), and leaves the file as it was. The tool
// names itself as it was called (installed, tamrind-prfutil); --help prints
// the usage on stdout.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/Usage.h"
#include "prf/ProfileFile.h"

namespace {

using pm::prf::ProfileFile;

bool Load(ProfileFile& file, std::string& error) {
    std::string message;
    const ProfileFile::Status status = file.Load(false, &message);
    if (status == ProfileFile::Status::Ok) return true;
    error = file.Path().string() + ": " + pm::prf::StatusText(status) + (message.empty() ? "" : ": " + message);
    return false;
}

bool ParseHex(std::string_view hex, std::vector<uint8_t>& out) {
    if (hex.size() % 2) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return true;
}

int WriteResult(int err, const ProfileFile& file, const tools::Usage& usage) {
    if (err == 0) return 0;
    if (err == EINVAL) return usage.Fail("names must not be empty and items must not exceed 65535 bytes");
    if (err == ENOENT) return usage.Fail(file.Path().string() + ": nothing to delete: another program removed it");
    if (err == EBADMSG) return usage.Fail(file.Path().string() + ": damaged profile: " + file.Problem());
    // A lock held past the deadline is said by the lock itself, with its name.
    return usage.Fail(file.Path().string() + ": cannot save: " +
                      (err == ETIMEDOUT ? std::string("its lock is held by another process") : std::strerror(err)));
}

}  // namespace

int main(int argc, char** argv) {
    const tools::Usage usage(argc > 0 ? argv[0] : nullptr, "prfutil",
                             {"list FILE", "get FILE APP KEY", "set FILE APP KEY TEXT", "setbin FILE APP KEY HEX",
                              "delete FILE APP [KEY]", "copy FILE OUT", "--help"});
    if (argc == 2 && std::string_view(argv[1]) == "--help") return usage.Help();
    if (argc < 3) return usage.Wrong();
    const std::string_view command = argv[1];
    ProfileFile file(argv[2]);
    std::string error;

    if (command == "list" && argc == 3) {
        if (!Load(file, error)) return usage.Fail(error);
        for (const auto& app : file.Data().apps)
            for (const auto& key : app.keys) {
                std::printf("%s\t%s\t", app.name.c_str(), key.name.c_str());
                for (uint8_t b : key.value) std::printf("%02x", b);
                std::printf("\n");
            }
        return 0;
    }
    if (command == "get" && argc == 5) {
        if (!Load(file, error)) return usage.Fail(error);
        if (!file.Data().FindApp(argv[3])) return usage.Fail(std::string("no application \"") + argv[3] + "\"");
        const auto* key = file.Data().FindKey(argv[3], argv[4]);
        if (!key) return usage.Fail(std::string("no key \"") + argv[4] + "\" in application \"" + argv[3] + "\"");
        if (!key->value.empty() && std::fwrite(key->value.data(), 1, key->value.size(), stdout) != key->value.size())
            return usage.Fail("cannot write the value");
        return 0;
    }
    if ((command == "set" || command == "setbin") && argc == 6) {
        std::vector<uint8_t> value;
        if (command == "set") {
            value.assign(argv[5], argv[5] + std::strlen(argv[5]) + 1);
        } else if (!ParseHex(argv[5], value)) {
            return usage.Fail(std::string("not a hex string: \"") + argv[5] + "\"");
        }
        if (!Load(file, error)) return usage.Fail(error);
        return WriteResult(file.Write(argv[3], argv[4], value), file, usage);
    }
    if (command == "delete" && (argc == 4 || argc == 5)) {
        if (!Load(file, error)) return usage.Fail(error);
        if (!file.Data().FindApp(argv[3])) return usage.Fail(std::string("no application \"") + argv[3] + "\"");
        if (argc == 4) return WriteResult(file.DeleteApp(argv[3]), file, usage);
        if (!file.Data().FindKey(argv[3], argv[4]))
            return usage.Fail(std::string("no key \"") + argv[4] + "\" in application \"" + argv[3] + "\"");
        return WriteResult(file.DeleteKey(argv[3], argv[4]), file, usage);
    }
    if (command == "copy" && argc == 4) {
        if (!Load(file, error)) return usage.Fail(error);
        if (int err = file.SaveAs(argv[3]))
            return usage.Fail(std::string(argv[3]) + ": cannot write: " + std::strerror(err));
        return 0;
    }
    return usage.Wrong();
}
