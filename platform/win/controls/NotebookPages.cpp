// The notebook's page list.
#include "NotebookPages.h"

namespace pm::win::controls {

namespace {

// Keeps a notebook's pages in one flat vector in book order. Tab sections are not stored; each
// method works them out by scanning the style bits. Callers name pages by id, which IndexOf turns
// into a position by linear search. Insert fills an empty top_, and Delete moves top_ off a page
// before erasing it.
bool HasTab(const BookPage& p, USHORT style) { return (p.style & style) != 0; }

}  // namespace

// The pointer goes straight into pages_, so a later Insert or Delete can leave it dangling; look
// the page up again after either.
BookPage* BookPages::Find(ULONG id) {
    int i = IndexOf(id);
    return i < 0 ? nullptr : &pages_[size_t(i)];
}

const BookPage* BookPages::Find(ULONG id) const {
    int i = IndexOf(id);
    return i < 0 ? nullptr : &pages_[size_t(i)];
}

int BookPages::IndexOf(ULONG id) const {
    // 0 means no page, as top_ does in an empty notebook, so it gives -1 like an unknown id.
    if (id == 0) return -1;
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].id == id) return int(i);
    return -1;
}

ULONG BookPages::Insert(ULONG idRef, USHORT style, USHORT order) {
    size_t at = 0;
    switch (order) {
    case BKA_FIRST: at = 0; break;
    case BKA_LAST: at = pages_.size(); break;
    case BKA_NEXT:
    case BKA_PREV: {
        int ref = IndexOf(idRef);
        if (ref < 0) return 0;
        // With the reference at index 2, BKA_NEXT inserts at 3, while BKA_PREV inserts at 2 and
        // pushes the reference up to 3.
        at = size_t(ref) + (order == BKA_NEXT ? 1 : 0);
        break;
    }
    default: return 0;
    }
    BookPage page;
    page.id = nextId_++;
    page.style = style;
    pages_.insert(pages_.begin() + long(at), page);
    if (!top_) top_ = page.id;
    return page.id;
}

std::vector<BookPage> BookPages::Delete(ULONG id, USHORT how) {
    size_t first = 0, last = 0;  // [first, last)
    if (how & BKA_ALL) {
        last = pages_.size();
    } else {
        int i = IndexOf(id);
        if (i < 0) return {};
        first = size_t(i);
        last = first + 1;
        // With tabs major, none, minor, none, major, deleting index 0 takes 0 to 3 and deleting
        // index 2 takes 2 and 3.
        if (how & BKA_TAB) {
            // A tab page takes its section with it: the pages after it up to
            // the next page with a tab of the same kind or higher.
            USHORT stop = HasTab(pages_[first], BKA_MAJOR) ? BKA_MAJOR : BKA_MAJOR | BKA_MINOR;
            while (last < pages_.size() && !HasTab(pages_[last], stop)) ++last;
        } else if (!(how & BKA_SINGLE)) {
            return {};
        }
    }
    // The new top is chosen while first and last still index the old list, so this must come
    // before the erase.
    int top = IndexOf(top_);
    std::vector<BookPage> gone(pages_.begin() + long(first), pages_.begin() + long(last));
    if (top >= int(first) && top < int(last)) {
        if (last < pages_.size())
            top_ = pages_[last].id;
        else if (first > 0)
            top_ = pages_[first - 1].id;
        else
            top_ = 0;
    }
    pages_.erase(pages_.begin() + long(first), pages_.begin() + long(last));
    return gone;
}

ULONG BookPages::Query(ULONG idRef, USHORT order, USHORT style) const {
    USHORT tab = style & (BKA_MAJOR | BKA_MINOR);
    if (order == BKA_TOP) return top_;
    int from = 0, step = 1;
    switch (order) {
    case BKA_FIRST:
        from = 0;
        step = 1;
        break;
    case BKA_LAST:
        from = int(pages_.size()) - 1;
        step = -1;
        break;
    case BKA_NEXT:
    case BKA_PREV: {
        int ref = IndexOf(idRef);
        if (ref < 0) return ULONG(BOOKERR_INVALID_PARAMETERS);
        step = order == BKA_NEXT ? 1 : -1;
        // The search starts beside the reference page, so that page is never its own answer.
        from = ref + step;
        break;
    }
    default: return 0;
    }
    for (int i = from; i >= 0 && i < int(pages_.size()); i += step) {
        const BookPage& p = pages_[size_t(i)];
        if (!tab || HasTab(p, tab)) return p.id;
        // A minor page is looked for within its major section only.
        if (tab == BKA_MINOR && HasTab(p, BKA_MAJOR)) return 0;
    }
    return 0;
}

ULONG BookPages::CountFrom(ULONG idRef, USHORT style) const {
    int from = idRef ? IndexOf(idRef) : 0;
    if (from < 0) return ULONG(BOOKERR_INVALID_PARAMETERS);
    USHORT stop = 0;
    if (style & BKA_MAJOR)
        stop = BKA_MAJOR;
    else if (style & BKA_MINOR)
        stop = BKA_MAJOR | BKA_MINOR;
    ULONG n = 0;
    for (size_t i = size_t(from); i < pages_.size(); ++i) {
        // The starting page's own tab must not end the count. With tabs major, none, minor, none,
        // major, counting from index 0 gives 4 for BKA_MAJOR and 2 for BKA_MINOR.
        if (stop && i > size_t(from) && HasTab(pages_[i], stop)) break;
        ++n;
    }
    return n;
}

ULONG BookPages::MajorOf(ULONG id) const {
    for (int i = IndexOf(id); i >= 0; --i)
        if (HasTab(pages_[size_t(i)], BKA_MAJOR)) return pages_[size_t(i)].id;
    return 0;
}

ULONG BookPages::Neighbour(ULONG id, int step) const {
    int i = IndexOf(id);
    if (i < 0) return 0;
    i += step;
    return i >= 0 && i < int(pages_.size()) ? pages_[size_t(i)].id : 0;
}

ULONG BookPages::NeighbourMajor(ULONG id, int step) const {
    // Going back starts from the section's own major page, which would otherwise be the answer:
    // with majors at 0 and 3, index 5 leads to 0.
    int i = IndexOf(step > 0 ? id : MajorOf(id));
    // Pages ahead of the first major tab have no section, so the search starts from the page
    // itself.
    if (i < 0) i = IndexOf(id);
    if (i < 0) return 0;
    for (i += step; i >= 0 && i < int(pages_.size()); i += step)
        if (HasTab(pages_[size_t(i)], BKA_MAJOR)) return pages_[size_t(i)].id;
    return 0;
}

}  // namespace pm::win::controls
