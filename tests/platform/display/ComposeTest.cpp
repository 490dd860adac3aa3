// Dead keys and the Compose key by the locale's compose table, as both host
// windows type them: each key's keysym fed in, the text it types given back.
#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <fstream>
#include <string>
#include <vector>

#include "display/Compose.h"
#include "platform/wp/host/HostTestSupport.h"

namespace {

using pm::display::Compose;

// One key pressed: a keysym that types (fed as text) or a named key (Space,
// Enter, Shift: fed as one), and what it gives.
struct Step {
    uint32_t keysym;
    bool named = false;
    std::string text;    // what it types
    bool taken = false;  // a named key that the sequence took
};

void Press(Compose& compose, const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(testing::Message() << "key " << i);
        if (s.named) {
            const std::optional<std::string> got = compose.FeedNamed(s.keysym);
            EXPECT_EQ(got.has_value(), s.taken);
            EXPECT_EQ(got.value_or(""), s.text);
        } else {
            EXPECT_EQ(compose.Feed(s.keysym), s.text);
        }
    }
}

Step Key(uint32_t keysym, std::string text) { return Step{keysym, false, std::move(text), false}; }
Step Named(uint32_t keysym, bool taken = false, std::string text = "") {
    return Step{keysym, true, std::move(text), taken};
}

TEST(Compose, TheLocalesTableComposesAndOtherKeysTypeTheirOwnCharacter) {
    pm::test::Env env;
    env.Set("LC_ALL", "C.UTF-8");  // the table of the UTF-8 locales
    env.Set("XCOMPOSEFILE", std::nullopt);
    env.Set("HOME", "/nonexistent");  // no ~/.XCompose of the user running the tests
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } const cases[] = {
        {"letters", {Key(XKB_KEY_a, "a"), Key(XKB_KEY_A, "A"), Key(XKB_KEY_backslash, "\\")}},
        {"a letter of the layout beyond ASCII", {Key(XKB_KEY_eacute, "\u00e9")}},
        {"a letter of a legacy keysym table", {Key(XKB_KEY_Greek_alpha, "\u03b1")}},
        {"a dead key, then its letter", {Key(XKB_KEY_dead_acute, ""), Key(XKB_KEY_e, "\u00e9"), Key(XKB_KEY_e, "e")}},
        {"dead grave and circumflex",
         {Key(XKB_KEY_dead_grave, ""), Key(XKB_KEY_a, "\u00e0"), Key(XKB_KEY_dead_circumflex, ""),
          Key(XKB_KEY_o, "\u00f4")}},
        {"the Compose key and two letters", {Key(XKB_KEY_Multi_key, ""), Key(XKB_KEY_a, ""), Key(XKB_KEY_e, "\u00e6")}},
        {"a letter the accent does not take: both are dropped, the next key types",
         {Key(XKB_KEY_dead_acute, ""), Key(XKB_KEY_q, ""), Key(XKB_KEY_q, "q")}},
        {"Space after a dead key types the accent itself",
         {Key(XKB_KEY_dead_acute, ""), Named(XKB_KEY_space, true, "'"), Named(XKB_KEY_space)}},
        {"Shift between a dead key and its letter leaves the sequence",
         {Key(XKB_KEY_dead_acute, ""), Named(XKB_KEY_Shift_L), Key(XKB_KEY_E, "\u00c9")}},
        {"another named key cancels the sequence and is itself",
         {Key(XKB_KEY_dead_acute, ""), Named(XKB_KEY_Return), Key(XKB_KEY_e, "e")}},
        {"named keys without a sequence are themselves", {Named(XKB_KEY_space), Named(XKB_KEY_BackSpace)}},
        {"a keysym without a character types nothing", {Key(XKB_KEY_F1, "")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Compose compose;
        Press(compose, c.steps);
    }
}

// The table is read at the first key that types, not before (named keys
// need none), and Reset forgets a dead key waiting.
TEST(Compose, TheTableIsReadAtTheFirstTypedKeyAndResetForgetsADeadKey) {
    pm::test::Env env;
    env.Set("LC_ALL", "C.UTF-8");
    Compose compose;
    EXPECT_EQ(compose.FeedNamed(XKB_KEY_Return), std::nullopt);
    EXPECT_FALSE(compose.HasTable());
    EXPECT_EQ(compose.Feed(XKB_KEY_dead_acute), "");
    EXPECT_TRUE(compose.HasTable());
    EXPECT_TRUE(compose.Composing());
    compose.Reset();
    EXPECT_FALSE(compose.Composing());
    EXPECT_EQ(compose.Feed(XKB_KEY_e), "e");
}

// The user's own compose file replaces the locale's, and a sequence may
// give a word.
TEST(Compose, TheUsersComposeFileIsRead) {
    pm::test::TempDir dir;
    const std::string file = (dir.Root() / "Compose").string();
    std::ofstream(file) << "<Multi_key> <t> <t> : \"\u00e9t\u00e9\"\n";
    pm::test::Env env;
    env.Set("LC_ALL", "C.UTF-8");
    env.Set("XCOMPOSEFILE", file);
    Compose compose;
    Press(compose, {Key(XKB_KEY_Multi_key, ""), Key(XKB_KEY_t, ""), Key(XKB_KEY_t, "\u00e9t\u00e9"),
                    // The locale's sequences are not in it.
                    Key(XKB_KEY_dead_acute, ""), Key(XKB_KEY_e, "e")});
}

// A locale without a table: dead keys type nothing, letters still type.
TEST(Compose, ALocaleWithoutATableStillTypesLetters) {
    pm::test::Env env;
    env.Set("LC_ALL", "xx_XX.UTF-8");
    env.Set("XCOMPOSEFILE", std::nullopt);
    env.Set("HOME", "/nonexistent");
    Compose compose;
    Press(compose, {Key(XKB_KEY_a, "a"), Key(XKB_KEY_dead_acute, ""), Key(XKB_KEY_e, "e")});
    EXPECT_FALSE(compose.HasTable());
    EXPECT_EQ(compose.FeedNamed(XKB_KEY_space), std::nullopt);
}

// Without libxkbcommon a keysym's character comes from its number: Latin-1,
// and the keysyms that name a Unicode character.
TEST(Compose, TheCharacterOfAKeysymWithoutTheLibrary) {
    struct Case {
        uint32_t keysym, want;
    } const cases[] = {
        {XKB_KEY_a, 'a'},
        {XKB_KEY_asciitilde, '~'},
        {XKB_KEY_nobreakspace, 0xA0},
        {XKB_KEY_ydiaeresis, 0xFF},
        {0x01000394, 0x394},
        {0x0110FFFF, 0x10FFFF},
        {XKB_KEY_dead_acute, 0},
        {XKB_KEY_Return, 0},
        {XKB_KEY_Greek_alpha, 0},
        {0x1F, 0},
        {0x7F, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pm::display::CharOfKeysym(c.keysym), c.want) << std::hex << c.keysym;
}

}  // namespace
