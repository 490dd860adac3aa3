#include "X11Input.h"

#include <X11/keysym.h>

#include <cctype>
#include <optional>
#include <string>

#include "../KeyTable.h"
#include "../TypedText.h"
#include "pmwin.h"

namespace pm::display::x11 {
namespace {

// The modifier a key is itself, 0 for other keys: the state an event
// carries is the one before it, and PM says a modifier's own press with it.
unsigned MaskOfKey(uint32_t keysym) {
    switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R: return kShiftMask;
    case XK_Control_L:
    case XK_Control_R: return kControlMask;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return kAltMask;
    case XK_ISO_Level3_Shift:
    case XK_Mode_switch: return kAltGrMask;
    default: return 0;
    }
}

}  // namespace

bool X11Input::Key(const KeyEvent& key, std::vector<InputEvent>* out) {
    const unsigned own = MaskOfKey(key.keysym);
    const unsigned state = key.down ? key.state | own : key.state & ~own;
    KeyModifiers mods;
    mods.shift = (state & kShiftMask) != 0;
    mods.ctrl = (state & kControlMask) != 0;
    mods.alt = (state & (kAltMask | kAltGrMask)) != 0;
    // A character AltGr picked is text, not an Alt command.
    KeyModifiers text = mods;
    text.alt = (state & kAltMask) != 0;
    const bool up = !key.down;
    const UCHAR scan = key.keycode >= 8 ? ScanCodeOfEvdev(key.keycode - 8) : 0;
    if (key.keysym == XK_Menu) {
        // Neither character nor virtual key: the window manager knows it by its scan code.
        out->push_back(MakeKeyEvent(0, 0, kScanContextMenu, up, mods));
        return true;
    }
    if (up) {
        // A key that typed a character says so on its release too.
        auto it = charOfKey_.find(key.keycode);
        if (it != charOfKey_.end()) {
            out->push_back(MakeKeyEvent(0, it->second, scan, true, text));
            charOfKey_.erase(it);
            return true;
        }
    }
    if (const NamedKey* k = NamedKeyOfKeysym(key.keysym)) {
        // A dead key waiting: Space after it types the accent itself.
        if (key.down)
            if (std::optional<std::string> composed = compose_.FeedNamed(key.typed))
                return Type(*composed, key.keycode, scan, text, out);
        if (k->vk == VK_TAB && mods.shift)
            out->push_back(MakeKeyEvent(VK_BACKTAB, 0, scan, up, mods));
        else
            out->push_back(MakeKeyEvent(k->vk, k->chr, scan, up, mods));
        return true;
    }
    if (up) return false;
    // Ctrl or Alt (not AltGr, which types characters on many layouts) held:
    // the key is a command, not text.
    if (state & (kControlMask | kAltMask)) {
        if (key.keysym <= ' ' || key.keysym >= 0x7F) return false;
        // Alt+O, Ctrl+C: the key itself is the character (a letter in lower
        // case unless shifted), as accelerators expect.
        auto c = static_cast<unsigned char>(key.keysym);
        if (std::isalpha(c)) c = static_cast<unsigned char>(mods.shift ? std::toupper(c) : std::tolower(c));
        charOfKey_[key.keycode] = c;
        out->push_back(MakeKeyEvent(0, c, scan, false, mods));
        return true;
    }
    // The layout's characters, in the code page; those it lacks are refused.
    // A dead key waits for the next key, and the two type what the compose
    // table says. The first character is the key's own; more than one (a
    // sequence the table gives a word) are typed at once.
    return Type(compose_.Feed(key.typed), key.keycode, scan, text, out);
}

bool X11Input::Type(const std::string& utf8, unsigned keycode, UCHAR scan, const KeyModifiers& mods,
                    std::vector<InputEvent>* out) {
    const TypedText typed = TypedTextToCodePage(utf8);
    refused_ += typed.cRefused;
    bool any = false;
    for (const char c : typed.chars) {
        const auto ch = static_cast<unsigned char>(c);
        if (ch < 0x20 || ch == ' ' || ch == 0x7F) continue;
        if (!any) {
            out->push_back(MakeKeyEvent(0, ch, scan, false, mods));
            charOfKey_[keycode] = ch;
        } else {
            out->push_back(MakeKeyEvent(0, ch, 0, false, mods));
            out->push_back(MakeKeyEvent(0, ch, 0, true, mods));
        }
        any = true;
    }
    return any || typed.cRefused;
}

POINTL X11Input::Pel(int x, int y) const {
    // Back to the screen's pels; the margins count as the nearest edge.
    return POINTL{place_.ScreenColumn(x), cy_ - 1 - place_.ScreenRow(y)};
}

bool X11Input::Motion(int x, int y, std::vector<InputEvent>* out) {
    InputEvent in;
    in.kind = InputKind::MouseMove;
    in.ptl = Pel(x, y);
    out->push_back(in);
    return true;
}

bool X11Input::Button(unsigned button, bool down, int x, int y, std::vector<InputEvent>* out) {
    InputEvent in;
    // X's buttons 1, 2, 3 are left, middle, right; PM's 1, 2, 3 left, right,
    // middle. The wheel (4 to 7) and further buttons are not PM's.
    switch (button) {
    case 1: in.button = 1; break;
    case 3: in.button = 2; break;
    case 2: in.button = 3; break;
    default: return false;
    }
    in.kind = down ? InputKind::ButtonDown : InputKind::ButtonUp;
    in.ptl = Pel(x, y);
    out->push_back(in);
    return true;
}

}  // namespace pm::display::x11
