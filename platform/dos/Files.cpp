// Files: DosOpen, DosRead, DosWrite, DosSetFilePtr, DosResetBuffer, DosClose,
// DosCopy, DosDelete, and DosQueryPathInfo and DosSetPathInfo.
//
// Share modes are honoured between the handles of this process: a file is
// known by its device and inode, and every open is checked against the
// access and the deny mode of the handles already open on it.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "bsedos.h"
#include "dos/AtomicFile.h"
#include "dos/HostFile.h"
#include "Attributes.h"
#include "ErrorTable.h"
#include "FileTime.h"
#include "dos/HandleTable.h"
#include "dos/PathMap.h"
#include "ModuleStart.h"

namespace {

namespace fs = std::filesystem;

// One handle's entry in g_files. The device and inode identify the file whatever path led to it;
// access and share hold the masked bits of the open mode, which later opens and each read or write
// are checked against.
struct OpenFile {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    ULONG access = OPEN_ACCESS_READONLY;
    ULONG share = OPEN_SHARE_DENYNONE;
};

// Guards g_files. It is not recursive, so a function that locks it, such as OpenInThisProcess,
// must not be called with it held.
std::mutex g_mutex;
pm::dos::HandleTable<OpenFile> g_files;

// The access and share modes are numbered values, not independent bits, so these four helpers
// compare for equality instead of masking.
bool Reads(ULONG access) { return access == OPEN_ACCESS_READONLY || access == OPEN_ACCESS_READWRITE; }
bool Writes(ULONG access) { return access == OPEN_ACCESS_WRITEONLY || access == OPEN_ACCESS_READWRITE; }
bool DeniesRead(ULONG share) { return share == OPEN_SHARE_DENYREADWRITE || share == OPEN_SHARE_DENYREAD; }
bool DeniesWrite(ULONG share) { return share == OPEN_SHARE_DENYREADWRITE || share == OPEN_SHARE_DENYWRITE; }

// Whether an open with access and share may join the handles open on a file.
bool ShareAllows(dev_t dev, ino_t ino, ULONG access, ULONG share) {
    // Runs under the caller's g_mutex. The check goes both ways: the new access against each old
    // deny mode, then each old access against the new deny mode. With a reader open under
    // DENYWRITE, a second reader with DENYNONE may join but a writer may not; with a writer open,
    // a new open that asks for DENYWRITE is refused.
    bool ok = true;
    g_files.ForEach([&](const OpenFile& f) {
        if (f.dev != dev || f.ino != ino) return;
        if ((Reads(access) && DeniesRead(f.share)) || (Writes(access) && DeniesWrite(f.share))) ok = false;
        if ((Reads(f.access) && DeniesRead(share)) || (Writes(f.access) && DeniesWrite(share))) ok = false;
    });
    return ok;
}

// The host descriptor of a handle; the standard handles 0, 1 and 2 are the
// process's own.
int Descriptor(HFILE h) {
    // Call with g_mutex held, as the table is read here. The result is -1 for a handle that has no
    // entry.
    if (h <= 2) return static_cast<int>(h);
    const OpenFile* f = g_files.Get(h);
    return f ? f->fd : -1;
}

// A missing file is not an error here: the result is NO_ERROR with exists false and host filled
// in, so that DosOpen can create it. Callers that need the file must test exists themselves.
APIRET StatOs2(PCSZ os2, fs::path& host, struct stat& st, bool& exists) {
    if (!os2) return ERROR_INVALID_PARAMETER;
    if (APIRET rc = pm::dos::MapToHost(os2, host)) return rc;
    exists = ::stat(host.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return pm::dos::ErrorFromErrnoForPath(errno, host);
    if (!exists) {
        // ENOENT is the same for a missing file and a missing folder, so the parent is looked up
        // to tell the two apart.
        struct stat parent {};
        if (::stat(host.parent_path().c_str(), &parent) != 0 || !S_ISDIR(parent.st_mode)) return ERROR_PATH_NOT_FOUND;
    }
    return NO_ERROR;
}

bool OpenInThisProcess(const struct stat& st) {
    std::lock_guard lock(g_mutex);
    bool open = false;
    g_files.ForEach([&](const OpenFile& f) { open = open || (f.dev == st.st_dev && f.ino == st.st_ino); });
    return open;
}

// The checks DosQueryPathInfo and DosSetPathInfo share: the level, the
// buffer, and a file or directory that exists.
APIRET StatPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf, const char* call,
                    fs::path& host, struct stat& st) {
    if (ulInfoLevel != FIL_STANDARD) {
        std::fprintf(stderr, "pm: %s level %lu is not implemented\n", call, static_cast<unsigned long>(ulInfoLevel));
        return ERROR_INVALID_LEVEL;
    }
    if (!pInfoBuf) return ERROR_INVALID_PARAMETER;
    // A larger buffer is accepted; both callers copy exactly one FILESTATUS3.
    if (cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    bool exists = false;
    if (APIRET rc = StatOs2(pszPathName, host, st, exists)) return rc;
    return exists ? NO_ERROR : ERROR_FILE_NOT_FOUND;
}

}  // namespace

// A write past the host's file-size limit (ulimit -f) fails with EFBIG, which
// the calls report as ERROR_DISK_FULL, instead of killing the process with
// SIGXFSZ: OS/2 programs know a full disk, not that signal. Set as the
// platform starts, for every program on it.
void pm::dos::StartFiles() { ::signal(SIGXFSZ, SIG_IGN); }

// Works in four stages: check the flags, look at the path to choose the host flags and the action,
// check sharing and open under the lock, then size the file and enter it in the table. The output
// parameters are written only on success.
PMAPI APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE pHf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
                              ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2) {
    if (!pHf || !pulAction) return ERROR_INVALID_PARAMETER;
    // A mode of 0x42 splits into access 2 (read and write) and share 0x40 (deny none).
    const ULONG access = fsOpenMode & 0x7;
    const ULONG share = fsOpenMode & 0x70;
    const ULONG ifExists = fsOpenFlags & 0x0F;
    const ULONG ifNew = fsOpenFlags & 0xF0;
    // The share field has no default: a mode that leaves it zero lies below
    // OPEN_SHARE_DENYREADWRITE and is refused.
    if (access > OPEN_ACCESS_READWRITE || share < OPEN_SHARE_DENYREADWRITE || share > OPEN_SHARE_DENYNONE ||
        ifExists > OPEN_ACTION_REPLACE_IF_EXISTS || (ifNew != 0 && ifNew != OPEN_ACTION_CREATE_IF_NEW) ||
        (fsOpenMode & OPEN_FLAGS_DASD))
        return ERROR_INVALID_PARAMETER;

    fs::path host;
    struct stat st {};
    bool exists = false;
    if (APIRET rc = StatOs2(pszFileName, host, st, exists)) return rc;

    // O_CLOEXEC keeps these descriptors out of programs that DosExecPgm starts.
    int flags = O_CLOEXEC | (access == OPEN_ACCESS_READONLY    ? O_RDONLY
                             : access == OPEN_ACCESS_WRITEONLY ? O_WRONLY
                                                               : O_RDWR);
    ULONG action = FILE_EXISTED;
    if (exists) {
        // A folder, FIFO, socket or device is no file to open.
        if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
        if (ifExists == OPEN_ACTION_FAIL_IF_EXISTS) return ERROR_OPEN_FAILED;
        // Read-only is the file's attribute, whoever the host user is.
        if ((Writes(access) || ifExists == OPEN_ACTION_REPLACE_IF_EXISTS) && !(st.st_mode & S_IWUSR))
            return ERROR_ACCESS_DENIED;
        if (ifExists == OPEN_ACTION_REPLACE_IF_EXISTS) {
            // Replacing resizes the file through the descriptor, which a read-only open could not
            // do.
            if (access == OPEN_ACCESS_READONLY) return ERROR_INVALID_PARAMETER;
            action = FILE_TRUNCATED;
        }
    } else {
        if (ifNew != OPEN_ACTION_CREATE_IF_NEW) return ERROR_OPEN_FAILED;
        // Only the host descriptor gains write access. The table entry keeps OPEN_ACCESS_READONLY,
        // so DosWrite still refuses the handle.
        if (access == OPEN_ACCESS_READONLY) flags = (flags & ~O_ACCMODE) | O_RDWR;  // to size it
        // With O_EXCL the open fails if another file has appeared at the path since the stat. That
        // also makes it certain that the file unlinked after a failed resize is one this call
        // created.
        flags |= O_CREAT | O_EXCL;
        action = FILE_CREATED;
    }

    // Held from the share check until the handle is in the table; otherwise two threads could both
    // pass the check and open the file with conflicting modes.
    std::lock_guard lock(g_mutex);
    if (exists && !ShareAllows(st.st_dev, st.st_ino, access, share)) return ERROR_SHARING_VIOLATION;
    int fd = -1;
    if (const int err = pm::dos::OpenRegularFile(host, flags, &fd))
        return err == pm::dos::kNotARegularFile ? ERROR_ACCESS_DENIED : pm::dos::ErrorFromErrnoForPath(err, host);
    if (action == FILE_TRUNCATED || action == FILE_CREATED) {
        // cbFile counts only for a created or replaced file; an existing file that is merely
        // opened keeps its size.
        if (::ftruncate(fd, static_cast<off_t>(cbFile)) != 0) {
            // Saved first, because close and unlink may overwrite errno.
            const int err = errno;
            ::close(fd);
            if (action == FILE_CREATED) ::unlink(host.c_str());
            return pm::dos::ErrorFromErrno(err);
        }
    }
    if (action == FILE_CREATED && (ulAttribute & (FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM)))
        pm::dos::SetFileAttributes(host, ulAttribute | FILE_ARCHIVED);  // best effort where xattrs are missing
    // Identity comes from the descriptor, not from the earlier stat: a new file had none then, and
    // the path may have come to name another file.
    struct stat opened {};
    ::fstat(fd, &opened);
    const HFILE h = g_files.Add(OpenFile{fd, opened.st_dev, opened.st_ino, access, share});
    // Zero from the table means that it gave out no handle, so the descriptor has no owner and is
    // closed here.
    if (!h) {
        ::close(fd);
        return ERROR_TOO_MANY_OPEN_FILES;
    }
    *pHf = h;
    *pulAction = action;
    return NO_ERROR;
}

