// Damaged blobs are refused whole, never read past their end, and leave
// the caller's output as it was.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "Compiler.h"
#include "res/Resources.h"

namespace {

const char kScript[] = R"(
DLGTEMPLATE 1
BEGIN
    DIALOG "d", 1, 0, 0, 10, 10, 0, 1
    BEGIN
        CONTROL "c", 2, 0, 0, 5, 5, WC_BUTTON, 0 CTLDATA 1, 2
    END
END
MENU 1
BEGIN
    SUBMENU "s", 10
    BEGIN
        MENUITEM "i", 11
    END
END
ACCELTABLE 1
BEGIN
    "a", 5, ALT
END
HELPTABLE 1
BEGIN
    HELPITEM 1, 2, 3
END
HELPSUBTABLE 1
BEGIN
    HELPSUBITEM 4, 5
END
)";

struct Kind {
    const char* name;
    ULONG type;
    std::function<bool(HMODULE, ULONG)> load;  // loads into an output that must stay untouched on failure
};

const Kind kKinds[] = {
    {"dialog", RT_DIALOG,
     [](HMODULE h, ULONG id) {
         pm::res::DialogTemplate t;
         t.codepage = 1234;
         bool ok = pm::res::LoadDialog(h, id, &t);
         EXPECT_TRUE(ok || t.codepage == 1234u);
         return ok;
     }},
    {"menu", RT_MENU,
     [](HMODULE h, ULONG id) {
         pm::res::MenuTemplate t;
         t.codepage = 1234;
         bool ok = pm::res::LoadMenu(h, id, &t);
         EXPECT_TRUE(ok || (t.codepage == 1234u && t.items.empty()));
         return ok;
     }},
    {"accelerators", RT_ACCELTABLE,
     [](HMODULE h, ULONG id) {
         pm::res::AccelTemplate t;
         t.codepage = 1234;
         bool ok = pm::res::LoadAccel(h, id, &t);
         EXPECT_TRUE(ok || (t.codepage == 1234u && t.entries.empty()));
         return ok;
     }},
    {"help table", RT_HELPTABLE,
     [](HMODULE h, ULONG id) {
         std::vector<pm::res::HelpTableEntry> v(1, {9, 9, 9});
         bool ok = pm::res::LoadHelpTable(h, id, &v);
         EXPECT_TRUE(ok || (v.size() == 1 && v[0].idWindow == 9));
         return ok;
     }},
    {"help subtable", RT_HELPSUBTABLE,
     [](HMODULE h, ULONG id) {
         std::vector<pm::res::HelpSubtableEntry> v(1, {9, 9});
         bool ok = pm::res::LoadHelpSubtable(h, id, &v);
         EXPECT_TRUE(ok || (v.size() == 1 && v[0].idItem == 9));
         return ok;
     }},
};

// Every blob cut short at every length, and every blob with a byte too
// many: each copy is a heap block of exactly its size, so a read past its
// end shows under the address sanitizer.
TEST(Damaged, TruncatedOrOverlongBlobsAreRefused) {
    auto r = pmrc::CompileText(kScript, "damaged.rc", {});
    ASSERT_TRUE(r.ok) << r.error;
    static std::deque<std::vector<uint8_t>> blobs;
    static std::deque<std::vector<pm::res::ResourceEntry>> tables;
    HMODULE hmod = 0x7D00;
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const pmrc::Resource* res = nullptr;
        for (const auto& x : r.resources)
            if (x.type == kind.type) res = &x;
        ASSERT_NE(res, nullptr);
        auto& table = tables.emplace_back();
        auto& whole = blobs.emplace_back(res->data);
        table.push_back({kind.type, 98, whole.data(), whole.size()});
        auto& longer = blobs.emplace_back(res->data);
        longer.push_back(0);
        table.push_back({kind.type, 99, longer.data(), longer.size()});
        table.push_back({kind.type, 100, whole.data(), 0});  // empty, but not the closing row
        for (size_t n = 1; n < res->data.size(); ++n) {
            auto& cut = blobs.emplace_back(res->data.begin(), res->data.begin() + long(n));
            table.push_back({kind.type, ULONG(100 + n), cut.data(), n});
        }
        table.push_back({0, 0, nullptr, 0});
        pm::res::RegisterModule(++hmod, table.data());
        EXPECT_TRUE(kind.load(hmod, 98)) << "the whole blob loads";
        EXPECT_FALSE(kind.load(hmod, 99)) << "a byte too many";
        for (size_t n = 0; n < res->data.size(); ++n) EXPECT_FALSE(kind.load(hmod, ULONG(100 + n))) << "cut at " << n;
    }
}

// Counts that claim more items than the blob holds are refused before any
// item is read.
TEST(Damaged, CountsLargerThanTheBlobAreRefused) {
    static const uint8_t menu[] = {'M', 'N', 'U', '1', 0xB5, 0x01, 0xFF, 0xFF};
    static const uint8_t dialog[] = {'D', 'L', 'G', '1', 0xB5, 0x01, 0, 0,                         // code page, focus
                                     0,   0,   0,   0,   1,    0,    0, 0, 0,    0,   0, 0, 0, 0,  // style, id, box
                                     2,   0,   '#', '1', 0,    0,    0, 0, 0xFF, 0xFF};  // class, text, ctl, count
    static const pm::res::ResourceEntry entries[] = {
        {RT_MENU, 1, menu, sizeof menu}, {RT_DIALOG, 1, dialog, sizeof dialog}, {0, 0, nullptr, 0}};
    pm::res::RegisterModule(0x7E00, entries);
    pm::res::MenuTemplate m;
    EXPECT_FALSE(pm::res::LoadMenu(0x7E00, 1, &m));
    pm::res::DialogTemplate d;
    EXPECT_FALSE(pm::res::LoadDialog(0x7E00, 1, &d));
}

TEST(Damaged, MissingResourcesAndWrongPictureKindsAreNotFound) {
    pm::res::DialogTemplate d;
    EXPECT_FALSE(pm::res::LoadDialog(0x7EFF, 1, &d));
    static const uint8_t notAPicture[] = {'X', 'Y', 0, 0};
    static const pm::res::ResourceEntry entries[] = {{RT_BITMAP, 1, notAPicture, sizeof notAPicture},
                                                     {0, 0, nullptr, 0}};
    pm::res::RegisterModule(0x7E01, entries);
    const uint8_t* p = nullptr;
    size_t n = 0;
    EXPECT_FALSE(pm::res::LoadBitmapFile(0x7E01, RT_BITMAP, 1, &p, &n));
    EXPECT_FALSE(pm::res::LoadBitmapFile(0x7E01, RT_DIALOG, 1, &p, &n));
}

}  // namespace
