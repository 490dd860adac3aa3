/*
 * Turns key presses into UTF-8 text by feeding their keysyms through libxkbcommon's compose state
 * machine. The first Feed calls Load, which fills the process-wide function pointers and builds
 * this object's state_. Feed handles keys that type text; FeedNamed takes a named key only while
 * Composing says a sequence is under way. Both reset the state after a composed or cancelled
 * sequence, so the next key starts afresh. Without the library, Feed falls back to CharOfKeysym
 * and AppendUtf8.
 */
#include "Compose.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

#include "HostLibrary.h"
#include "dos/HostSettings.h"

namespace pm::display {
namespace {

// The xkbcommon entry points the compose table needs, looked up when the
// first key types.
#define PM_COMPOSE_FUNCTIONS(X)                                                                      \
    X(xkb_context_new, xkb_context*, (enum xkb_context_flags))                                       \
    X(xkb_context_unref, void, (xkb_context*))                                                       \
    X(xkb_keysym_to_utf8, int, (xkb_keysym_t, char*, size_t))                                        \
    X(xkb_compose_table_new_from_locale, xkb_compose_table*,                                         \
      (xkb_context*, const char*, enum xkb_compose_compile_flags))                                   \
    X(xkb_compose_table_unref, void, (xkb_compose_table*))                                           \
    X(xkb_compose_state_new, xkb_compose_state*, (xkb_compose_table*, enum xkb_compose_state_flags)) \
    X(xkb_compose_state_unref, void, (xkb_compose_state*))                                           \
    X(xkb_compose_state_feed, enum xkb_compose_feed_result, (xkb_compose_state*, xkb_keysym_t))      \
    X(xkb_compose_state_reset, void, (xkb_compose_state*))                                           \
    X(xkb_compose_state_get_status, enum xkb_compose_status, (xkb_compose_state*))                   \
    X(xkb_compose_state_get_utf8, int, (xkb_compose_state*, char*, size_t))                          \
    X(xkb_compose_state_get_one_sym, xkb_keysym_t, (xkb_compose_state*))

struct Api {
#define PM_COMPOSE_POINTER(name, ret, args) ret(*name) args = nullptr;
    PM_COMPOSE_FUNCTIONS(PM_COMPOSE_POINTER)
#undef PM_COMPOSE_POINTER
};

// Shared by every Compose object. A failed load can leave some pointers set to a library already
// closed, so test g_lib or state_ before a call, not the pointer itself.
Api g_xkb;
void* g_lib = nullptr;

// g_lib is set only once every entry point is found, so later objects reuse the library, while
// after a failure another object tries again.
bool LoadLibrary(std::string* error) {
    if (g_lib) return true;
// Each list entry becomes its name as a string for dlsym, paired with the address of the pointer
// of that name in g_xkb.
#define PM_COMPOSE_ENTRY(name, ret, args) {#name, reinterpret_cast<void**>(&g_xkb.name)},
    return OpenHostLibrary("libxkbcommon.so.0", "libxkbcommon0", {PM_COMPOSE_FUNCTIONS(PM_COMPOSE_ENTRY)}, &g_lib,
                           error);
#undef PM_COMPOSE_ENTRY
}

// The user's locale, whose compose table says what dead keys and the
// Compose key type.
const char* Locale() {
    // LC_ALL overrides LC_CTYPE, which overrides LANG; a variable set to an empty string counts as
    // unset.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return "C";
}

// The first byte carries the length mark and the top bits, each later byte six more bits. U+00E9
// gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void AppendUtf8(uint32_t c, std::string* out) {
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        out->push_back(char(0xC0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (c >> 18)));
        out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

}  // namespace

uint32_t CharOfKeysym(uint32_t keysym) {
    // In these ranges the keysym equals its character; the control codes 0x7F to 0x9F between them
    // give 0.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return keysym;
    // The keysyms 0x01000000 + U name the Unicode character U.
    if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) return keysym - 0x01000000;
    return 0;
}

Compose::~Compose() {
    if (state_) g_xkb.xkb_compose_state_unref(state_);
}