PMAPI APIRET APIENTRY DosClose(HFILE hFile) {
    std::lock_guard lock(g_mutex);
    OpenFile* f = g_files.Get(hFile);
    if (!f) return ERROR_INVALID_HANDLE;
    const int rc = ::close(f->fd);
    // The entry goes even when close reports an error, since the descriptor must not be used or
    // closed again.
    g_files.Remove(hFile);
    return rc == 0 ? NO_ERROR : pm::dos::ErrorFromErrno(errno);
}

PMAPI APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
    if (!pcbActual || (!pBuffer && cbRead)) return ERROR_INVALID_PARAMETER;
    int fd;
    {
        // The lock covers the lookup only. Held through the read, it would make every other file
        // call wait for a slow pipe or terminal.
        std::lock_guard lock(g_mutex);
        fd = Descriptor(hFile);
        const OpenFile* f = g_files.Get(hFile);
        if (fd < 0) return ERROR_INVALID_HANDLE;
        // The access check applies only where the table has an entry; the standard handles are
        // passed on by number.
        if (f && !Reads(f->access)) return ERROR_ACCESS_DENIED;
    }
    size_t done = 0;
    // A host read may return less than was asked, so the loop goes on until the buffer is full or
    // the end is reached. If 10 bytes are wanted and a pipe gives 4 and then 6, the caller sees
    // 10. At the end of a file the call succeeds with a count of 0.
    while (done < cbRead) {
        const ssize_t n = ::read(fd, static_cast<char*>(pBuffer) + done, cbRead - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return pm::dos::ErrorFromErrno(errno);
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    *pcbActual = static_cast<ULONG>(done);
    return NO_ERROR;
}

PMAPI APIRET APIENTRY DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual) {
    if (!pcbActual || (!pBuffer && cbWrite)) return ERROR_INVALID_PARAMETER;
    int fd;
    {
        std::lock_guard lock(g_mutex);
        fd = Descriptor(hFile);
        const OpenFile* f = g_files.Get(hFile);
        if (fd < 0) return ERROR_INVALID_HANDLE;
        if (f && !Writes(f->access)) return ERROR_ACCESS_DENIED;
    }
    size_t done = 0;
    while (done < cbWrite) {
        const ssize_t n = ::write(fd, static_cast<const char*>(pBuffer) + done, cbWrite - done);
        if (n < 0 && errno == EINTR) continue;
        // The bytes already written are reported along with the error. If the disk fills after
        // 4096 of 10000 bytes, the caller gets 4096 and the error code.
        if (n < 0) {
            *pcbActual = static_cast<ULONG>(done);
            return pm::dos::ErrorFromErrno(errno);
        }
        done += static_cast<size_t>(n);
    }
    *pcbActual = static_cast<ULONG>(done);
    return NO_ERROR;
}

