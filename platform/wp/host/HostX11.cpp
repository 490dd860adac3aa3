// The root window's picture on a plain X11 desktop, made from the decoded
// pels: each monitor that XRandR tells of gets the picture laid out on it
// as host_fit says (the whole screen when there is no XRandR), the pels are
// converted into the server's format a row at a time and sent in one
// request (shared memory where MIT-SHM is there). The picture goes into a
// pixmap that outlives our connection (RetainPermanent), is made the root
// window's background, and is named in _XROOTPMAP_ID and ESETROOT_PMAP_ID,
// the properties that terminals and panels read to draw over the desktop;
// beside them, kMarkProperty names the picture and the screen it was laid
// out for, so that a later start can tell the root shows it already.
// The pixmap set before is freed by killing the client that kept it.
//
// Xlib, XRandR and the shared-memory extension are loaded when first
// needed, so the platform runs where they are not installed; a missing
// Xlib is one more refusal of the host, the other two are done without.
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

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
    // XRandR 1.5, or null.
    decltype(&XRRGetMonitors) GetMonitors = nullptr;
    decltype(&XRRFreeMonitors) FreeMonitors = nullptr;
    // MIT-SHM, or null.
    decltype(&XShmQueryExtension) ShmQueryExtension = nullptr;
    decltype(&XShmCreateImage) ShmCreateImage = nullptr;
    decltype(&XShmAttach) ShmAttach = nullptr;
    decltype(&XShmDetach) ShmDetach = nullptr;
    decltype(&XShmPutImage) ShmPutImage = nullptr;
};

// The functions named, from so; false when one is missing (why names it).
template <typename... Fn>
bool Resolve(void* so, std::string* why, std::pair<Fn*, const char*>... fns) {
    bool ok = so != nullptr;
    auto get = [&](auto fn) {
        if (!ok) return;
        *fn.first = reinterpret_cast<std::remove_pointer_t<decltype(fn.first)>>(::dlsym(so, fn.second));
        if (!*fn.first) {
            *why = std::string("has no ") + fn.second;
            ok = false;
        }
    };
    (get(fns), ...);
    return ok;
}

template <typename F>
std::pair<F*, const char*> Fn(F& f, const char* name) {
    return {&f, name};
}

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
        Xlib& x = lib;
        loaded = Resolve(
            so, &why, Fn(x.OpenDisplay, "XOpenDisplay"), Fn(x.CloseDisplay, "XCloseDisplay"),
            Fn(x.CreatePixmap, "XCreatePixmap"), Fn(x.CreateGC, "XCreateGC"), Fn(x.FreeGC, "XFreeGC"),
            Fn(x.CreateImage, "XCreateImage"), Fn(x.PutImage, "XPutImage"), Fn(x.InternAtom, "XInternAtom"),
            Fn(x.GetWindowProperty, "XGetWindowProperty"), Fn(x.ChangeProperty, "XChangeProperty"), Fn(x.Free, "XFree"),
            Fn(x.KillClient, "XKillClient"), Fn(x.SetWindowBackgroundPixmap, "XSetWindowBackgroundPixmap"),
            Fn(x.ClearWindow, "XClearWindow"), Fn(x.SetCloseDownMode, "XSetCloseDownMode"), Fn(x.Sync, "XSync"),
            Fn(x.SetErrorHandler, "XSetErrorHandler"), Fn(x.GetErrorText, "XGetErrorText"));
        if (!loaded) {
            why = "Xlib " + why;
            return;
        }
        std::string ignored;
        if (!Resolve(::dlopen("libXrandr.so.2", RTLD_NOW | RTLD_LOCAL), &ignored, Fn(x.GetMonitors, "XRRGetMonitors"),
                     Fn(x.FreeMonitors, "XRRFreeMonitors")))
            x.GetMonitors = nullptr;
        if (!Resolve(::dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL), &ignored,
                     Fn(x.ShmQueryExtension, "XShmQueryExtension"), Fn(x.ShmCreateImage, "XShmCreateImage"),
                     Fn(x.ShmAttach, "XShmAttach"), Fn(x.ShmDetach, "XShmDetach"), Fn(x.ShmPutImage, "XShmPutImage")))
            x.ShmQueryExtension = nullptr;
    });
    if (!loaded) *error = why;
    return loaded ? &lib : nullptr;
}

