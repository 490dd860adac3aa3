// ZIP archives made at run time with libarchive, for the tests of the
// unpacking program: plain files, folders and links under any name.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace pm::test {

struct ZipEntry {
    std::string name;
    std::string data;        // the contents of a plain file
    mode_t type = AE_IFREG;  // AE_IFREG, AE_IFDIR or AE_IFLNK
    std::string link;        // the target of a symbolic link
};

inline ZipEntry File(std::string name, std::string data) { return {std::move(name), std::move(data), AE_IFREG, {}}; }
inline ZipEntry Folder(std::string name) { return {std::move(name), {}, AE_IFDIR, {}}; }
inline ZipEntry Symlink(std::string name, std::string to) { return {std::move(name), {}, AE_IFLNK, std::move(to)}; }

// Writes the entries as a deflated ZIP archive; false when libarchive refuses
// one of them.
inline bool WriteZip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_options(a, "zip:compression=deflate");
    bool ok = archive_write_open_filename(a, file.c_str()) == ARCHIVE_OK;
    for (const ZipEntry& e : entries) {
        if (!ok) break;
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, 0644);
        if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.link.c_str());
        if (e.type == AE_IFREG) archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
        ok = archive_write_header(a, entry) == ARCHIVE_OK;
        if (ok && !e.data.empty())
            ok = archive_write_data(a, e.data.data(), e.data.size()) == static_cast<la_ssize_t>(e.data.size());
        archive_entry_free(entry);
    }
    if (archive_write_close(a) != ARCHIVE_OK) ok = false;
    archive_write_free(a);
    return ok;
}

// Every file and folder under a host folder, as paths relative to it.
inline std::set<std::string> TreeOf(const std::filesystem::path& root) {
    std::set<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        names.insert(it->path().lexically_relative(root).string());
    return names;
}

}  // namespace pm::test
