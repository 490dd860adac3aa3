// The one handle table, in each of the layouts the platform's kinds of
// handles use: the values handed out, stale handles and handles of another
// kind refused, the generations' range, the choice of slot, a full table, and
// lookups running beside additions and removals.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dos/HandleTable.h"

namespace {

using pm::dos::HandleLayout;
using pm::dos::HandleTable;

struct LayoutCase {
    const char* name;
    HandleLayout layout;
    ULONG first, second;  // the first two handles handed out
    ULONG reused;         // the handle after the first is removed and one more is added
    ULONG cSlots;
};

// clang-format off
const LayoutCase kLayouts[] = {
    {"base",        pm::dos::kBaseHandles,                  0x00010010, 0x00010011, 0x00020010, 0xFFFF - 16 + 1},
    {"tagged",      pm::dos::TaggedHandles(0x60000000u),    0x60010001, 0x60020001, 0x60010002, 0xFFF},
    {"round robin", pm::dos::kRoundRobinHandles,            0x00010001, 0x00010002, 0x00010003, 0xFFFF},
};
// clang-format on

TEST(HandleTable, HandlesOfEachLayout) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        HandleTable<std::string> table(c.layout);
        const ULONG first = table.Add(std::string("one"));
        const ULONG second = table.Add(std::string("two"));
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        ASSERT_TRUE(table.Get(second));
        EXPECT_EQ(*table.Get(second), "two");

        EXPECT_TRUE(table.Remove(first));
        EXPECT_FALSE(table.Remove(first));
        EXPECT_EQ(table.Get(first), nullptr) << "a stale handle";
        const ULONG third = table.Add(std::string("three"));
        EXPECT_EQ(third, c.reused);
        EXPECT_EQ(table.Get(first), nullptr) << "a stale handle, its slot taken again";
        EXPECT_EQ(*table.Get(third), "three");
        EXPECT_EQ(*table.Get(second), "two");

        // Neither the empty handle, nor another generation of a live slot, nor
        // a live handle with other top bits reaches anything.
        const ULONG otherGeneration = second ^ (1u << c.layout.generationShift);
        for (ULONG h : {ULONG(NULLHANDLE), otherGeneration, second ^ 0x80000000u, second ^ 0x10000000u, ~ULONG(0)})
            EXPECT_EQ(table.Get(h), nullptr) << std::hex << h;
    }
}

TEST(HandleTable, GenerationsStayInTheirRange) {
    const struct {
        const char* name;
        HandleLayout layout;
        ULONG lastGeneration;
        bool fPositive;  // never one of the negative values of predefined handles
    } cases[] = {
        {"base", pm::dos::kBaseHandles, 0x7FFF, true},
        {"tagged", pm::dos::TaggedHandles(0x50000000u), 0xFFFF, true},
        {"round robin", pm::dos::kRoundRobinHandles, 0xFFFF, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One slot used over and over: its generations run 1..last, then 1 again.
        HandleLayout one = c.layout;
        one.lastIndex = one.firstIndex;
        HandleTable<int> table(one);
        const ULONG first = table.Add(1);
        ULONG last = first;
        for (ULONG n = 1; n < c.lastGeneration; ++n) {
            ASSERT_TRUE(table.Remove(last));
            const ULONG h = table.Add(int(n));
            ASSERT_NE(h, first) << n;
            if (c.fPositive) {
                ASSERT_GT(LONG(h), 0) << n;
            }
            last = h;
        }
        ASSERT_TRUE(table.Remove(last));
        EXPECT_EQ(table.Add(0), first) << "after the last generation comes the first";
        EXPECT_EQ(table.Add(0), ULONG(NULLHANDLE)) << "the one slot is taken";
    }
}

TEST(HandleTable, FullTableRefusesAndTakesAgainOnceFreed) {
    HandleTable<std::unique_ptr<int>> table(pm::dos::TaggedHandles(0x70000000u));
    std::vector<ULONG> handles;
    for (ULONG n = 0; n < 0xFFF; ++n) handles.push_back(table.Add(std::make_unique<int>(int(n))));
    for (ULONG h : handles) ASSERT_NE(h, ULONG(NULLHANDLE));
    EXPECT_EQ(table.Add(std::make_unique<int>(-1)), ULONG(NULLHANDLE));
    EXPECT_EQ(*table.Object(handles[4000]), 4000);
    ASSERT_TRUE(table.Remove(handles[17]));
    const ULONG again = table.Add(std::make_unique<int>(17));
    EXPECT_EQ(again & 0x0FFF0000u, handles[17] & 0x0FFF0000u) << "the freed slot";
    EXPECT_EQ(table.Object(handles[17]), nullptr);
}

TEST(HandleTable, ForEachFindHandleAndClear) {
    HandleTable<std::string> table;
    const ULONG a = table.Add(std::string("a")), b = table.Add(std::string("b"));
    table.Add(std::string("c"));
    table.Remove(a);
    std::string seen;
    table.ForEach([&](const std::string& s) { seen += s; });
    EXPECT_EQ(seen, "bc");
    EXPECT_EQ(table.FindHandle([](const std::string& s) { return s == "b"; }), b);
    EXPECT_EQ(table.FindHandle([](const std::string& s) { return s == "a"; }), ULONG(NULLHANDLE));
    table.Clear();
    EXPECT_EQ(table.Get(b), nullptr);
    const ULONG d = table.Add(std::string("d"));
    EXPECT_NE(d, a);
    EXPECT_NE(d, b);
}

// A window's lookup runs on any thread while others come and go: a live
// handle always reaches its value, past the first chunks of slots too.
TEST(HandleTable, LookupsBesideAdditionsAndRemovals) {
    HandleTable<std::atomic<int*>> table(pm::dos::kRoundRobinHandles);
    int kept = 42;
    const ULONG hKept = table.Add(&kept);
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        while (!done.load()) {
            std::atomic<int*>* p = table.Get(hKept);
            if (!p || p->load() != &kept) ++wrong;
        }
    });
    std::vector<int> values(3000);
    std::vector<ULONG> live;
    for (int round = 0; round < 3; ++round) {
        for (int& v : values) live.push_back(table.Add(&v));
        for (ULONG h : live) table.Remove(h);
        live.clear();
    }
    done = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
