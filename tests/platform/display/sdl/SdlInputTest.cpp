// The host window's events as PM input: keys, text, the mouse and the
// window's own events, checked against what the driver's keyboard gives
// for the same keys, so both input paths agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/SdlInput.h"
#include "driver/Keys.h"
#include "pmwin.h"

namespace {

using pm::display::SdlInput;
using pm::win::InputEvent;
using pm::win::InputKind;

// The screen size given to each SdlInput here. The mouse cases depend on it, since y is turned
// over within kCy and points outside are moved to the edge.
constexpr int kCx = 640, kCy = 480;

// The modifiers travel in the event itself, so a case can hold Shift or Alt without first feeding
// a press of that key. Fields not set here stay zero, the repeat count among them.
SDL_Event KeyEv(bool down, SDL_Keycode sym, SDL_Scancode sc, Uint16 mod = KMOD_NONE) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.sym = sym;
    ev.key.keysym.scancode = sc;
    ev.key.keysym.mod = mod;
    return ev;
}

// SDL's text event holds a small fixed array of UTF-8, so snprintf cuts a longer text to fit and
// keeps the closing zero.
SDL_Event TextEv(const char* text) {
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    std::snprintf(ev.text.text, sizeof ev.text.text, "%s", text);
    return ev;
}

// Kind, button and point are left out, so a test that compares two descriptions has to check the
// kind separately.
std::string Describe(const InputEvent& e) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "fs=%04x chr=%02x vk=%02x scan=%02x", e.fs, e.chr, e.vk, e.scan);
    return buf;
}

// All events pass through one translator in order, because a character takes its scan code from
// the press before it and a release repeats the character typed. Translate appends to the list,
// and its returned action is dropped here.
std::vector<InputEvent> Feed(SdlInput& in, const std::vector<SDL_Event>& events) {
    std::vector<InputEvent> out;
    for (const SDL_Event& ev : events) in.Translate(ev, &out);
    return out;
}

