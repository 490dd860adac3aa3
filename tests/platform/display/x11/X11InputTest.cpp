// The X11 window's key and mouse events as PM input: named keys checked
// against what the driver's keyboard gives for the same keys, so both input
// paths agree; modifiers, characters from the keysyms the keys type (dead
// keys composed by the locale's table) and from Alt/Ctrl keys, and the mouse.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

#include "display/x11/X11Input.h"
#include "driver/Keys.h"
#include "platform/wp/host/HostTestSupport.h"
#include "pmwin.h"

namespace {

using pm::display::x11::KeyEvent;
using pm::display::x11::X11Input;
using pm::win::InputEvent;
using pm::win::InputKind;
namespace x11 = pm::display::x11;

constexpr int kCx = 640, kCy = 480;
// The X server's key codes are the Linux input codes plus 8.
constexpr unsigned Code(unsigned evdev) { return evdev + 8; }

// A key pressed: its unshifted keysym, the modifiers held and the keysym
// they make of it (the same unless given).
KeyEvent Press(unsigned evdev, uint32_t keysym, unsigned state = 0, uint32_t typed = 0) {
    KeyEvent k;
    k.down = true;
    k.keycode = Code(evdev);
    k.keysym = keysym;
    k.state = state;
    k.typed = typed ? typed : keysym;
    return k;
}

KeyEvent Release(unsigned evdev, uint32_t keysym, unsigned state = 0) {
    KeyEvent k = Press(evdev, keysym, state);
    k.down = false;
    k.typed = 0;
    return k;
}

std::string Describe(const InputEvent& e) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "fs=%04x chr=%02x vk=%02x scan=%02x", e.fs, e.chr, e.vk, e.scan);
    return buf;
}

std::vector<InputEvent> Feed(X11Input& in, const std::vector<KeyEvent>& keys) {
    std::vector<InputEvent> out;
    for (const KeyEvent& k : keys) in.Key(k, &out);
    return out;
}

