#include "KeyTable.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include "pmwin.h"

namespace pm::display {
namespace {

struct ScanRow {
    SDL_Scancode sdl;
    uint32_t evdev;
    UCHAR scan;
};

// PC keyboard scan codes (set 1) as PM reports them; the keys of the
// extended block have PM's own numbers (0x5A..0x69).
// clang-format off
const ScanRow kScans[] = {
    {SDL_SCANCODE_ESCAPE, KEY_ESC, 0x01}, {SDL_SCANCODE_1, KEY_1, 0x02}, {SDL_SCANCODE_2, KEY_2, 0x03},
    {SDL_SCANCODE_3, KEY_3, 0x04}, {SDL_SCANCODE_4, KEY_4, 0x05}, {SDL_SCANCODE_5, KEY_5, 0x06},
    {SDL_SCANCODE_6, KEY_6, 0x07}, {SDL_SCANCODE_7, KEY_7, 0x08}, {SDL_SCANCODE_8, KEY_8, 0x09},
    {SDL_SCANCODE_9, KEY_9, 0x0A}, {SDL_SCANCODE_0, KEY_0, 0x0B}, {SDL_SCANCODE_MINUS, KEY_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, KEY_EQUAL, 0x0D}, {SDL_SCANCODE_BACKSPACE, KEY_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, KEY_TAB, 0x0F}, {SDL_SCANCODE_Q, KEY_Q, 0x10}, {SDL_SCANCODE_W, KEY_W, 0x11},
    {SDL_SCANCODE_E, KEY_E, 0x12}, {SDL_SCANCODE_R, KEY_R, 0x13}, {SDL_SCANCODE_T, KEY_T, 0x14},
    {SDL_SCANCODE_Y, KEY_Y, 0x15}, {SDL_SCANCODE_U, KEY_U, 0x16}, {SDL_SCANCODE_I, KEY_I, 0x17},
    {SDL_SCANCODE_O, KEY_O, 0x18}, {SDL_SCANCODE_P, KEY_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, KEY_LEFTBRACE, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, KEY_RIGHTBRACE, 0x1B}, {SDL_SCANCODE_RETURN, KEY_ENTER, 0x1C},
    {SDL_SCANCODE_LCTRL, KEY_LEFTCTRL, 0x1D}, {SDL_SCANCODE_A, KEY_A, 0x1E}, {SDL_SCANCODE_S, KEY_S, 0x1F},
    {SDL_SCANCODE_D, KEY_D, 0x20}, {SDL_SCANCODE_F, KEY_F, 0x21}, {SDL_SCANCODE_G, KEY_G, 0x22},
    {SDL_SCANCODE_H, KEY_H, 0x23}, {SDL_SCANCODE_J, KEY_J, 0x24}, {SDL_SCANCODE_K, KEY_K, 0x25},
    {SDL_SCANCODE_L, KEY_L, 0x26}, {SDL_SCANCODE_SEMICOLON, KEY_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, KEY_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, KEY_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, KEY_LEFTSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, KEY_BACKSLASH, 0x2B},
    {SDL_SCANCODE_Z, KEY_Z, 0x2C}, {SDL_SCANCODE_X, KEY_X, 0x2D}, {SDL_SCANCODE_C, KEY_C, 0x2E},
    {SDL_SCANCODE_V, KEY_V, 0x2F}, {SDL_SCANCODE_B, KEY_B, 0x30}, {SDL_SCANCODE_N, KEY_N, 0x31},
    {SDL_SCANCODE_M, KEY_M, 0x32}, {SDL_SCANCODE_COMMA, KEY_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, KEY_DOT, 0x34},
    {SDL_SCANCODE_SLASH, KEY_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, KEY_RIGHTSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, KEY_KPASTERISK, 0x37}, {SDL_SCANCODE_LALT, KEY_LEFTALT, 0x38},
    {SDL_SCANCODE_SPACE, KEY_SPACE, 0x39}, {SDL_SCANCODE_CAPSLOCK, KEY_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, KEY_F1, 0x3B},
    {SDL_SCANCODE_F2, KEY_F2, 0x3C}, {SDL_SCANCODE_F3, KEY_F3, 0x3D}, {SDL_SCANCODE_F4, KEY_F4, 0x3E},
    {SDL_SCANCODE_F5, KEY_F5, 0x3F}, {SDL_SCANCODE_F6, KEY_F6, 0x40}, {SDL_SCANCODE_F7, KEY_F7, 0x41},
    {SDL_SCANCODE_F8, KEY_F8, 0x42}, {SDL_SCANCODE_F9, KEY_F9, 0x43}, {SDL_SCANCODE_F10, KEY_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, KEY_NUMLOCK, 0x45}, {SDL_SCANCODE_SCROLLLOCK, KEY_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, KEY_KP7, 0x47}, {SDL_SCANCODE_KP_8, KEY_KP8, 0x48}, {SDL_SCANCODE_KP_9, KEY_KP9, 0x49},
    {SDL_SCANCODE_KP_MINUS, KEY_KPMINUS, 0x4A}, {SDL_SCANCODE_KP_4, KEY_KP4, 0x4B}, {SDL_SCANCODE_KP_5, KEY_KP5, 0x4C},
    {SDL_SCANCODE_KP_6, KEY_KP6, 0x4D}, {SDL_SCANCODE_KP_PLUS, KEY_KPPLUS, 0x4E}, {SDL_SCANCODE_KP_1, KEY_KP1, 0x4F},
    {SDL_SCANCODE_KP_2, KEY_KP2, 0x50}, {SDL_SCANCODE_KP_3, KEY_KP3, 0x51}, {SDL_SCANCODE_KP_0, KEY_KP0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, KEY_KPDOT, 0x53}, {SDL_SCANCODE_F11, KEY_F11, 0x57}, {SDL_SCANCODE_F12, KEY_F12, 0x58},
    {SDL_SCANCODE_KP_ENTER, KEY_KPENTER, 0x5A}, {SDL_SCANCODE_RCTRL, KEY_RIGHTCTRL, 0x5B},
    {SDL_SCANCODE_KP_DIVIDE, KEY_KPSLASH, 0x5C}, {SDL_SCANCODE_APPLICATION, KEY_COMPOSE, kScanContextMenu},
    {SDL_SCANCODE_RALT, KEY_RIGHTALT, 0x5E}, {SDL_SCANCODE_PAUSE, KEY_PAUSE, 0x5F}, {SDL_SCANCODE_HOME, KEY_HOME, 0x60},
    {SDL_SCANCODE_UP, KEY_UP, 0x61}, {SDL_SCANCODE_PAGEUP, KEY_PAGEUP, 0x62}, {SDL_SCANCODE_LEFT, KEY_LEFT, 0x63},
    {SDL_SCANCODE_RIGHT, KEY_RIGHT, 0x64}, {SDL_SCANCODE_END, KEY_END, 0x65}, {SDL_SCANCODE_DOWN, KEY_DOWN, 0x66},
    {SDL_SCANCODE_PAGEDOWN, KEY_PAGEDOWN, 0x67}, {SDL_SCANCODE_INSERT, KEY_INSERT, 0x68},
    {SDL_SCANCODE_DELETE, KEY_DELETE, 0x69}, {SDL_SCANCODE_UNKNOWN, KEY_RESERVED, 0},
};
// clang-format on

// Right Alt is AltGr's keysym on layouts that have one; Shift+Tab is its
// own keysym to xkbcommon.
// clang-format off
const NamedKey kNamedKeys[] = {
    {SDLK_RETURN, XKB_KEY_Return, VK_NEWLINE, 0x0D}, {SDLK_KP_ENTER, XKB_KEY_KP_Enter, VK_ENTER, 0x0D},
    {SDLK_ESCAPE, XKB_KEY_Escape, VK_ESC, 0x1B}, {SDLK_TAB, XKB_KEY_Tab, VK_TAB, 0x09},
    {SDLK_BACKSPACE, XKB_KEY_BackSpace, VK_BACKSPACE, 0x08}, {SDLK_SPACE, XKB_KEY_space, VK_SPACE, ' '},
    {SDLK_DELETE, XKB_KEY_Delete, VK_DELETE, 0}, {SDLK_INSERT, XKB_KEY_Insert, VK_INSERT, 0},
    {SDLK_HOME, XKB_KEY_Home, VK_HOME, 0}, {SDLK_END, XKB_KEY_End, VK_END, 0},
    {SDLK_PAGEUP, XKB_KEY_Prior, VK_PAGEUP, 0}, {SDLK_PAGEDOWN, XKB_KEY_Next, VK_PAGEDOWN, 0},
    {SDLK_UP, XKB_KEY_Up, VK_UP, 0}, {SDLK_DOWN, XKB_KEY_Down, VK_DOWN, 0}, {SDLK_LEFT, XKB_KEY_Left, VK_LEFT, 0},
    {SDLK_RIGHT, XKB_KEY_Right, VK_RIGHT, 0}, {SDLK_F1, XKB_KEY_F1, VK_F1, 0}, {SDLK_F2, XKB_KEY_F2, VK_F2, 0},
    {SDLK_F3, XKB_KEY_F3, VK_F3, 0}, {SDLK_F4, XKB_KEY_F4, VK_F4, 0}, {SDLK_F5, XKB_KEY_F5, VK_F5, 0},
    {SDLK_F6, XKB_KEY_F6, VK_F6, 0}, {SDLK_F7, XKB_KEY_F7, VK_F7, 0}, {SDLK_F8, XKB_KEY_F8, VK_F8, 0},
    {SDLK_F9, XKB_KEY_F9, VK_F9, 0}, {SDLK_F10, XKB_KEY_F10, VK_F10, 0}, {SDLK_F11, XKB_KEY_F11, VK_F11, 0},
    {SDLK_F12, XKB_KEY_F12, VK_F12, 0}, {SDLK_LSHIFT, XKB_KEY_Shift_L, VK_SHIFT, 0},
    {SDLK_RSHIFT, XKB_KEY_Shift_R, VK_SHIFT, 0}, {SDLK_LCTRL, XKB_KEY_Control_L, VK_CTRL, 0},
    {SDLK_RCTRL, XKB_KEY_Control_R, VK_CTRL, 0}, {SDLK_LALT, XKB_KEY_Alt_L, VK_ALT, 0},
    {SDLK_RALT, XKB_KEY_Alt_R, VK_ALTGRAF, 0}, {SDLK_RALT, XKB_KEY_ISO_Level3_Shift, VK_ALTGRAF, 0},
    {SDLK_CAPSLOCK, XKB_KEY_Caps_Lock, VK_CAPSLOCK, 0}, {SDLK_NUMLOCKCLEAR, XKB_KEY_Num_Lock, VK_NUMLOCK, 0},
    {SDLK_SCROLLLOCK, XKB_KEY_Scroll_Lock, VK_SCRLLOCK, 0}, {SDLK_PAUSE, XKB_KEY_Pause, VK_PAUSE, 0},
    {SDLK_PRINTSCREEN, XKB_KEY_Print, VK_PRINTSCRN, 0}, {SDLK_TAB, XKB_KEY_ISO_Left_Tab, VK_TAB, 0x09},
    {SDLK_UNKNOWN, XKB_KEY_NoSymbol, 0, 0},
};
// clang-format on

}  // namespace

const NamedKey* NamedKeyOfSdl(SDL_Keycode sym) {
    for (const NamedKey* k = kNamedKeys; k->vk; ++k)
        if (k->sdl == sym) return k;
    return nullptr;
}

const NamedKey* NamedKeyOfKeysym(uint32_t keysym) {
    for (const NamedKey* k = kNamedKeys; k->vk; ++k)
        if (k->keysym == keysym) return k;
    return nullptr;
}

UCHAR ScanCodeOfSdl(SDL_Scancode sc) {
    for (const ScanRow* r = kScans; r->scan; ++r)
        if (r->sdl == sc) return r->scan;
    return 0;
}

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
    USHORT fs = up ? USHORT(KC_KEYUP | KC_PREVDOWN) : 0;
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
