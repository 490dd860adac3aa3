// The notebook's state record (window word 0) and its drawing, shared by
// Notebook.cpp and NotebookPaint.cpp.
#pragma once

#include "pmgpi.h"
#include "pmwin.h"
#include "NotebookLayout.h"
#include "NotebookPages.h"

namespace pm::win::controls {

// A colour as BKM_SETNOTEBOOKCOLORS gives it: an index (or system colour),
// or an RGB value.
struct BookColor {
    LONG value;
    bool fRgb = false;
};

enum class PageButton { None, Back, Forward };

struct BookState {
    BookPages pages;
    BookDims dims;
    BookColor clrPage{SYSCLR_PAGEBACKGROUND};
    BookColor clrMajor{SYSCLR_PAGEBACKGROUND};
    BookColor clrMinor{SYSCLR_PAGEBACKGROUND};
    BookColor clrMajorText{SYSCLR_WINDOWTEXT};
    BookColor clrMinorText{SYSCLR_WINDOWTEXT};
    RECTL rclPageShown{};  // the page area the top window was last given
    bool fFocus = false;
    PageButton pressed = PageButton::None;  // a page button held down
};

BookLayout LayOutBook(HWND hwnd, const BookState& st);
void PaintNotebook(HWND hwnd, const BookState& st);

// A button with an arrow head pointing to the given side, raised or
// pressed, greyed when disabled (the page buttons and the spin arrows).
void PaintArrowButton(HPS hps, const RECTL& rcl, Side points, bool fEnabled, bool fPressed);

}  // namespace pm::win::controls
