// Block list of list box items.
#include "win/controls/ItemList.h"

#include <algorithm>

#include "win/controls/Collate.h"

namespace pm::win::controls {

void ItemList::Locate(size_t index, size_t* block, size_t* offset) const {
    size_t b = 0;
    while (b < blocks_.size() && index >= blocks_[b].size()) {
        index -= blocks_[b].size();
        ++b;
    }
    *block = b;
    *offset = index;
}

void ItemList::SplitIfFull(size_t block) {
    auto& full = blocks_[block];
    if (full.size() < kMaxBlock) return;
    std::vector<ListItem> upper(std::make_move_iterator(full.begin() + ptrdiff_t(full.size() / 2)),
                                std::make_move_iterator(full.end()));
    full.resize(full.size() / 2);
    blocks_.insert(blocks_.begin() + ptrdiff_t(block) + 1, std::move(upper));
}

size_t ItemList::InsertAt(size_t index, std::string text) {
    if (index > count_) index = count_;
    ListItem item;
    item.text = std::move(text);
    if (blocks_.empty()) blocks_.emplace_back();
    size_t b = 0, off = 0;
    Locate(index, &b, &off);
    if (b == blocks_.size()) {  // the end: append to the last block
        b = blocks_.size() - 1;
        off = blocks_[b].size();
    }
    blocks_[b].insert(blocks_[b].begin() + ptrdiff_t(off), std::move(item));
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
    // First block whose last item the new text goes before; the blocks are
    // in order, so a binary search over their last items finds it.
    auto bIt = std::partition_point(blocks_.begin(), blocks_.end(),
                                    [&](const std::vector<ListItem>& blk) { return blk.empty() || !before(blk.back()); });
    size_t index = 0;
    for (auto it = blocks_.begin(); it != bIt; ++it) index += it->size();
    if (bIt != blocks_.end()) {
        auto pos = std::partition_point(bIt->begin(), bIt->end(), [&](const ListItem& item) { return !before(item); });
        index += size_t(pos - bIt->begin());
    }
    return InsertAt(index, std::move(text));
}

void ItemList::Erase(size_t index) {
    if (index >= count_) return;
    size_t b = 0, off = 0;
    Locate(index, &b, &off);
    blocks_[b].erase(blocks_[b].begin() + ptrdiff_t(off));
    --count_;
    if (blocks_[b].empty()) blocks_.erase(blocks_.begin() + ptrdiff_t(b));
}

void ItemList::Clear() {
    blocks_.clear();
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
