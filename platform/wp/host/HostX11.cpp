// The root window's picture on a plain X11 desktop. The picture goes into a
// pixmap that outlives our connection (RetainPermanent), is made the root
// window's background, and is named in _XROOTPMAP_ID and ESETROOT_PMAP_ID,
// the properties that terminals and panels read to draw over the desktop.
// The pixmap set before is freed by killing the client that kept it.
//
// Xlib is loaded when first needed, so the platform runs where it is not
// installed; a missing library is one more refusal of the host.
#include <dlfcn.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <mutex>

#include "display/Png.h"
#include "gpi/Bitmap.h"
#include "HostTools.h"

namespace pm::wp::host {

namespace {

struct Xlib {
    decltype(&XOpenDisplay) OpenDisplay;
    decltype(&XCloseDisplay) CloseDisplay;
    decltype(&XCreatePixmap) CreatePixmap;
    decltype(&XCreateGC) CreateGC;
    decltype(&XFreeGC) FreeGC;
    decltype(&XCreateImage) CreateImage;
    decltype(&XPutImage) PutImage;
    decltype(&XInternAtom) InternAtom;
    decltype(&XGetWindowProperty) GetWindowProperty;
    decltype(&XChangeProperty) ChangeProperty;
    decltype(&XFree) Free;
    decltype(&XKillClient) KillClient;
    decltype(&XSetWindowBackgroundPixmap) SetWindowBackgroundPixmap;
    decltype(&XClearWindow) ClearWindow;
    decltype(&XSetCloseDownMode) SetCloseDownMode;
    decltype(&XSync) Sync;
    decltype(&XSetErrorHandler) SetErrorHandler;
    decltype(&XGetErrorText) GetErrorText;
};

const Xlib* LoadXlib(std::string* error) {
    static std::once_flag once;
    static Xlib lib;
    static bool loaded = false;
    static std::string why;
    std::call_once(once, [] {
        void* so = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!so) {
            why = std::string("Xlib cannot be loaded: ") + ::dlerror();
            return;
        }
        bool ok = true;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(so, name));
            if (!fn) {
                why = std::string("Xlib has no ") + name;
                ok = false;
            }
        };
        get(lib.OpenDisplay, "XOpenDisplay");
        get(lib.CloseDisplay, "XCloseDisplay");
        get(lib.CreatePixmap, "XCreatePixmap");
        get(lib.CreateGC, "XCreateGC");
        get(lib.FreeGC, "XFreeGC");
        get(lib.CreateImage, "XCreateImage");
        get(lib.PutImage, "XPutImage");
        get(lib.InternAtom, "XInternAtom");
        get(lib.GetWindowProperty, "XGetWindowProperty");
        get(lib.ChangeProperty, "XChangeProperty");
        get(lib.Free, "XFree");
        get(lib.KillClient, "XKillClient");
        get(lib.SetWindowBackgroundPixmap, "XSetWindowBackgroundPixmap");
        get(lib.ClearWindow, "XClearWindow");
        get(lib.SetCloseDownMode, "XSetCloseDownMode");
        get(lib.Sync, "XSync");
        get(lib.SetErrorHandler, "XSetErrorHandler");
        get(lib.GetErrorText, "XGetErrorText");
        loaded = ok;
    });
    if (!loaded) *error = why;
    return loaded ? &lib : nullptr;
}

// Xlib's default error handler ends the process; while we talk to the
// server the first error is kept instead. Only one thread sets pictures.
std::mutex g_xMutex;
int g_xError = 0;
int KeepError(Display*, XErrorEvent* event) {
    if (!g_xError) g_xError = event->error_code;
    return 0;
}

// Position and width of a visual's colour mask, to place 8-bit channels.
void MaskShift(unsigned long mask, int* shift, int* bits) {
    *shift = 0;
    *bits = 0;
    if (!mask) return;
    while (!(mask & 1)) {
        mask >>= 1;
        ++*shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++*bits;
    }
}

unsigned long Channel(unsigned v8, int shift, int bits) {
    unsigned long v = bits >= 8 ? (unsigned long)v8 << (bits - 8) : v8 >> (8 - bits);
    return v << shift;
}

Pixmap RootPixmapProperty(const Xlib& x, Display* dpy, Window root, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Pixmap pixmap = None;
    if (x.GetWindowProperty(dpy, root, property, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == XA_PIXMAP && format == 32 && count == 1)
        pixmap = Pixmap(*reinterpret_cast<unsigned long*>(data));
    if (data) x.Free(data);
    return pixmap;
}

}  // namespace