PMAPI APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
    if (!ibActual) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    const OpenFile* f = g_files.Get(hFile);
    if (!f) return ERROR_INVALID_HANDLE;
    int whence;
    switch (method) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: return ERROR_INVALID_FUNCTION;
    }
    // The starting point is found first so that a target before the start of the file gets its own
    // OS/2 code. From the end of a 100-byte file, an offset of -10 leads to 90, while -101 is
    // refused.
    const off_t from = whence == SEEK_SET ? 0 : ::lseek(f->fd, 0, whence);
    if (from + ib < 0) return ERROR_NEGATIVE_SEEK;
    const off_t pos = ::lseek(f->fd, ib, whence);
    if (pos < 0) return pm::dos::ErrorFromErrno(errno);
    *ibActual = static_cast<ULONG>(pos);
    return NO_ERROR;
}

PMAPI APIRET APIENTRY DosResetBuffer(HFILE hFile) {
    std::lock_guard lock(g_mutex);
    const OpenFile* f = g_files.Get(hFile);
    if (!f) return ERROR_INVALID_HANDLE;
    // EINVAL means that the descriptor does not support syncing, which leaves nothing to flush and
    // counts as success.
    return ::fsync(f->fd) == 0 || errno == EINVAL ? NO_ERROR : pm::dos::ErrorFromErrno(errno);
}

