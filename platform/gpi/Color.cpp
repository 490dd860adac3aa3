/*
 * Turns a PM colour value into a Pixel, using two fixed tables: 16 logical colours found by index
 * and the system colours found by id. ResolveColor narrows the value step by step, first the
 * special values, then negative system ids, then an RGB value or a table index depending on the
 * mode. It keeps no state, and when it returns false *out has not been written.
 */
#include "gpi/Color.h"

#include "pmgpi.h"

namespace pm::gpi {
namespace {

// The default logical colour table of a presentation space, index 0..15.
const ULONG kDefaultColors[16] = {
    0xFFFFFF,  // CLR_BACKGROUND
    0x0000FF,  // CLR_BLUE
    0xFF0000,  // CLR_RED
    0xFF00FF,  // CLR_PINK
    0x00FF00,  // CLR_GREEN
    0x00FFFF,  // CLR_CYAN
    0xFFFF00,  // CLR_YELLOW
    0x000000,  // CLR_NEUTRAL
    0x808080,  // CLR_DARKGRAY
    0x000080,  // CLR_DARKBLUE
    0x800000,  // CLR_DARKRED
    0x800080,  // CLR_DARKPINK
    0x008000,  // CLR_DARKGREEN
    0x008080,  // CLR_DARKCYAN
    0x808000,  // CLR_BROWN
    0xCCCCCC,  // CLR_PALEGRAY
};

// An id of 0 ends the table, so no real entry may use it.
struct SystemColor {
    LONG id;
    ULONG rgb;
};

// The system colours of a freshly installed system, closed by a zero row.
const SystemColor kSystemColors[] = {
    {SYSCLR_SHADOWHILITEBGND, 0x808080},
    {SYSCLR_SHADOWHILITEFGND, 0xFFFFFF},
    {SYSCLR_SHADOWTEXT, 0x808080},
    {SYSCLR_ENTRYFIELD, 0xFFFFCC},
    {SYSCLR_MENUDISABLEDTEXT, 0x808080},
    {SYSCLR_MENUHILITE, 0xFFFFFF},
    {SYSCLR_MENUHILITEBGND, 0x2B00A9},
    {SYSCLR_PAGEBACKGROUND, 0xFFFFFF},
    {SYSCLR_FIELDBACKGROUND, 0xCCCCCC},
    {SYSCLR_BUTTONLIGHT, 0xFFFFFF},
    {SYSCLR_BUTTONMIDDLE, 0xCCCCCC},
    {SYSCLR_BUTTONDARK, 0x808080},
    {SYSCLR_BUTTONDEFAULT, 0x000000},
    {SYSCLR_TITLEBOTTOM, 0x808080},
    {SYSCLR_SHADOW, 0x808080},
    {SYSCLR_ICONTEXT, 0xFFFFFF},
    {SYSCLR_DIALOGBACKGROUND, 0xCCCCCC},
    {SYSCLR_HILITEFOREGROUND, 0xFFFFFF},
    {SYSCLR_HILITEBACKGROUND, 0x808080},
    {SYSCLR_INACTIVETITLETEXTBGND, 0x808080},
    {SYSCLR_ACTIVETITLETEXTBGND, 0x2E00A8},
    {SYSCLR_INACTIVETITLETEXT, 0xCCCCCC},
    {SYSCLR_ACTIVETITLETEXT, 0xFFFFFF},
    {SYSCLR_OUTPUTTEXT, 0x000000},
    {SYSCLR_WINDOWSTATICTEXT, 0x000080},
    {SYSCLR_SCROLLBAR, 0xCCCCCC},
    {SYSCLR_BACKGROUND, 0xCCCCCC},
    {SYSCLR_ACTIVETITLE, 0x2E00A8},
    {SYSCLR_INACTIVETITLE, 0x808080},
    {SYSCLR_MENU, 0xCCCCCC},
    {SYSCLR_WINDOW, 0xFFFFFF},
    {SYSCLR_WINDOWFRAME, 0x808080},
    {SYSCLR_MENUTEXT, 0x000000},
    {SYSCLR_WINDOWTEXT, 0x000000},
    {SYSCLR_TITLETEXT, 0xFFFFFF},
    {SYSCLR_ACTIVEBORDER, 0xCCCCCC},
    {SYSCLR_INACTIVEBORDER, 0xCCCCCC},
    {SYSCLR_APPWORKSPACE, 0xCCCCCC},
    {SYSCLR_HELPBACKGROUND, 0xFFFFFF},
    {SYSCLR_HELPTEXT, 0x000080},
    {SYSCLR_HELPHILITE, 0x008080},
    {0, 0},
};

}  // namespace

bool ResolveColor(LONG lColor, bool rgbMode, ColorRole role, Pixel* out) {
    if (lColor == CLR_DEFAULT) lColor = role == ColorRole::Foreground ? CLR_NEUTRAL : CLR_BACKGROUND;
    if (lColor == CLR_WHITE) {
        *out = PixelOfRgb(0xFFFFFF);
        return true;
    }
    if (lColor == CLR_BLACK) {
        *out = PixelOfRgb(0x000000);
        return true;
    }
    // Black and white are negative values too, so they have to be settled before this point or
    // they would be looked up as system colours and refused.
    if (lColor < 0) {
        for (const SystemColor* c = kSystemColors; c->id != 0; ++c) {
            if (c->id == lColor) {
                *out = PixelOfRgb(c->rgb);
                return true;
            }
        }
        return false;
    }
    if (rgbMode) {
        // The value is not negative here, so the cast keeps it as it is. 0xFFFFFF passes;
        // 0x1000000 has a bit above the three colour bytes and is refused.
        if (ULONG(lColor) > 0xFFFFFFu) return false;
        *out = PixelOfRgb(ULONG(lColor));
        return true;
    }
    // Negative values have already returned, so this one test keeps the index inside the table: 1
    // gives 0x0000FF, 16 is refused.
    if (lColor < 16) {
        *out = PixelOfRgb(kDefaultColors[lColor]);
        return true;
    }
    return false;
}

}  // namespace pm::gpi
