// The order sorted list box items take: the block store directly, so long
// lists and block splits are covered without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "win/controls/Collate.h"
#include "win/controls/ItemList.h"

using pm::win::controls::CollateCompare;
using pm::win::controls::ItemList;

namespace {

std::vector<std::string> Texts(const ItemList& list) {
    std::vector<std::string> out;
    list.ForRange(0, list.Size(), [&](size_t, const pm::win::controls::ListItem& item) { out.push_back(item.text); });
    return out;
}

struct OrderCase {
    const char* name;
    std::vector<std::string> inserted;  // in this order
    std::vector<std::string> ascending;
};

// Letters weigh alike in either case and with an accent; digits come before
// letters; the punctuation between 'Z' and 'a' in the code table ('_', '[')
// comes after every letter; a prefix comes before the longer text; equal
// texts keep the order they were inserted in.
const OrderCase kOrderCases[] = {
    {"mixed case", {"beta", "Alpha", "alpha", "Beta", "GAMMA"}, {"Alpha", "alpha", "beta", "Beta", "GAMMA"}},
    {"digits before letters", {"b1", "10", "9", "a", "1"}, {"1", "10", "9", "a", "b1"}},
    {"punctuation", {"_x", "zeta", "Zed", "[a", "!a", "-b"}, {"!a", "-b", "Zed", "zeta", "[a", "_x"}},
    {"prefix first", {"abc", "ab", "a", "abcd"}, {"a", "ab", "abc", "abcd"}},
    {"accents weigh as plain letters", {"\x82t\x82", "ete", "ez", "Ea"}, {"Ea", "\x82t\x82", "ete", "ez"}},
    {"equal items keep insertion order", {"X.BMP", "x.bmp", "X.bmp", "a"}, {"a", "X.BMP", "x.bmp", "X.bmp"}},
};

TEST(ItemOrder, AscendingTable) {
    for (const OrderCase& c : kOrderCases) {
        ItemList list;
        for (const std::string& s : c.inserted) list.InsertSorted(s, false);
        EXPECT_EQ(Texts(list), c.ascending) << c.name;
    }
}

TEST(ItemOrder, DescendingIsTheReverseForDistinctTexts) {
    ItemList list;
    for (const char* s : {"b", "D", "a", "C", "1", "_"}) list.InsertSorted(s, true);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"_", "D", "C", "b", "a", "1"}));
}

TEST(ItemOrder, InsertSortedReturnsTheIndex) {
    ItemList list;
    EXPECT_EQ(list.InsertSorted("m", false), 0u);
    EXPECT_EQ(list.InsertSorted("z", false), 1u);
    EXPECT_EQ(list.InsertSorted("a", false), 0u);
    EXPECT_EQ(list.InsertSorted("M", false), 2u);  // after the equal "m"
}

// Many items in a scrambled order cross many block splits; the result must
// be sorted and nothing lost.
TEST(ItemOrder, ManyItemsStaySortedAcrossBlocks) {
    ItemList list;
    const size_t n = 20000;
    for (size_t i = 0; i < n; ++i) list.InsertSorted("item" + std::to_string((i * 7919) % n), false);
    ASSERT_EQ(list.Size(), n);
    std::vector<std::string> texts = Texts(list);
    for (size_t i = 1; i < texts.size(); ++i) ASSERT_LE(CollateCompare(texts[i - 1], texts[i]), 0) << i;
    // Deleting from the middle keeps the neighbours together.
    std::string before = list.At(9999).text, after = list.At(10001).text;
    list.Erase(10000);
    EXPECT_EQ(list.At(9999).text, before);
    EXPECT_EQ(list.At(10000).text, after);
    EXPECT_EQ(list.Size(), n - 1);
}

TEST(ItemOrder, InsertAtPositions) {
    ItemList list;
    list.InsertAt(0, "b");
    list.InsertAt(0, "a");
    list.InsertAt(2, "d");
    list.InsertAt(2, "c");
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// The store against a plain vector under a long mix of every change: a run
// of texts in ascending order (appended one after the other, as a folder's
// names arrive), sorted insertions out of order, insertions at chosen
// indexes, and deletions, crossing many block splits and removals. Every
// item carries a serial number in its handle, so an item put one place off
// among equal texts shows. After each round every index is read back, one by
// one and by a run.
TEST(ItemOrder, MatchesAPlainVectorThroughEveryKindOfChange) {
    struct Item {
        std::string text;
        ULONG serial;
    };
    ItemList list;
    std::vector<Item> model;
    std::mt19937 random(11);
    ULONG serial = 0;
    auto pick = [&](size_t n) { return size_t(random() % n); };
    auto put = [&](size_t at, std::string text) {
        list.At(at).handle = ++serial;
        model.insert(model.begin() + ptrdiff_t(at), Item{std::move(text), serial});
    };
    for (int round = 0; round < 12; ++round) {
        for (int i = 0; i < 3000; ++i) {  // in order: each lands at the end
            char sz[16];
            std::snprintf(sz, sizeof sz, "z%02d%05d", round, i);
            ASSERT_EQ(list.InsertSorted(sz, false), model.size()) << sz;
            put(model.size(), sz);
        }
        for (int i = 0; i < 800; ++i) {  // out of order, equal texts among them
            const std::string text = "n" + std::to_string(pick(300)) + (i % 2 ? "A" : "a");
            const auto after =
                std::upper_bound(model.begin(), model.end(), text,
                                 [](const std::string& t, const Item& m) { return CollateCompare(t, m.text) < 0; });
            const size_t at = size_t(after - model.begin());
            ASSERT_EQ(list.InsertSorted(text, false), at) << text;
            put(at, text);
        }
        for (int i = 0; i < 300; ++i) {  // at an index, a copy of a neighbour: the order holds
            const size_t at = pick(model.size() + 1);
            const std::string text = model[at == model.size() ? at - 1 : at].text;
            ASSERT_EQ(list.InsertAt(at, text), at);
            put(at, text);
        }
        // Deletions in a run, emptying whole blocks, and scattered ones.
        const size_t from = pick(model.size() - 1500);
        for (int i = 0; i < 1500; ++i) list.Erase(from);
        model.erase(model.begin() + ptrdiff_t(from), model.begin() + ptrdiff_t(from) + 1500);
        for (int i = 0; i < 500; ++i) {
            const size_t at = pick(model.size());
            list.Erase(at);
            model.erase(model.begin() + ptrdiff_t(at));
        }
        ASSERT_EQ(list.Size(), model.size()) << "round " << round;
        for (size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(list.At(i).text, model[i].text) << "round " << round << ", " << i;
            ASSERT_EQ(list.At(i).handle, model[i].serial) << "round " << round << ", " << i;
        }
        const size_t first = pick(model.size());
        size_t next = first;
        list.ForRange(first, 700, [&](size_t i, const pm::win::controls::ListItem& item) {
            EXPECT_EQ(i, next);
            EXPECT_EQ(item.handle, model[i].serial) << i;
            ++next;
        });
        EXPECT_EQ(next, std::min(first + 700, model.size())) << "round " << round;
    }
    // Emptied item by item from the front, the store is empty and usable.
    while (!list.Empty()) list.Erase(0);
    EXPECT_EQ(list.InsertSorted("b", false), 0u);
    EXPECT_EQ(list.InsertSorted("a", false), 0u);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
