#include "prf/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dos/AtomicFile.h"
#include "dos/HostFile.h"
#include "ProfileLock.h"

namespace pm::prf {
namespace {

constexpr size_t kHeaderSize = 20;
// Fields by offset: next application 0, first key 4, a zero 8, the name length twice at 12 and 14,
// the name's offset 16.
constexpr size_t kAppRecordSize = 20;
// Fields by offset: next key 0, a zero 4, the name length twice at 8 and 10, the name's offset 12,
// the value length twice at 16 and 18, the value's offset 20.
constexpr size_t kKeyRecordSize = 24;
constexpr uint32_t kSignature = 0xFFFFFFFFu;

// Builds the number byte by byte, lowest first, so neither the host's byte order nor alignment
// matters: 14 00 00 00 (hex) gives 20. There is no range check here; the caller must know that
// four bytes follow.
uint32_t Get32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Get16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

std::string At(const char* what, size_t offset) { return std::string(what) + " at offset " + std::to_string(offset); }

// A record lies wholly inside the image, after the header.
bool RecordFits(std::span<const uint8_t> image, uint32_t offset, size_t size) {
    // The offset is compared with the size before the subtraction, which would otherwise wrap
    // around for an offset past the end and let the record through.
    return offset >= kHeaderSize && offset <= image.size() && image.size() - offset >= size;
}

// A length stored as two copies that must agree, and the bytes it covers.
bool ReadItem(std::span<const uint8_t> image, size_t lenAt, size_t offAt, std::span<const uint8_t>& item,
              std::string& error, const char* what) {
    // The second copy sits two bytes after the first. The caller must have checked the record
    // itself with RecordFits, as these reads are unchecked.
    const uint16_t len = Get16(image, lenAt);
    if (Get16(image, lenAt + 2) != len) {
        error = At(what, lenAt) + ": the two copies of its length disagree";
        return false;
    }
    const uint32_t off = Get32(image, offAt);
    // In an image of 100 bytes, an item of 12 at offset 90 is refused, since only 10 remain. An
    // item of length 0 may sit exactly at the end.
    if (off > image.size() || image.size() - off < len) {
        error = At(what, offAt) + ": its " + std::to_string(len) + " bytes at offset " + std::to_string(off) +
                " reach past the end of the file";
        return false;
    }
    item = image.subspan(off, len);
    return true;
}

// The stored length counts the closing zero, which is checked and then dropped from the string. A
// lone zero byte passes and gives an empty name, although Set would refuse to store one.
bool ReadName(std::span<const uint8_t> image, size_t lenAt, size_t offAt, std::string& name, std::string& error,
              const char* what) {
    std::span<const uint8_t> item;
    if (!ReadItem(image, lenAt, offAt, item, error, what)) return false;
    if (item.empty() || item.back() != 0) {
        error = At(what, offAt) + ": its name does not end with a zero";
        return false;
    }
    if (std::memchr(item.data(), 0, item.size() - 1)) {
        error = At(what, offAt) + ": its name holds a zero before its end";
        return false;
    }
    name.assign(reinterpret_cast<const char*>(item.data()), item.size() - 1);
    return true;
}

// One is added for the closing zero, because the length field in the file counts it too.
bool ValidName(std::string_view name) { return !name.empty() && name.size() + 1 <= kMaxItem; }

}  // namespace

// ---------------------------------------------------------------- content

const ProfileApp* ProfileData::FindApp(std::string_view app) const {
    for (const auto& a : apps)
        if (a.name == app) return &a;
    return nullptr;
}

const ProfileKey* ProfileData::FindKey(std::string_view app, std::string_view key) const {
    const ProfileApp* a = FindApp(app);
    if (!a) return nullptr;
    for (const auto& k : a->keys)
        if (k.name == key) return &k;
    return nullptr;
}

bool ProfileData::Set(std::string_view app, std::string_view key, std::span<const uint8_t> value) {
    // All checks come before the first change, so a refused call leaves the content as it was.
    // Change depends on this, since it does not reread the file after a refusal.
    if (!ValidName(app) || !ValidName(key) || value.size() > kMaxItem) return false;
    ProfileApp* a = nullptr;
    for (auto& each : apps)
        if (each.name == app) a = &each;
    if (!a) a = &apps.emplace_back(ProfileApp{std::string(app), {}});
    for (auto& k : a->keys)
        if (k.name == key) {
            k.value.assign(value.begin(), value.end());
            return true;
        }
    a->keys.push_back({std::string(key), {value.begin(), value.end()}});
    return true;
}

bool ProfileData::RemoveKey(std::string_view app, std::string_view key) {
    for (auto a = apps.begin(); a != apps.end(); ++a) {
        if (a->name != app) continue;
        for (auto k = a->keys.begin(); k != a->keys.end(); ++k)
            if (k->name == key) {
                a->keys.erase(k);
                // An application goes together with its last key. Both iterators are dead after
                // the erase, so the function must return at once.
                if (a->keys.empty()) apps.erase(a);
                return true;
            }
        return false;
    }
    return false;
}

bool ProfileData::RemoveApp(std::string_view app) {
    return std::erase_if(apps, [&](const ProfileApp& a) { return a.name == app; }) > 0;
}

// ---------------------------------------------------------------- the format

bool ParseProfile(std::span<const uint8_t> image, ProfileData& data, std::string& error) {
    // The caller's data is emptied first and filled only at the very end from a local copy, so a
    // failure leaves it empty, not half read.
    data.apps.clear();
    if (image.size() < kHeaderSize) {
        error = "the file is shorter than a profile header (" + std::to_string(image.size()) + " bytes)";
        return false;
    }
    if (Get32(image, 0) != kSignature) {
        error = "the file does not start with a profile signature";
        return false;
    }
    // The length must match exactly, so a file that was cut short or had bytes appended is refused
    // before its records are followed.
    if (Get32(image, 8) != image.size()) {
        error = "the header gives a length of " + std::to_string(Get32(image, 8)) + " bytes, the file has " +
                std::to_string(image.size());
        return false;
    }
    uint32_t appAt = Get32(image, 4);
    // An empty profile points its first application at its own end.
    if (appAt == image.size()) appAt = 0;
    // The offsets of the records met so far, one flag per byte of the file.
    std::vector<bool> seen(image.size());
    // True only the first time an offset is met. Applications and keys share the flags, so a chain
    // that returns to an earlier record is refused, and so are two applications that share a key
    // record. RecordFits must run first, as the offset indexes the flags directly.
    auto firstVisit = [&](uint32_t at) { return !seen[at] && (seen[at] = true); };
    ProfileData out;
    while (appAt != 0) {
        if (!RecordFits(image, appAt, kAppRecordSize)) {
            error = At("an application record", appAt) + " lies outside the file";
            return false;
        }
        if (!firstVisit(appAt)) {
            error = At("the chain of records", appAt) + " runs in a loop";
            return false;
        }
        ProfileApp app;
        // Passes the places of the length and offset fields within the record; ReadItem finds the
        // second length copy by itself.
        if (!ReadName(image, appAt + 12, appAt + 16, app.name, error, "the application record")) return false;
        uint32_t keyAt = Get32(image, appAt + 4);
        while (keyAt != 0) {
            if (!RecordFits(image, keyAt, kKeyRecordSize)) {
                error = At("a key record", keyAt) + " lies outside the file";
                return false;
            }
            if (!firstVisit(keyAt)) {
                error = At("the chain of records", keyAt) + " runs in a loop";
                return false;
            }
            ProfileKey key;
            if (!ReadName(image, keyAt + 8, keyAt + 12, key.name, error, "the key record")) return false;
            std::span<const uint8_t> value;
            if (!ReadItem(image, keyAt + 16, keyAt + 20, value, error, "the key record's value")) return false;
            key.value.assign(value.begin(), value.end());
            app.keys.push_back(std::move(key));
            keyAt = Get32(image, keyAt);
        }
        out.apps.push_back(std::move(app));
        appAt = Get32(image, appAt);
    }
    data = std::move(out);
    return true;
}

// Works out the size first, then writes each application record, its name, and then its keys, each
// followed by name and value. For application "A" with key "K" and a value of 3 bytes, the records
// start at 20 and 42, the key's name at 66, the value at 68, and the total is 71.
std::vector<uint8_t> SerializeProfile(const ProfileData& data) {
    uint64_t total = kHeaderSize;
    for (const auto& app : data.apps) {
        total += kAppRecordSize + app.name.size() + 1;
        for (const auto& key : app.keys) total += kKeyRecordSize + key.name.size() + 1 + key.value.size();
    }
    // Offsets in the format have 32 bits, so the sum is kept in 64 to notice a profile that is too
    // large. An empty result can only mean this, as even a profile without applications yields a
    // 20-byte header.
    if (total > 0xFFFFFFFFull) return {};

    // Written into the image at a moving position: a profile of 100 KB is
    // packed in a few tens of microseconds.
    std::vector<uint8_t> out(static_cast<size_t>(total));
    uint8_t* at = out.data();
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) *at++ = static_cast<uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](uint16_t v) {
        *at++ = static_cast<uint8_t>(v);
        *at++ = static_cast<uint8_t>(v >> 8);
    };
    auto putBytes = [&](const void* bytes, size_t n) {
        // An empty value may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (n) std::memcpy(at, bytes, n);
        at += n;
    };
    auto offset = [&] { return static_cast<uint32_t>(at - out.data()); };
    put32(kSignature);
    put32(data.apps.empty() ? 0 : static_cast<uint32_t>(kHeaderSize));
    put32(static_cast<uint32_t>(total));
    put32(0);
    put32(0);
    for (size_t a = 0; a < data.apps.size(); ++a) {
        const ProfileApp& app = data.apps[a];
        const uint32_t appAt = offset();
        const uint16_t nameLen = static_cast<uint16_t>(app.name.size() + 1);
        // Becomes the offset just past this application's last key, where the next application
        // record starts. It has to be known before the keys are written, because the link to it
        // comes first in the record.
        uint32_t end = appAt + kAppRecordSize + nameLen;
        for (const auto& key : app.keys)
            end += static_cast<uint32_t>(kKeyRecordSize + key.name.size() + 1 + key.value.size());
        put32(a + 1 < data.apps.size() ? end : 0);
        put32(app.keys.empty() ? 0 : appAt + kAppRecordSize + nameLen);
        put32(0);
        put16(nameLen);
        put16(nameLen);
        put32(appAt + kAppRecordSize);
        putBytes(app.name.c_str(), nameLen);  // with its zero
        for (size_t k = 0; k < app.keys.size(); ++k) {
            const ProfileKey& key = app.keys[k];
            const uint32_t keyAt = offset();
            const uint16_t keyLen = static_cast<uint16_t>(key.name.size() + 1);
            const uint16_t valueLen = static_cast<uint16_t>(key.value.size());
            const uint32_t next = keyAt + kKeyRecordSize + keyLen + valueLen;
            put32(k + 1 < app.keys.size() ? next : 0);
            put32(0);
            put16(keyLen);
            put16(keyLen);
            put32(keyAt + kKeyRecordSize);
            put16(valueLen);
            put16(valueLen);
            put32(keyAt + kKeyRecordSize + keyLen);
            putBytes(key.name.c_str(), keyLen);
            putBytes(key.value.data(), valueLen);
        }
    }
    return out;
}

