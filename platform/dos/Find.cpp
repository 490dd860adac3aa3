// Directory search: DosFindFirst, DosFindNext, DosFindClose.
//
// A search takes a snapshot of the matching names when it starts, sorted by
// name, and hands them out in order. Names that OS/2 cannot write (see
// PathMap.h) are not listed. "." and ".." are not listed.
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "bsedos.h"
#include "dos/Attributes.h"
#include "dos/ErrorTable.h"
#include "dos/HandleTable.h"
#include "dos/PathMap.h"

namespace {

namespace fs = std::filesystem;

struct FoundFile {
    std::string name;
    struct stat st;
    ULONG attributes;
};

struct Search {
    std::vector<FoundFile> files;
    size_t next = 0;
};

std::mutex g_mutex;
pm::dos::HandleTable<Search> g_searches;
HDIR g_systemHandle = NULLHANDLE;  // the search behind HDIR_SYSTEM

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool OnlyWildcards(std::string_view p) {
    return std::all_of(p.begin(), p.end(), [](char c) { return c == '*' || c == '?'; });
}

}  // namespace

namespace pm::dos {

// OS/2's wildcard rules, without regard to case: '*' is any run of
// characters, '?' any one character or none at the end of a name or before
// a dot; a pattern's ".*" or ".?" also matches the end of a name without a
// dot, so "*.*" matches every name.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
    if (pattern.empty()) return name.empty();
    const char p = pattern[0];
    if (p == '*') {
        for (size_t skip = 0; skip <= name.size(); ++skip)
            if (MatchesPattern(name.substr(skip), pattern.substr(1))) return true;
        return false;
    }
    if (name.empty()) return p == '.' ? OnlyWildcards(pattern.substr(1)) : OnlyWildcards(pattern);
    if (p == '?') {
        if (MatchesPattern(name.substr(1), pattern.substr(1))) return true;
        return name[0] == '.' && MatchesPattern(name, pattern.substr(1));
    }
    return Upper(p) == Upper(name[0]) && MatchesPattern(name.substr(1), pattern.substr(1));
}

}  // namespace pm::dos

namespace {

bool AttributesMatch(ULONG have, ULONG mask) {
    // Hidden, system and directory entries are listed only when asked for;
    // read-only and archived files always are.
    const ULONG mayHave = (mask & 0xFF) | FILE_READONLY | FILE_ARCHIVED;
    const ULONG mustHave = (mask >> 8) & 0xFF;
    if (have & ~mayHave & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY)) return false;
    return (have & mustHave) == mustHave;
}

void ToFileTime(time_t t, FDATE& date, FTIME& time) {
    struct tm local {};
    localtime_r(&t, &local);
    date = {};
    time = {};
    if (local.tm_year < 80) return;  // before 1980 OS/2 has no date
    date.day = static_cast<USHORT>(local.tm_mday);
    date.month = static_cast<USHORT>(local.tm_mon + 1);
    date.year = static_cast<USHORT>(std::min(local.tm_year - 80, 127));
    time.twosecs = static_cast<USHORT>(local.tm_sec / 2);
    time.minutes = static_cast<USHORT>(local.tm_min);
    time.hours = static_cast<USHORT>(local.tm_hour);
}

constexpr size_t kEntryHead = offsetof(FILEFINDBUF3, achName);

