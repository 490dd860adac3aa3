/*
 * Puts a virtual keyboard on a compositor's seat and keeps an xkb state in step with the keys it
 * sends. Create loads one US keymap, used both for the compositor's copy and for the local state.
 * Send moves that state with each key and reports the resulting modifiers, while Find searches the
 * same keymap for the key behind a character. Both need a Create that returned true.
 */
#include "VirtualKeyboard.h"

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace pm::test {
namespace {

// The protocol's interfaces, written out: its requests in order, as the
// protocol defines them (it has no events).
extern const wl_interface kKeyboardInterface;
const wl_interface* kKeyboardTypes[] = {&wl_seat_interface, &kKeyboardInterface};
const wl_interface* kNone[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_message kKeyboardManagerRequests[] = {{"create_virtual_keyboard", "on", kKeyboardTypes}};
const wl_message kKeyboardRequests[] = {
    {"keymap", "uhu", kNone}, {"key", "uuu", kNone}, {"modifiers", "uuuuu", kNone}, {"destroy", "", kNone}};
const wl_interface kKeyboardInterface = {"zwp_virtual_keyboard_v1", 1, 4, kKeyboardRequests, 0, nullptr};

// Each value is the request's position in kKeyboardRequests, which is the opcode sent on the wire,
// so the two must stay in the same order.
enum KeyboardOp { kKeymap = 0, kKey = 1, kModifiers = 2 };

}  // namespace

const wl_interface kVirtualKeyboardManagerInterface = {"zwp_virtual_keyboard_manager_v1", 1, 1,
                                                       kKeyboardManagerRequests,          0, nullptr};

uint32_t EventTime() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the time wraps after about 49.7 days.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

VirtualKeyboard::~VirtualKeyboard() {
    if (state_) xkb_state_unref(state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (context_) xkb_context_unref(context_);
}

bool VirtualKeyboard::Create(wl_proxy* manager, wl_seat* seat, std::string* error) {
    proxy_ = wl_proxy_marshal_flags(manager, 0, &kKeyboardInterface, 1, 0, seat, nullptr);
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    keymap_ = context_ ? xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    state_ = keymap_ ? xkb_state_new(keymap_) : nullptr;
    if (!state_) {
        *error = "no US keymap (xkb-data)";
        return false;
    }
    char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
    // The size counts the terminating NUL, which belongs to the keymap text handed over.
    const size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    const bool written = fd >= 0 && write(fd, text, size) == ssize_t(size);
    std::free(text);
    if (!written) {
        if (fd >= 0) close(fd);
        *error = "the keymap could not be handed over";
        return false;
    }
    wl_proxy_marshal_flags(proxy_, kKeymap, nullptr, 1, 0, uint32_t(XKB_KEYMAP_FORMAT_TEXT_V1), fd, uint32_t(size));
    // libwayland duplicates the descriptor while marshalling, so this one can be closed before the
    // request is flushed.
    close(fd);
    return true;
}

void VirtualKeyboard::Send(uint32_t code, bool down) {
    wl_proxy_marshal_flags(proxy_, kKey, nullptr, 1, 0, EventTime(), code,
                           uint32_t(down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED));
    // xkb key codes are Linux codes plus 8: KEY_A, 30, is 38 here. The update comes before the
    // masks are read, so that they include this key.
    xkb_state_update_key(state_, code + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    wl_proxy_marshal_flags(proxy_, kModifiers, nullptr, 1, 0,
                           xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                           xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
                           xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
                           xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
}

bool VirtualKeyboard::Find(char c, uint32_t* code, bool* shift) const {
    // Level 0 is the plain key and level 1 the shifted one. 'A' is found at xkb key 38, level 1,
    // giving code 30 with shift true.
    for (xkb_keycode_t key = 8; key < 256; ++key)
        for (xkb_level_index_t level = 0; level < 2; ++level) {
            const xkb_keysym_t* syms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(keymap_, key, 0, level, &syms) > 0 &&
                xkb_keysym_to_utf32(syms[0]) == uint32_t(static_cast<unsigned char>(c))) {
                *code = key - 8;
                *shift = level == 1;
                return true;
            }
        }
    return false;
}

}  // namespace pm::test
