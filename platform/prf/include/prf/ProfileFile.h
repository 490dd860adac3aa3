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

#include <sys/stat.h>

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

// A profile file on the host, shared with every other process that opens it.
//
// A change is one read-modify-write under the profile's lock (ProfileLock):
// the file is read again when it changed since this process last read or
// saved it, the one change is applied, and the whole is saved atomically. So
// processes that change different keys never lose each other's changes, and
// of two that change one key the later stays. Queries call Refresh first,
// which costs one stat when the file has not changed.
class ProfileFile {
public:
    enum class Status { Ok, Missing, Damaged, Unreadable, Unwritable };

    explicit ProfileFile(std::filesystem::path hostPath) : path_(std::move(hostPath)) {}
    ~ProfileFile();
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    // Reads the file. With create, a missing file is made as an empty
    // profile. A damaged file is left untouched.
    Status Load(bool create, std::string* message = nullptr);

    // Reads the file again when it is not the one last read or saved here
    // (size, modification and change times, device and inode). A file that
    // is gone reads as empty (Missing); a damaged or unreadable one is
    // Damaged or Unreadable until it changes again, and its content is then
    // not to be used. *message is set only when the file was read anew and
    // refused.
    Status Refresh(std::string* message = nullptr);

    const std::filesystem::path& Path() const { return path_; }
    const ProfileData& Data() const { return data_; }
    // How often Refresh found the file changed (made, replaced, removed) by
    // someone else since it was first read here; this process's own saves
    // do not count.
    uint64_t Changes() const { return changes_; }
    // Why the file was last refused.
    const std::string& Problem() const { return problem_; }

    // Each change is saved at once; when it fails (errno value returned), the
    // file stays as it was. EINVAL: names or value out of range; ENOENT:
    // nothing to delete; EBADMSG: the file on the disk is damaged (see
    // Problem()) and is not overwritten.
    int Write(std::string_view app, std::string_view key, std::span<const uint8_t> value);
    int DeleteKey(std::string_view app, std::string_view key);
    int DeleteApp(std::string_view app);

    // Writes the content anew to another host file (atomically, under that
    // file's lock).
    int SaveAs(const std::filesystem::path& target) const;

private:
    // What identifies one state of the file on the disk.
    struct Stamp {
        uint64_t dev = 0, ino = 0, size = 0;
        int64_t mtimeNs = 0, ctimeNs = 0;
        bool operator==(const Stamp&) const = default;
        static Stamp Of(const struct stat& st);
    };

    // Applies a change under the lock and saves it; the change returns 0,
    // an errno value, or kUnchanged when the profile stays as it is.
    static constexpr int kUnchanged = -1;
    template <typename Apply>
    int Change(Apply apply);
    int SaveUnderLock();
    Status ReadAnew(std::string* message);
    void Forget();
    void Remember(int fd, const Stamp& stamp);
    void RememberSaved();

    std::filesystem::path path_;
    ProfileData data_;
    Status state_ = Status::Missing;
    int readError_ = 0;           // the errno of an Unreadable file
    std::optional<Stamp> stamp_;  // the file data_ came from; none: no file
    int heldFd_ = -1;             // that file, kept open so its inode is not reused
    std::string problem_;
    uint64_t changes_ = 0;
    bool known_ = false;  // Refresh has looked at the file before
};

const char* StatusText(ProfileFile::Status status);

}  // namespace pm::prf
