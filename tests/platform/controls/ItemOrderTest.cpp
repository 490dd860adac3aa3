// The order sorted list box items take: the block store directly, so long
// lists and block splits are covered without a window.
#include <gtest/gtest.h>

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

}  // namespace
