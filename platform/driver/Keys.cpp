/*
 * Turns a key name such as "ctrl+shift+a", or a single character, into press and release events;
 * posting them is left to the caller. KeyEvents takes modifiers off the front, looks the remainder
 * up among the named keys and otherwise hands one printable character to CharEvents. The finished
 * list presses the modifiers as written, then the key, then releases the modifiers in reverse. All
 * lookups depend on tables closed by a null name.
 */
#include "driver/Keys.h"

#include <cctype>

#include "pmwin.h"

namespace pm::driver {
namespace {

// A chr of 0 marks a key that yields no character, such as an arrow or a function key.
struct NamedKey {
    const char* name;
    USHORT vk;
    USHORT chr;
    UCHAR scan;
};

// Scan codes of a PC keyboard (set 1).
// clang-format off
const NamedKey kKeys[] = {
    {"enter", VK_NEWLINE, 0x0D, 0x1C},  {"padenter", VK_ENTER, 0x0D, 0x5A}, {"esc", VK_ESC, 0x1B, 0x01},
    {"escape", VK_ESC, 0x1B, 0x01},     {"tab", VK_TAB, 0x09, 0x0F},        {"backtab", VK_BACKTAB, 0, 0x0F},
    {"space", VK_SPACE, ' ', 0x39},     {"backspace", VK_BACKSPACE, 0x08, 0x0E},
    {"delete", VK_DELETE, 0, 0x69},     {"insert", VK_INSERT, 0, 0x68},     {"home", VK_HOME, 0, 0x60},
    {"end", VK_END, 0, 0x65},           {"pageup", VK_PAGEUP, 0, 0x62},     {"pagedown", VK_PAGEDOWN, 0, 0x67},
    {"up", VK_UP, 0, 0x61},             {"down", VK_DOWN, 0, 0x66},         {"left", VK_LEFT, 0, 0x63},
    {"right", VK_RIGHT, 0, 0x64},       {"f1", VK_F1, 0, 0x3B},             {"f2", VK_F2, 0, 0x3C},
    {"f3", VK_F3, 0, 0x3D},             {"f4", VK_F4, 0, 0x3E},             {"f5", VK_F5, 0, 0x3F},
    {"f6", VK_F6, 0, 0x40},             {"f7", VK_F7, 0, 0x41},             {"f8", VK_F8, 0, 0x42},
    {"f9", VK_F9, 0, 0x43},             {"f10", VK_F10, 0, 0x44},           {"f11", VK_F11, 0, 0x57},
    {"f12", VK_F12, 0, 0x58},           {nullptr, 0, 0, 0},
};
// clang-format on

struct Modifier {
    const char* name;
    USHORT vk;
    UCHAR scan;
};

// clang-format off
const Modifier kModifiers[] = {
    {"shift", VK_SHIFT, 0x2A}, {"ctrl", VK_CTRL, 0x1D}, {"alt", VK_ALT, 0x38}, {nullptr, 0, 0},
};
// clang-format on

const char kScanRows[] = "1234567890";  // 0x02..0x0B
// The embedded zeros end the first two rows and the literal's own terminator ends the third, so
// ScanOf can walk them as three strings.
const char kLetters[] = "qwertyuiop\0asdfghjkl\0zxcvbnm";

// Upper and lower case share a scan code. '1' gives 0x02 and '0' gives 0x0B; 's' is at index 1 of
// the second row and gives 0x1E + 1 = 0x1F.
UCHAR ScanOf(unsigned char c) {
    c = static_cast<unsigned char>(std::tolower(c));
    for (int i = 0; i < 10; ++i)
        if (kScanRows[i] == c) return UCHAR(0x02 + i);
    // Rows of letters start at 0x10, 0x1E and 0x2C.
    const UCHAR starts[] = {0x10, 0x1E, 0x2C};
    const char* row = kLetters;
    for (UCHAR start : starts) {
        for (int i = 0; row[i]; ++i)
            if (row[i] == char(c)) return UCHAR(start + i);
        row += std::char_traits<char>::length(row) + 1;
    }
    // Zero means that these tables have no scan code for the character, as for punctuation; the
    // event then carries the character alone.
    return c == ' ' ? 0x39 : 0;
}

win::InputEvent KeyEvent(USHORT vk, USHORT chr, UCHAR scan, bool up) {
    win::InputEvent ev;
    ev.kind = win::InputKind::Key;
    ev.vk = vk;
    ev.chr = chr;
    ev.scan = scan;
    // A release also says that the key was down before; a press carries no flags here.
    ev.fs = up ? USHORT(KC_KEYUP | KC_PREVDOWN) : 0;
    return ev;
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// No Shift events are added for a capital: 'A' travels as the character 'A' with the scan code of
// the A key.
std::vector<win::InputEvent> CharEvents(unsigned char c) {
    const UCHAR scan = ScanOf(c);
    return {KeyEvent(c == ' ' ? VK_SPACE : 0, c, scan, false), KeyEvent(c == ' ' ? VK_SPACE : 0, c, scan, true)};
}

bool KeyEvents(const std::string& name, std::vector<win::InputEvent>* events, std::string* error) {
    std::vector<const Modifier*> mods;
    std::string rest = name;
    for (;;) {
        size_t plus = rest.find('+');
        // A '+' at the very end is the key itself, not a separator: "ctrl++" is Ctrl with '+', and
        // "+" alone is the plus key.
        if (plus == std::string::npos || plus + 1 == rest.size()) break;
        std::string part = Lower(rest.substr(0, plus));
        const Modifier* m = kModifiers;
        while (m->name && part != m->name) ++m;
        if (!m->name) {
            *error = "unknown modifier '" + rest.substr(0, plus) + "' in '" + name + "'";
            return false;
        }
        mods.push_back(m);
        rest = rest.substr(plus + 1);
    }
    bool shift = false;
    // Shift counts wherever it stands among the modifiers, so this needs the complete list.
    for (const Modifier* m : mods) shift |= m->vk == VK_SHIFT;
    std::vector<win::InputEvent> key;
    const std::string lower = Lower(rest);
    const NamedKey* k = kKeys;
    while (k->name && lower != k->name) ++k;
    if (k->name) {
        key = {KeyEvent(k->vk, k->chr, k->scan, false), KeyEvent(k->vk, k->chr, k->scan, true)};
    } else if (rest.size() == 1 && std::isprint(static_cast<unsigned char>(rest[0]))) {
        unsigned char c = static_cast<unsigned char>(rest[0]);
        // A letter with Alt or Ctrl comes as its key: lower case unless shifted.
        if (!mods.empty() && std::isalpha(c)) c = static_cast<unsigned char>(shift ? std::toupper(c) : std::tolower(c));
        // Only letters change case: "ctrl+A" sends 'a', "ctrl+shift+a" sends 'A', while a digit or
        // sign goes out as written even with Shift.
        key = CharEvents(c);
    } else {
        *error = "unknown key '" + name + "'";
        return false;
    }
    // The caller's list is touched only from here on, so a failed name leaves it as it was.
    events->clear();
    for (const Modifier* m : mods) events->push_back(KeyEvent(m->vk, 0, m->scan, false));
    events->insert(events->end(), key.begin(), key.end());
    for (auto it = mods.rbegin(); it != mods.rend(); ++it) events->push_back(KeyEvent((*it)->vk, 0, (*it)->scan, true));
    return true;
}

}  // namespace pm::driver
