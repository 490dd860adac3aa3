// The time from a key to the changed pels on the compositor's screen, as the
// compositor itself tells it: a client on a wlroots compositor with a virtual
// keyboard (tests/support/VirtualKeyboard.h) and the screen-copy protocol
// (zwlr_screencopy_manager_v1, version 3). For each key it asks for a copy of
// a part of the first output that waits for damage there (copy_with_damage),
// takes the steady clock, sends the key (pressed and released), and reads the
// time the compositor gives the frame that carried the change
// (zwlr_screencopy_frame_v1.ready, CLOCK_MONOTONIC, which is the steady
// clock here). Frames whose only damage is narrower than a few pels (an
// entry field's blinking cursor) are not the key's: the next one is waited
// for. One line a key on standard output: the microseconds from the key sent
// to the frame.
//
// Usage: bench_wayland_key_to_screen X Y WIDTH HEIGHT PRESSES GAP_MS CODE...
// (the part of the output, in its pixels; the Linux key codes are sent in
// turn, GAP_MS milliseconds apart).
#include <poll.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "VirtualKeyboard.h"

namespace {

// The protocol's interfaces, written out in the protocol's order.
extern const wl_interface kFrameInterface;
const wl_interface* kCaptureTypes[] = {&kFrameInterface, nullptr, &wl_output_interface, nullptr, nullptr,
                                       nullptr,          nullptr};
const wl_interface* kBufferTypes[] = {&wl_buffer_interface};
const wl_interface* kNone[] = {nullptr, nullptr, nullptr, nullptr};
const wl_message kManagerRequests[] = {{"capture_output", "nio", kCaptureTypes},
                                       {"capture_output_region", "nioiiii", kCaptureTypes},
                                       {"destroy", "", kNone}};
const wl_interface kManagerInterface = {"zwlr_screencopy_manager_v1", 3, 3, kManagerRequests, 0, nullptr};
const wl_message kFrameRequests[] = {
    {"copy", "o", kBufferTypes}, {"destroy", "", kNone}, {"copy_with_damage", "2o", kBufferTypes}};
const wl_message kFrameEvents[] = {
    {"buffer", "uuuu", kNone},  {"flags", "u", kNone},           {"ready", "uuu", kNone},    {"failed", "", kNone},
    {"damage", "2uuuu", kNone}, {"linux_dmabuf", "3uuu", kNone}, {"buffer_done", "3", kNone}};
const wl_interface kFrameInterface = {"zwlr_screencopy_frame_v1", 3, 3, kFrameRequests, 7, kFrameEvents};
enum ManagerOp { kCaptureRegion = 1 };
enum FrameOp { kDestroy = 1, kCopyWithDamage = 2 };

wl_seat* g_seat = nullptr;
wl_shm* g_shm = nullptr;
wl_output* g_output = nullptr;
wl_proxy* g_manager = nullptr;
wl_proxy* g_keyboardManager = nullptr;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto is = [&](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
    if (is(wl_seat_interface) && !g_seat)
        g_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (is(wl_shm_interface))
        g_shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (is(wl_output_interface) && !g_output)
        g_output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
    else if (is(kManagerInterface) && version >= 3)
        g_manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManagerInterface, 3));
    else if (is(pm::test::kVirtualKeyboardManagerInterface))
        g_keyboardManager =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &pm::test::kVirtualKeyboardManagerInterface, 1));
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {Global, GlobalRemove};

// What one frame told.
struct Frame {
    uint32_t format = 0, cx = 0, cy = 0, stride = 0;
    bool described = false;  // buffer_done came
    bool ready = false, failed = false;
    uint32_t widest = 0;  // the widest damage rectangle
    int64_t readyNs = 0;  // its time, CLOCK_MONOTONIC
};

void OnBuffer(void* data, wl_proxy*, uint32_t format, uint32_t cx, uint32_t cy, uint32_t stride) {
    auto* f = static_cast<Frame*>(data);
    f->format = format, f->cx = cx, f->cy = cy, f->stride = stride;
}
void OnFlags(void*, wl_proxy*, uint32_t) {}
void OnReady(void* data, wl_proxy*, uint32_t secHi, uint32_t secLo, uint32_t ns) {
    auto* f = static_cast<Frame*>(data);
    f->ready = true;
    f->readyNs = int64_t((uint64_t(secHi) << 32) | secLo) * 1000000000 + ns;
}
void OnFailed(void* data, wl_proxy*) { static_cast<Frame*>(data)->failed = true; }
void OnDamage(void* data, wl_proxy*, uint32_t, uint32_t, uint32_t cx, uint32_t) {
    auto* f = static_cast<Frame*>(data);
    if (cx > f->widest) f->widest = cx;
}
void OnDmabuf(void*, wl_proxy*, uint32_t, uint32_t, uint32_t) {}
void OnBufferDone(void* data, wl_proxy*) { static_cast<Frame*>(data)->described = true; }
void (*const kFrameListener[])(void) = {
    reinterpret_cast<void (*)(void)>(OnBuffer),    reinterpret_cast<void (*)(void)>(OnFlags),
    reinterpret_cast<void (*)(void)>(OnReady),     reinterpret_cast<void (*)(void)>(OnFailed),
    reinterpret_cast<void (*)(void)>(OnDamage),    reinterpret_cast<void (*)(void)>(OnDmabuf),
    reinterpret_cast<void (*)(void)>(OnBufferDone)};

