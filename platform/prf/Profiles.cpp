// The profile calls of the interface (Prf...), over ProfileFile.
//
// The user and system profiles are <boot>:\OS2\OS2.INI and OS2SYS.INI, opened
// when first used. A file opened more than once (also under another letter
// case of its OS/2 path) is one content behind several handles, so a write
// through one handle is seen through the others. Every query first brings the
// content up to the file (one stat when no other process changed it), and
// every write is a read-modify-write of its one key under the file's lock.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dos/HandleTable.h"
#include "dos/LastError.h"
#include "dos/PathMap.h"
#include "dos/Prefix.h"
#include "dos/Settings.h"
#include "pmshl.h"
#include "prf/ProfileFile.h"
#include "prf/Start.h"

namespace {

namespace fs = std::filesystem;
using pm::prf::ProfileFile;

std::recursive_mutex g_mutex;
pm::dos::HandleTable<std::shared_ptr<ProfileFile>> g_handles;
std::map<fs::path, std::weak_ptr<ProfileFile>> g_byPath;
std::shared_ptr<ProfileFile> g_user;
std::shared_ptr<ProfileFile> g_system;

void ResetProfiles() {
    std::lock_guard lock(g_mutex);
    g_handles.Clear();
    g_byPath.clear();
    g_user.reset();
    g_system.reset();
}

}  // namespace

// Another prefix is another system: its profiles are other files.
void pm::prf::StartModule() { pm::dos::OnPrefixReset(&ResetProfiles); }

