/*
 * Translates host keys into PM's terms by searching two constant tables, and packs the outcome
 * into an InputEvent. One table maps Linux input codes to scan codes, the other maps keysyms to
 * virtual keys and their characters. The lookups are independent: a key may have a scan code but
 * no virtual key, as letters do. MakeKeyEvent then derives its flags from whichever of these
 * values are not zero.
 */
#include "KeyTable.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include "pmwin.h"

namespace pm::display {
namespace {

// A row with scan 0 ends the table, so a key without a scan code is left out rather than listed
// with 0.
struct ScanRow {
    uint32_t evdev;
    UCHAR scan;
};

// PC keyboard scan codes (set 1) as PM reports them; the keys of the
// extended block have PM's own numbers (0x5A..0x69).
// clang-format off
const ScanRow kScans[] = {
    {KEY_ESC, 0x01}, {KEY_1, 0x02}, {KEY_2, 0x03}, {KEY_3, 0x04}, {KEY_4, 0x05}, {KEY_5, 0x06}, {KEY_6, 0x07},
    {KEY_7, 0x08}, {KEY_8, 0x09}, {KEY_9, 0x0A}, {KEY_0, 0x0B}, {KEY_MINUS, 0x0C}, {KEY_EQUAL, 0x0D},
    {KEY_BACKSPACE, 0x0E}, {KEY_TAB, 0x0F}, {KEY_Q, 0x10}, {KEY_W, 0x11}, {KEY_E, 0x12}, {KEY_R, 0x13}, {KEY_T, 0x14},
    {KEY_Y, 0x15}, {KEY_U, 0x16}, {KEY_I, 0x17}, {KEY_O, 0x18}, {KEY_P, 0x19}, {KEY_LEFTBRACE, 0x1A},
    {KEY_RIGHTBRACE, 0x1B}, {KEY_ENTER, 0x1C}, {KEY_LEFTCTRL, 0x1D}, {KEY_A, 0x1E}, {KEY_S, 0x1F}, {KEY_D, 0x20},
    {KEY_F, 0x21}, {KEY_G, 0x22}, {KEY_H, 0x23}, {KEY_J, 0x24}, {KEY_K, 0x25}, {KEY_L, 0x26}, {KEY_SEMICOLON, 0x27},
    {KEY_APOSTROPHE, 0x28}, {KEY_GRAVE, 0x29}, {KEY_LEFTSHIFT, 0x2A}, {KEY_BACKSLASH, 0x2B}, {KEY_Z, 0x2C},
    {KEY_X, 0x2D}, {KEY_C, 0x2E}, {KEY_V, 0x2F}, {KEY_B, 0x30}, {KEY_N, 0x31}, {KEY_M, 0x32}, {KEY_COMMA, 0x33},
    {KEY_DOT, 0x34}, {KEY_SLASH, 0x35}, {KEY_RIGHTSHIFT, 0x36}, {KEY_KPASTERISK, 0x37}, {KEY_LEFTALT, 0x38},
    {KEY_SPACE, 0x39}, {KEY_CAPSLOCK, 0x3A}, {KEY_F1, 0x3B}, {KEY_F2, 0x3C}, {KEY_F3, 0x3D}, {KEY_F4, 0x3E},
    {KEY_F5, 0x3F}, {KEY_F6, 0x40}, {KEY_F7, 0x41}, {KEY_F8, 0x42}, {KEY_F9, 0x43}, {KEY_F10, 0x44},
    {KEY_NUMLOCK, 0x45}, {KEY_SCROLLLOCK, 0x46}, {KEY_KP7, 0x47}, {KEY_KP8, 0x48}, {KEY_KP9, 0x49},
    {KEY_KPMINUS, 0x4A}, {KEY_KP4, 0x4B}, {KEY_KP5, 0x4C}, {KEY_KP6, 0x4D}, {KEY_KPPLUS, 0x4E}, {KEY_KP1, 0x4F},
    {KEY_KP2, 0x50}, {KEY_KP3, 0x51}, {KEY_KP0, 0x52}, {KEY_KPDOT, 0x53}, {KEY_F11, 0x57}, {KEY_F12, 0x58},
    {KEY_KPENTER, 0x5A}, {KEY_RIGHTCTRL, 0x5B}, {KEY_KPSLASH, 0x5C}, {KEY_COMPOSE, kScanContextMenu},
    {KEY_RIGHTALT, 0x5E}, {KEY_PAUSE, 0x5F}, {KEY_HOME, 0x60}, {KEY_UP, 0x61}, {KEY_PAGEUP, 0x62}, {KEY_LEFT, 0x63},
    {KEY_RIGHT, 0x64}, {KEY_END, 0x65}, {KEY_DOWN, 0x66}, {KEY_PAGEDOWN, 0x67}, {KEY_INSERT, 0x68},
    {KEY_DELETE, 0x69}, {KEY_RESERVED, 0},
};
// clang-format on

// Right Alt is AltGr's keysym on layouts that have one; Shift+Tab is its
// own keysym to xkbcommon.
// clang-format off
const NamedKey kNamedKeys[] = {
    {XKB_KEY_Return, VK_NEWLINE, 0x0D}, {XKB_KEY_KP_Enter, VK_ENTER, 0x0D}, {XKB_KEY_Escape, VK_ESC, 0x1B},
    {XKB_KEY_Tab, VK_TAB, 0x09}, {XKB_KEY_BackSpace, VK_BACKSPACE, 0x08}, {XKB_KEY_space, VK_SPACE, ' '},
    {XKB_KEY_Delete, VK_DELETE, 0}, {XKB_KEY_Insert, VK_INSERT, 0}, {XKB_KEY_Home, VK_HOME, 0},
    {XKB_KEY_End, VK_END, 0}, {XKB_KEY_Prior, VK_PAGEUP, 0}, {XKB_KEY_Next, VK_PAGEDOWN, 0}, {XKB_KEY_Up, VK_UP, 0},
    {XKB_KEY_Down, VK_DOWN, 0}, {XKB_KEY_Left, VK_LEFT, 0}, {XKB_KEY_Right, VK_RIGHT, 0}, {XKB_KEY_F1, VK_F1, 0},
    {XKB_KEY_F2, VK_F2, 0}, {XKB_KEY_F3, VK_F3, 0}, {XKB_KEY_F4, VK_F4, 0}, {XKB_KEY_F5, VK_F5, 0},
    {XKB_KEY_F6, VK_F6, 0}, {XKB_KEY_F7, VK_F7, 0}, {XKB_KEY_F8, VK_F8, 0}, {XKB_KEY_F9, VK_F9, 0},
    {XKB_KEY_F10, VK_F10, 0}, {XKB_KEY_F11, VK_F11, 0}, {XKB_KEY_F12, VK_F12, 0}, {XKB_KEY_Shift_L, VK_SHIFT, 0},
    {XKB_KEY_Shift_R, VK_SHIFT, 0}, {XKB_KEY_Control_L, VK_CTRL, 0}, {XKB_KEY_Control_R, VK_CTRL, 0},
    {XKB_KEY_Alt_L, VK_ALT, 0}, {XKB_KEY_Alt_R, VK_ALTGRAF, 0}, {XKB_KEY_ISO_Level3_Shift, VK_ALTGRAF, 0},
    {XKB_KEY_Caps_Lock, VK_CAPSLOCK, 0}, {XKB_KEY_Num_Lock, VK_NUMLOCK, 0}, {XKB_KEY_Scroll_Lock, VK_SCRLLOCK, 0},
    {XKB_KEY_Pause, VK_PAUSE, 0}, {XKB_KEY_Print, VK_PRINTSCRN, 0}, {XKB_KEY_ISO_Left_Tab, VK_TAB, 0x09},
    {XKB_KEY_NoSymbol, 0, 0},
};
// clang-format on

}  // namespace

// Compares the keysym exactly, so the caller passes the unshifted one. The result points into a
// constant table and is not to be freed; null means the key has no fixed virtual key. Of the
// keypad keys only KP_Enter is listed, with a virtual key different from Return's but the same
// character, 0x0D.
const NamedKey* NamedKeyOfKeysym(uint32_t keysym) {
    // The row whose vk is 0 ends the search, so rows added after it would not be found, nor would
    // those behind a new row with vk 0.
    for (const NamedKey* k = kNamedKeys; k->vk; ++k)
        if (k->keysym == keysym) return k;
    return nullptr;
}

// For example, X11 key code 111 less 8 is 103, KEY_UP, which gives 0x61. A code that is not listed
// gives 0, and MakeKeyEvent then leaves out KC_SCANCODE.
UCHAR ScanCodeOfEvdev(uint32_t code) {
    for (const ScanRow* r = kScans; r->scan; ++r)
        if (r->evdev == code) return r->scan;
    return 0;
}

InputEvent MakeKeyEvent(USHORT vk, USHORT chr, UCHAR scan, bool up, KeyModifiers mods) {
    InputEvent ev;
    ev.kind = InputKind::Key;
    ev.vk = vk;
    ev.chr = chr;
    ev.scan = scan;
    // A release reports that the key was down before. A press does not set KC_PREVDOWN, so a
    // repeated press looks the same as a first one here.
    USHORT fs = up ? USHORT(KC_KEYUP | KC_PREVDOWN) : 0;
    // Zero stands for absent in chr, vk and scan, and the flags tell the receiver which fields to
    // read. Return pressed with Shift (VK_NEWLINE, 0x0D, 0x1C) carries KC_CHAR, KC_VIRTUALKEY,
    // KC_SCANCODE and KC_SHIFT.
    if (chr) fs |= KC_CHAR;
    if (vk) fs |= KC_VIRTUALKEY;
    if (scan) fs |= KC_SCANCODE;
    if (mods.shift) fs |= KC_SHIFT;
    if (mods.ctrl) fs |= KC_CTRL;
    if (mods.alt) fs |= KC_ALT;
    ev.fs = fs;
    return ev;
}

}  // namespace pm::display