// Named keys: the press and release give the same fields the driver's
// keyboard gives for that name (vk, chr, scan, up flag), whatever text the
// keysym they type.
TEST(X11Keys, NamedKeysMatchTheDriversKeyboard) {
    // clang-format off
    struct Case {
        const char* name;
        uint32_t keysym;
        unsigned evdev;
        uint32_t typed;  // a keypad key with Num Lock types a digit
    } const cases[] = {
        {"Enter", XK_Return, KEY_ENTER, 0},        {"PadEnter", XK_KP_Enter, KEY_KPENTER, 0},
        {"Esc", XK_Escape, KEY_ESC, 0},            {"Tab", XK_Tab, KEY_TAB, 0},
        {"Space", XK_space, KEY_SPACE, 0},         {"Backspace", XK_BackSpace, KEY_BACKSPACE, 0},
        {"Delete", XK_Delete, KEY_DELETE, 0},      {"Insert", XK_Insert, KEY_INSERT, 0},
        {"Home", XK_Home, KEY_HOME, 0},            {"End", XK_End, KEY_END, 0},
        {"PageUp", XK_Prior, KEY_PAGEUP, 0},       {"PageDown", XK_Next, KEY_PAGEDOWN, 0},
        {"Up", XK_Up, KEY_UP, 0},                  {"Down", XK_Down, KEY_DOWN, 0},
        {"Left", XK_Left, KEY_LEFT, 0},            {"Right", XK_Right, KEY_RIGHT, 0},
        {"F1", XK_F1, KEY_F1, 0},                  {"F10", XK_F10, KEY_F10, 0},
        {"F11", XK_F11, KEY_F11, 0},               {"F12", XK_F12, KEY_F12, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<InputEvent> want;
        std::string error;
        ASSERT_TRUE(pm::driver::KeyEvents(c.name, &want, &error)) << error;
        ASSERT_EQ(want.size(), 2u);
        X11Input in(kCx, kCy);
        const std::vector<InputEvent> got =
            Feed(in, {Press(c.evdev, c.keysym, 0, c.typed), Release(c.evdev, c.keysym)});
        ASSERT_EQ(got.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(got[i].kind, InputKind::Key);
            EXPECT_EQ(got[i].vk, want[i].vk) << Describe(got[i]);
            EXPECT_EQ(got[i].chr, want[i].chr) << Describe(got[i]);
            EXPECT_EQ(got[i].scan, want[i].scan) << Describe(got[i]);
            EXPECT_EQ(got[i].fs & KC_KEYUP, want[i].fs & KC_KEYUP) << Describe(got[i]);
        }
        EXPECT_EQ(got[0].fs & (KC_VIRTUALKEY | KC_SCANCODE), KC_VIRTUALKEY | KC_SCANCODE) << Describe(got[0]);
    }
}

// Modifier keys, Shift+Tab and the context-menu key: what each press gives,
// with the KC_* flags of the modifiers held. The state an X event carries
// is the one before it, so a modifier's own press must add itself and its
// release take itself away.
TEST(X11Keys, ModifiersAndSpecialKeys) {
    struct Case {
        const char* what;
        KeyEvent key;
        USHORT vk, chr;
        UCHAR scan;
        USHORT fs;  // expected KC_* flags
    } const cases[] = {
        {"left shift", Press(KEY_LEFTSHIFT, XK_Shift_L), VK_SHIFT, 0, 0x2A, KC_VIRTUALKEY | KC_SCANCODE | KC_SHIFT},
        {"right shift", Press(KEY_RIGHTSHIFT, XK_Shift_R), VK_SHIFT, 0, 0x36, KC_VIRTUALKEY | KC_SCANCODE | KC_SHIFT},
        {"shift released", Release(KEY_LEFTSHIFT, XK_Shift_L, x11::kShiftMask), VK_SHIFT, 0, 0x2A,
         KC_VIRTUALKEY | KC_SCANCODE | KC_KEYUP | KC_PREVDOWN},
        {"ctrl", Press(KEY_LEFTCTRL, XK_Control_L), VK_CTRL, 0, 0x1D, KC_VIRTUALKEY | KC_SCANCODE | KC_CTRL},
        {"alt", Press(KEY_LEFTALT, XK_Alt_L), VK_ALT, 0, 0x38, KC_VIRTUALKEY | KC_SCANCODE | KC_ALT},
        {"AltGr", Press(KEY_RIGHTALT, XK_ISO_Level3_Shift), VK_ALTGRAF, 0, 0x5E, KC_VIRTUALKEY | KC_SCANCODE | KC_ALT},
        {"shift+tab", Press(KEY_TAB, XK_Tab, x11::kShiftMask), VK_BACKTAB, 0, 0x0F,
         KC_VIRTUALKEY | KC_SCANCODE | KC_SHIFT},
        {"shift+F10", Press(KEY_F10, XK_F10, x11::kShiftMask), VK_F10, 0, 0x44, KC_VIRTUALKEY | KC_SCANCODE | KC_SHIFT},
        {"ctrl+enter", Press(KEY_ENTER, XK_Return, x11::kControlMask), VK_NEWLINE, 0x0D, 0x1C,
         KC_CHAR | KC_VIRTUALKEY | KC_SCANCODE | KC_CTRL},
        {"context-menu key", Press(KEY_COMPOSE, XK_Menu), 0, 0, pm::win::kScanContextMenu, KC_SCANCODE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        X11Input in(kCx, kCy);
        const std::vector<InputEvent> got = Feed(in, {c.key});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].vk, c.vk) << Describe(got[0]);
        EXPECT_EQ(got[0].chr, c.chr) << Describe(got[0]);
        EXPECT_EQ(got[0].scan, c.scan) << Describe(got[0]);
        EXPECT_EQ(got[0].fs, c.fs) << Describe(got[0]);
    }
}

