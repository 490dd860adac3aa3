// Drawing of the buttons.
#include "win/controls/ButtonPaint.h"

#include "win/controls/ControlSupport.h"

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

void PaintPush(HPS hps, const RECTL& rcl, const ButtonLook& look, const std::string& text) {
    WinFillRect(hps, const_cast<RECTL*>(&rcl), SYSCLR_BUTTONMIDDLE);
    RECTL rclFace = rcl;
    if (!look.fNoBorder) {
        DrawFrame(hps, rcl, SYSCLR_BUTTONDEFAULT);
        rclFace = Inflate(rcl, -1, -1);
        if (look.fDefault) {  // the default button has a border twice as heavy
            DrawFrame(hps, rclFace, SYSCLR_BUTTONDEFAULT);
            rclFace = Inflate(rclFace, -1, -1);
        }
    }
    Draw3DBorder(hps, rclFace, look.fHilite);
    Draw3DBorder(hps, Inflate(rclFace, -1, -1), look.fHilite);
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
    LONG cyBox = fs.cyChar - 2 < rcl.yTop - rcl.yBottom ? fs.cyChar - 2 : rcl.yTop - rcl.yBottom;
    if (cyBox < 6) cyBox = 6;
    LONG y = rcl.yBottom + (rcl.yTop - rcl.yBottom - cyBox) / 2;
    RECTL rclBox{rcl.xLeft, y, rcl.xLeft + cyBox, y + cyBox};
    bool fRadio = look.kind == BS_RADIOBUTTON || look.kind == BS_AUTORADIOBUTTON;
    LONG clrFace = look.fHilite ? SYSCLR_BUTTONMIDDLE : SYSCLR_ENTRYFIELD;
    if (fRadio) {
        POINTL a{rclBox.xLeft, rclBox.yBottom}, b{rclBox.xRight - 1, rclBox.yTop - 1};
        GpiSetColor(hps, clrFace);
        GpiMove(hps, &a);
        GpiBox(hps, DRO_FILL, &b, cyBox, cyBox);
        GpiSetColor(hps, SYSCLR_BUTTONDARK);
        GpiMove(hps, &a);
        GpiBox(hps, DRO_OUTLINE, &b, cyBox, cyBox);
        if (look.usCheck) {
            LONG d = cyBox / 4;
            POINTL c{rclBox.xLeft + d, rclBox.yBottom + d}, e{rclBox.xRight - 1 - d, rclBox.yTop - 1 - d};
            GpiSetColor(hps, SYSCLR_WINDOWTEXT);
            GpiMove(hps, &c);
            GpiBox(hps, DRO_FILL, &e, cyBox / 2, cyBox / 2);
        }
    } else {
        WinFillRect(hps, &rclBox, clrFace);
        Draw3DBorder(hps, rclBox, true);
        LONG l = rclBox.xLeft + 2, r = rclBox.xRight - 3, b = rclBox.yBottom + 2, t = rclBox.yTop - 3;
        if (look.usCheck == 1) {  // a tick
            LONG xm = l + (r - l) / 3;
            for (LONG w = 0; w < 2; ++w) {
                DrawLine(hps, l, b + (t - b) / 2 + w, xm, b + w, SYSCLR_WINDOWTEXT);
                DrawLine(hps, xm, b + w, r, t + w - 1, SYSCLR_WINDOWTEXT);
            }
        } else if (look.usCheck == 2) {  // indeterminate: a filled square in halftone
            RECTL rclMark{l, b, r + 1, t + 1};
            WinFillRect(hps, &rclMark, SYSCLR_BUTTONDARK);
        }
    }
    RECTL rclArea{rclBox.xRight + fs.cxAve / 2 + 2, rcl.yBottom, rcl.xRight, rcl.yTop};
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
