// The Wayland window's keys, without a compositor: the keymap a compositor
// sends (made here by xkbcommon from layout names), key codes in, PM key
// events out, by the same rules and table as the X11 window.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/TypedText.h"
#include "display/wayland/WaylandKeyboard.h"
#include "os2.h"
#include "platform/wp/host/HostTestSupport.h"

namespace {

using pm::display::InputEvent;
using pm::display::wayland::WaylandKeyboard;

// A keyboard with the given layout, as a compositor would set it up.
class Keyboard {
public:
    explicit Keyboard(const char* layout) {
        std::string error;
        loaded_ = WaylandKeyboard::Load(&error);
        context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        const xkb_rule_names names = {"evdev", "pc105", layout, "", ""};
        keymap_ = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (!keymap_) return;
        char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
        // As the compositor sends it: with its closing NUL.
        ready_ = loaded_ && keyboard_.SetKeymap(text, std::strlen(text) + 1);
        free(text);
    }
    ~Keyboard() {
        if (keymap_) xkb_keymap_unref(keymap_);
        xkb_context_unref(context_);
    }
    bool Ready() const { return ready_; }
    // Holds (depressed) or locks the named modifiers, as wl_keyboard.modifiers says.
    void Modifiers(const std::vector<const char*>& held, const std::vector<const char*>& locked = {}) {
        keyboard_.SetModifiers(Mask(held), 0, Mask(locked), 0);
    }
    std::vector<InputEvent> Key(uint32_t code, bool down) {
        std::vector<InputEvent> out;
        keyboard_.Key(code, down, &out);
        return out;
    }
    size_t TakeRefused() { return keyboard_.TakeRefused(); }
    void LoseFocus() { keyboard_.ReleaseAll(); }

private:
    xkb_mod_mask_t Mask(const std::vector<const char*>& names) const {
        xkb_mod_mask_t mask = 0;
        for (const char* name : names) mask |= 1u << xkb_keymap_mod_get_index(keymap_, name);
        return mask;
    }
    bool loaded_ = false, ready_ = false;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    WaylandKeyboard keyboard_;
};

struct Press {
    const char* layout;
    uint32_t code;
    std::vector<const char*> held, locked;
    USHORT vk, chr;
    UCHAR scan;
    USHORT flags;  // the KC_ flags besides KC_CHAR, KC_VIRTUALKEY and KC_SCANCODE
};

// clang-format off
const Press kPresses[] = {
    {"us", KEY_A, {}, {}, 0, 'a', 0x1E, 0},
    {"us", KEY_A, {XKB_MOD_NAME_SHIFT}, {}, 0, 'A', 0x1E, KC_SHIFT},
    {"us", KEY_A, {XKB_MOD_NAME_CAPS}, {}, 0, 'A', 0x1E, 0},
    {"us", KEY_1, {XKB_MOD_NAME_SHIFT}, {}, 0, '!', 0x02, KC_SHIFT},
    // Ctrl or Alt: the key itself, in lower case unless shifted.
    {"us", KEY_C, {XKB_MOD_NAME_CTRL}, {}, 0, 'c', 0x2E, KC_CTRL},
    {"us", KEY_O, {XKB_MOD_NAME_ALT}, {}, 0, 'o', 0x18, KC_ALT},
    {"us", KEY_O, {XKB_MOD_NAME_ALT, XKB_MOD_NAME_SHIFT}, {}, 0, 'O', 0x18, KC_ALT | KC_SHIFT},
    // Named keys are virtual keys, whatever is held.
    {"us", KEY_ENTER, {}, {}, VK_NEWLINE, 0x0D, 0x1C, 0},
    {"us", KEY_KPENTER, {}, {}, VK_ENTER, 0x0D, 0x5A, 0},
    {"us", KEY_TAB, {}, {}, VK_TAB, 0x09, 0x0F, 0},
    {"us", KEY_TAB, {XKB_MOD_NAME_SHIFT}, {}, VK_BACKTAB, 0, 0x0F, KC_SHIFT},
    {"us", KEY_SPACE, {}, {}, VK_SPACE, ' ', 0x39, 0},
    {"us", KEY_UP, {}, {}, VK_UP, 0, 0x61, 0},
    {"us", KEY_F10, {}, {}, VK_F10, 0, 0x44, 0},
    {"us", KEY_HOME, {XKB_MOD_NAME_SHIFT}, {}, VK_HOME, 0, 0x60, KC_SHIFT},
    {"us", KEY_RIGHTALT, {}, {}, VK_ALTGRAF, 0, 0x5E, 0},
    {"us", KEY_LEFTSHIFT, {}, {}, VK_SHIFT, 0, 0x2A, 0},
    // The context-menu key: its scan code alone.
    {"us", KEY_COMPOSE, {}, {}, 0, 0, 0x5D, 0},
    // The keypad types digits with Num Lock on.
    {"us", KEY_KP7, {}, {"Mod2"}, 0, '7', 0x47, 0},
    // AltGr types characters; it is no command.
    {"de", KEY_Q, {"Mod5"}, {}, 0, '@', 0x10, 0},
    {"de", KEY_Z, {}, {}, 0, 'y', 0x2C, 0},
};
// clang-format on

TEST(WaylandKeyboard, KeysBecomeThePmEventsOfTheSdlWindow) {
    for (const Press& p : kPresses) {
        Keyboard kb(p.layout);
        ASSERT_TRUE(kb.Ready()) << "no keymap for " << p.layout << " (xkb-data)";
        kb.Modifiers(p.held, p.locked);
        const std::vector<InputEvent> down = kb.Key(p.code, true);
        SCOPED_TRACE(std::string(p.layout) + " key " + std::to_string(p.code));
        ASSERT_EQ(down.size(), 1u);
        EXPECT_EQ(down[0].vk, p.vk);
        EXPECT_EQ(down[0].chr, p.chr);
        EXPECT_EQ(down[0].scan, p.scan);
        USHORT fs = p.flags | KC_SCANCODE;
        if (p.chr) fs |= KC_CHAR;
        if (p.vk) fs |= KC_VIRTUALKEY;
        EXPECT_EQ(down[0].fs, fs);
    }
}

TEST(WaylandKeyboard, ReleaseSaysTheCharacterItsPressTyped) {
    Keyboard us("us");
    ASSERT_TRUE(us.Ready());
    us.Modifiers({XKB_MOD_NAME_SHIFT});
    ASSERT_EQ(us.Key(KEY_B, true).size(), 1u);
    // Shift let go first: the release is still the capital that was typed.
    us.Modifiers({});
    const std::vector<InputEvent> up = us.Key(KEY_B, false);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].chr, 'B');
    EXPECT_EQ(up[0].fs, KC_CHAR | KC_SCANCODE | KC_KEYUP | KC_PREVDOWN);
    // Once released, a second release says nothing.
    EXPECT_TRUE(us.Key(KEY_B, false).empty());
    // A key with no character and no virtual key gives nothing.
    EXPECT_TRUE(us.Key(KEY_MUTE, true).empty());
    EXPECT_EQ(us.TakeRefused(), 0u);
}

