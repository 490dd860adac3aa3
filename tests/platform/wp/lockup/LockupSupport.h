// Helpers of the lockup tests: a session with the desktop up, keys and
// clicks posted as the display posts them, and screen pels.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "display/Display.h"
#include "platform/wp/WpTestSupport.h"
#include "win/Input.h"
#include "wp/Desktop.h"
#include "wp/Lockup.h"
#include "wp/LockupPassword.h"

namespace pm::test {

// Sets or clears an environment variable for one test and puts it back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

inline void Key(USHORT vk, USHORT chr = 0, USHORT fs = 0) {
    pm::win::InputEvent ev;
    ev.kind = pm::win::InputKind::Key;
    ev.vk = vk;
    ev.chr = chr;
    ev.fs = fs;
    pm::win::PostInput(ev);
    ev.fs = USHORT(fs | KC_KEYUP);
    pm::win::PostInput(ev);
}

inline void Type(const std::string& text) {
    for (char c : text) Key(0, USHORT(static_cast<unsigned char>(c)));
}

inline void Click(LONG x, LONG y) {
    pm::win::InputEvent ev;
    ev.kind = pm::win::InputKind::ButtonDown;
    ev.ptl = POINTL{x, y};
    pm::win::PostInput(ev);
    ev.kind = pm::win::InputKind::ButtonUp;
    pm::win::PostInput(ev);
}

// Ctrl held while Esc goes down and up, as a keyboard sends it.
inline void CtrlEsc() {
    pm::win::InputEvent ctrl;
    ctrl.kind = pm::win::InputKind::Key;
    ctrl.vk = VK_CTRL;
    pm::win::PostInput(ctrl);
    Key(VK_ESC);
    ctrl.fs = KC_KEYUP;
    pm::win::PostInput(ctrl);
}

// The screen's colour (0xRRGGBB) at a fraction of its width and height.
inline uint32_t ScreenAt(double fx, double fy) {
    const pm::gpi::Surface& screen = pm::display::Screen();
    return screen.At(int(screen.width * fx), int(screen.height * fy)) & 0xFFFFFF;
}

}  // namespace pm::test