// Xlib's default error handler ends the process; while we talk to the
// server the first error is kept instead. One thread at a time sets
// pictures.
std::mutex g_xMutex;
int g_xError = 0;
int KeepError(Display*, XErrorEvent* event) {
    if (!g_xError) g_xError = event->error_code;
    return 0;
}

// Position and width of a visual's colour mask, to place 8-bit channels.
struct Mask {
    int shift = 0, bits = 0;
    explicit Mask(unsigned long mask) {
        if (!mask) return;
        shift = std::countr_zero(mask);
        bits = std::countr_one(mask >> shift);
    }
    uint32_t Place(uint32_t v8) const {
        const uint32_t v = bits >= 8 ? v8 << (bits - 8) : v8 >> (8 - bits);
        return v << shift;
    }
};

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

struct Area {
    int x, y, cx, cy;  // X's coordinates: from the screen's top-left corner
};

// The monitors of the screen, as XRandR tells them; the whole screen when
// it tells none.
std::vector<Area> Monitors(const Xlib& x, Display* dpy, Window root, int cx, int cy) {
    std::vector<Area> areas;
    int n = 0;
    if (x.GetMonitors) {
        if (XRRMonitorInfo* m = x.GetMonitors(dpy, root, True, &n)) {
            for (int i = 0; i < n; ++i)
                if (m[i].width > 0 && m[i].height > 0) areas.push_back({m[i].x, m[i].y, m[i].width, m[i].height});
            x.FreeMonitors(m);
        }
        g_xError = 0;  // a server without RandR 1.5 answers with an error
    }
    if (areas.empty()) areas.push_back({0, 0, cx, cy});
    return areas;
}

// Writes opaque pels into the image, converted into its pel format: a run
// of n pels at (x, row) in X's coordinates, clipped to the image. Runs on
// distinct rows may be written from several threads at once.
class Converter {
public:
    Converter(const Visual& visual, XImage* image)
        : image_(image), r_(visual.red_mask), g_(visual.green_mask), b_(visual.blue_mask) {
        swap_ = (image->byte_order == LSBFirst) != (std::endian::native == std::endian::little);
        direct_ = r_.shift == 16 && r_.bits == 8 && g_.shift == 8 && g_.bits == 8 && b_.shift == 0 && b_.bits == 8 &&
                  image->bits_per_pixel == 32 && !swap_;
    }

    void Put(int row, int x, const gpi::Pixel* src, int n) const {
        if (row < 0 || row >= image_->height) return;
        const int x0 = std::max(0, x), x1 = std::min(image_->width, x + n);
        if (x0 >= x1) return;
        src += x0 - x;
        n = x1 - x0;
        char* line = image_->data + size_t(row) * size_t(image_->bytes_per_line);
        if (direct_) {
            // The server's pels are ours: 0x00RRGGBB, in our byte order.
            std::memcpy(line + size_t(x0) * 4, src, size_t(n) * 4);
            return;
        }
        for (int i = 0; i < n; ++i) {
            const gpi::Pixel p = src[i];
            const uint32_t v = r_.Place((p >> 16) & 0xFF) | g_.Place((p >> 8) & 0xFF) | b_.Place(p & 0xFF);
            if (image_->bits_per_pixel == 32) {
                const uint32_t w = swap_ ? __builtin_bswap32(v) : v;
                std::memcpy(line + size_t(x0 + i) * 4, &w, 4);
            } else {
                const uint16_t w = swap_ ? __builtin_bswap16(uint16_t(v)) : uint16_t(v);
                std::memcpy(line + size_t(x0 + i) * 2, &w, 2);
            }
        }
    }

private:
    XImage* image_;
    Mask r_, g_, b_;
    bool swap_ = false, direct_ = false;
};