// Typing: the character is the one the key's keysym types, by the locale's
// compose table, turned into the code page, with the key's scan code, and
// the key's release repeats it. A dead key types nothing; the letter after it
// types the composed character as its own. With Alt or Ctrl the key itself
// is the character, not its text. A character the code page lacks is refused.
TEST(X11Keys, CharactersFromKeysymsAndFromCommandKeys) {
    pm::test::Env env;
    env.Set("LC_ALL", "C.UTF-8");  // the compose table of the UTF-8 locales
    env.Set("XCOMPOSEFILE", std::nullopt);
    env.Set("HOME", "/nonexistent");
    struct Case {
        const char* what;
        std::vector<KeyEvent> keys;
        std::vector<InputEvent> want;  // kind Key; fs as expected exactly
        size_t cRefused = 0;           // characters the code page lacks
    };
    auto key = [](USHORT fs, USHORT chr, UCHAR scan) {
        InputEvent e;
        e.kind = InputKind::Key;
        e.fs = fs;
        e.chr = chr;
        e.scan = scan;
        return e;
    };
    const USHORT down = KC_CHAR | KC_SCANCODE, up = KC_CHAR | KC_SCANCODE | KC_KEYUP | KC_PREVDOWN;
    const unsigned shift = x11::kShiftMask;
    const Case cases[] = {
        {"a", {Press(KEY_A, XK_a), Release(KEY_A, XK_a)}, {key(down, 'a', 0x1E), key(up, 'a', 0x1E)}},
        {"shifted A",
         {Press(KEY_A, XK_a, shift, XK_A), Release(KEY_A, XK_a, shift)},
         {key(down | KC_SHIFT, 'A', 0x1E), key(up | KC_SHIFT, 'A', 0x1E)}},
        {"backslash",
         {Press(KEY_BACKSLASH, XK_backslash), Release(KEY_BACKSLASH, XK_backslash)},
         {key(down, '\\', 0x2B), key(up, '\\', 0x2B)}},
        {"Alt+O",
         {Press(KEY_O, XK_o, x11::kAltMask), Release(KEY_O, XK_o, x11::kAltMask)},
         {key(down | KC_ALT, 'o', 0x18), key(up | KC_ALT, 'o', 0x18)}},
        {"Ctrl+Shift+C",
         {Press(KEY_C, XK_c, x11::kControlMask | shift, XK_C), Release(KEY_C, XK_c, x11::kControlMask)},
         {key(down | KC_CTRL | KC_SHIFT, 'C', 0x2E), key(up | KC_CTRL, 'C', 0x2E)}},
        {"Ctrl with a dead key: the dead key is no command and starts no sequence",
         {Press(KEY_APOSTROPHE, XK_dead_acute, x11::kControlMask), Press(KEY_E, XK_e), Release(KEY_E, XK_e)},
         {key(down, 'e', 0x12), key(up, 'e', 0x12)}},
        {"AltGr types text",
         {Press(KEY_Q, XK_q, x11::kAltGrMask, XK_at), Release(KEY_Q, XK_q, x11::kAltGrMask)},
         {key(down, '@', 0x10), key(up, '@', 0x10)}},
        {"a dead key, then its letter: the letter's key types the composed character, its release too",
         {Press(KEY_APOSTROPHE, XK_dead_acute), Release(KEY_APOSTROPHE, XK_dead_acute), Press(KEY_E, XK_e),
          Release(KEY_E, XK_e), Press(KEY_E, XK_e)},
         {key(down, 0x82, 0x12), key(up, 0x82, 0x12), key(down, 'e', 0x12)}},
        {"a dead key, Shift, then its letter",
         {Press(KEY_APOSTROPHE, XK_dead_acute), Press(KEY_LEFTSHIFT, XK_Shift_L), Press(KEY_E, XK_e, shift, XK_E)},
         {[&] {
              InputEvent e = key(KC_VIRTUALKEY | KC_SCANCODE | KC_SHIFT, 0, 0x2A);
              e.vk = VK_SHIFT;
              return e;
          }(),
          key(down | KC_SHIFT, 0x90, 0x12)}},
        {"a dead key, then Space: the accent itself, from the space bar",
         {Press(KEY_APOSTROPHE, XK_dead_acute), Press(KEY_SPACE, XK_space), Release(KEY_SPACE, XK_space)},
         {key(down, '\'', 0x39), key(up, '\'', 0x39)}},
        {"the window lost the keyboard between a dead key and its letter",
         {Press(KEY_APOSTROPHE, XK_dead_acute), KeyEvent{}, Press(KEY_E, XK_e)},
         {key(down, 'e', 0x12)}},
        {"space is typed once", {Press(KEY_SPACE, XK_space)}, {[&] {
             InputEvent e = key(down | KC_VIRTUALKEY, ' ', 0x39);
             e.vk = VK_SPACE;
             return e;
         }()}},
        {"a letter beyond ASCII, in the code page's byte",
         {Press(KEY_2, XK_eacute), Release(KEY_2, XK_eacute)},
         {key(down, 0x82, 0x03), key(up, 0x82, 0x03)}},
        {"a Greek letter of the layout, in the code page",
         {Press(KEY_A, XK_a, 0x2000 /* the second group */, XK_Greek_alpha)},
         {key(down, 0xE0, 0x1E)}},
        {"characters the code page lacks are refused",
         {Press(KEY_E, XK_e, x11::kAltGrMask, XK_EuroSign), Press(KEY_A, XK_a, 0x2000, XK_Cyrillic_ef)},
         {},
         2},
        {"a composed character the code page lacks is refused",
         {Press(KEY_RIGHTCTRL, XK_Multi_key), Press(KEY_O, XK_o), Press(KEY_C, XK_c), Press(KEY_A, XK_a)},
         {key(down, 'a', 0x1E)},
         1},
        {"release of a key that typed nothing", {Release(KEY_Z, XK_z)}, {}},
        {"a dead key alone types nothing", {Press(KEY_EQUAL, XK_dead_acute)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        X11Input in(kCx, kCy);
        std::vector<InputEvent> got;
        for (const KeyEvent& k : c.keys) {
            if (k.keycode == 0)
                in.ReleaseAll();  // an empty event: the window lost the keyboard
            else
                in.Key(k, &got);
        }
        EXPECT_EQ(in.TakeRefused(), c.cRefused);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(Describe(got[i]), Describe(c.want[i])) << "event " << i;
            EXPECT_EQ(got[i].kind, InputKind::Key);
        }
    }
}

// The mouse: X's y runs down from the top, PM's up from the bottom; points
// beyond the screen count as its edge. X's middle button is 2 and its right
// one 3, PM's the other way round; the wheel is not a button to PM.
TEST(X11Mouse, PositionsAndButtons) {
    struct Case {
        unsigned button;  // 0: a motion
        bool down;
        int x, y;
        bool given;
        InputKind kind;
        int pmButton;
        LONG px, py;
    } const cases[] = {
        {0, false, 0, 0, true, InputKind::MouseMove, 0, 0, kCy - 1},
        {0, false, kCx - 1, kCy - 1, true, InputKind::MouseMove, 0, kCx - 1, 0},
        {0, false, -5, kCy + 9, true, InputKind::MouseMove, 0, 0, 0},
        {1, true, 10, 20, true, InputKind::ButtonDown, 1, 10, kCy - 21},
        {1, false, 10, 20, true, InputKind::ButtonUp, 1, 10, kCy - 21},
        {3, true, 300, 400, true, InputKind::ButtonDown, 2, 300, kCy - 401},
        {2, false, 700, 100, true, InputKind::ButtonUp, 3, kCx - 1, kCy - 101},
        {4, true, 10, 10, false, InputKind::ButtonDown, 0, 0, 0},
        {8, true, 10, 10, false, InputKind::ButtonDown, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " at " << c.x << "," << c.y);
        X11Input in(kCx, kCy);
        std::vector<InputEvent> got;
        const bool given = c.button ? in.Button(c.button, c.down, c.x, c.y, &got) : in.Motion(c.x, c.y, &got);
        EXPECT_EQ(given, c.given);
        ASSERT_EQ(got.size(), c.given ? 1u : 0u);
        if (!c.given) continue;
        EXPECT_EQ(got[0].kind, c.kind);
        if (c.kind != InputKind::MouseMove) {
            EXPECT_EQ(got[0].button, c.pmButton);
        }
        EXPECT_EQ(got[0].ptl.x, c.px);
        EXPECT_EQ(got[0].ptl.y, c.py);
    }
}

}  // namespace