// ---------------------------------------------------------------- the file

const char* StatusText(ProfileFile::Status status) {
    switch (status) {
    case ProfileFile::Status::Ok: return "ok";
    case ProfileFile::Status::Missing: return "no such file";
    case ProfileFile::Status::Damaged: return "damaged profile";
    case ProfileFile::Status::Unreadable: return "cannot be read";
    case ProfileFile::Status::Unwritable: return "cannot be written";
    }
    return "?";
}

namespace {

// Keeps the full resolution, so two changes within the same second can still differ: 5 s and 20 ns
// become 5000000020.
int64_t Nanoseconds(const struct timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

}  // namespace

// Device and inode reveal another file put under the same name; size and the two times reveal a
// change made in place.
ProfileFile::Stamp ProfileFile::Stamp::Of(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
            Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

ProfileFile::~ProfileFile() { Forget(); }

// Drops only the descriptor and the stamp. The content and state_ stay, but without a stamp the
// next Refresh that finds the file reads it again.
void ProfileFile::Forget() {
    if (heldFd_ >= 0) ::close(heldFd_);
    heldFd_ = -1;
    stamp_.reset();
}

// Takes ownership of fd. Holding it open keeps the inode from being freed, so a file that replaces
// this one cannot get the same inode number and pass for it.
void ProfileFile::Remember(int fd, const Stamp& stamp) {
    Forget();
    heldFd_ = fd;
    stamp_ = stamp;
}

ProfileFile::Status ProfileFile::Load(bool create, std::string* message) {
    Forget();  // read anew, whatever was read before, so that a refusal is said again
    // With the old state cleared, Refresh does not take a repeated error for one already reported.
    state_ = Status::Missing;
    readError_ = 0;
    Status status = Refresh(message);
    if (status != Status::Missing) return status;
    if (!create) {
        if (message) *message = std::strerror(ENOENT);
        return status;
    }
    // Made under the lock, so that a profile another process makes at the
    // same moment is read, not replaced by an empty one.
    ProfileLock lock;
    int err = lock.Acquire(path_);
    if (!err) {
        status = Refresh(message);
        if (status != Status::Missing) return status;
        // Refresh has just emptied data_ for the missing file, so this writes a profile that is a
        // header alone.
        err = dos::WriteFileAtomic(path_, SerializeProfile(data_));
    }
    if (err) {
        if (message) *message = std::strerror(err);
        return Status::Unwritable;
    }
    RememberSaved();
    return state_ = Status::Ok;
}

ProfileFile::Status ProfileFile::Refresh(std::string* message) {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT) {
            if (stamp_) ++changes_;  // removed by someone else
            Forget();
            data_ = {};
            known_ = true;
            return state_ = Status::Missing;
        }
        // Looked at again next time: the cause may pass.
        const bool known = state_ == Status::Unreadable && readError_ == err;
        Forget();
        readError_ = err;
        problem_ = std::strerror(err);
        if (message && !known) *message = problem_;
        return state_ = Status::Unreadable;
    }
    const Stamp now = Stamp::Of(st);
    if (stamp_ && *stamp_ == now) return state_;
    if (stamp_ || (known_ && state_ == Status::Missing)) ++changes_;  // changed, or made, by someone else
    known_ = true;
    return ReadAnew(message);
}