TEST(WaylandKeyboard, TextIsTypedInTheCodePageAndWhatItLacksIsRefused) {
    // The German ü is a character of the code page, as the X11 window types it.
    Keyboard de("de");
    ASSERT_TRUE(de.Ready());
    const pm::display::TypedText u = pm::display::TypedTextToCodePage("\u00fc");
    ASSERT_EQ(u.chars.size(), 1u);
    const std::vector<InputEvent> down = de.Key(KEY_LEFTBRACE, true);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].chr, static_cast<unsigned char>(u.chars[0]));
    EXPECT_EQ(de.Key(KEY_LEFTBRACE, false).size(), 1u);
    EXPECT_EQ(de.TakeRefused(), 0u);
    // The Cyrillic ef is not: nothing is typed, and it is counted once.
    Keyboard ru("ru");
    ASSERT_TRUE(ru.Ready());
    EXPECT_TRUE(ru.Key(KEY_A, true).empty());
    EXPECT_TRUE(ru.Key(KEY_A, false).empty());
    EXPECT_EQ(ru.TakeRefused(), 1u);
    EXPECT_EQ(ru.TakeRefused(), 0u);
}

TEST(WaylandKeyboard, ADeadKeyAndTheLetterAfterItTypeOneCharacter) {
    pm::test::Env env;
    env.Set("LC_ALL", "en_US.UTF-8");  // the locale's compose table
    Keyboard de("de");
    ASSERT_TRUE(de.Ready());
    // The German layout's acute accent, a dead key: nothing typed by itself.
    EXPECT_TRUE(de.Key(KEY_EQUAL, true).empty());
    EXPECT_TRUE(de.Key(KEY_EQUAL, false).empty());
    const pm::display::TypedText acute = pm::display::TypedTextToCodePage("\u00e9");
    ASSERT_EQ(acute.chars.size(), 1u);
    const std::vector<InputEvent> e = de.Key(KEY_E, true);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].chr, static_cast<unsigned char>(acute.chars[0]));
    const std::vector<InputEvent> up = de.Key(KEY_E, false);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].chr, e[0].chr);
    // The next e is a plain one.
    const std::vector<InputEvent> plain = de.Key(KEY_E, true);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].chr, 'e');
}

// Space after a dead key types the accent itself, from the space bar; a
// dead key waiting when the window loses the keyboard is forgotten.
TEST(WaylandKeyboard, SpaceAfterADeadKeyAndTheFocusLostBetweenADeadKeyAndItsLetter) {
    pm::test::Env env;
    env.Set("LC_ALL", "en_US.UTF-8");
    env.Set("XCOMPOSEFILE", std::nullopt);
    env.Set("HOME", "/nonexistent");
    Keyboard de("de");
    ASSERT_TRUE(de.Ready());
    EXPECT_TRUE(de.Key(KEY_EQUAL, true).empty());
    const std::vector<InputEvent> space = de.Key(KEY_SPACE, true);
    ASSERT_EQ(space.size(), 1u);
    EXPECT_EQ(space[0].chr, '\'');
    EXPECT_EQ(space[0].vk, 0);
    const std::vector<InputEvent> spaceUp = de.Key(KEY_SPACE, false);
    ASSERT_EQ(spaceUp.size(), 1u);
    EXPECT_EQ(spaceUp[0].chr, '\'');
    EXPECT_TRUE(de.Key(KEY_EQUAL, true).empty());
    de.LoseFocus();
    const std::vector<InputEvent> e = de.Key(KEY_E, true);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].chr, 'e');
}

TEST(WaylandKeyboard, AKeymapThatIsNotOneIsRefused) {
    std::string error;
    ASSERT_TRUE(WaylandKeyboard::Load(&error)) << error;
    WaylandKeyboard kb;
    const char junk[] = "xkb_keymap { not a keymap";
    EXPECT_FALSE(kb.SetKeymap(junk, sizeof junk));
    EXPECT_FALSE(kb.HasKeymap());
    std::vector<InputEvent> out;
    kb.Key(KEY_A, true, &out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