// Named keys: the press and release give the same fields the driver's
// keyboard gives for that name (vk, chr, scan, up flag).
TEST(SdlKeys, NamedKeysMatchTheDriversKeyboard) {
    // clang-format off
    struct Case {
        // The name is also what the driver's KeyEvents is asked for, so it must be one the driver
        // knows.
        const char* name;
        SDL_Keycode sym;
        SDL_Scancode sc;
    } const cases[] = {
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN},     {"PadEnter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER},
        {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE},       {"Tab", SDLK_TAB, SDL_SCANCODE_TAB},
        {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE},       {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE},
        {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE},    {"Insert", SDLK_INSERT, SDL_SCANCODE_INSERT},
        {"Home", SDLK_HOME, SDL_SCANCODE_HOME},          {"End", SDLK_END, SDL_SCANCODE_END},
        {"PageUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP},    {"PageDown", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN},
        {"Up", SDLK_UP, SDL_SCANCODE_UP},                {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN},
        {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT},          {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT},
        {"F1", SDLK_F1, SDL_SCANCODE_F1},                {"F10", SDLK_F10, SDL_SCANCODE_F10},
        {"F11", SDLK_F11, SDL_SCANCODE_F11},             {"F12", SDLK_F12, SDL_SCANCODE_F12},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<InputEvent> want;
        std::string error;
        ASSERT_TRUE(pm::driver::KeyEvents(c.name, &want, &error)) << error;
        // The driver gives a press and then a release, the same order in which the host events are
        // fed below.
        ASSERT_EQ(want.size(), 2u);
        // A new translator for each case, so no key remembered from the one before can change the
        // result.
        SdlInput in(kCx, kCy);
        const std::vector<InputEvent> got = Feed(in, {KeyEv(true, c.sym, c.sc), KeyEv(false, c.sym, c.sc)});
        ASSERT_EQ(got.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(got[i].kind, InputKind::Key);
            EXPECT_EQ(got[i].vk, want[i].vk) << Describe(got[i]);
            EXPECT_EQ(got[i].chr, want[i].chr) << Describe(got[i]);
            EXPECT_EQ(got[i].scan, want[i].scan) << Describe(got[i]);
            // Only the up flag is compared with the driver's; the other flags of fs are not held
            // to be equal. The press is checked for its key flags after the loop.
            EXPECT_EQ(got[i].fs & KC_KEYUP, want[i].fs & KC_KEYUP) << Describe(got[i]);
        }
        EXPECT_EQ(got[0].fs & (KC_VIRTUALKEY | KC_SCANCODE), KC_VIRTUALKEY | KC_SCANCODE) << Describe(got[0]);
    }
}

// Modifier keys, Shift+Tab and the context-menu key: what each press gives,
// with the KC_* flags of the modifiers held.
TEST(SdlKeys, ModifiersAndSpecialKeys) {
    // Only the press is fed. A modifier's own press already carries its bit in mod, so left Shift
    // is expected with KC_SHIFT set. Shift turns Tab into VK_BACKTAB without a character, while
    // Ctrl+Enter becomes VK_NEWLINE and keeps 0x0D. The context-menu key has neither a virtual key
    // nor a character, so its scan code alone tells it apart.
    struct Case {
        const char* what;
        SDL_Keycode sym;
        SDL_Scancode sc;
        Uint16 mod;
        USHORT vk, chr;
        UCHAR scan;
        USHORT fs;  // expected KC_* flags of the press
    } const cases[] = {
        {"left shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, VK_SHIFT, 0, 0x2A,
         KC_VIRTUALKEY | KC_SCANCODE | KC_SHIFT},
        {"right shift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, VK_SHIFT, 0, 0x36,
         KC_VIRTUALKEY | KC_SCANCODE | KC_SHIFT},
        {"ctrl", SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, VK_CTRL, 0, 0x1D, KC_VIRTUALKEY | KC_SCANCODE | KC_CTRL},
        {"alt", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, VK_ALT, 0, 0x38, KC_VIRTUALKEY | KC_SCANCODE | KC_ALT},
        {"shift+tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, VK_BACKTAB, 0, 0x0F,
         KC_VIRTUALKEY | KC_SCANCODE | KC_SHIFT},
        {"shift+F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_LSHIFT, VK_F10, 0, 0x44, KC_VIRTUALKEY | KC_SCANCODE | KC_SHIFT},
        {"ctrl+enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RCTRL, VK_NEWLINE, 0x0D, 0x1C,
         KC_CHAR | KC_VIRTUALKEY | KC_SCANCODE | KC_CTRL},
        {"context-menu key", SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, KMOD_NONE, 0, 0, pm::win::kScanContextMenu,
         KC_SCANCODE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SdlInput in(kCx, kCy);
        const std::vector<InputEvent> got = Feed(in, {KeyEv(true, c.sym, c.sc, c.mod)});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].vk, c.vk) << Describe(got[0]);
        EXPECT_EQ(got[0].chr, c.chr) << Describe(got[0]);
        EXPECT_EQ(got[0].scan, c.scan) << Describe(got[0]);
        // The flags are compared whole, so a stray KC_CHAR on a key without a character fails the
        // case as well.
        EXPECT_EQ(got[0].fs, c.fs) << Describe(got[0]);
    }
}

// Typing: the character comes from the text event, turned into the code
// page, the scan code from the key press before it, and the key's release
// repeats the character. With Alt or Ctrl the key itself is the character and
// the text is not typed again. A character the code page lacks is refused.
TEST(SdlKeys, CharactersFromTextAndFromCommandKeys) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        std::vector<InputEvent> want;  // kind Key; fs as expected exactly
        // Counted over all events of the case. The euro sign and the lone byte E2, an incomplete
        // UTF-8 sequence, count one each and make 2.
        size_t cRefused = 0;           // characters the code page lacks
    };
    // Builds an expected event. The virtual key keeps its default, which the comparison reads too,
    // so a case that wants one sets it afterwards.
    auto key = [](USHORT fs, USHORT chr, UCHAR scan) {
        InputEvent e;
        e.kind = InputKind::Key;
        e.fs = fs;
        e.chr = chr;
        e.scan = scan;
        return e;
    };
    // A release also carries KC_PREVDOWN, since the key was down before it.
    const USHORT down = KC_CHAR | KC_SCANCODE, up = KC_CHAR | KC_SCANCODE | KC_KEYUP | KC_PREVDOWN;
    // Text that no key press came before has scan code 0 and gets its release at once, so "xy"
    // makes four events. Ctrl+Shift+C has no text event: the key and Shift give 'C', and the
    // release repeats 'C' although Shift is already up, with KC_CTRL alone. Left Alt takes the
    // character from the key and swallows the text, but right Alt is AltGr, so there the '@' of
    // the text counts and not the 'q' of the key.
    const Case cases[] = {
        {"a",
         {KeyEv(true, 'a', SDL_SCANCODE_A), TextEv("a"), KeyEv(false, 'a', SDL_SCANCODE_A)},
         {key(down, 'a', 0x1E), key(up, 'a', 0x1E)}},
        {"shifted A",
         {KeyEv(true, 'a', SDL_SCANCODE_A, KMOD_LSHIFT), TextEv("A"), KeyEv(false, 'a', SDL_SCANCODE_A, KMOD_LSHIFT)},
         {key(down | KC_SHIFT, 'A', 0x1E), key(up | KC_SHIFT, 'A', 0x1E)}},
        {"backslash",
         {KeyEv(true, '\\', SDL_SCANCODE_BACKSLASH), TextEv("\\"), KeyEv(false, '\\', SDL_SCANCODE_BACKSLASH)},
         {key(down, '\\', 0x2B), key(up, '\\', 0x2B)}},
        {"Alt+O",
         {KeyEv(true, 'o', SDL_SCANCODE_O, KMOD_LALT), TextEv("o"), KeyEv(false, 'o', SDL_SCANCODE_O, KMOD_LALT)},
         {key(down | KC_ALT, 'o', 0x18), key(up | KC_ALT, 'o', 0x18)}},
        {"Ctrl+Shift+C",
         {KeyEv(true, 'c', SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT), KeyEv(false, 'c', SDL_SCANCODE_C, KMOD_LCTRL)},
         {key(down | KC_CTRL | KC_SHIFT, 'C', 0x2E), key(up | KC_CTRL, 'C', 0x2E)}},
        {"AltGr types text",
         {KeyEv(true, 'q', SDL_SCANCODE_Q, KMOD_RALT), TextEv("@"), KeyEv(false, 'q', SDL_SCANCODE_Q, KMOD_RALT)},
         {key(down | KC_ALT, '@', 0x10), key(up | KC_ALT, '@', 0x10)}},
        {"text without a key press",
         {TextEv("xy")},
         {key(KC_CHAR, 'x', 0), key(KC_CHAR | KC_KEYUP | KC_PREVDOWN, 'x', 0), key(KC_CHAR, 'y', 0),
          key(KC_CHAR | KC_KEYUP | KC_PREVDOWN, 'y', 0)}},
        {"space is typed once", {KeyEv(true, ' ', SDL_SCANCODE_SPACE), TextEv(" ")}, {[&] {
             // Space is a virtual key and a character in one, and its press gives both. The text
             // event that follows must add nothing, so a single event is expected.
             InputEvent e = key(down | KC_VIRTUALKEY, ' ', 0x39);
             e.vk = VK_SPACE;
             return e;
         }()}},
        {"a letter beyond ASCII, in the code page's byte",
         {KeyEv(true, 0xE9, SDL_SCANCODE_2), TextEv("\xC3\xA9"), KeyEv(false, 0xE9, SDL_SCANCODE_2)},
         {key(down, 0x82, 0x03), key(up, 0x82, 0x03)}},
        {"a composition of several letters",
         {TextEv("\xC3\xA9t\xC3\xA9")},
         {key(KC_CHAR, 0x82, 0), key(KC_CHAR | KC_KEYUP | KC_PREVDOWN, 0x82, 0), key(KC_CHAR, 't', 0),
          key(KC_CHAR | KC_KEYUP | KC_PREVDOWN, 't', 0), key(KC_CHAR, 0x82, 0),
          key(KC_CHAR | KC_KEYUP | KC_PREVDOWN, 0x82, 0)}},
        {"characters the code page lacks are refused", {TextEv("\xE2\x82\xAC"), TextEv("\xE2")}, {}, 2},
        {"a refused character among typed ones",
         {TextEv("\xC3\xBC\xE2\x82\xAC")},
         {key(KC_CHAR, 0x81, 0), key(KC_CHAR | KC_KEYUP | KC_PREVDOWN, 0x81, 0)},
         1},
        {"release of a key that typed nothing", {KeyEv(false, 'z', SDL_SCANCODE_Z)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SdlInput in(kCx, kCy);
        const std::vector<InputEvent> got = Feed(in, c.events);
        // Checked before the event list, so a wrong count is reported even when the sizes differ
        // and the assertion below ends the test. For the u umlaut followed by the euro sign it is
        // 1, with a press and release of 0x81 still typed.
        EXPECT_EQ(in.TakeRefused(), c.cRefused);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // Comparing the descriptions checks flags, character, virtual key and scan code in one
            // go, and a failure prints both sides in full.
            EXPECT_EQ(Describe(got[i]), Describe(c.want[i])) << "event " << i;
            EXPECT_EQ(got[i].kind, InputKind::Key);
        }
    }
}