// An image of the screen's size, in shared memory when the server and the
// connection allow it, else in our own; the pixmap is filled from it in one
// request.
class ScreenImage {
public:
    ScreenImage(const Xlib& x, Display* dpy, Visual* visual, int depth, int cx, int cy) : x_(x), dpy_(dpy) {
        if (x.ShmQueryExtension && x.ShmQueryExtension(dpy)) {
            image_ =
                x.ShmCreateImage(dpy, visual, unsigned(depth), ZPixmap, nullptr, &shm_, unsigned(cx), unsigned(cy));
            if (image_)
                shm_.shmid = ::shmget(IPC_PRIVATE, size_t(image_->bytes_per_line) * size_t(cy), IPC_CREAT | 0600);
            if (image_ && shm_.shmid >= 0) {
                shm_.shmaddr = image_->data = static_cast<char*>(::shmat(shm_.shmid, nullptr, 0));
                shm_.readOnly = False;
                g_xError = 0;
                attached_ = shm_.shmaddr != reinterpret_cast<char*>(-1) && x.ShmAttach(dpy, &shm_);
                x.Sync(dpy, False);
                // A server on another machine cannot attach our memory.
                if (g_xError) attached_ = false;
                g_xError = 0;
                ::shmctl(shm_.shmid, IPC_RMID, nullptr);
            }
            if (!attached_) Drop();
        }
        if (!image_) {
            char* data = static_cast<char*>(std::calloc(size_t(cx) * size_t(cy), 4));
            image_ =
                data ? x.CreateImage(dpy, visual, unsigned(depth), ZPixmap, 0, data, unsigned(cx), unsigned(cy), 32, 0)
                     : nullptr;
            if (!image_) std::free(data);
        }
        // A new shared segment, like calloc's memory, comes zeroed.
    }
    ~ScreenImage() { Drop(); }
    XImage* Image() const { return image_; }
    void Put(Drawable to, GC gc) {
        if (attached_)
            x_.ShmPutImage(dpy_, to, gc, image_, 0, 0, 0, 0, unsigned(image_->width), unsigned(image_->height), False);
        else
            x_.PutImage(dpy_, to, gc, image_, 0, 0, 0, 0, unsigned(image_->width), unsigned(image_->height));
    }

private:
    void Drop() {
        if (attached_) {
            x_.ShmDetach(dpy_, &shm_);
            x_.Sync(dpy_, False);
        }
        if (shm_.shmid >= 0 && shm_.shmaddr && shm_.shmaddr != reinterpret_cast<char*>(-1)) ::shmdt(shm_.shmaddr);
        if (shm_.shmid >= 0 && !attached_) ::shmctl(shm_.shmid, IPC_RMID, nullptr);
        if (image_ && shm_.shmid >= 0) image_->data = nullptr;  // the memory was the segment's
        if (image_) XDestroyImage(image_);
        image_ = nullptr;
        attached_ = false;
        shm_ = XShmSegmentInfo{};
        shm_.shmid = -1;
    }

    const Xlib& x_;
    Display* dpy_;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{0, -1, nullptr, False};
    bool attached_ = false;
};

// Our own property of the root window: the pixmap we set, the screen it
// was laid out for and the picture's mark, as one string.
constexpr char kMarkProperty[] = "_TAMRIND_ROOT_PICTURE";

// The root's string property, or empty.
std::string RootStringProperty(const Xlib& x, Display* dpy, Window root, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (x.GetWindowProperty(dpy, root, property, 0, 4096, False, XA_STRING, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == XA_STRING && format == 8 && after == 0)
        value.assign(reinterpret_cast<const char*>(data), count);
    if (data) x.Free(data);
    return value;
}

// Makes the pixmap the root window's picture, marked, and frees the one
// before.
void SetRootPixmap(const Xlib& x, Display* dpy, Window root, Pixmap pixmap, const std::string& markValue) {
    const Atom rootId = x.InternAtom(dpy, "_XROOTPMAP_ID", False);
    const Atom esetrootId = x.InternAtom(dpy, "ESETROOT_PMAP_ID", False);
    const Pixmap old = RootPixmapProperty(x, dpy, root, esetrootId);
    if (old != None && old == RootPixmapProperty(x, dpy, root, rootId)) x.KillClient(dpy, old);
    x.Sync(dpy, False);
    // Killing a client that is gone already is no fault of ours.
    g_xError = 0;
    unsigned long id = pixmap;
    x.ChangeProperty(dpy, root, rootId, XA_PIXMAP, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&id), 1);
    x.ChangeProperty(dpy, root, esetrootId, XA_PIXMAP, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&id), 1);
    x.ChangeProperty(dpy, root, x.InternAtom(dpy, kMarkProperty, False), XA_STRING, 8, PropModeReplace,
                     reinterpret_cast<const unsigned char*>(markValue.data()), int(markValue.size()));
    x.SetWindowBackgroundPixmap(dpy, root, pixmap);
    x.ClearWindow(dpy, root);
    x.SetCloseDownMode(dpy, RetainPermanent);
}

