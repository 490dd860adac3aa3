// The pages of a notebook in their order, without any window: insertion
// relative to another page, deletion of one page, a tab section or all,
// the queries by order and style, and which page is on top.
#pragma once

#include <string>
#include <vector>

#include "pmwin.h"

namespace pm::win::controls {

struct BookPage {
    ULONG id = 0;
    USHORT style = 0;        // BKA_MAJOR, BKA_MINOR, BKA_AUTOPAGESIZE, BKA_STATUSTEXTON
    std::string tab;         // tab text, with its mnemonic tilde
    std::string status;      // status line text
    HWND hwnd = NULLHANDLE;  // the application's page window
    ULONG data = 0;          // BKM_SETPAGEDATA
};

class BookPages {
public:
    // Inserts a page (order BKA_FIRST/BKA_LAST, or BKA_NEXT/BKA_PREV of
    // idRef) and answers its new id, or 0 when the order needs a page that
    // does not exist or is not one of the four. The first page of an empty
    // notebook goes on top.
    ULONG Insert(ULONG idRef, USHORT style, USHORT order);
    // Removes pages as BKM_DELETEPAGE does (BKA_SINGLE, BKA_TAB or BKA_ALL)
    // and answers them; a top page that goes is replaced by the next page,
    // else the previous one.
    std::vector<BookPage> Delete(ULONG id, USHORT how);

    BookPage* Find(ULONG id);
    const BookPage* Find(ULONG id) const;
    int IndexOf(ULONG id) const;  // -1 when unknown
    const std::vector<BookPage>& All() const { return pages_; }
    size_t Count() const { return pages_.size(); }

    // BKM_QUERYPAGEID: 0 when there is no such page, BOOKERR_INVALID_PARAMETERS
    // for BKA_NEXT/BKA_PREV of an unknown page.
    ULONG Query(ULONG idRef, USHORT order, USHORT style) const;
    // BKM_QUERYPAGECOUNT: pages from idRef (or the first page) up to the next
    // page of the given tab style, or to the end.
    ULONG CountFrom(ULONG idRef, USHORT style) const;

    ULONG Top() const { return top_; }
    void SetTop(ULONG id) { top_ = id; }
    // The major page whose section holds the page (the page itself when it
    // has a major tab), or 0.
    ULONG MajorOf(ULONG id) const;
    // The next or previous page in the notebook, or 0 at either end.
    ULONG Neighbour(ULONG id, int step) const;
    // The next or previous page with a major tab, or 0.
    ULONG NeighbourMajor(ULONG id, int step) const;

private:
    std::vector<BookPage> pages_;
    ULONG top_ = 0;
    ULONG nextId_ = 0x00010001;  // ids are never reused within a notebook
};

}  // namespace pm::win::controls