void Compose::Load() {
    // Set before anything can fail, so a missing library or table is not looked for again at each
    // key.
    tried_ = true;
    std::string error;
    if (!LoadLibrary(&error)) {
        dos::ReportOnce("pm: dead keys type nothing: " + error);
        return;
    }
    // No keymaps are compiled here: the context needs none of its include paths.
    xkb_context* context = g_xkb.xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
    if (!context) return;
    xkb_compose_table* table = g_xkb.xkb_compose_table_new_from_locale(context, Locale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (table) {
        state_ = g_xkb.xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
        // The state holds its own reference to the table, and the table to the context, so both
        // local references can go here.
        g_xkb.xkb_compose_table_unref(table);
    } else {
        dos::ReportOnce(std::string("pm: no compose table for the locale ") + Locale() + "; dead keys type nothing");
    }
    g_xkb.xkb_context_unref(context);
}

std::string Compose::Feed(uint32_t keysym) {
    if (!tried_) Load();
    char utf8[64] = {};
    // Modifier keysyms are ignored by the feed and leave the sequence as it was; they fall through
    // to the plain conversion below.
    if (state_ && g_xkb.xkb_compose_state_feed(state_, keysym) == XKB_COMPOSE_FEED_ACCEPTED) {
        switch (g_xkb.xkb_compose_state_get_status(state_)) {
        case XKB_COMPOSE_COMPOSING: return {};
        case XKB_COMPOSE_CANCELLED: g_xkb.xkb_compose_state_reset(state_); return {};
        case XKB_COMPOSE_COMPOSED: {
            // The length returned excludes the terminating NUL and can exceed the buffer, as with
            // snprintf, so 63 bytes is the longest text accepted.
            const int n = g_xkb.xkb_compose_state_get_utf8(state_, utf8, sizeof utf8);
            // Must be read before the reset, which forgets the composed result.
            const xkb_keysym_t result = g_xkb.xkb_compose_state_get_one_sym(state_);
            g_xkb.xkb_compose_state_reset(state_);
            if (n > 0 && size_t(n) < sizeof utf8) return std::string(utf8, size_t(n));
            // A sequence that gives only a keysym types that keysym's character.
            keysym = result;
            break;
        }
        case XKB_COMPOSE_NOTHING: break;
        }
    }
    if (g_lib) {
        const int n = g_xkb.xkb_keysym_to_utf8(keysym, utf8, sizeof utf8);
        // This count includes the terminating NUL: 1 is an empty string, 0 no character, negative
        // a failure. U+00E9 gives 3.
        return n > 1 ? std::string(utf8) : std::string();
    }
    std::string text;
    if (const uint32_t c = CharOfKeysym(keysym)) AppendUtf8(c, &text);
    return text;
}

// An empty string means the key was taken and types nothing yet; nullopt means the caller must
// handle it as an ordinary key.
std::optional<std::string> Compose::FeedNamed(uint32_t keysym) {
    // Also keeps the calls below from running with no state or no library.
    if (!Composing()) return std::nullopt;
    // An ignored modifier leaves the sequence waiting, so Shift can be pressed between a dead key
    // and its letter.
    if (g_xkb.xkb_compose_state_feed(state_, keysym) != XKB_COMPOSE_FEED_ACCEPTED) return std::nullopt;
    char utf8[64] = {};
    switch (g_xkb.xkb_compose_state_get_status(state_)) {
    case XKB_COMPOSE_COMPOSING: return std::string();
    case XKB_COMPOSE_COMPOSED: {
        const int n = g_xkb.xkb_compose_state_get_utf8(state_, utf8, sizeof utf8);
        g_xkb.xkb_compose_state_reset(state_);
        // Unlike Feed, a result without usable text is not converted from its keysym: the key is
        // still taken, with empty text.
        return n > 0 && size_t(n) < sizeof utf8 ? std::string(utf8, size_t(n)) : std::string();
    }
    case XKB_COMPOSE_CANCELLED:
    case XKB_COMPOSE_NOTHING: g_xkb.xkb_compose_state_reset(state_); return std::nullopt;
    }
    return std::nullopt;
}

bool Compose::Composing() const {
    return state_ && g_xkb.xkb_compose_state_get_status(state_) == XKB_COMPOSE_COMPOSING;
}

void Compose::Reset() {
    if (state_) g_xkb.xkb_compose_state_reset(state_);
}

}  // namespace pm::display