// Decodes the picture no larger than the largest monitor needs it: a JPEG
// far larger than the screen is decoded reduced.
bool DecodeFor(HostPicture& picture, HostFit fit, const std::vector<Area>& monitors, std::string* error) {
    int w = 0, h = 0, cxAtLeast = 0, cyAtLeast = 0;
    if (picture.ReducibleSize(&w, &h) && w > 0 && h > 0)
        for (const Area& a : monitors) {
            int sw = 0, sh = 0;
            ScaledSize(fit, w, h, a.cx, a.cy, &sw, &sh);
            cxAtLeast = std::max(cxAtLeast, sw);
            cyAtLeast = std::max(cyAtLeast, sh);
        }
    return picture.Decode(error, cxAtLeast, cyAtLeast);
}

// The screen as the root's picture is laid out for it.
struct Screen {
    int cx = 0, cy = 0;
    std::vector<Area> monitors;
    bool operator==(const Screen& o) const {
        if (cx != o.cx || cy != o.cy || monitors.size() != o.monitors.size()) return false;
        for (size_t i = 0; i < monitors.size(); ++i)
            if (std::memcmp(&monitors[i], &o.monitors[i], sizeof(Area)) != 0) return false;
        return true;
    }
};

Screen ScreenOf(const Xlib& x, Display* dpy) {
    const int screen = DefaultScreen(dpy);
    Screen s{DisplayWidth(dpy, screen), DisplayHeight(dpy, screen), {}};
    s.monitors = Monitors(x, dpy, RootWindow(dpy, screen), s.cx, s.cy);
    return s;
}

std::string RootMarkOf(Pixmap pixmap, const Screen& screen, const std::string& mark) {
    std::string value = std::to_string(pixmap) + "\n" + std::to_string(screen.cx) + "x" + std::to_string(screen.cy);
    for (const Area& a : screen.monitors)
        value += " " + std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(a.cx) + "x" +
                 std::to_string(a.cy);
    return value + "\n" + mark;
}

// The first error the server gave since g_xError was cleared, as a refusal.
bool ServerTookIt(const Xlib& x, Display* dpy, std::string* error) {
    x.Sync(dpy, False);
    if (!g_xError) return true;
    char text[128] = "";
    x.GetErrorText(dpy, g_xError, text, sizeof text);
    *error = std::string("the X server refused the root window's picture: ") + text;
    return false;
}

// Makes the root window's picture in a new pixmap, laid out for the screen
// as it is now; None, with the reason, when it cannot be made.
Pixmap MakeRootPixmap(const Xlib& x, Display* dpy, HostPicture& picture, HostFit fit, Screen* laidFor,
                      std::string* error) {
    const int screen = DefaultScreen(dpy);
    const Window root = RootWindow(dpy, screen);
    const int depth = DefaultDepth(dpy, screen);
    Visual* visual = DefaultVisual(dpy, screen);
    if (visual->c_class != TrueColor && visual->c_class != DirectColor) {
        *error = "the X screen's visual is not true colour";
        return None;
    }
    *laidFor = ScreenOf(x, dpy);
    const int cx = laidFor->cx, cy = laidFor->cy;
    ScreenImage image(x, dpy, visual, depth, cx, cy);
    if (!image.Image()) {
        *error = "no memory for the root window's picture";
        return None;
    }
    if (image.Image()->bits_per_pixel != 32 && image.Image()->bits_per_pixel != 16) {
        *error = "the X screen keeps " + std::to_string(image.Image()->bits_per_pixel) +
                 " bits a pel, which the root window's picture is not made in";
        return None;
    }
    if (!DecodeFor(picture, fit, laidFor->monitors, error)) return None;
    const Converter converter(*visual, image.Image());
    for (const Area& a : laidFor->monitors) {
        // The area's rows count from its bottom; X's from the screen's top.
        const auto into = [&](int y, int x, const gpi::Pixel* pels, int n) {
            converter.Put(a.y + a.cy - 1 - y, a.x + x, pels, n);
        };
        if (!LayOutInto(picture, fit, a.cx, a.cy, 0xFF000000u, into, error)) return None;
    }
    Pixmap pixmap = x.CreatePixmap(dpy, root, unsigned(cx), unsigned(cy), unsigned(depth));
    GC gc = x.CreateGC(dpy, pixmap, 0, nullptr);
    image.Put(pixmap, gc);
    x.FreeGC(dpy, gc);
    return ServerTookIt(x, dpy, error) ? pixmap : None;
}

