// The X11 window's pixels on the program's side: an image that the X server
// reads straight from shared memory (MIT-SHM), or, where the server cannot
// share memory with the program (the extension missing, a server on another
// machine), one in the program's memory sent with XPutImage. Either way the
// image keeps the picture last sent, which is what the window shows.
#pragma once

#include <string>
#include <vector>

#include "../WindowPixels.h"
#include "X11Library.h"

namespace pm::display::x11 {

class HostImage {
public:
    HostImage() = default;
    ~HostImage() { Destroy(); }
    HostImage(const HostImage&) = delete;
    HostImage& operator=(const HostImage&) = delete;

    // An image of cx x cy pixels of the visual (24 bits, 0x00RRGGBB in 32);
    // false with a message.
    bool Create(Display* dpy, Visual* visual, int cx, int cy, std::string* error);
    void Destroy();
    bool Valid() const { return image_ != nullptr; }
    // Whether it is in shared memory.
    bool Shared() const { return shm_.shmaddr != nullptr; }
    WindowPixels Pixels() const;
    // Sends the rectangles of the image to the same place of the window, and
    // waits until the server has read them, so that the image may change
    // again at once.
    void Put(Window window, GC gc, const std::vector<WindowRect>& rects);

private:
    bool CreateShared(Visual* visual, int cx, int cy);

    Display* dpy_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    bool noShm_ = false;  // the server cannot share memory with the program
};

}  // namespace pm::display::x11