bool SetX11(const std::filesystem::path& picture, std::string* error) {
    const Xlib* lib = LoadXlib(error);
    if (!lib) return false;
    const Xlib& x = *lib;
    gpi::Surface surface;
    if (!display::ReadPng(picture.string(), &surface, error)) return false;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        *error = "DISPLAY is not set";
        return false;
    }
    std::lock_guard lock(g_xMutex);
    Display* dpy = x.OpenDisplay(name);
    if (!dpy) {
        *error = std::string("cannot open X display ") + name;
        return false;
    }
    g_xError = 0;
    auto previousHandler = x.SetErrorHandler(KeepError);
    const int screen = DefaultScreen(dpy);
    const Window root = RootWindow(dpy, screen);
    const int cx = DisplayWidth(dpy, screen), cy = DisplayHeight(dpy, screen);
    const int depth = DefaultDepth(dpy, screen);
    Visual* visual = DefaultVisual(dpy, screen);
    bool ok = false;
    if (visual->c_class != TrueColor && visual->c_class != DirectColor) {
        *error = "the X screen's visual is not true colour";
    } else {
        if (surface.width != cx || surface.height != cy)
            surface = gpi::Resample(surface, RECTL{0, 0, surface.width, surface.height}, cx, cy);
        int rs, rb, gs, gb, bs, bb;
        MaskShift(visual->red_mask, &rs, &rb);
        MaskShift(visual->green_mask, &gs, &gb);
        MaskShift(visual->blue_mask, &bs, &bb);
        char* data = static_cast<char*>(std::calloc(size_t(cx) * size_t(cy), 4));
        XImage* image =
            data ? x.CreateImage(dpy, visual, unsigned(depth), ZPixmap, 0, data, unsigned(cx), unsigned(cy), 32, 0)
                 : nullptr;
        if (!image) {
            std::free(data);
            *error = "no memory for the root window's picture";
        } else {
            for (int row = 0; row < cy; ++row) {
                // The surface keeps its bottom row first; X its top row.
                const gpi::Pixel* src = surface.Row(cy - 1 - row);
                for (int col = 0; col < cx; ++col) {
                    gpi::Pixel p = src[col];
                    XPutPixel(image, col, row,
                              Channel((p >> 16) & 0xFF, rs, rb) | Channel((p >> 8) & 0xFF, gs, gb) |
                                  Channel(p & 0xFF, bs, bb));
                }
            }
            Pixmap pixmap = x.CreatePixmap(dpy, root, unsigned(cx), unsigned(cy), unsigned(depth));
            GC gc = x.CreateGC(dpy, pixmap, 0, nullptr);
            x.PutImage(dpy, pixmap, gc, image, 0, 0, 0, 0, unsigned(cx), unsigned(cy));
            x.FreeGC(dpy, gc);
            XDestroyImage(image);

            const Atom rootId = x.InternAtom(dpy, "_XROOTPMAP_ID", False);
            const Atom esetrootId = x.InternAtom(dpy, "ESETROOT_PMAP_ID", False);
            const Pixmap old = RootPixmapProperty(x, dpy, root, esetrootId);
            if (old != None && old == RootPixmapProperty(x, dpy, root, rootId)) x.KillClient(dpy, old);
            x.Sync(dpy, False);
            // Killing a client that is gone already is no fault of ours.
            g_xError = 0;
            unsigned long id = pixmap;
            x.ChangeProperty(dpy, root, rootId, XA_PIXMAP, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&id),
                             1);
            x.ChangeProperty(dpy, root, esetrootId, XA_PIXMAP, 32, PropModeReplace,
                             reinterpret_cast<unsigned char*>(&id), 1);
            x.SetWindowBackgroundPixmap(dpy, root, pixmap);
            x.ClearWindow(dpy, root);
            x.SetCloseDownMode(dpy, RetainPermanent);
            x.Sync(dpy, False);
            if (g_xError) {
                char text[128] = "";
                x.GetErrorText(dpy, g_xError, text, sizeof text);
                *error = std::string("the X server refused the root window's picture: ") + text;
            } else {
                ok = true;
            }
        }
    }
    x.SetErrorHandler(previousHandler);
    x.CloseDisplay(dpy);
    return ok;
}

}  // namespace pm::wp::host
