#include "SdlInput.h"

#include <algorithm>
#include <cctype>

#include "KeyTable.h"
#include "pmwin.h"
#include "TypedText.h"

namespace pm::display {
namespace {

// Ctrl or Alt (not AltGr, which types characters on many layouts) held:
// the key is a command, not text.
bool CommandModifiers(Uint16 mod) { return (mod & (KMOD_CTRL | KMOD_LALT)) != 0; }

}  // namespace

UCHAR PmScanCode(SDL_Scancode sc) { return ScanCodeOfSdl(sc); }

InputEvent SdlInput::Key(USHORT vk, USHORT chr, UCHAR scan, bool up) const {
    KeyModifiers mods;
    mods.shift = (mod_ & KMOD_SHIFT) != 0;
    mods.ctrl = (mod_ & KMOD_CTRL) != 0;
    mods.alt = (mod_ & KMOD_ALT) != 0;
    return MakeKeyEvent(vk, chr, scan, up, mods);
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
        if (const NamedKey* k = NamedKeyOfSdl(ks.sym)) {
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