// Reads and handles the compositor's events, waiting up to two seconds for
// them; false when the connection is gone or nothing came.
bool Dispatch(wl_display* display) {
    if (wl_display_dispatch_pending(display) > 0) return true;
    while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0) return false;
    wl_display_flush(display);
    pollfd wait = {wl_display_get_fd(display), POLLIN, 0};
    if (poll(&wait, 1, 2000) <= 0) {
        wl_display_cancel_read(display);
        std::fprintf(stderr, "key-to-screen: nothing from the compositor in 2 s (no change where it looks?)\n");
        return false;
    }
    return wl_display_read_events(display) == 0 && wl_display_dispatch_pending(display) >= 0;
}

int64_t MonotonicNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Damage narrower than this is a blinking cursor, not a typed character.
constexpr uint32_t kLeastWidth = 4;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 8) {
        std::fprintf(stderr, "usage: %s X Y WIDTH HEIGHT PRESSES GAP_MS CODE...\n", argv[0]);
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]), cx = std::atoi(argv[3]), cy = std::atoi(argv[4]);
    const int presses = std::atoi(argv[5]), gapMs = std::atoi(argv[6]);
    std::vector<uint32_t> codes;
    for (int i = 7; i < argc; ++i) codes.push_back(uint32_t(std::atoi(argv[i])));
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "key-to-screen: no compositor\n");
        return 1;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &kRegistry, nullptr);
    wl_display_roundtrip(display);
    if (!g_seat || !g_shm || !g_output || !g_manager || !g_keyboardManager) {
        std::fprintf(stderr,
                     "key-to-screen: the compositor lacks a seat, an output, screen copies (version 3) or "
                     "virtual keyboards\n");
        return 1;
    }
    pm::test::VirtualKeyboard keyboard;
    if (std::string error; !keyboard.Create(g_keyboardManager, g_seat, &error)) {
        std::fprintf(stderr, "key-to-screen: %s\n", error.c_str());
        return 1;
    }
    wl_display_roundtrip(display);

    wl_buffer* buffer = nullptr;
    for (int press = 0; press < presses;) {
        Frame frame;
        auto capture = [&] {
            wl_proxy* p = wl_proxy_marshal_flags(g_manager, kCaptureRegion, &kFrameInterface, 3, 0, nullptr, 0,
                                                 g_output, x, y, cx, cy);
            wl_proxy_add_listener(p, const_cast<void (**)(void)>(kFrameListener), &frame);
            while (!frame.described && !frame.failed)
                if (!Dispatch(display)) return static_cast<wl_proxy*>(nullptr);
            return p;
        };
        wl_proxy* copy = capture();
        if (!copy || frame.failed) {
            std::fprintf(stderr, "key-to-screen: the compositor gives no copy of that part\n");
            return 1;
        }
        if (!buffer) {
            const size_t size = size_t(frame.stride) * frame.cy;
            const int fd = memfd_create("key-to-screen", MFD_CLOEXEC);
            if (fd < 0 || ftruncate(fd, off_t(size)) != 0) return 1;
            wl_shm_pool* pool = wl_shm_create_pool(g_shm, fd, int32_t(size));
            buffer = wl_shm_pool_create_buffer(pool, 0, int32_t(frame.cx), int32_t(frame.cy), int32_t(frame.stride),
                                               frame.format);
            wl_shm_pool_destroy(pool);
            close(fd);
        }
        // The copy waits for damage; the compositor has the request before
        // the key goes (a frame of other damage that comes first is dropped).
        wl_proxy_marshal_flags(copy, kCopyWithDamage, nullptr, 3, 0, buffer);
        wl_display_roundtrip(display);
        if (frame.ready || frame.failed) {
            wl_proxy_marshal_flags(copy, kDestroy, nullptr, 3, WL_MARSHAL_FLAG_DESTROY);
            continue;
        }
        const uint32_t code = codes[size_t(press) % codes.size()];
        const int64_t sent = MonotonicNs();
        keyboard.Send(code, true);
        keyboard.Send(code, false);
        wl_display_flush(display);
        for (;;) {
            while (!frame.ready && !frame.failed)
                if (!Dispatch(display)) return 1;
            if (frame.failed) {
                std::fprintf(stderr, "key-to-screen: a copy failed\n");
                return 1;
            }
            wl_proxy_marshal_flags(copy, kDestroy, nullptr, 3, WL_MARSHAL_FLAG_DESTROY);
            if (frame.widest >= kLeastWidth) break;
            // Only the cursor blinked: the next frame with damage.
            frame = Frame();
            copy = capture();
            if (!copy) return 1;
            wl_proxy_marshal_flags(copy, kCopyWithDamage, nullptr, 3, 0, buffer);
            wl_display_flush(display);
        }
        std::printf("%lld\n", static_cast<long long>((frame.readyNs - sent) / 1000));
        std::fflush(stdout);
        ++press;
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    }
    return 0;
}