PMAPI APIRET APIENTRY DosDelete(PCSZ pszFile) {
    fs::path host;
    struct stat st {};
    bool exists = false;
    if (APIRET rc = StatOs2(pszFile, host, st, exists)) return rc;
    if (!exists) return ERROR_FILE_NOT_FOUND;
    // The host's unlink asks for write permission on the folder, not on the file, so the read-only
    // attribute has to be enforced here.
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
    if (OpenInThisProcess(st)) return ERROR_SHARING_VIOLATION;
    return ::unlink(host.c_str()) == 0 ? NO_ERROR : pm::dos::ErrorFromErrnoForPath(errno, host);
}

PMAPI APIRET APIENTRY DosCopy(PCSZ pszSource, PCSZ pszTarget, ULONG option) {
    if (option & ~(DCPY_EXISTING | DCPY_APPEND | DCPY_FAILEAS)) return ERROR_INVALID_PARAMETER;
    fs::path src, dst;
    struct stat sst {
    }, dstSt{};
    bool srcExists = false, dstExists = false;
    if (APIRET rc = StatOs2(pszSource, src, sst, srcExists)) return rc;
    if (!srcExists) return ERROR_FILE_NOT_FOUND;
    if (S_ISDIR(sst.st_mode)) return ERROR_ACCESS_DENIED;  // copying whole trees is not offered
    if (APIRET rc = StatOs2(pszTarget, dst, dstSt, dstExists)) return rc;
    if (dstExists && S_ISDIR(dstSt.st_mode)) {
        // A folder as target: the file keeps its name inside it.
        dst /= src.filename();
        // The earlier stat described the folder, so the file inside it is looked up anew. Copying
        // A.TXT to a folder DIR continues with DIR/A.TXT, and the checks below apply to that file.
        dstExists = ::stat(dst.c_str(), &dstSt) == 0;
    }
    if (dstExists) {
        if (!S_ISREG(dstSt.st_mode)) return ERROR_ACCESS_DENIED;
        // An existing target needs the caller's explicit leave, either to replace it or to append
        // to it.
        if (!(option & (DCPY_EXISTING | DCPY_APPEND))) return ERROR_ACCESS_DENIED;
        if (!(dstSt.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
        std::lock_guard lock(g_mutex);
        bool denied = false;
        // OpenInThisProcess would be too strict here: only a handle that denies writing blocks the
        // copy, not just any open handle.
        g_files.ForEach([&](const OpenFile& f) {
            denied = denied || (f.dev == dstSt.st_dev && f.ino == dstSt.st_ino && DeniesWrite(f.share));
        });
        if (denied) return ERROR_SHARING_VIOLATION;
    }

    // Whatever stands at the source's path now is checked as it is opened.
    int in = -1;
    if (const int err = pm::dos::OpenRegularFile(src, O_RDONLY, &in))
        return err == pm::dos::kNotARegularFile ? ERROR_ACCESS_DENIED : pm::dos::ErrorFromErrnoForPath(err, src);
    // The target is written beside itself and renamed over the old one at
    // the end, so a failed copy leaves the old target whole.
    pm::dos::AtomicWriter writer;
    // The mask drops the file type from st_mode and passes on the source's permission bits.
    int err = writer.Open(dst, static_cast<unsigned>(sst.st_mode & 07777));
    std::vector<uint8_t> buf(1 << 16);
    // Copies from fd to the writer until the end of the file or the first error, which stays in
    // err. Once err is set, this and the later steps do nothing, so the first failure is the one
    // returned.
    auto pump = [&](int fd) {
        while (!err) {
            const ssize_t n = ::read(fd, buf.data(), buf.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) err = errno;
            if (n <= 0) break;
            err = writer.Write({buf.data(), static_cast<size_t>(n)});
        }
    };
    // The writer starts a new file, so appending means copying the old target first and the source
    // after it: 100 old bytes and 50 from the source make 150.
    if (!err && dstExists && (option & DCPY_APPEND)) {
        int old = -1;
        err = pm::dos::OpenRegularFile(dst, O_RDONLY, &old);
        // kNotARegularFile is OpenRegularFile's own result, not a host errno, so it is replaced
        // before the error table sees it.
        if (err == pm::dos::kNotARegularFile) err = EACCES;
        if (!err) {
            pump(old);
            ::close(old);
        }
    }
    if (!err) err = writer.CopyFrom(in);
    ::close(in);
    // Reached with err still 0 only if every byte was copied; after a failure the old target is
    // never replaced.
    if (!err) err = writer.Commit();
    return err ? pm::dos::ErrorFromErrnoForPath(err, dst) : NO_ERROR;
}

PMAPI APIRET APIENTRY DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf) {
    fs::path host;
    struct stat st {};
    if (APIRET rc = StatPathInfo(pszPathName, ulInfoLevel, pInfoBuf, cbInfoBuf, "DosQueryPathInfo", host, st))
        return rc;
    // Starts zeroed, so a directory reports both sizes as 0.
    FILESTATUS3 info{};
    // The host keeps no creation time; the last write stands in for it.
    pm::dos::ToFileTime(st.st_mtime, info.fdateLastWrite, info.ftimeLastWrite);
    info.fdateCreation = info.fdateLastWrite;
    info.ftimeCreation = info.ftimeLastWrite;
    pm::dos::ToFileTime(st.st_atime, info.fdateLastAccess, info.ftimeLastAccess);
    if (!S_ISDIR(st.st_mode)) {
        // Sizes are capped because the OS/2 fields have 32 bits: a 5 GiB file shows 0xFFFFFFFF,
        // where a plain cast would show 1 GiB.
        info.cbFile = static_cast<ULONG>(std::min<uint64_t>(static_cast<uint64_t>(st.st_size), 0xFFFFFFFFull));
        // st_blocks counts units of 512 bytes whatever the file system's block size, so a sparse
        // file can show less here than in cbFile.
        info.cbFileAlloc =
            static_cast<ULONG>(std::min<uint64_t>(static_cast<uint64_t>(st.st_blocks) * 512, 0xFFFFFFFFull));
    }
    info.attrFile = pm::dos::FileAttributes(host, st);
    std::memcpy(pInfoBuf, &info, sizeof info);
    return NO_ERROR;
}

PMAPI APIRET APIENTRY DosSetPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf,
                                     ULONG flOptions) {
    if (flOptions & ~ULONG{DSPI_WRTTHRU}) return ERROR_INVALID_PARAMETER;
    fs::path host;
    struct stat st {};
    if (APIRET rc = StatPathInfo(pszPathName, ulInfoLevel, pInfoBuf, cbInfoBuf, "DosSetPathInfo", host, st)) return rc;
    FILESTATUS3 info{};
    // Copied to a local, so the caller's buffer needs no particular alignment. The creation time
    // and the sizes in it are not used.
    std::memcpy(&info, pInfoBuf, sizeof info);
    // Any bit outside the known attributes refuses the call before anything has been changed.
    if (info.attrFile & ~ULONG{FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_ARCHIVED})
        return ERROR_ACCESS_DENIED;
    // OS/2 changes nothing of a file that is open.
    if (OpenInThisProcess(st)) return ERROR_SHARING_VIOLATION;
    // An all-zero date and time comes back as -1, which leaves that host time as it is.
    const time_t written = pm::dos::FromFileTime(info.fdateLastWrite, info.ftimeLastWrite);
    const time_t accessed = pm::dos::FromFileTime(info.fdateLastAccess, info.ftimeLastAccess);
    if (written != -1 || accessed != -1) {
        // utimensat takes the access time first and the write time second. Both start as
        // UTIME_OMIT, so giving only a last-write date changes times[1] alone.
        struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
        if (accessed != -1) times[0] = {accessed, 0};
        if (written != -1) times[1] = {written, 0};
        if (::utimensat(AT_FDCWD, host.c_str(), times, 0) != 0) return pm::dos::ErrorFromErrno(errno);
    }
    // The directory bit is the host's fact and stays as it is.
    const int err = pm::dos::SetFileAttributes(host, info.attrFile & ~ULONG{FILE_DIRECTORY});
    return err ? pm::dos::ErrorFromErrno(err) : NO_ERROR;
}