// The mouse: SDL's y runs down from the top, PM's up from the bottom; points
// beyond the screen (a scaled window's margins) count as its edge.
TEST(SdlMouse, PositionsAndButtons) {
    struct Case {
        Uint32 type;
        Uint8 button;
        int x, y;
        InputKind kind;
        // SDL counts the middle button as 2 and the right one as 3, PM the other way round, so the
        // two must be swapped. Motion rows hold a 1 that is not checked.
        int pmButton;
        // The expected y is kCy - 1 - y: 20 from the top becomes 459, written kCy - 21. Points
        // outside are first brought to the edge, so x 700 becomes 639, and (-5, 489) ends at (0,
        // 0), the bottom left corner.
        LONG px, py;
    } const cases[] = {
        {SDL_MOUSEMOTION, 0, 0, 0, InputKind::MouseMove, 1, 0, kCy - 1},
        {SDL_MOUSEMOTION, 0, kCx - 1, kCy - 1, InputKind::MouseMove, 1, kCx - 1, 0},
        {SDL_MOUSEMOTION, 0, -5, kCy + 9, InputKind::MouseMove, 1, 0, 0},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20, InputKind::ButtonDown, 1, 10, kCy - 21},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20, InputKind::ButtonUp, 1, 10, kCy - 21},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 300, 400, InputKind::ButtonDown, 2, 300, kCy - 401},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 700, 100, InputKind::ButtonUp, 3, kCx - 1, kCy - 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.x << "," << c.y);
        SDL_Event ev{};
        ev.type = c.type;
        // SDL_Event is a union, so only the member that belongs to the type may be filled; motion
        // and button keep x and y in structures of their own.
        if (c.type == SDL_MOUSEMOTION) {
            ev.motion.x = c.x;
            ev.motion.y = c.y;
        } else {
            ev.button.button = c.button;
            ev.button.x = c.x;
            ev.button.y = c.y;
        }
        SdlInput in(kCx, kCy);
        std::vector<InputEvent> got;
        EXPECT_EQ(in.Translate(ev, &got), SdlInput::Action::Input);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, c.kind);
        // A move has no button of its own, so the field is compared for presses and releases only.
        if (c.kind != InputKind::MouseMove) {
            EXPECT_EQ(got[0].button, c.pmButton);
        }
        EXPECT_EQ(got[0].ptl.x, c.px);
        EXPECT_EQ(got[0].ptl.y, c.py);
    }
}