// Fills as many entries as are asked for and fit.
APIRET Fill(Search& search, PVOID buf, ULONG cbBuf, PULONG pcFileNames) {
    const ULONG wanted = *pcFileNames;
    *pcFileNames = 0;
    if (search.next >= search.files.size()) return ERROR_NO_MORE_FILES;
    auto* out = static_cast<uint8_t*>(buf);
    size_t used = 0;
    FILEFINDBUF3* previous = nullptr;
    ULONG count = 0;
    while (count < wanted && search.next < search.files.size()) {
        const FoundFile& f = search.files[search.next];
        const size_t size = kEntryHead + f.name.size() + 1;
        const size_t at = (used + 3) & ~size_t{3};
        if (at + size > cbBuf) break;
        FILEFINDBUF3 entry{};
        ToFileTime(f.st.st_mtime, entry.fdateCreation, entry.ftimeCreation);
        ToFileTime(f.st.st_atime, entry.fdateLastAccess, entry.ftimeLastAccess);
        ToFileTime(f.st.st_mtime, entry.fdateLastWrite, entry.ftimeLastWrite);
        entry.cbFile = static_cast<ULONG>(std::min<uint64_t>(static_cast<uint64_t>(f.st.st_size), 0xFFFFFFFFull));
        entry.cbFileAlloc =
            static_cast<ULONG>(std::min<uint64_t>(static_cast<uint64_t>(f.st.st_blocks) * 512, 0xFFFFFFFFull));
        entry.attrFile = f.attributes;
        entry.cchName = static_cast<UCHAR>(f.name.size());
        std::memcpy(entry.achName, f.name.c_str(), f.name.size() + 1);
        std::memcpy(out + at, &entry, size);
        if (previous) {
            const ULONG offset = static_cast<ULONG>(at - (reinterpret_cast<uint8_t*>(previous) - out));
            std::memcpy(&previous->oNextEntryOffset, &offset, sizeof offset);
        }
        previous = reinterpret_cast<FILEFINDBUF3*>(out + at);
        used = at + size;
        ++count;
        ++search.next;
    }
    if (count == 0) return ERROR_BUFFER_OVERFLOW;
    *pcFileNames = count;
    return NO_ERROR;
}

}  // namespace

PMAPI APIRET APIENTRY DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf,
                                   PULONG pcFileNames, ULONG ulInfoLevel) {
    if (!pszFileSpec || !phdir || !pfindbuf || !pcFileNames || *pcFileNames == 0) return ERROR_INVALID_PARAMETER;
    if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    const ULONG wanted = *pcFileNames;
    *pcFileNames = 0;  // nothing found until the search says otherwise
    fs::path host;
    if (APIRET rc = pm::dos::MapToHost(pszFileSpec, host, pm::dos::kMapPattern)) return rc;
    const fs::path dir = host.parent_path();
    const std::string pattern = host.filename().string();
    struct stat dst {};
    if (pattern.empty() || ::stat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode)) return ERROR_PATH_NOT_FOUND;

    Search search;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() >= CCHMAXPATHCOMP ||
            std::any_of(name.begin(), name.end(), [](char c) { return pm::dos::IsBadNameChar(c); }))
            continue;
        if (!pm::dos::MatchesPattern(name, pattern)) continue;
        struct stat st {};
        if (::stat(it->path().c_str(), &st) != 0) continue;  // a dangling link lists nothing
        const ULONG attr = pm::dos::FileAttributes(it->path(), st);
        if (!AttributesMatch(attr, flAttribute)) continue;
        search.files.push_back({std::move(name), st, attr});
    }
    std::sort(search.files.begin(), search.files.end(),
              [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });

    std::lock_guard lock(g_mutex);
    HDIR h = *phdir;
    if (h == HDIR_CREATE) {
        h = g_searches.Add(std::move(search));
        if (!h) return ERROR_NO_MORE_SEARCH_HANDLES;
    } else {
        if (h == HDIR_SYSTEM) {
            if (!g_searches.Get(g_systemHandle)) g_systemHandle = g_searches.Add(Search{});
            h = g_systemHandle;
        }
        Search* existing = g_searches.Get(h);
        if (!existing) return ERROR_INVALID_HANDLE;
        *existing = std::move(search);
        if (*phdir == HDIR_SYSTEM) h = HDIR_SYSTEM;
    }
    Search* s = g_searches.Get(h == HDIR_SYSTEM ? g_systemHandle : h);
    *pcFileNames = wanted;
    const APIRET rc = Fill(*s, pfindbuf, cbBuf, pcFileNames);
    if (rc != NO_ERROR && *phdir == HDIR_CREATE) {
        g_searches.Remove(h);  // a search that found nothing leaves no handle behind
        return rc;
    }
    *phdir = h;
    return rc;
}

PMAPI APIRET APIENTRY DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames) {
    if (!pfindbuf || !pcFilenames || *pcFilenames == 0) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    Search* s = g_searches.Get(hDir == HDIR_SYSTEM ? g_systemHandle : hDir);
    if (!s) return ERROR_INVALID_HANDLE;
    return Fill(*s, pfindbuf, cbfindbuf, pcFilenames);
}

PMAPI APIRET APIENTRY DosFindClose(HDIR hDir) {
    std::lock_guard lock(g_mutex);
    if (hDir == HDIR_SYSTEM) hDir = g_systemHandle;
    return g_searches.Remove(hDir) ? NO_ERROR : ERROR_INVALID_HANDLE;
}
