#include "WaylandKeyboard.h"

#include <xkbcommon/xkbcommon.h>

#include <cctype>
#include <optional>
#include <string>

#include "../HostLibrary.h"
#include "../KeyTable.h"
#include "../TypedText.h"
#include "pmwin.h"

namespace pm::display::wayland {
namespace {

// The xkbcommon entry points the keyboard uses, looked up when it loads.
#define PM_XKB_FUNCTIONS(X)                                                                                \
    X(xkb_context_new, xkb_context*, (enum xkb_context_flags))                                             \
    X(xkb_context_unref, void, (xkb_context*))                                                             \
    X(xkb_keymap_new_from_buffer, xkb_keymap*,                                                             \
      (xkb_context*, const char*, size_t, enum xkb_keymap_format, enum xkb_keymap_compile_flags))          \
    X(xkb_keymap_unref, void, (xkb_keymap*))                                                               \
    X(xkb_keymap_key_repeats, int, (xkb_keymap*, xkb_keycode_t))                                           \
    X(xkb_keymap_key_get_syms_by_level, int,                                                               \
      (xkb_keymap*, xkb_keycode_t, xkb_layout_index_t, xkb_level_index_t, const xkb_keysym_t**))           \
    X(xkb_state_new, xkb_state*, (xkb_keymap*))                                                            \
    X(xkb_state_unref, void, (xkb_state*))                                                                 \
    X(xkb_state_update_mask, enum xkb_state_component,                                                     \
      (xkb_state*, xkb_mod_mask_t, xkb_mod_mask_t, xkb_mod_mask_t, xkb_layout_index_t, xkb_layout_index_t, \
       xkb_layout_index_t))                                                                                \
    X(xkb_state_key_get_layout, xkb_layout_index_t, (xkb_state*, xkb_keycode_t))                           \
    X(xkb_state_mod_name_is_active, int, (xkb_state*, const char*, enum xkb_state_component))              \
    X(xkb_state_key_get_one_sym, xkb_keysym_t, (xkb_state*, xkb_keycode_t))

struct Api {
#define PM_XKB_POINTER(name, ret, args) ret(*name) args = nullptr;
    PM_XKB_FUNCTIONS(PM_XKB_POINTER)
#undef PM_XKB_POINTER
};

Api g_xkb;
void* g_lib = nullptr;

// xkb's key codes are the Linux input codes plus 8.
constexpr uint32_t kXkbOffset = 8;

}  // namespace

bool WaylandKeyboard::Load(std::string* error) {
    if (g_lib) return true;
#define PM_XKB_ENTRY(name, ret, args) {#name, reinterpret_cast<void**>(&g_xkb.name)},
    return OpenHostLibrary("libxkbcommon.so.0", "libxkbcommon0", {PM_XKB_FUNCTIONS(PM_XKB_ENTRY)}, &g_lib, error);
#undef PM_XKB_ENTRY
}

WaylandKeyboard::~WaylandKeyboard() {
    if (state_) g_xkb.xkb_state_unref(state_);
    if (keymap_) g_xkb.xkb_keymap_unref(keymap_);
    if (context_) g_xkb.xkb_context_unref(context_);
}

bool WaylandKeyboard::SetKeymap(const char* text, size_t length) {
    if (!g_lib) return false;
    if (!context_) context_ = g_xkb.xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context_) return false;
    // The compositor's text ends with a NUL that xkbcommon does not want.
    while (length > 0 && text[length - 1] == '\0') --length;
    xkb_keymap* keymap = g_xkb.xkb_keymap_new_from_buffer(context_, text, length, XKB_KEYMAP_FORMAT_TEXT_V1,
                                                          XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) return false;
    xkb_state* state = g_xkb.xkb_state_new(keymap);
    if (!state) {
        g_xkb.xkb_keymap_unref(keymap);
        return false;
    }
    if (state_) g_xkb.xkb_state_unref(state_);
    if (keymap_) g_xkb.xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    state_ = state;
    return true;
}