// The window's own events: closing it, and getting its picture back.
TEST(SdlWindow, CloseRedrawAndIgnored) {
    // SDL sends all window changes under one event type and tells them apart by this second code,
    // so the translator has to look at both.
    auto window = [](Uint8 what) {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.event = what;
        return ev;
    };
    // SDL_QUIT names no window, for it asks the whole program to end; it must lead to the same
    // Close action as the window's close button.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // PM has messages for three mouse buttons, so a press of the fourth is ignored and not passed
    // on as one of them.
    SDL_Event x1{};
    x1.type = SDL_MOUSEBUTTONDOWN;
    x1.button.button = SDL_BUTTON_X1;
    struct Case {
        const char* what;
        SDL_Event ev;
        SdlInput::Action action;
    } const cases[] = {
        {"close button", window(SDL_WINDOWEVENT_CLOSE), SdlInput::Action::Close},
        {"quit", quit, SdlInput::Action::Close},
        {"exposed", window(SDL_WINDOWEVENT_EXPOSED), SdlInput::Action::Redraw},
        {"resized", window(SDL_WINDOWEVENT_SIZE_CHANGED), SdlInput::Action::Redraw},
        {"mouse entered", window(SDL_WINDOWEVENT_ENTER), SdlInput::Action::None},
        {"fourth button", x1, SdlInput::Action::None},
    };
    for (const Case& c : cases) {
        SdlInput in(kCx, kCy);
        std::vector<InputEvent> got;
        EXPECT_EQ(in.Translate(c.ev, &got), c.action) << c.what;
        // Close and Redraw are told by the returned action alone. An input event added beside them
        // would reach the program as a key or mouse action nobody made.
        EXPECT_TRUE(got.empty()) << c.what;
    }
}

}  // namespace