namespace {

// Records why a call failed, for WinGetLastError; returns FALSE for the
// call to return.
BOOL Fail(USHORT error) {
    pm::dos::SetLastPMError(MAKEERRORID(SEVERITY_ERROR, error));
    return FALSE;
}

void SayRefused(const ProfileFile& file, ProfileFile::Status status, const std::string& message) {
    std::fprintf(stderr, "pm: profile %s refused (%s): %s\n", file.Path().c_str(), pm::prf::StatusText(status),
                 message.c_str());
}

// The error of a profile file change that failed (an errno value): a name
// or value out of range, or nothing to delete, is the caller's parameter;
// anything else is the file that could not be written.
USHORT ErrorOfChange(const ProfileFile& file, int err) {
    if (err == EINVAL || err == ENOENT) return PMERR_INVALID_PARM;
    if (err == EBADMSG) SayRefused(file, ProfileFile::Status::Damaged, file.Problem());
    return PMERR_OPENING_INI_FILE;
}

// Brings a file up to what is on the disk before it is read: another process
// may have changed it. False when the file is damaged or cannot be read.
bool Current(ProfileFile& file) {
    std::string message;
    const ProfileFile::Status status = file.Refresh(&message);
    if (status == ProfileFile::Status::Ok || status == ProfileFile::Status::Missing) return true;
    if (!message.empty()) SayRefused(file, status, message);
    return false;
}

// Loads a file, making it when it is missing. False, with a line on stderr,
// when it is refused.
bool LoadMaking(ProfileFile& file) {
    std::string message;
    const ProfileFile::Status status = file.Load(true, &message);
    if (status == ProfileFile::Status::Ok) return true;
    SayRefused(file, status, message);
    return false;
}

// The one content of a host file, loaded (and created when missing) on first
// use. Null when the file is damaged or cannot be read or made.
std::shared_ptr<ProfileFile> OpenShared(const fs::path& host) {
    std::error_code ec;
    fs::path key = fs::weakly_canonical(host, ec);
    if (ec) key = host;
    if (auto it = g_byPath.find(key); it != g_byPath.end())
        if (auto live = it->second.lock()) {
            if (!Current(*live)) return nullptr;
            // Removed since: made anew, as a profile opened for the first time is.
            if (live->Refresh() == ProfileFile::Status::Missing && !LoadMaking(*live)) return nullptr;
            return live;
        }
    auto file = std::make_shared<ProfileFile>(host);
    if (!LoadMaking(*file)) return nullptr;
    g_byPath[key] = file;
    return file;
}

std::shared_ptr<ProfileFile> SystemFile(bool user) {
    auto& slot = user ? g_user : g_system;
    if (slot) return slot;
    pm::dos::EnsurePrefix();
    const std::string os2 = std::string(1, pm::dos::BootDrive()) + (user ? ":\\OS2\\OS2.INI" : ":\\OS2\\OS2SYS.INI");
    fs::path host;
    if (pm::dos::MapToHost(os2, host) != NO_ERROR) return nullptr;
    slot = OpenShared(host);
    return slot;
}

// The files a query looks in, in order. Empty, with the reason in *error,
// when the handle is not valid or a system profile cannot be read.
std::vector<std::shared_ptr<ProfileFile>> ReadFiles(HINI hini, USHORT* error) {
    std::vector<std::shared_ptr<ProfileFile>> files;
    auto add = [&](std::shared_ptr<ProfileFile> f) {
        if (f) files.push_back(std::move(f));
    };
    *error = PMERR_OPENING_INI_FILE;
    if (hini == HINI_PROFILE) {
        add(SystemFile(true));
        add(SystemFile(false));
    } else if (hini == HINI_USERPROFILE) {
        add(SystemFile(true));
    } else if (hini == HINI_SYSTEMPROFILE) {
        add(SystemFile(false));
    } else if (auto* f = g_handles.Get(hini)) {
        add(*f);
    } else {
        *error = PMERR_INVALID_PARM;
    }
    return files;
}

// The file a write goes to; HINI_PROFILE writes to the user profile. Null,
// with the reason in *error, as for ReadFiles.
std::shared_ptr<ProfileFile> WriteFile(HINI hini, USHORT* error) {
    *error = PMERR_OPENING_INI_FILE;
    if (hini == HINI_PROFILE || hini == HINI_USERPROFILE) return SystemFile(true);
    if (hini == HINI_SYSTEMPROFILE) return SystemFile(false);
    auto* f = g_handles.Get(hini);
    if (!f) *error = PMERR_INVALID_PARM;
    return f ? *f : nullptr;
}

void AppendName(std::vector<uint8_t>& list, const std::string& name) {
    list.insert(list.end(), name.begin(), name.end());
    list.push_back(0);
}

// What a query finds: a value, or a list of names when app or key is NULL
// (each name with its zero and one zero more). 0, or the PMERR_* of why
// nothing is found.
USHORT Lookup(HINI hini, PCSZ pszApp, PCSZ pszKey, std::vector<uint8_t>& out) {
    USHORT error = 0;
    const auto files = ReadFiles(hini, &error);
    if (files.empty()) return error;
    for (const auto& f : files)
        if (!Current(*f)) return PMERR_OPENING_INI_FILE;
    out.clear();
    if (!pszApp || !pszKey) {
        std::vector<std::string> names;
        bool found = false;
        for (const auto& f : files) {
            if (!pszApp) {
                for (const auto& app : f->Data().apps) names.push_back(app.name);
                found = true;
            } else if (const auto* app = f->Data().FindApp(pszApp)) {
                for (const auto& key : app->keys) names.push_back(key.name);
                found = true;
            }
        }
        if (!found) return PMERR_INVALID_PARM;
        std::vector<std::string> unique;
        for (auto& n : names)
            if (std::find(unique.begin(), unique.end(), n) == unique.end()) unique.push_back(n);
        for (const auto& n : unique) AppendName(out, n);
        out.push_back(0);
        return 0;
    }
    for (const auto& f : files)
        if (const auto* key = f->Data().FindKey(pszApp, pszKey)) {
            out = key->value;
            return 0;
        }
    return PMERR_INVALID_PARM;
}

}  // namespace

PMAPI HINI APIENTRY PrfOpenProfile(HAB, PCSZ pszFileName) {
    if (!pszFileName || !*pszFileName) {
        Fail(PMERR_INVALID_PARM);
        return NULLHANDLE;
    }
    std::lock_guard lock(g_mutex);
    pm::dos::EnsurePrefix();
    fs::path host;
    auto file = pm::dos::MapToHost(pszFileName, host) == NO_ERROR ? OpenShared(host) : nullptr;
    if (!file) {
        Fail(PMERR_OPENING_INI_FILE);
        return NULLHANDLE;
    }
    return g_handles.Add(std::move(file));
}

PMAPI BOOL APIENTRY PrfCloseProfile(HINI hini) {
    std::lock_guard lock(g_mutex);
    return g_handles.Remove(hini) ? TRUE : Fail(PMERR_INVALID_PARM);
}

