// The registry of compiled resources and the loaders that turn their blobs
// into the parsed forms of Resources.h. Each loader checks every length
// against the blob and refuses a damaged one whole: the output is written
// only when the blob parsed to its end.
#include "res/Resources.h"

#include <map>
#include <mutex>

#include "pmwin.h"
#include "res/Format.h"

namespace pm::res {

namespace {

using format::Reader;

struct Registry {
    std::mutex mutex;
    // Modules in registration order; a later registration of the same
    // module adds its entries behind the earlier ones.
    std::map<HMODULE, std::vector<const ResourceEntry*>> modules;
};

Registry& TheRegistry() {
    static Registry registry;  // reached from static initialisers of other files
    return registry;
}

bool ReadItem(Reader& r, DialogItem* item, int depth) {
    if (depth > format::kMaxDialogDepth) return r.Fail();
    item->style = r.U32();
    item->id = r.U16();
    item->x = int16_t(r.U16());
    item->y = int16_t(r.U16());
    item->cx = int16_t(r.U16());
    item->cy = int16_t(r.U16());
    item->className = r.Str();
    item->text = r.Str();
    item->ctlData = r.Bytes(r.U16());
    size_t count = r.U16();
    // Each child needs at least its fixed fields; a count that cannot fit
    // in what is left is damage, found before any allocation.
    constexpr size_t kMinItem = 4 + 2 * 5 + 2 + 2 + 2 + 2;
    if (!r.Ok() || count * kMinItem > r.Left()) return r.Fail();
    item->children.resize(count);
    for (auto& child : item->children) {
        if (!ReadItem(r, &child, depth + 1)) return false;
    }
    return r.Ok();
}

bool ReadMenuList(Reader& r, std::vector<MenuItemTemplate>* items, int depth) {
    if (depth > format::kMaxMenuDepth) return r.Fail();
    size_t count = r.U16();
    constexpr size_t kMinItem = 2 * 3 + 2;
    if (!r.Ok() || count * kMinItem > r.Left()) return r.Fail();
    items->resize(count);
    for (auto& item : *items) {
        item.style = r.U16();
        item.attr = r.U16();
        item.id = r.U16();
        item.text = r.Str();
        if (item.style & MIS_SUBMENU) {
            if (!ReadMenuList(r, &item.submenu, depth + 1)) return false;
        }
        if (!r.Ok()) return false;
    }
    return true;
}

bool FindBlob(HMODULE hmod, ULONG type, ULONG id, Reader* reader) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!Find(hmod, type, id, &data, &size)) return false;
    *reader = Reader(data, size);
    return true;
}

}  // namespace

void RegisterModule(HMODULE hmod, const ResourceEntry* entries) {
    Registry& reg = TheRegistry();
    std::lock_guard lock(reg.mutex);
    auto& list = reg.modules[hmod];
    for (const ResourceEntry* e = entries; e && e->data; ++e) list.push_back(e);
}

bool Find(HMODULE hmod, ULONG type, ULONG id, const uint8_t** data, size_t* size) {
    Registry& reg = TheRegistry();
    std::lock_guard lock(reg.mutex);
    auto it = reg.modules.find(hmod);
    if (it == reg.modules.end()) return false;
    for (const ResourceEntry* e : it->second) {
        if (e->type == type && e->id == id) {
            *data = e->data;
            *size = e->size;
            return true;
        }
    }
    return false;
}

bool LoadDialog(HMODULE hmod, ULONG id, DialogTemplate* out) {
    Reader r(nullptr, 0);
    if (!FindBlob(hmod, RT_DIALOG, id, &r)) return false;
    DialogTemplate t;
    r.Tag(format::kDialogTag);
    t.codepage = r.U16();
    t.idFocus = r.U16();
    if (!r.Ok() || !ReadItem(r, &t.frame, 0) || !r.AtEnd()) return false;
    *out = std::move(t);
    return true;
}

bool LoadMenu(HMODULE hmod, ULONG id, MenuTemplate* out) {
    Reader r(nullptr, 0);
    if (!FindBlob(hmod, RT_MENU, id, &r)) return false;
    MenuTemplate t;
    r.Tag(format::kMenuTag);
    t.codepage = r.U16();
    if (!r.Ok() || !ReadMenuList(r, &t.items, 0) || !r.AtEnd()) return false;
    *out = std::move(t);
    return true;
}

namespace {

// A table of fixed rows of 16-bit fields: the tag, the code page when the
// table has one, the row count, then exactly that many rows.
bool LoadRows(HMODULE hmod, ULONG type, ULONG id, const char (&tag)[4], bool withCodepage, size_t fields,
              ULONG* codepage, std::vector<uint16_t>* values) {
    Reader r(nullptr, 0);
    if (!FindBlob(hmod, type, id, &r)) return false;
    r.Tag(tag);
    ULONG cp = withCodepage ? r.U16() : 0;
    size_t count = r.U16();
    if (!r.Ok() || r.Left() != count * fields * 2) return false;
    std::vector<uint16_t> v(count * fields);
    for (auto& x : v) x = r.U16();
    if (!r.AtEnd()) return false;
    if (codepage) *codepage = cp;
    *values = std::move(v);
    return true;
}

}  // namespace

bool LoadAccel(HMODULE hmod, ULONG id, AccelTemplate* out) {
    AccelTemplate t;
    std::vector<uint16_t> v;
    if (!LoadRows(hmod, RT_ACCELTABLE, id, format::kAccelTag, true, 3, &t.codepage, &v)) return false;
    for (size_t i = 0; i < v.size(); i += 3) t.entries.push_back(AccelEntry{v[i], v[i + 1], v[i + 2]});
    *out = std::move(t);
    return true;
}

bool LoadHelpTable(HMODULE hmod, ULONG id, std::vector<HelpTableEntry>* out) {
    std::vector<uint16_t> v;
    if (!LoadRows(hmod, RT_HELPTABLE, id, format::kHelpTableTag, false, 3, nullptr, &v)) return false;
    out->clear();
    for (size_t i = 0; i < v.size(); i += 3) out->push_back(HelpTableEntry{v[i], v[i + 1], v[i + 2]});
    return true;
}

bool LoadHelpSubtable(HMODULE hmod, ULONG id, std::vector<HelpSubtableEntry>* out) {
    std::vector<uint16_t> v;
    if (!LoadRows(hmod, RT_HELPSUBTABLE, id, format::kHelpSubtableTag, false, 2, nullptr, &v)) return false;
    out->clear();
    for (size_t i = 0; i < v.size(); i += 2) out->push_back(HelpSubtableEntry{v[i], v[i + 1]});
    return true;
}

bool LoadBitmapFile(HMODULE hmod, ULONG type, ULONG id, const uint8_t** data, size_t* size) {
    if (type != RT_BITMAP && type != RT_POINTER) return false;
    const uint8_t* p = nullptr;
    size_t n = 0;
    if (!Find(hmod, type, id, &p, &n)) return false;
    // The picture itself is the graphics engine's to check; here only that
    // it is long enough to carry its two-letter type and names one we store.
    if (n < 2) return false;
    const char kinds[][2] = {{'B', 'A'}, {'B', 'M'}, {'C', 'I'}, {'I', 'C'}, {'P', 'T'}, {'C', 'P'}};
    bool known = false;
    for (auto& k : kinds) known = known || (p[0] == uint8_t(k[0]) && p[1] == uint8_t(k[1]));
    if (!known) return false;
    *data = p;
    *size = n;
    return true;
}

}  // namespace pm::res
