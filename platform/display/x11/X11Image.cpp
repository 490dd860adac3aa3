#include "X11Image.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

namespace pm::display::x11 {

bool HostImage::CreateShared(Visual* visual, int cx, int cy) {
    if (noShm_ || !X().XShmQueryExtension(dpy_)) {
        noShm_ = true;
        return false;
    }
    XImage* image = X().XShmCreateImage(dpy_, visual, 24, ZPixmap, nullptr, &shm_, unsigned(cx), unsigned(cy));
    if (!image) return false;
    shm_.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(cy), IPC_CREAT | 0600);
    if (shm_.shmid < 0) {
        XDestroyImage(image);
        shm_ = XShmSegmentInfo{};
        return false;
    }
    void* at = shmat(shm_.shmid, nullptr, 0);
    shm_.readOnly = False;
    // A server on another machine (or in another IPC namespace) cannot
    // attach the segment: it says so with an error, not a false.
    bool attached = false;
    if (at != reinterpret_cast<void*>(-1)) {
        shm_.shmaddr = image->data = static_cast<char*>(at);
        StartTrap();
        attached = X().XShmAttach(dpy_, &shm_);
        attached = EndTrap(dpy_) == 0 && attached;
    }
    // Marked for removal now: it goes when the last of the program and the
    // server lets go of it, however the program ends.
    shmctl(shm_.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (at != reinterpret_cast<void*>(-1)) shmdt(at);
        image->data = nullptr;
        XDestroyImage(image);
        shm_ = XShmSegmentInfo{};
        noShm_ = true;
        return false;
    }
    image_ = image;
    return true;
}

bool HostImage::Create(Display* dpy, Visual* visual, int cx, int cy, std::string* error) {
    Destroy();
    dpy_ = dpy;
    if (!CreateShared(visual, cx, cy)) {
        const size_t pitch = size_t(cx) * 4;
        char* data = static_cast<char*>(std::malloc(pitch * size_t(cy)));
        if (data)
            image_ = X().XCreateImage(dpy, visual, 24, ZPixmap, 0, data, unsigned(cx), unsigned(cy), 32, int(pitch));
        if (!image_) {
            std::free(data);
            *error = "no memory for the window's pixels (" + std::to_string(cx) + " x " + std::to_string(cy) + ")";
            return false;
        }
    }
    if (image_->bits_per_pixel != 32) {
        *error = "the X server's 24-bit pixels are not 32 bits wide";
        Destroy();
        return false;
    }
    return true;
}

void HostImage::Destroy() {
    if (!image_) return;
    if (Shared()) {
        X().XShmDetach(dpy_, &shm_);
        X().XSync(dpy_, False);  // the server lets go before the program does
        shmdt(shm_.shmaddr);
        image_->data = nullptr;
        shm_ = XShmSegmentInfo{};
    }
    XDestroyImage(image_);  // and its memory, when it is the program's
    image_ = nullptr;
}

WindowPixels HostImage::Pixels() const {
    return WindowPixels{reinterpret_cast<uint32_t*>(image_->data), image_->width, image_->height,
                        image_->bytes_per_line};
}

void HostImage::Put(Window window, GC gc, const std::vector<WindowRect>& rects) {
    for (const WindowRect& r : rects) {
        if (Shared())
            X().XShmPutImage(dpy_, window, gc, image_, r.x, r.y, r.x, r.y, unsigned(r.cx), unsigned(r.cy), False);
        else
            X().XPutImage(dpy_, window, gc, image_, r.x, r.y, r.x, r.y, unsigned(r.cx), unsigned(r.cy));
    }
    // The server reads shared memory when it gets to the request: until it
    // has, the pixels must stay as they are.
    X().XSync(dpy_, False);
}

}  // namespace pm::display::x11
