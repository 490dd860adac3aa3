// The items of a list box: text, handle and selection, kept in blocks of a
// bounded size so that inserting or deleting in the middle of a long list
// moves only one block instead of every item. A Fenwick tree over the
// blocks' sizes finds the block of an index, and the number of items before
// a block, in a logarithmic number of steps, so a lookup or an insertion
// costs the same at a million items as at a thousand. Items added at the end
// (as a list filled in order is) fill each block before the next is begun.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "os2def.h"

namespace pm::win::controls {

struct ListItem {
    std::string text;
    ULONG handle = 0;
    bool fSelected = false;
};

class ItemList {
public:
    size_t Size() const { return count_; }
    bool Empty() const { return count_ == 0; }

    // Inserts at index (0..Size()); returns the index.
    size_t InsertAt(size_t index, std::string text);
    // Inserts in ascending (or descending) collating order; an item equal to
    // items already in the list goes after them. Returns the index.
    size_t InsertSorted(std::string text, bool fDescending);
    void Erase(size_t index);
    void Clear();

    ListItem& At(size_t index);
    const ListItem& At(size_t index) const;

    // Calls fn(index, item) for items first..first+count-1 (clipped).
    template <class Fn>
    void ForRange(size_t first, size_t count, Fn fn) const;

private:
    static constexpr size_t kMaxBlock = 512;

    // Block holding index (index < Size()), and index within it.
    void Locate(size_t index, size_t* block, size_t* offset) const;
    // Number of items in the blocks before block.
    size_t ItemsBefore(size_t block) const;
    // The Fenwick tree: a block's size changed by delta, or the blocks
    // themselves changed (a block was added or removed).
    void SizeChanged(size_t block, ptrdiff_t delta);
    void RebuildIndex();
    void SplitIfFull(size_t block);

    std::vector<std::vector<ListItem>> blocks_;
    std::vector<size_t> tree_;  // tree_[i - 1]: items of the blocks (i - lowbit(i), i]
    size_t count_ = 0;
};

template <class Fn>
void ItemList::ForRange(size_t first, size_t count, Fn fn) const {
    if (first >= count_ || count == 0) return;
    size_t last = first + count < count_ ? first + count : count_;
    size_t b = 0, off = 0;
    Locate(first, &b, &off);
    for (size_t i = first; i < last; ++i) {
        fn(i, blocks_[b][off]);
        if (++off == blocks_[b].size()) {
            ++b;
            off = 0;
        }
    }
}

}  // namespace pm::win::controls
