// Profile files in the OS/2 binary INI format, read and written whole.
//
// The file is little-endian: a 20-byte header (FF FF FF FF, the offset of the
// first application record, the file's length, two zero words), then for each
// application a 20-byte record and its name, and after it for each of its
// keys a 24-byte record, its name and its value. Names carry their zero; every
// length is stored twice as two 16-bit copies, so no item exceeds 65,535
// bytes. Applications and keys keep the order of the file; new ones are
// appended. A file is written packed in exactly that order, so a file written
// by OS/2 comes back byte for byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pm::prf {

constexpr size_t kMaxItem = 0xFFFF;  // the longest name (with its zero) or value

struct ProfileKey {
    std::string name;
    std::vector<uint8_t> value;
};

struct ProfileApp {
    std::string name;
    std::vector<ProfileKey> keys;
};

// The content of a profile.
struct ProfileData {
    std::vector<ProfileApp> apps;

    const ProfileApp* FindApp(std::string_view app) const;
    const ProfileKey* FindKey(std::string_view app, std::string_view key) const;

    // False when a name or the value is too long or a name is empty.
    bool Set(std::string_view app, std::string_view key, std::span<const uint8_t> value);
    // Removing the last key of an application removes the application.
    // False when there was nothing to remove.
    bool RemoveKey(std::string_view app, std::string_view key);
    bool RemoveApp(std::string_view app);
};

// Reads a profile image. On a damaged image returns false and says why in
// error; no byte outside the image is read.
bool ParseProfile(std::span<const uint8_t> image, ProfileData& data, std::string& error);

// The packed image of a profile. Empty when it cannot be represented (a
// length beyond 32-bit offsets).
std::vector<uint8_t> SerializeProfile(const ProfileData& data);

// A profile file on the host: its content in memory, saved whole and
// atomically after every change.
class ProfileFile {
public:
    enum class Status { Ok, Missing, Damaged, Unreadable, Unwritable };

    explicit ProfileFile(std::filesystem::path hostPath) : path_(std::move(hostPath)) {}

    // Reads the file. With create, a missing file is made as an empty
    // profile. A damaged file is left untouched.
    Status Load(bool create, std::string* message = nullptr);

    const std::filesystem::path& Path() const { return path_; }
    const ProfileData& Data() const { return data_; }

    // Each change is saved at once; when the save fails (errno value
    // returned), the file and the content in memory stay as they were.
    // EINVAL: names or value out of range; ENOENT: nothing to delete.
    int Write(std::string_view app, std::string_view key, std::span<const uint8_t> value);
    int DeleteKey(std::string_view app, std::string_view key);
    int DeleteApp(std::string_view app);

    // Writes the content anew to another host file (atomically).
    int SaveAs(const std::filesystem::path& target) const;

private:
    int Commit(ProfileData next);

    std::filesystem::path path_;
    ProfileData data_;
};

const char* StatusText(ProfileFile::Status status);

}  // namespace pm::prf
