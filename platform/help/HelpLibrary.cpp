// Reading and writing help library files (layout in HelpLibrary.h).
#include "help/HelpLibrary.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <strings.h>
#include <unistd.h>

#include "pmhelp.h"

namespace pm::help {

namespace {

// Turns a Library into the bytes of a help library file and back, and finds panels in a loaded
// one. Loading runs LoadLibraryFile, ParseLibrary, then ParsePanel for each panel record, with
// Reader checking the bounds; saving runs WriteLibraryFile, then SerializeLibrary. Both directions
// pass through ValidateLibrary, so the same rules on ids, names and links hold for what is written
// and what is accepted. Failures put a message in the caller's error string through Fail, which
// accepts a null pointer.
constexpr size_t kRecordHeader = 8;
// Four 16-bit fields (id, link count, name length, title length) and one 32-bit text length: 4 * 2
// + 4 = 12 bytes.
constexpr size_t kPanelFixed = 12;

// Compares without regard to case, so "Main" equals "MAIN". The casts matter because tolower is
// undefined for negative values, which a signed char above 0x7F would give.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Low half first, so the file is little-endian on any host: 0x12345678 becomes 78 56 34 12.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

void PutBytes(std::vector<uint8_t>& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

// A cursor over a byte range that refuses every read past its end.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> data) : data_(data) {}
    size_t Left() const { return data_.size() - pos_; }
    bool U16(USHORT* v) {
        if (Left() < 2) return false;
        *v = USHORT(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool U32(uint32_t* v) {
        USHORT lo, hi;
        // Checking for all four bytes first keeps a failed read from consuming the low half.
        if (Left() < 4 || !U16(&lo) || !U16(&hi)) return false;
        *v = uint32_t(lo) | (uint32_t(hi) << 16);
        return true;
    }
    bool Bytes(size_t n, std::string* s) {
        if (Left() < n) return false;
        s->assign(reinterpret_cast<const char*>(data_.data() + pos_), n);
        pos_ += n;
        return true;
    }
    // The result is a view into the reader's data, not a copy, so it is valid only as long as that
    // data.
    bool Sub(size_t n, std::span<const uint8_t>* sub) {
        if (Left() < n) return false;
        *sub = data_.subspan(pos_, n);
        pos_ += n;
        return true;
    }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

bool Fail(std::string* error, const std::string& msg) {
    if (error) *error = msg;
    return false;
}

// Fills p from one record body. On failure p may be partly filled, so the caller must drop it.
bool ParsePanel(std::span<const uint8_t> body, Panel* p, std::string* error) {
    Reader r(body);
    USHORT cLinks, cbName, cbTitle;
    uint32_t cbText;
    if (!r.U16(&p->id) || !r.U16(&cLinks) || !r.U16(&cbName) || !r.U16(&cbTitle) || !r.U32(&cbText))
        return Fail(error, "panel record shorter than its fixed fields");
    // Summed in 64 bits, since cbText alone can come close to the 32-bit limit and a wrapped sum
    // could match a short record.
    uint64_t need = uint64_t(cbName) + cbTitle + cbText + 2ull * cLinks;
    if (need != r.Left())
        return Fail(error, "panel " + std::to_string(p->id) + ": field lengths do not match the record length");
    if (p->id == 0) return Fail(error, "panel with id 0");
    // The lengths add up to exactly what is left, so these reads and the link reads below cannot
    // run short and their results are ignored.
    r.Bytes(cbName, &p->name);
    r.Bytes(cbTitle, &p->title);
    r.Bytes(cbText, &p->text);
    p->links.resize(cLinks);
    for (USHORT& link : p->links) r.U16(&link);
    return true;
}

}  // namespace

// The pointer leads into the panels vector and is invalid once that vector is changed.
const Panel* Library::FindById(USHORT id) const {
    for (const Panel& p : panels)
        if (p.id == id) return &p;
    return nullptr;
}

const Panel* Library::FindByName(std::string_view name) const {
    // Panels without a name store an empty one, so an empty search would otherwise find the first
    // of them.
    if (name.empty()) return nullptr;
    for (const Panel& p : panels)
        if (SameName(p.name, name)) return &p;
    return nullptr;
}

// Table-driven CRC-32, low bit first. The table is built once, on the first call. Empty input
// gives 0, as the initial value and the final inversion cancel out.
uint32_t Crc32(std::span<const uint8_t> data) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Checks what the file format can hold and what lookups rely on: unique nonzero ids, unique names
// apart from empty ones, and links that lead to existing panels. A library without panels passes.
bool ValidateLibrary(const Library& lib, std::string* error) {
    std::set<USHORT> ids;
    for (const Panel& p : lib.panels) {
        std::string where = "panel " + std::to_string(p.id);
        if (p.id == 0) return Fail(error, "a panel has id 0");
        if (!ids.insert(p.id).second) return Fail(error, where + " is defined twice");
        // Name, title and link count are stored in 16 bits. The text limit also keeps a panel's
        // record length, at most 2147483647 + 12 + 4 * 65535, within 32 bits.
        if (p.name.size() > 0xFFFF || p.title.size() > 0xFFFF || p.links.size() > 0xFFFF || p.text.size() > 0x7FFFFFFF)
            return Fail(error, where + " has a field that is too long");
        if (!p.name.empty()) {
            for (const Panel& q : lib.panels)
                if (&q != &p && SameName(q.name, p.name))
                    return Fail(error, "panel name '" + p.name + "' is used twice");
        }
    }
    // A second pass, because a link may lead to a panel that stands later in the list and ids is
    // complete only now.
    for (const Panel& p : lib.panels)
        for (USHORT link : p.links)
            if (!ids.count(link))
                return Fail(error, "panel " + std::to_string(p.id) + " links to missing panel " + std::to_string(link));
    if (lib.title.size() > 0xFFFF) return Fail(error, "library title too long");
    return true;
}

// Does no checking itself: lengths are cut to their field widths, so the library must have passed
// ValidateLibrary.
std::vector<uint8_t> SerializeLibrary(const Library& lib) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    Put16(out, kVersion);
    Put16(out, kHeaderSize);
    Put32(out, 0);  // file length, set below
    // One more than the panels, as the title record is written even when the title is empty.
    Put32(out, uint32_t(lib.panels.size() + 1));
    Put32(out, 0);  // CRC, set below

    Put16(out, kRecordTitle);
    Put16(out, 0);
    Put32(out, uint32_t(lib.title.size()));
    PutBytes(out, lib.title);

    for (const Panel& p : lib.panels) {
        Put16(out, kRecordPanel);
        Put16(out, 0);
        // A panel with a 4-byte name, a 5-byte title, 10 bytes of text and 2 links records 12 + 4
        // + 5 + 10 + 4 = 35.
        Put32(out, uint32_t(kPanelFixed + p.name.size() + p.title.size() + p.text.size() + 2 * p.links.size()));
        Put16(out, p.id);
        Put16(out, uint32_t(p.links.size()));
        Put16(out, uint32_t(p.name.size()));
        Put16(out, uint32_t(p.title.size()));
        Put32(out, uint32_t(p.text.size()));
        PutBytes(out, p.name);
        PutBytes(out, p.title);
        PutBytes(out, p.text);
        for (USHORT link : p.links) Put16(out, link);
    }
    // The length sits at offset 8, after magic (4), version (2) and header size (2); the CRC at
    // 16, after length and record count. The CRC covers only what follows the header, so filling
    // in these fields does not change it.
    Set32(out, 8, uint32_t(out.size()));
    Set32(out, 16, Crc32(std::span<const uint8_t>(out).subspan(kHeaderSize)));
    return out;
}

// Builds the result in a local Library and moves it to out only after every check, so a failed
// parse leaves out as it was.
bool ParseLibrary(std::span<const uint8_t> data, Library* out, std::string* error) {
    Reader r(data);
    std::string magic;
    USHORT version, cbHeader;
    uint32_t cbFile, cRecords, crc;
    if (!r.Bytes(4, &magic) || !r.U16(&version) || !r.U16(&cbHeader) || !r.U32(&cbFile) || !r.U32(&cRecords) ||
        !r.U32(&crc))
        return Fail(error, "shorter than the header of a help library");
    if (!std::equal(magic.begin(), magic.end(), kMagic, [](char c, uint8_t m) { return uint8_t(c) == m; }))
        return Fail(error, "not a help library (wrong magic)");
    if (version != kVersion || cbHeader != kHeaderSize)
        return Fail(error, "help library version " + std::to_string(version) + " is not supported");
    if (cbFile != data.size())
        return Fail(error, "file length " + std::to_string(data.size()) + " differs from the recorded " +
                               std::to_string(cbFile) + " (truncated or extended)");
    if (Crc32(data.subspan(kHeaderSize)) != crc) return Fail(error, "checksum mismatch (the file is damaged)");

    Library lib;
    bool haveTitle = false;
    // The count comes from the file and nothing is allocated from it; a count that is too high
    // ends at the first record that cannot be read.
    for (uint32_t i = 0; i < cRecords; ++i) {
        USHORT type, reserved;
        uint32_t cbBody;
        std::span<const uint8_t> body;
        if (!r.U16(&type) || !r.U16(&reserved) || !r.U32(&cbBody) || !r.Sub(cbBody, &body))
            return Fail(error, "record " + std::to_string(i) + " runs past the end of the file");
        if (type == kRecordTitle) {
            if (haveTitle) return Fail(error, "two library title records");
            haveTitle = true;
            lib.title.assign(reinterpret_cast<const char*>(body.data()), body.size());
        } else if (type == kRecordPanel) {
            Panel p;
            if (!ParsePanel(body, &p, error)) return false;
            lib.panels.push_back(std::move(p));
        } else {
            return Fail(error, "record " + std::to_string(i) + " has unknown type " + std::to_string(type));
        }
    }
    if (r.Left() != 0) return Fail(error, "bytes after the last record");
    if (!ValidateLibrary(lib, error)) return false;
    *out = std::move(lib);
    return true;
}

// Returns 0 or an HMERR_* code: one for a file that does not open, another for one that cannot be
// read or parsed. The message starts with the path.
ULONG LoadLibraryFile(const std::filesystem::path& path, Library* out, std::string* error) {
    // Cleared so that an old error is not reported if the stream fails to open without setting
    // errno.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail(error, path.string() + ": cannot be opened" + (errno ? std::string(": ") + std::strerror(errno) : ""));
        return HMERR_OPEN_LIB_FILE;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Fail(error, path.string() + ": read error");
        return HMERR_READ_LIB_FILE;
    }
    std::string why;
    if (!ParseLibrary(data, out, &why)) {
        Fail(error, path.string() + ": " + why);
        return HMERR_READ_LIB_FILE;
    }
    return 0;
}

// Writes a temporary file beside the target and renames it over the target, so a failed write
// leaves the old library in place.
bool WriteLibraryFile(const std::filesystem::path& path, const Library& lib, std::string* error) {
    if (!ValidateLibrary(lib, error)) return false;
    std::vector<uint8_t> data = SerializeLibrary(lib);
    std::filesystem::path tmp = path;
    tmp += ".tmp" + std::to_string(::getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return Fail(error, tmp.string() + ": cannot be created");
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // The call stands before "&& ok" in each of these steps so that it runs even after an earlier
    // failure; otherwise the file could stay open.
    ok = std::fflush(f) == 0 && ok;
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return Fail(error, path.string() + ": cannot be written");
    }
    return true;
}

}  // namespace pm::help