void WaylandKeyboard::SetModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
    if (state_) g_xkb.xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
}

bool WaylandKeyboard::Repeats(uint32_t code) const {
    return keymap_ && g_xkb.xkb_keymap_key_repeats(keymap_, code + kXkbOffset);
}

InputEvent WaylandKeyboard::Make(USHORT vk, USHORT chr, UCHAR scan, bool up) const {
    KeyModifiers mods;
    mods.shift = g_xkb.xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0;
    mods.ctrl = g_xkb.xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0;
    mods.alt = g_xkb.xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
    return MakeKeyEvent(vk, chr, scan, up, mods);
}

void WaylandKeyboard::Key(uint32_t code, bool down, std::vector<InputEvent>* out) {
    if (!state_) return;
    const xkb_keycode_t key = code + kXkbOffset;
    const UCHAR scan = ScanCodeOfEvdev(code);
    const bool up = !down;
    // The key's own symbol, unshifted: what names it whatever is held.
    const xkb_keysym_t* syms = nullptr;
    const xkb_layout_index_t layout = g_xkb.xkb_state_key_get_layout(state_, key);
    const xkb_keysym_t base =
        g_xkb.xkb_keymap_key_get_syms_by_level(keymap_, key, layout, 0, &syms) > 0 ? syms[0] : XKB_KEY_NoSymbol;
    if (base == XKB_KEY_Menu) {
        // Neither character nor virtual key: the window manager knows it by its scan code.
        out->push_back(Make(0, 0, kScanContextMenu, up));
        return;
    }
    if (up) {
        // A key that typed a character says so on its release too.
        auto it = charOfKey_.find(code);
        if (it != charOfKey_.end()) {
            out->push_back(Make(0, it->second, scan, true));
            charOfKey_.erase(it);
            return;
        }
    }
    if (const NamedKey* k = NamedKeyOfKeysym(base)) {
        // A dead key waiting: Space after it types the accent itself.
        if (down)
            if (std::optional<std::string> composed = compose_.FeedNamed(g_xkb.xkb_state_key_get_one_sym(state_, key)))
                return Type(*composed, code, scan, out);
        const bool shift = g_xkb.xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0;
        if (k->vk == VK_TAB && shift)
            out->push_back(Make(VK_BACKTAB, 0, scan, up));
        else
            out->push_back(Make(k->vk, k->chr, scan, up));
        return;
    }
    if (up) return;
    // Ctrl or Alt (not AltGr, which types characters on many layouts) held:
    // the key is a command, not text.
    const bool command = g_xkb.xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0 ||
                         g_xkb.xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
    if (command) {
        if (base <= ' ' || base >= 0x7F) return;
        // Alt+O, Ctrl+C: the key itself is the character (a letter in lower
        // case unless shifted), as accelerators expect.
        auto c = static_cast<unsigned char>(base);
        const bool shift = g_xkb.xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0;
        if (std::isalpha(c)) c = static_cast<unsigned char>(shift ? std::toupper(c) : std::tolower(c));
        charOfKey_[code] = c;
        out->push_back(Make(0, c, scan, false));
        return;
    }
    // The layout's characters, in the code page; those it lacks are refused
    // (the user hears the alarm). A dead key waits for the next key, and the
    // two type what the compose table says.
    Type(compose_.Feed(g_xkb.xkb_state_key_get_one_sym(state_, key)), code, scan, out);
}

void WaylandKeyboard::Type(const std::string& utf8, uint32_t code, UCHAR scan, std::vector<InputEvent>* out) {
    const TypedText typed = TypedTextToCodePage(utf8);
    refused_ += typed.cRefused;
    for (const char c : typed.chars) {
        const auto ch = static_cast<unsigned char>(c);
        if (ch <= ' ' || ch == 0x7F) continue;
        charOfKey_[code] = ch;
        out->push_back(Make(0, ch, scan, false));
        return;
    }
}

}  // namespace pm::display::wayland
