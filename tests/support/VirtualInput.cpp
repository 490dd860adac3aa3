// A user's keyboard and mouse for tests on a wlroots compositor (sway): a
// virtual keyboard (zwp_virtual_keyboard_v1) with the US layout and a virtual
// pointer (zwlr_virtual_pointer_v1), kept for the life of the process so that
// the seat has both before the program under test starts. Commands come one
// a line on stdin; each is answered "ok" once the compositor has it:
//   move X Y        the pointer to output pixel X, Y (from the top left)
//   click B         press and release button B (1 left, 2 right, 3 middle)
//   key CODE...     press and release each Linux key code in turn
//   hold CODE       press a key (a modifier) until
//   release CODE    releases it
//   type TEXT       the rest of the line, typed key by key (ASCII)
// Usage: test_virtual_input WIDTH HEIGHT (the output's size in pixels).
#include <linux/input-event-codes.h>

#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "VirtualKeyboard.h"

namespace {

// The pointer protocol's interfaces, written out: its requests in order, as
// the protocol defines them (it has no events).
extern const wl_interface kPointerInterface;
const wl_interface* kPointerTypes[] = {&wl_seat_interface, &kPointerInterface};
const wl_message kPointerManagerRequests[] = {{"create_virtual_pointer", "?on", kPointerTypes},
                                              {"destroy", "", nullptr}};
const wl_interface kPointerManagerInterface = {"zwlr_virtual_pointer_manager_v1", 1, 2,
                                               kPointerManagerRequests,           0, nullptr};
const wl_interface* kNone[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_message kPointerRequests[] = {
    {"motion", "uff", kNone},   {"motion_absolute", "uuuuu", kNone},
    {"button", "uuu", kNone},   {"axis", "uuf", kNone},
    {"frame", "", kNone},       {"axis_source", "u", kNone},
    {"axis_stop", "uu", kNone}, {"axis_discrete", "uufi", kNone},
    {"destroy", "", kNone},
};
const wl_interface kPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9, kPointerRequests, 0, nullptr};

enum PointerOp { kMotionAbsolute = 1, kButton = 2, kFrame = 4 };

wl_seat* g_seat = nullptr;
wl_proxy* g_pointerManager = nullptr;
wl_proxy* g_keyboardManager = nullptr;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, "wl_seat") == 0 && !g_seat)
        g_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, kPointerManagerInterface.name) == 0)
        g_pointerManager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kPointerManagerInterface, 1));
    else if (std::strcmp(interface, pm::test::kVirtualKeyboardManagerInterface.name) == 0)
        g_keyboardManager =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &pm::test::kVirtualKeyboardManagerInterface, 1));
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {Global, GlobalRemove};

using pm::test::EventTime;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const uint32_t cx = uint32_t(std::atoi(argv[1])), cy = uint32_t(std::atoi(argv[2]));
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtual input: no compositor\n");
        return 1;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &kRegistry, nullptr);
    wl_display_roundtrip(display);
    if (!g_seat || !g_pointerManager || !g_keyboardManager) {
        std::fprintf(stderr, "virtual input: the compositor lacks a seat or the virtual input protocols\n");
        return 1;
    }
    wl_proxy* pointer = wl_proxy_marshal_flags(g_pointerManager, 0, &kPointerInterface, 1, 0, g_seat, nullptr);
    pm::test::VirtualKeyboard kb;
    if (std::string error; !kb.Create(g_keyboardManager, g_seat, &error)) {
        std::fprintf(stderr, "virtual input: %s\n", error.c_str());
        return 1;
    }
    wl_display_roundtrip(display);
    std::cout << "ready" << std::endl;

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "move") {
            uint32_t x = 0, y = 0;
            in >> x >> y;
            wl_proxy_marshal_flags(pointer, kMotionAbsolute, nullptr, 1, 0, EventTime(), x, y, cx, cy);
            wl_proxy_marshal_flags(pointer, kFrame, nullptr, 1, 0);
        } else if (command == "click") {
            int button = 1;
            in >> button;
            const uint32_t code = button == 2 ? BTN_RIGHT : button == 3 ? BTN_MIDDLE : BTN_LEFT;
            for (const uint32_t state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
                wl_proxy_marshal_flags(pointer, kButton, nullptr, 1, 0, EventTime(), code, state);
                wl_proxy_marshal_flags(pointer, kFrame, nullptr, 1, 0);
            }
        } else if (command == "key") {
            for (uint32_t code; in >> code;) {
                kb.Send(code, true);
                kb.Send(code, false);
            }
        } else if (command == "hold" || command == "release") {
            uint32_t code = 0;
            in >> code;
            kb.Send(code, command == "hold");
        } else if (command == "type") {
            const std::string rest = line.size() > 5 ? line.substr(5) : "";
            for (const char c : rest) {
                uint32_t code = 0;
                bool shift = false;
                if (!kb.Find(c, &code, &shift)) {
                    std::fprintf(stderr, "virtual input: no key types '%c'\n", c);
                    return 1;
                }
                if (shift) kb.Send(KEY_LEFTSHIFT, true);
                kb.Send(code, true);
                kb.Send(code, false);
                if (shift) kb.Send(KEY_LEFTSHIFT, false);
            }
        } else {
            std::fprintf(stderr, "virtual input: unknown command '%s'\n", command.c_str());
            return 1;
        }
        if (wl_display_roundtrip(display) < 0) return 1;
        std::cout << "ok" << std::endl;
    }
    return 0;
}