// A connection to the server named by DISPLAY, with our error handler set
// while it talks; closed when it goes (and with it, the pixmaps it made
// and did not give to the root). One at a time holds the lock.
class Connection {
public:
    explicit Connection(std::string* error) : lock_(g_xMutex) {
        x_ = LoadXlib(error);
        if (!x_) return;
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) {
            *error = "DISPLAY is not set";
            return;
        }
        dpy_ = x_->OpenDisplay(name);
        if (!dpy_) {
            *error = std::string("cannot open X display ") + name;
            return;
        }
        g_xError = 0;
        previous_ = x_->SetErrorHandler(KeepError);
    }
    // Takes over a display kept open by an earlier connection.
    Connection(const Xlib* x, Display* dpy) : lock_(g_xMutex), x_(x), dpy_(dpy) {
        g_xError = 0;
        previous_ = x_->SetErrorHandler(KeepError);
    }
    ~Connection() {
        if (!dpy_) return;
        x_->SetErrorHandler(previous_);
        x_->CloseDisplay(dpy_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const Xlib* Lib() const { return x_; }
    Display* Dpy() const { return dpy_; }
    // Keeps the display open past this connection.
    Display* Release() {
        x_->SetErrorHandler(previous_);
        return std::exchange(dpy_, nullptr);
    }

private:
    std::lock_guard<std::mutex> lock_;
    const Xlib* x_ = nullptr;
    Display* dpy_ = nullptr;
    XErrorHandler previous_ = nullptr;
};

}  // namespace

struct PreparedRoot {
    const Xlib* x = nullptr;
    Display* dpy = nullptr;  // holds the pixmap
    Pixmap pixmap = None;
    HostFit fit = HostFit::Fill;
    Screen laidFor;
};

void PreparedRootDeleter::operator()(PreparedRoot* prepared) const {
    if (prepared->dpy) Connection closing(prepared->x, prepared->dpy);  // the pixmap goes with it
    delete prepared;
}

bool SetX11(HostPicture& picture, HostFit fit, const std::string& mark, std::string* error) {
    Connection c(error);
    if (!c.Dpy()) return false;
    Screen laidFor;
    const Pixmap pixmap = MakeRootPixmap(*c.Lib(), c.Dpy(), picture, fit, &laidFor, error);
    if (pixmap == None) return false;
    SetRootPixmap(*c.Lib(), c.Dpy(), DefaultRootWindow(c.Dpy()), pixmap, RootMarkOf(pixmap, laidFor, mark));
    return ServerTookIt(*c.Lib(), c.Dpy(), error);
}

bool X11RootShows(const std::string& mark, std::string* error) {
    Connection c(error);
    if (!c.Dpy()) return false;
    const Xlib& x = *c.Lib();
    const Window root = DefaultRootWindow(c.Dpy());
    const Pixmap shown = RootPixmapProperty(x, c.Dpy(), root, x.InternAtom(c.Dpy(), "_XROOTPMAP_ID", False));
    if (shown == None) return false;
    const std::string kept = RootStringProperty(x, c.Dpy(), root, x.InternAtom(c.Dpy(), kMarkProperty, False));
    const bool same = kept == RootMarkOf(shown, ScreenOf(x, c.Dpy()), mark);
    return ServerTookIt(x, c.Dpy(), error) && same;
}

PreparedX11 PrepareX11(HostPicture& picture, HostFit fit, std::string* error) {
    PreparedX11 prepared(new PreparedRoot);
    {
        Connection c(error);
        if (!c.Dpy()) return nullptr;
        prepared->pixmap = MakeRootPixmap(*c.Lib(), c.Dpy(), picture, fit, &prepared->laidFor, error);
        if (prepared->pixmap == None) return nullptr;
        prepared->x = c.Lib();
        prepared->fit = fit;
        prepared->dpy = c.Release();
    }
    return prepared;
}

PreparedShown ShowPreparedX11(PreparedX11 prepared, HostFit fit, const std::string& mark, std::string* error) {
    Connection c(prepared->x, std::exchange(prepared->dpy, nullptr));
    if (fit != prepared->fit || !(ScreenOf(*c.Lib(), c.Dpy()) == prepared->laidFor)) return PreparedShown::Stale;
    SetRootPixmap(*c.Lib(), c.Dpy(), DefaultRootWindow(c.Dpy()), prepared->pixmap,
                  RootMarkOf(prepared->pixmap, prepared->laidFor, mark));
    return ServerTookIt(*c.Lib(), c.Dpy(), error) ? PreparedShown::Shown : PreparedShown::Failed;
}

}  // namespace pm::wp::host
