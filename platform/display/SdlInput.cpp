#include "SdlInput.h"

#include <algorithm>
#include <cctype>

#include "pmwin.h"
#include "TypedText.h"

namespace pm::display {
namespace {

struct ScanRow {
    SDL_Scancode sc;
    UCHAR scan;
};

// PC keyboard scan codes (set 1) as PM reports them; the keys of the
// extended block have PM's own numbers (0x5A..0x69).
// clang-format off
const ScanRow kScans[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_KP_ENTER, 0x5A},
    {SDL_SCANCODE_RCTRL, 0x5B}, {SDL_SCANCODE_KP_DIVIDE, 0x5C}, {SDL_SCANCODE_APPLICATION, kScanContextMenu},
    {SDL_SCANCODE_RALT, 0x5E}, {SDL_SCANCODE_PAUSE, 0x5F}, {SDL_SCANCODE_HOME, 0x60}, {SDL_SCANCODE_UP, 0x61},
    {SDL_SCANCODE_PAGEUP, 0x62}, {SDL_SCANCODE_LEFT, 0x63}, {SDL_SCANCODE_RIGHT, 0x64}, {SDL_SCANCODE_END, 0x65},
    {SDL_SCANCODE_DOWN, 0x66}, {SDL_SCANCODE_PAGEDOWN, 0x67}, {SDL_SCANCODE_INSERT, 0x68},
    {SDL_SCANCODE_DELETE, 0x69}, {SDL_SCANCODE_UNKNOWN, 0},
};
// clang-format on

struct VirtualKey {
    SDL_Keycode sym;
    USHORT vk;
    USHORT chr;  // the character PM gives with it, 0 if none
};

// Keys that are virtual keys in PM, whatever the keyboard layout.
// clang-format off
const VirtualKey kVirtualKeys[] = {
    {SDLK_RETURN, VK_NEWLINE, 0x0D}, {SDLK_KP_ENTER, VK_ENTER, 0x0D}, {SDLK_ESCAPE, VK_ESC, 0x1B},
    {SDLK_TAB, VK_TAB, 0x09}, {SDLK_BACKSPACE, VK_BACKSPACE, 0x08}, {SDLK_SPACE, VK_SPACE, ' '},
    {SDLK_DELETE, VK_DELETE, 0}, {SDLK_INSERT, VK_INSERT, 0}, {SDLK_HOME, VK_HOME, 0}, {SDLK_END, VK_END, 0},
    {SDLK_PAGEUP, VK_PAGEUP, 0}, {SDLK_PAGEDOWN, VK_PAGEDOWN, 0}, {SDLK_UP, VK_UP, 0}, {SDLK_DOWN, VK_DOWN, 0},
    {SDLK_LEFT, VK_LEFT, 0}, {SDLK_RIGHT, VK_RIGHT, 0}, {SDLK_F1, VK_F1, 0}, {SDLK_F2, VK_F2, 0},
    {SDLK_F3, VK_F3, 0}, {SDLK_F4, VK_F4, 0}, {SDLK_F5, VK_F5, 0}, {SDLK_F6, VK_F6, 0}, {SDLK_F7, VK_F7, 0},
    {SDLK_F8, VK_F8, 0}, {SDLK_F9, VK_F9, 0}, {SDLK_F10, VK_F10, 0}, {SDLK_F11, VK_F11, 0},
    {SDLK_F12, VK_F12, 0}, {SDLK_LSHIFT, VK_SHIFT, 0}, {SDLK_RSHIFT, VK_SHIFT, 0}, {SDLK_LCTRL, VK_CTRL, 0},
    {SDLK_RCTRL, VK_CTRL, 0}, {SDLK_LALT, VK_ALT, 0}, {SDLK_RALT, VK_ALTGRAF, 0},
    {SDLK_CAPSLOCK, VK_CAPSLOCK, 0}, {SDLK_NUMLOCKCLEAR, VK_NUMLOCK, 0}, {SDLK_SCROLLLOCK, VK_SCRLLOCK, 0},
    {SDLK_PAUSE, VK_PAUSE, 0}, {SDLK_PRINTSCREEN, VK_PRINTSCRN, 0}, {SDLK_UNKNOWN, 0, 0},
};
// clang-format on

const VirtualKey* FindVirtualKey(SDL_Keycode sym) {
    for (const VirtualKey* k = kVirtualKeys; k->vk; ++k)
        if (k->sym == sym) return k;
    return nullptr;
}

// Ctrl or Alt (not AltGr, which types characters on many layouts) held:
// the key is a command, not text.
bool CommandModifiers(Uint16 mod) { return (mod & (KMOD_CTRL | KMOD_LALT)) != 0; }

}  // namespace

UCHAR PmScanCode(SDL_Scancode sc) {
    for (const ScanRow* r = kScans; r->scan; ++r)
        if (r->sc == sc) return r->scan;
    return 0;
}

