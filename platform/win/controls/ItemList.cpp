// Block list of list box items with a Fenwick index over the blocks.
#include "ItemList.h"

#include <algorithm>
#include <bit>

#include "Collate.h"

namespace pm::win::controls {

void ItemList::RebuildIndex() {
    const size_t n = blocks_.size();
    tree_.assign(n, 0);
    for (size_t i = 1; i <= n; ++i) {
        tree_[i - 1] += blocks_[i - 1].size();
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n) tree_[parent - 1] += tree_[i - 1];
    }
}

void ItemList::SizeChanged(size_t block, ptrdiff_t delta) {
    for (size_t i = block + 1; i <= tree_.size(); i += i & (~i + 1)) tree_[i - 1] += size_t(delta);
}

size_t ItemList::ItemsBefore(size_t block) const {
    size_t sum = 0;
    for (size_t i = block; i > 0; i -= i & (~i + 1)) sum += tree_[i - 1];
    return sum;
}

void ItemList::Locate(size_t index, size_t* block, size_t* offset) const {
    // Descends the tree: the largest run of whole blocks that ends at or
    // before index.
    size_t pos = 0;
    for (size_t step = tree_.empty() ? 0 : std::bit_floor(tree_.size()); step > 0; step >>= 1) {
        if (pos + step <= tree_.size() && tree_[pos + step - 1] <= index) {
            pos += step;
            index -= tree_[pos - 1];
        }
    }
    *block = pos;
    *offset = index;
}

void ItemList::SplitIfFull(size_t block) {
    auto& full = blocks_[block];
    if (full.size() < kMaxBlock) return;
    std::vector<ListItem> upper;
    upper.reserve(kMaxBlock);
    upper.assign(std::make_move_iterator(full.begin() + ptrdiff_t(full.size() / 2)),
                 std::make_move_iterator(full.end()));
    full.resize(full.size() / 2);
    blocks_.insert(blocks_.begin() + ptrdiff_t(block) + 1, std::move(upper));
    RebuildIndex();
}

size_t ItemList::InsertAt(size_t index, std::string text) {
    if (index > count_) index = count_;
    ListItem item;
    item.text = std::move(text);
    if (index == count_) {
        // At the end: fill the last block, and begin a new one only when it
        // is full, so a list filled in order keeps its blocks full.
        if (blocks_.empty() || blocks_.back().size() >= kMaxBlock) {
            // A short list grows its one block as it needs; after a full
            // block the next is likely to fill as well.
            const bool fLong = !blocks_.empty();
            blocks_.emplace_back();
            if (fLong) blocks_.back().reserve(kMaxBlock);
            RebuildIndex();
        }
        blocks_.back().push_back(std::move(item));
        SizeChanged(blocks_.size() - 1, 1);
        ++count_;
        return index;
    }
    size_t b = 0, off = 0;
    Locate(index, &b, &off);
    blocks_[b].insert(blocks_[b].begin() + ptrdiff_t(off), std::move(item));
    SizeChanged(b, 1);
    ++count_;
    SplitIfFull(b);
    return index;
}

size_t ItemList::InsertSorted(std::string text, bool fDescending) {
    // "Goes before item" for the new text: strictly earlier in the order.
    auto before = [&](const ListItem& item) {
        int d = CollateCompare(text, item.text);
        return fDescending ? d > 0 : d < 0;
    };
    // Texts that arrive in order go at the end: one comparison.
    if (count_ == 0 || !before(blocks_.back().back())) return InsertAt(count_, std::move(text));
    // First block whose last item the new text goes before; the blocks are
    // in order and none is empty, so a binary search over their last items
    // finds it, and a second one the place inside it.
    auto bIt = std::partition_point(blocks_.begin(), blocks_.end(),
                                    [&](const std::vector<ListItem>& blk) { return !before(blk.back()); });
    auto pos = std::partition_point(bIt->begin(), bIt->end(), [&](const ListItem& item) { return !before(item); });
    const size_t block = size_t(bIt - blocks_.begin());
    return InsertAt(ItemsBefore(block) + size_t(pos - bIt->begin()), std::move(text));
}

void ItemList::Erase(size_t index) {
    if (index >= count_) return;
    size_t b = 0, off = 0;
    Locate(index, &b, &off);
    blocks_[b].erase(blocks_[b].begin() + ptrdiff_t(off));
    --count_;
    if (blocks_[b].empty()) {
        blocks_.erase(blocks_.begin() + ptrdiff_t(b));
        RebuildIndex();
    } else {
        SizeChanged(b, -1);
    }
}

void ItemList::Clear() {
    blocks_.clear();
    tree_.clear();
    count_ = 0;
}

ListItem& ItemList::At(size_t index) {
    size_t b = 0, off = 0;
    Locate(index, &b, &off);
    return blocks_[b][off];
}

const ListItem& ItemList::At(size_t index) const {
    size_t b = 0, off = 0;
    Locate(index, &b, &off);
    return blocks_[b][off];
}

}  // namespace pm::win::controls