ProfileFile::Status ProfileFile::ReadAnew(std::string* message) {
    int fd = -1;
    struct stat st {};
    const int opened = dos::OpenRegularFile(path_, O_RDONLY, &fd, &st);
    auto refuse = [&](Status status, std::string why) {
        problem_ = std::move(why);
        if (message) *message = problem_;
        return state_ = status;
    };
    if (opened == dos::kNotARegularFile && !S_ISDIR(st.st_mode)) {
        // A FIFO, socket or device is never read: it could wait for ever.
        // It is refused once, until something else takes its place.
        Remember(-1, Stamp::Of(st));
        return refuse(Status::Damaged, "is " + dos::KindOfFile(st.st_mode) + ", not a profile file");
    }
    if (opened) {
        const int err = opened == dos::kNotARegularFile ? EISDIR : opened;
        Forget();
        if (err == ENOENT) {  // removed between the stat and the open
            data_ = {};
            return state_ = Status::Missing;
        }
        readError_ = err;
        return refuse(Status::Unreadable, err == EISDIR ? "is a directory" : std::strerror(err));
    }
    // The stamp is that of the file opened (st), which may already be newer
    // than the one looked at.
    std::vector<uint8_t> image(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < image.size()) {
        const ssize_t n = ::pread(fd, image.data() + done, image.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    image.resize(done);  // a file that shrank while being read is judged on what was read
    const Stamp stamp = Stamp::Of(st);
    Remember(fd, stamp);
    std::string error;
    ProfileData data;
    if (!ParseProfile(image, data, error)) return refuse(Status::Damaged, error);
    data_ = std::move(data);
    problem_.clear();
    return state_ = Status::Ok;
}

// After a save under the lock: the file now on the disk is the content in
// memory, so it is not read again.
void ProfileFile::RememberSaved() {
    int fd = -1;
    struct stat st {};
    if (dos::OpenRegularFile(path_, O_RDONLY, &fd, &st) != 0) {
        Forget();  // read again at the next query
        return;
    }
    Remember(fd, Stamp::Of(st));
}

template <typename Apply>
int ProfileFile::Change(Apply apply) {
    ProfileLock lock;
    if (int err = lock.Acquire(path_)) return err;
    switch (Refresh()) {
    case Status::Ok:
    case Status::Missing: break;  // a profile that is gone is made anew with this change
    case Status::Damaged: return EBADMSG;
    default: return readError_ ? readError_ : EIO;
    }
    // The change is made in place: when it cannot be saved, the content is
    // read again from the file, which is still the one it was made on. A
    // change that would leave the file as it is writes and flushes nothing
    // (a program that stores its settings and window places as it ends); a
    // profile that is gone holds nothing, so every change makes it anew.
    if (int err = apply(data_)) return err == kUnchanged ? 0 : err;
    return SaveUnderLock();
}

int ProfileFile::SaveUnderLock() {
    RunWhileLockedHook();
    const std::vector<uint8_t> image = SerializeProfile(data_);
    int err = image.empty() ? EFBIG : dos::WriteFileAtomic(path_, image);
    if (err) {
        Forget();
        Refresh();
        return err;
    }
    state_ = Status::Ok;
    RememberSaved();
    return 0;
}

int ProfileFile::Write(std::string_view app, std::string_view key, std::span<const uint8_t> value) {
    return Change([&](ProfileData& next) {
        const ProfileKey* now = next.FindKey(app, key);
        if (now && std::equal(now->value.begin(), now->value.end(), value.begin(), value.end())) return kUnchanged;
        return next.Set(app, key, value) ? 0 : EINVAL;
    });
}

int ProfileFile::DeleteKey(std::string_view app, std::string_view key) {
    // If there is no such key, Change returns before saving, so a missing profile is not created
    // by a failed delete.
    return Change([&](ProfileData& next) { return next.RemoveKey(app, key) ? 0 : ENOENT; });
}

int ProfileFile::DeleteApp(std::string_view app) {
    return Change([&](ProfileData& next) { return next.RemoveApp(app) ? 0 : ENOENT; });
}

// Writes the content as it is in memory, without a Refresh. The lock is taken on the target, not
// on this object's own path, and the object stays tied to its own file.
int ProfileFile::SaveAs(const std::filesystem::path& target) const {
    const std::vector<uint8_t> image = SerializeProfile(data_);
    if (image.empty()) return EFBIG;
    ProfileLock lock;
    if (int err = lock.Acquire(target)) return err;
    return dos::WriteFileAtomic(target, image);
}

}  // namespace pm::prf