InputEvent SdlInput::Key(USHORT vk, USHORT chr, UCHAR scan, bool up) const {
    InputEvent ev;
    ev.kind = InputKind::Key;
    ev.vk = vk;
    ev.chr = chr;
    ev.scan = scan;
    USHORT fs = up ? USHORT(KC_KEYUP | KC_PREVDOWN) : 0;
    if (chr) fs |= KC_CHAR;
    if (vk) fs |= KC_VIRTUALKEY;
    if (scan) fs |= KC_SCANCODE;
    if (mod_ & KMOD_SHIFT) fs |= KC_SHIFT;
    if (mod_ & KMOD_CTRL) fs |= KC_CTRL;
    if (mod_ & KMOD_ALT) fs |= KC_ALT;
    ev.fs = fs;
    return ev;
}

SdlInput::Action SdlInput::Translate(const SDL_Event& ev, std::vector<InputEvent>* out) {
    switch (ev.type) {
    case SDL_QUIT: return Action::Close;
    case SDL_WINDOWEVENT:
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE: return Action::Close;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED: return Action::Redraw;
        default: return Action::None;
        }
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        InputEvent in;
        int x = ev.type == SDL_MOUSEMOTION ? ev.motion.x : ev.button.x;
        int y = ev.type == SDL_MOUSEMOTION ? ev.motion.y : ev.button.y;
        // Back to the screen's pels; the margins count as the nearest edge.
        x = place_.ScreenColumn(int(float(x) * pixelsPerPoint_));
        y = place_.ScreenRow(int(float(y) * pixelsPerPoint_));
        in.ptl = POINTL{x, cy_ - 1 - y};
        if (ev.type == SDL_MOUSEMOTION) {
            in.kind = InputKind::MouseMove;
        } else {
            // PM's button 2 is the right one, button 3 the middle one.
            switch (ev.button.button) {
            case SDL_BUTTON_LEFT: in.button = 1; break;
            case SDL_BUTTON_RIGHT: in.button = 2; break;
            case SDL_BUTTON_MIDDLE: in.button = 3; break;
            default: return Action::None;
            }
            in.kind = ev.type == SDL_MOUSEBUTTONDOWN ? InputKind::ButtonDown : InputKind::ButtonUp;
        }
        out->push_back(in);
        return Action::Input;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool up = ev.type == SDL_KEYUP;
        const SDL_Keysym& ks = ev.key.keysym;
        mod_ = ks.mod;
        const UCHAR scan = PmScanCode(ks.scancode);
        if (ks.sym == SDLK_APPLICATION || ks.sym == SDLK_MENU) {
            // Neither character nor virtual key: the window manager knows it by its scan code.
            out->push_back(Key(0, 0, kScanContextMenu, up));
            return Action::Input;
        }
        if (const VirtualKey* k = FindVirtualKey(ks.sym)) {
            if (k->vk == VK_TAB && (mod_ & KMOD_SHIFT))
                out->push_back(Key(VK_BACKTAB, 0, scan, up));
            else
                out->push_back(Key(k->vk, k->chr, scan, up));
            return Action::Input;
        }
        if (up) {
            // A key that typed a character says so on its release too.
            auto it = charOfScan_.find(scan);
            if (it == charOfScan_.end()) return Action::None;
            out->push_back(Key(0, it->second, scan, true));
            charOfScan_.erase(it);
            return Action::Input;
        }
        if (CommandModifiers(mod_) && ks.sym > ' ' && ks.sym < 0x7F) {
            // Alt+O, Ctrl+C: no text comes, the key itself is the character
            // (a letter in lower case unless shifted), as accelerators expect.
            auto c = static_cast<unsigned char>(ks.sym);
            if (std::isalpha(c))
                c = static_cast<unsigned char>((mod_ & KMOD_SHIFT) ? std::toupper(c) : std::tolower(c));
            charOfScan_[scan] = c;
            out->push_back(Key(0, c, scan, false));
            return Action::Input;
        }
        // The character follows as text (keyboard layout, dead keys).
        pendingScan_ = scan;
        return Action::None;
    }
    case SDL_TEXTINPUT: {
        if (CommandModifiers(mod_)) return Action::None;  // the key press gave the character already
        const TypedText typed = TypedTextToCodePage(ev.text.text);
        refused_ += typed.cRefused;
        bool any = false;
        for (const char c : typed.chars) {
            const auto ch = static_cast<unsigned char>(c);
            // Space is a virtual key and was given with its key press.
            if (ch == ' ' || ch < 0x20 || ch == 0x7F) continue;
            const UCHAR scan = pendingScan_;
            pendingScan_ = 0;
            out->push_back(Key(0, ch, scan, false));
            if (scan)
                charOfScan_[scan] = ch;
            else
                out->push_back(Key(0, ch, 0, true));  // no key to release it: typed at once
            any = true;
        }
        return any ? Action::Input : typed.cRefused ? Action::Refused : Action::None;
    }
    default: return Action::None;
    }
}

}  // namespace pm::display
