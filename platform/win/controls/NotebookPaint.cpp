// Drawing the notebook: the back sheets receding to their corner, the
// binding, the tabs (the top page's tab joined to the page), the top sheet,
// and at its foot the status line and the page buttons.
#include <string>

#include "ControlSupport.h"
#include "Notebook.h"

namespace pm::win::controls {

namespace {

// Colours are drawn in RGB mode, so an index is turned into its RGB value
// first; system colours mean the same in both modes.
LONG Rgb(HPS hps, const BookColor& c) { return c.fRgb ? c.value : GpiQueryRGBColor(hps, 0, c.value); }

RECTL Offset(RECTL r, LONG dx, LONG dy) { return RECTL{r.xLeft + dx, r.yBottom + dy, r.xRight + dx, r.yTop + dy}; }

void Fill(HPS hps, RECTL r, LONG clr) {
    if (r.xRight > r.xLeft && r.yTop > r.yBottom) WinFillRect(hps, &r, clr);
}

ULONG TextAlign(ULONG style, ULONG right, ULONG center) {
    if ((style & center) == center) return DT_CENTER;
    return (style & right) ? DT_RIGHT : DT_LEFT;
}

void DrawTabFace(HPS hps, HWND hwnd, const BookState& st, const TabRect& t, const RECTL& rclFace, LONG clrText,
                 bool fCurrent) {
    const BookPage* p = st.pages.Find(t.id);
    if (p && !p->tab.empty()) {
        RECTL rclText = Inflate(t.rcl, -4, -2);
        WinDrawText(hps, LONG(p->tab.size()), p->tab.c_str(), &rclText, clrText, 0,
                    DT_MNEMONIC | DT_VCENTER | TextAlign(StyleOf(hwnd), BKS_TABTEXTRIGHT, BKS_TABTEXTCENTER));
    }
    if (fCurrent && st.fFocus) DrawFocusRect(hps, Inflate(rclFace, -2, -2));
}

// The tabs that lie behind the top page: each a raised box in the tab colour.
void DrawTabs(HPS hps, HWND hwnd, const BookState& st, const std::vector<TabRect>& tabs, LONG clrBack, LONG clrText,
              ULONG idCurrent) {
    for (const TabRect& t : tabs) {
        if (t.id == idCurrent) continue;
        Fill(hps, t.rcl, clrBack);
        Draw3DBorder(hps, t.rcl, false);
        DrawTabFace(hps, hwnd, st, t, t.rcl, clrText, false);
    }
}

// The top page's tab, drawn after the page: in the page's colour and
// reaching over the page's edge, with no line between them, so the page
// and its tab read as one sheet.
void DrawCurrentTab(HPS hps, HWND hwnd, const BookState& st, const BookLayout& l, const std::vector<TabRect>& tabs,
                    LONG clrText, LONG clrPage, ULONG idCurrent) {
    const RECTL& pg = l.rclTopPage;
    for (const TabRect& t : tabs) {
        if (t.id != idCurrent) continue;
        RECTL face = t.rcl, seam{};
        if (t.rcl.xLeft >= pg.xRight - 1) {  // right of the page
            face.xLeft = pg.xRight - 2;
            seam = RECTL{face.xLeft, face.yBottom + 1, face.xLeft + 2, face.yTop - 1};
        } else if (t.rcl.xRight <= pg.xLeft + 1) {  // left of it
            face.xRight = pg.xLeft + 2;
            seam = RECTL{face.xRight - 2, face.yBottom + 1, face.xRight, face.yTop - 1};
        } else if (t.rcl.yBottom >= pg.yTop - 1) {  // above it
            face.yBottom = pg.yTop - 2;
            seam = RECTL{face.xLeft + 1, face.yBottom, face.xRight - 1, face.yBottom + 2};
        } else {  // below it
            face.yTop = pg.yBottom + 2;
            seam = RECTL{face.xLeft + 1, face.yTop - 2, face.xRight - 1, face.yTop};
        }
        Fill(hps, face, clrPage);
        Draw3DBorder(hps, face, false);
        Fill(hps, seam, clrPage);
        DrawTabFace(hps, hwnd, st, t, t.rcl, clrText, true);
    }
}

void DrawBinding(HPS hps, HWND hwnd, const BookLayout& l) {
    const RECTL& b = l.rclBind;
    if (StyleOf(hwnd) & BKS_SPIRALBIND) {
        // Rings through the sheet's edge, one every eight pels.
        const bool fVertical = (b.yTop - b.yBottom) > (b.xRight - b.xLeft);
        const LONG len = fVertical ? b.yTop - b.yBottom : b.xRight - b.xLeft;
        for (LONG at = 4; at + 4 <= len; at += 8) {
            RECTL ring = fVertical ? RECTL{b.xLeft + 1, b.yTop - at - 4, b.xRight + 3, b.yTop - at}
                                   : RECTL{b.xLeft + at, b.yBottom - 3, b.xLeft + at + 4, b.yTop - 1};
            DrawFrame(hps, ring, SYSCLR_BUTTONDARK);
        }
        return;
    }
    Fill(hps, b, SYSCLR_BUTTONDARK);
    Draw3DBorder(hps, b, false);
}

void DrawStatusRow(HPS hps, HWND hwnd, const BookState& st, const BookLayout& l) {
    const RECTL& s = l.rclTopPage;
    const LONG ySep = l.rclStatus.yTop;
    DrawLine(hps, s.xLeft + 2, ySep, s.xRight - 3, ySep, SYSCLR_BUTTONDARK);
    const BookPage* top = st.pages.Find(st.pages.Top());
    if (top && (top->style & BKA_STATUSTEXTON) && !top->status.empty()) {
        RECTL rclText = l.rclStatus;
        WinDrawText(hps, LONG(top->status.size()), top->status.c_str(), &rclText, SYSCLR_WINDOWTEXT, 0,
                    DT_VCENTER | TextAlign(StyleOf(hwnd), BKS_STATUSTEXTRIGHT, BKS_STATUSTEXTCENTER));
    }
    const ULONG id = st.pages.Top();
    PaintArrowButton(hps, l.rclBack, Side::Left, st.pages.Neighbour(id, -1) != 0, st.pressed == PageButton::Back);
    PaintArrowButton(hps, l.rclForward, Side::Right, st.pages.Neighbour(id, 1) != 0, st.pressed == PageButton::Forward);
}

}  // namespace

void PaintArrowButton(HPS hps, const RECTL& rcl, Side points, bool fEnabled, bool fPressed) {
    if (rcl.xRight <= rcl.xLeft || rcl.yTop <= rcl.yBottom) return;
    Fill(hps, rcl, SYSCLR_BUTTONMIDDLE);
    Draw3DBorder(hps, rcl, fPressed);
    const LONG cx = rcl.xRight - rcl.xLeft, cy = rcl.yTop - rcl.yBottom;
    const LONG size = (cx < cy ? cx : cy) / 4;  // from the point to the base
    const LONG xm = rcl.xLeft + cx / 2 + (fPressed ? 1 : 0), ym = rcl.yBottom + cy / 2 - (fPressed ? 1 : 0);
    const LONG clr = fEnabled ? SYSCLR_WINDOWTEXT : SYSCLR_MENUDISABLEDTEXT;
    // One line a step from the point back to the base, each a pel longer at
    // both ends.
    for (LONG k = 0; k <= size; ++k) {
        const LONG a = size / 2 - k;  // the step's distance from the middle, along the arrow
        switch (points) {
        case Side::Left: DrawLine(hps, xm - a, ym - k, xm - a, ym + k, clr); break;
        case Side::Right: DrawLine(hps, xm + a, ym - k, xm + a, ym + k, clr); break;
        case Side::Top: DrawLine(hps, xm - k, ym + a, xm + k, ym + a, clr); break;
        case Side::Bottom: DrawLine(hps, xm - k, ym - a, xm + k, ym - a, clr); break;
        }
    }
}

BookLayout LayOutBook(HWND hwnd, const BookState& st) {
    RECTL rcl{};
    WinQueryWindowRect(hwnd, &rcl);
    TextMeasure m(hwnd);
    return LayOut(rcl.xRight, rcl.yTop, StyleOf(hwnd), st.dims, st.pages, m.Font().cyChar);
}

void PaintNotebook(HWND hwnd, const BookState& st) {
    RECTL rclPaint{};
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rclPaint);
    if (!hps) return;
    const BookLayout l = LayOutBook(hwnd, st);
    const LONG clrPage = Rgb(hps, st.clrPage), clrMajor = Rgb(hps, st.clrMajor), clrMinor = Rgb(hps, st.clrMinor);
    const LONG clrMajorText = Rgb(hps, st.clrMajorText), clrMinorText = Rgb(hps, st.clrMinorText);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);

    Fill(hps, l.rclWindow, SYSCLR_DIALOGBACKGROUND);
    for (int i = l.cBackPages; i >= 1; --i) {
        RECTL sheet = Offset(l.rclTopPage, l.dxBack * i, l.dyBack * i);
        Fill(hps, sheet, clrPage);
        DrawFrame(hps, sheet, SYSCLR_BUTTONDARK);
    }
    const ULONG idTop = st.pages.Top();
    const ULONG idMajor = st.pages.MajorOf(idTop);
    DrawTabs(hps, hwnd, st, l.majorTabs, clrMajor, clrMajorText, idMajor);
    DrawTabs(hps, hwnd, st, l.minorTabs, clrMinor, clrMinorText, idTop);
    Fill(hps, l.rclTopPage, clrPage);
    Draw3DBorder(hps, l.rclTopPage, false);
    DrawCurrentTab(hps, hwnd, st, l, l.majorTabs, clrMajorText, clrPage, idMajor);
    DrawCurrentTab(hps, hwnd, st, l, l.minorTabs, clrMinorText, clrPage, idTop);
    DrawBinding(hps, hwnd, l);
    if (st.pages.Count()) DrawStatusRow(hps, hwnd, st, l);
    WinEndPaint(hps);
}

}  // namespace pm::win::controls