PMAPI BOOL APIENTRY PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, PULONG pulBufferLength) {
    if (!pulBufferLength) return Fail(PMERR_INVALID_PARM);
    std::lock_guard lock(g_mutex);
    std::vector<uint8_t> value;
    if (USHORT error = Lookup(hini, pszApp, pszKey, value)) return Fail(error);
    const ULONG room = pBuffer ? *pulBufferLength : 0;
    const ULONG copied = static_cast<ULONG>(std::min<size_t>(value.size(), room));
    if (copied) std::memcpy(pBuffer, value.data(), copied);
    *pulBufferLength = copied;
    // A value longer than the buffer is cut to it, and the call says so.
    return copied == value.size() ? TRUE : Fail(PMERR_INVALID_PARM);
}

PMAPI BOOL APIENTRY PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen) {
    if (!pulReqLen) return Fail(PMERR_INVALID_PARM);
    std::lock_guard lock(g_mutex);
    std::vector<uint8_t> value;
    if (USHORT error = Lookup(hini, pszApp, pszKey, value)) return Fail(error);
    *pulReqLen = static_cast<ULONG>(value.size());
    return TRUE;
}

PMAPI ULONG APIENTRY PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer,
                                           ULONG cchBufferMax) {
    if (!pBuffer || cchBufferMax == 0) return Fail(PMERR_INVALID_PARM);
    auto* out = static_cast<char*>(pBuffer);
    std::vector<uint8_t> value;
    USHORT error = 0;
    {
        std::lock_guard lock(g_mutex);
        error = Lookup(hini, pszApp, pszKey, value);
    }
    const bool found = error == 0;
    if (found && (!pszApp || !pszKey)) {
        // A list of names: copied as far as it fits, its zeros included.
        const ULONG n = static_cast<ULONG>(std::min<size_t>(value.size(), cchBufferMax));
        std::memcpy(out, value.data(), n);
        if (n < value.size()) out[n - 1] = '\0';
        return n;
    }
    std::string text;
    if (found) {
        // A stored string ends at its first zero; one without a zero is
        // taken whole.
        const auto* bytes = reinterpret_cast<const char*>(value.data());
        text.assign(bytes, strnlen(bytes, value.size()));
    } else if (pszDefault) {
        text = pszDefault;
    } else {
        return Fail(error);
    }
    const size_t n = std::min<size_t>(text.size(), cchBufferMax - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<ULONG>(n + 1);
}

PMAPI LONG APIENTRY PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault) {
    if (!pszApp || !pszKey) return sDefault;
    std::vector<uint8_t> value;
    {
        std::lock_guard lock(g_mutex);
        if (Lookup(hini, pszApp, pszKey, value)) return sDefault;
    }
    // The leading decimal integer of the stored string; 0 when it has none.
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    int64_t n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 + (value[i] - '0');
        if (n > 0xFFFFFFFFll) n = 0xFFFFFFFFll;  // stays in range; wraps like a 32-bit value below
    }
    return static_cast<LONG>(static_cast<uint32_t>(negative ? -n : n));
}

PMAPI BOOL APIENTRY PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, const void* pData, ULONG cchDataLen) {
    if (!pszApp) return Fail(PMERR_INVALID_PARM);
    if (pData && cchDataLen > pm::prf::kMaxItem) return Fail(PMERR_INVALID_PARM);
    std::lock_guard lock(g_mutex);
    USHORT error = 0;
    auto file = WriteFile(hini, &error);
    if (!file) return Fail(error);
    int err = 0;
    if (!pszKey)
        err = file->DeleteApp(pszApp);
    else if (!pData)
        err = file->DeleteKey(pszApp, pszKey);
    else
        err = file->Write(pszApp, pszKey, {static_cast<const uint8_t*>(pData), cchDataLen});
    return err == 0 ? TRUE : Fail(ErrorOfChange(*file, err));
}

PMAPI BOOL APIENTRY PmQueryProfileChanges(HINI hini, PULONG pcChanges) {
    if (!pcChanges) return Fail(PMERR_INVALID_PARM);
    std::lock_guard lock(g_mutex);
    USHORT error = 0;
    const auto files = ReadFiles(hini, &error);
    if (files.empty()) return Fail(error);
    uint64_t changes = 0;
    for (const auto& f : files) {
        f->Refresh();
        changes += f->Changes();
    }
    *pcChanges = static_cast<ULONG>(changes);
    return TRUE;
}

PMAPI BOOL APIENTRY PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData) {
    return PrfWriteProfileData(hini, pszApp, pszKey, pszData,
                               pszData ? static_cast<ULONG>(std::strlen(pszData) + 1) : 0);
}
