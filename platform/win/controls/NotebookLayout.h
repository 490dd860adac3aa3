// Where the parts of a notebook lie: the binding opposite the major tabs,
// the back pages at their corner, the top page with the page area, the
// status line and the two page buttons, and the tabs. All rectangles are in
// the notebook's window coordinates, exclusive of their right and top edges.
#pragma once

#include <vector>

#include "pmwin.h"
#include "NotebookPages.h"

namespace pm::win::controls {

struct BookDims {
    LONG cxMajor = 80, cyMajor = 24;    // BKA_MAJORTAB
    LONG cxMinor = 60, cyMinor = 20;    // BKA_MINORTAB
    LONG cxButton = 21, cyButton = 21;  // BKA_PAGEBUTTON
};

// The sides of the notebook, from its styles.
enum class Side { Left, Right, Top, Bottom };

struct BookSides {
    Side major = Side::Right;   // where the major tabs stand
    Side minor = Side::Bottom;  // where the minor tabs stand
    Side bind = Side::Left;     // the binding, opposite the major tabs
    bool backRight = true;      // back pages recede to the right (else left)
    bool backBottom = true;     // and to the bottom (else top)
};
BookSides SidesOf(ULONG style);

struct TabRect {
    ULONG id;
    RECTL rcl;
};

struct BookLayout {
    RECTL rclWindow{};
    RECTL rclTopPage{};  // the top sheet, border included
    RECTL rclPage{};     // where the page window goes (BKM_CALCPAGERECT)
    RECTL rclBind{};
    RECTL rclStatus{};               // the status line, left of the page buttons
    RECTL rclBack{};                 // page button: previous page
    RECTL rclForward{};              // page button: next page
    int cBackPages = 0;              // back sheets drawn behind the top page
    LONG dxBack = 0, dyBack = 0;     // offset of one back sheet from the next
    std::vector<TabRect> majorTabs;  // only the tabs that fit
    std::vector<TabRect> minorTabs;  // of the top page's section
};

inline constexpr LONG kBookMargin = 2;
inline constexpr LONG kBindWidth = 10;
inline constexpr LONG kBackStep = 3;
inline constexpr int kBackSheets = 3;
inline constexpr LONG kPagePad = 4;

// The layout of a notebook of the given size; cyText is the height of the
// status line's font.
BookLayout LayOut(LONG cx, LONG cy, ULONG style, const BookDims& dims, const BookPages& pages, LONG cyText);

// The page area for a notebook rectangle (fPage TRUE), or the notebook
// rectangle that gives a page area (fPage FALSE): BKM_CALCPAGERECT.
RECTL CalcPageRect(const RECTL& rcl, bool fPage, ULONG style, const BookDims& dims, const BookPages& pages,
                   LONG cyText);

}  // namespace pm::win::controls
