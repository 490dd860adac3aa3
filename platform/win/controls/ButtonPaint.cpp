// Drawing of the buttons.
#include "ButtonPaint.h"

#include "ControlSupport.h"

namespace pm::win::controls {

namespace {

// The rectangle that the text with its mnemonic takes, centred in rclArea
// horizontally when fCenter, else from its left edge; always centred
// vertically.
RECTL TextRect(HPS hps, const RECTL& rclArea, const std::string& text, bool fCenter) {
    FontSize fs = QueryFontSize(hps);
    LONG cx = TextWidth(hps, StripMnemonic(text));
    LONG x = fCenter ? rclArea.xLeft + (rclArea.xRight - rclArea.xLeft - cx) / 2 : rclArea.xLeft;
    LONG y = rclArea.yBottom + (rclArea.yTop - rclArea.yBottom - fs.cyChar) / 2;
    return RECTL{x, y, x + cx, y + fs.cyChar};
}

void DrawText(HPS hps, const RECTL& rclText, const std::string& text, const ButtonLook& look) {
    RECTL rcl = rclText;
    ULONG fl = DT_LEFT | DT_MNEMONIC | (look.fEnabled ? 0 : DT_HALFTONE);
    WinDrawText(hps, LONG(text.size()), text.c_str(), &rcl, SYSCLR_WINDOWTEXT, SYSCLR_BUTTONMIDDLE, fl);
    if (look.fFocus) DrawFocusRect(hps, Inflate(rclText, 2, 1));
}

// The system's bevel: an outer ring sunken into the dialog (grey on the top
// and left, white on the bottom and right), inside it a two-pel raised edge
// (white on the top and left, grey on the bottom and right).
void DrawBevel(HPS hps, const RECTL& rcl, bool fPressed) {
    Draw3DBorder(hps, rcl, true);
    Draw3DBorder(hps, Inflate(rcl, -1, -1), fPressed);
    Draw3DBorder(hps, Inflate(rcl, -2, -2), fPressed);
}

void PaintPush(HPS hps, const RECTL& rcl, const ButtonLook& look, const std::string& text) {
    WinFillRect(hps, const_cast<RECTL*>(&rcl), SYSCLR_BUTTONMIDDLE);
    RECTL rclFace = rcl;
    if (look.fNoBorder) {
        Draw3DBorder(hps, rclFace, look.fHilite);
        Draw3DBorder(hps, Inflate(rclFace, -1, -1), look.fHilite);
        rclFace = Inflate(rclFace, -2, -2);
    } else {
        DrawBevel(hps, rcl, look.fHilite);
        // The default button's outer ring is black all round.
        if (look.fDefault) DrawFrame(hps, rcl, SYSCLR_BUTTONDEFAULT);
        rclFace = Inflate(rcl, -3, -3);
    }
    RECTL rclText = TextRect(hps, rclFace, text, true);
    if (look.fHilite) {  // a pressed face moves its text down and right
        rclText.xLeft += 1;
        rclText.xRight += 1;
        rclText.yBottom -= 1;
        rclText.yTop -= 1;
    }
    DrawText(hps, rclText, text, look);
}

void PaintCheckOrRadio(HPS hps, const RECTL& rcl, const ButtonLook& look, const std::string& text) {
    WinFillRect(hps, const_cast<RECTL*>(&rcl), SYSCLR_DIALOGBACKGROUND);
    FontSize fs = QueryFontSize(hps);
    // A box of 13 pels beside a 16-pel line, as the system's.
    LONG cyBox = fs.cyChar - 3 < rcl.yTop - rcl.yBottom ? fs.cyChar - 3 : rcl.yTop - rcl.yBottom;
    if (cyBox < 7) cyBox = 7;
    LONG y = rcl.yBottom + (rcl.yTop - rcl.yBottom - cyBox) / 2;
    RECTL rclBox{rcl.xLeft, y, rcl.xLeft + cyBox, y + cyBox};
    bool fRadio = look.kind == BS_RADIOBUTTON || look.kind == BS_AUTORADIOBUTTON;
    // A pressed box shows a darker face while the button is held.
    LONG clrFace = look.fHilite ? SYSCLR_BUTTONDARK : SYSCLR_BUTTONMIDDLE;
    if (fRadio) {
        // A sunken ring (grey above, white below) around a raised disc.
        auto circle = [&](LONG inset, LONG color, LONG fl) {
            POINTL a{rclBox.xLeft + inset, rclBox.yBottom + inset};
            POINTL b{rclBox.xRight - 1 - inset, rclBox.yTop - 1 - inset};
            LONG d = cyBox - 2 * inset;
            GpiSetColor(hps, color);
            GpiMove(hps, &a);
            GpiBox(hps, fl, &b, d, d);
        };
        circle(0, SYSCLR_BUTTONLIGHT, DRO_FILL);
        circle(0, SYSCLR_BUTTONDARK, DRO_OUTLINE);
        circle(1, SYSCLR_BUTTONLIGHT, DRO_OUTLINE);
        circle(2, clrFace, DRO_FILL);
        if (look.usCheck) circle(cyBox / 4 + 1, SYSCLR_WINDOWTEXT, DRO_FILL);
    } else {
        WinFillRect(hps, &rclBox, clrFace);
        DrawBevel(hps, rclBox, false);
        LONG l = rclBox.xLeft + 3, r = rclBox.xRight - 3, b = rclBox.yBottom + 3, t = rclBox.yTop - 2;
        if (look.usCheck == 1) {  // a tick, reaching out of the box at the top right
            LONG xm = l + (r - l) / 3;
            for (LONG w = 0; w < 2; ++w) {
                DrawLine(hps, l, b + (t - b) / 2 + w, xm, b + w, SYSCLR_WINDOWTEXT);
                DrawLine(hps, xm, b + w, r, t + w - 1, SYSCLR_WINDOWTEXT);
            }
        } else if (look.usCheck == 2) {  // indeterminate: a filled square in halftone
            RECTL rclMark{l, b, r, t - 1};
            WinFillRect(hps, &rclMark, SYSCLR_BUTTONDARK);
        }
    }
    RECTL rclArea{rclBox.xRight + fs.cxAve + 3, rcl.yBottom, rcl.xRight, rcl.yTop};
    DrawText(hps, TextRect(hps, rclArea, text, false), text, look);
}

}  // namespace

void PaintButton(HPS hps, const RECTL& rcl, const ButtonLook& look, const std::string& text) {
    switch (look.kind) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: PaintCheckOrRadio(hps, rcl, look, text); break;
    case BS_USERBUTTON: break;  // the owner draws user buttons
    default: PaintPush(hps, rcl, look, text); break;
    }
}

}  // namespace pm::win::controls
