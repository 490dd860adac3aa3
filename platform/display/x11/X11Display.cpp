// The X11 window. The PM screen stays the surface in memory that the
// headless display has; each time the message loop goes idle this backend
// narrows what changed to the rows that differ from what the window shows
// (its image holds the picture last sent), draws them into the image and
// hands the X server just those rectangles (X11Image.h). The screen is shown
// at a whole scale when the window is large enough (Placement.h), with
// margins in the desktop's colour.
//
// The message loop waits here, in poll() on the X connection and on an
// eventfd that Wake() writes, up to the next timer, at most kMaxWaitMs at a
// time. Only the thread that opened the window talks to the X server.
#include "X11Display.h"

#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "../Backend.h"
#include "../HostPointer.h"
#include "../WindowIdleSource.h"
#include "../WindowPixels.h"
#include "X11Image.h"
#include "X11Input.h"
#include "display/Display.h"
#include "dos/Busy.h"
#include "dos/HostSettings.h"
#include "gpi/Color.h"
#include "pmgpi.h"
#include "pmwin.h"

namespace pm::display::x11 {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxWaitMs = 1000;
// How often the busy hook looks at the X server's events.
constexpr auto kBusyInterval = std::chrono::milliseconds(30);
// How long Open waits for the window manager to map the window.
constexpr int kMapWaitMs = 2000;
// The events the window asks for.
constexpr long kEventMask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | FocusChangeMask;

// The host's pointers: the arrow, the text cursor and the wait pointer of
// the cursor font (or of the cursor theme, where libX11 finds one).
enum PointerKind { kArrow, kText, kWait, kPointerKinds };

struct State {
    Display* dpy = nullptr;
    Visual* visual = nullptr;
    Colormap colormap = 0;  // one of the window's own, when its visual is not the screen's
    Window window = 0;
    GC gc = nullptr;
    Atom protocols = 0, deleteWindow = 0;
    HostImage image;
    int windowCx = 0, windowCy = 0;  // as the last ConfigureNotify says
    int screenCx = 0, screenCy = 0;
    int hostScale = 1;  // the desktop's scale factor, found by HostScreenSize
    Placement place;
    bool redraw = false;  // the image is drawn whole and sent
    // What the X server lost of the window's picture (uncovered, shown
    // again): the image holds it, and sends it again as it is.
    WindowRect exposed;
    std::unique_ptr<X11Input> input;
    Cursor cursors[kPointerKinds] = {};
    Cursor blank = 0;
    HostPointer pointer;
    LONG shape = SPTR_ARROW;
    int wakeFd = -1;
    bool lostSaid = false;  // the program was asked to end when the X server went away
    std::thread::id thread;
    PresentCounts counts;
    std::vector<RECTL> damage, changed;  // reused by every Present
    std::vector<WindowRect> sent;        // likewise
};

State g;
dos::BusyHook g_previousHook = nullptr;
Clock::time_point g_lastBusyLook;

// Opens the connection (once); false with a message.
bool Connect(std::string* error) {
    if (g.dpy) return true;
    std::string why;
    if (!LoadX11(&why)) {
        *error = "no host display: " + why;
        return false;
    }
    const char* name = std::getenv("DISPLAY");
    g.dpy = X().XOpenDisplay(nullptr);
    if (!g.dpy) {
        *error = std::string("no host display: cannot open the X display '") + (name ? name : "") + "'";
        return false;
    }
    HandleErrors(g.dpy);
    return true;
}

// The font resolution the X server's resources announce (Xft.dpi, set by
// the desktop to say its scale), 0 when there is none.
float XftDpi() {
    float dpi = 0;
    // One resource a line: "Xft.dpi:\t192".
    for (const char* line = X().XResourceManagerString(g.dpy); line && *line;) {
        if (std::strncmp(line, "Xft.dpi:", 8) == 0) dpi = std::strtof(line + 8, nullptr);
        const char* next = std::strchr(line, '\n');
        line = next ? next + 1 : nullptr;
    }
    return dpi > 0 ? dpi : 0;
}

// A part of the X screen, in its pixels.
struct Area {
    int x = 0, y = 0, cx = 0, cy = 0;
};

// The monitor the window opens on, as the desktop's first window would: the
// primary one (XRandR), else the first, else the whole X screen (a server
// without XRandR 1.5, or without libXrandr).
Area HostMonitor() {
    const int screen = DefaultScreen(g.dpy);
    Area area{0, 0, DisplayWidth(g.dpy, screen), DisplayHeight(g.dpy, screen)};
    const MonitorApi* xrr = Monitors();
    int n = 0;
    XRRMonitorInfo* m = xrr ? xrr->XRRGetMonitors(g.dpy, RootWindow(g.dpy, screen), True, &n) : nullptr;
    if (!m) return area;
    int pick = n > 0 ? 0 : -1;
    for (int i = 0; i < n; ++i)
        if (m[i].primary) pick = i;
    if (pick >= 0 && m[pick].width > 0 && m[pick].height > 0)
        area = Area{m[pick].x, m[pick].y, m[pick].width, m[pick].height};
    xrr->XRRFreeMonitors(m);
    return area;
}

// The desktop's scale factor: GDK_SCALE (a whole number), else Xft.dpi
// against the 96 pixels an inch of a scale of 1, else 1.
float HostScale() {
    if (const char* gdk = std::getenv("GDK_SCALE"); gdk && *gdk) {
        const int scale = std::atoi(gdk);
        if (scale >= 1 && scale <= 8) return float(scale);
    }
    const float dpi = XftDpi();
    return dpi > 0 ? std::clamp(dpi / 96.0f, 1.0f, 8.0f) : 1.0f;
}

// A 24-bit true-colour visual whose pixels are ours byte for byte
// (0x00RRGGBB): the screen's own where it is one.
bool ChooseVisual(std::string* error) {
    const int screen = DefaultScreen(g.dpy);
    auto direct = [](const Visual* v) {
        return v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF;
    };
    Visual* own = DefaultVisual(g.dpy, screen);
    if (DefaultDepth(g.dpy, screen) == 24 && direct(own)) {
        g.visual = own;
        return true;
    }
    XVisualInfo info{};
    if (!X().XMatchVisualInfo(g.dpy, screen, 24, TrueColor, &info) || !direct(info.visual)) {
        *error = "the X server offers no 24-bit true-colour visual";
        return false;
    }
    g.visual = info.visual;
    g.colormap = X().XCreateColormap(g.dpy, RootWindow(g.dpy, screen), g.visual, AllocNone);
    return true;
}

void SetProperty(const char* name, Atom type, int format, const void* data, int count) {
    X().XChangeProperty(g.dpy, g.window, X().XInternAtom(g.dpy, name, False), type, format, PropModeReplace,
                        static_cast<const unsigned char*>(data), count);
}

// The window's name for the window manager and for tools that find a
// program's windows (its process id, on its machine), and its close button.
void Describe(const char* title) {
    X().XStoreName(g.dpy, g.window, title);
    SetProperty("_NET_WM_NAME", X().XInternAtom(g.dpy, "UTF8_STRING", False), 8, title, int(std::strlen(title)));
    XClassHint hint{const_cast<char*>(title), const_cast<char*>(title)};
    X().XSetClassHint(g.dpy, g.window, &hint);
    const long pid = long(getpid());
    SetProperty("_NET_WM_PID", XA_CARDINAL, 32, &pid, 1);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        SetProperty("WM_CLIENT_MACHINE", XA_STRING, 8, host, int(std::strlen(host)));
    g.protocols = X().XInternAtom(g.dpy, "WM_PROTOCOLS", False);
    g.deleteWindow = X().XInternAtom(g.dpy, "WM_DELETE_WINDOW", False);
    X().XSetWMProtocols(g.dpy, g.window, &g.deleteWindow, 1);
}

Bool IsMapped(Display*, XEvent* ev, XPointer) { return ev->type == MapNotify && ev->xmap.window == g.window; }

// Waits (a while) until the window manager has mapped the window.
void WaitForMap() {
    const auto end = Clock::now() + std::chrono::milliseconds(kMapWaitMs);
    XEvent ev;
    while (!X().XCheckIfEvent(g.dpy, &ev, IsMapped, nullptr)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return;
        pollfd fd{ConnectionNumber(g.dpy), POLLIN, 0};
        poll(&fd, 1, int(left));
    }
}

uint32_t MarginColour() {
    gpi::Pixel pel = 0xFF000000u;
    gpi::ResolveColor(SYSCLR_BACKGROUND, false, gpi::ColorRole::Background, &pel);
    return pel & 0xFFFFFFu;
}

// --- input ---------------------------------------------------------------

// The keysym the key's modifiers make of it (Shift, Caps Lock, AltGr, the
// layout's group), which says what it types; 0 on a release.
uint32_t TypedKeysym(const XKeyEvent& key) {
    if (key.type != KeyPress) return 0;
    unsigned consumed = 0;
    KeySym sym = NoSymbol;
    if (!X().XkbLookupKeySym(g.dpy, KeyCode(key.keycode), key.state, &consumed, &sym)) return 0;
    return uint32_t(sym);
}

// Hands what the input translation gave to PM; true if PM got something.
bool Post(bool got, const std::vector<InputEvent>& events) {
    for (const InputEvent& in : events) CurrentSink().Input(in);
    if (g.input->TakeRefused()) CurrentSink().Refused();
    return got;
}

// Hands one X event to PM; true if PM got something to do.
bool Handle(XEvent& ev) {
    std::vector<InputEvent> events;
    switch (ev.type) {
    case KeyPress:
    case KeyRelease: {
        KeyEvent key;
        key.down = ev.type == KeyPress;
        key.keycode = ev.xkey.keycode;
        key.keysym = uint32_t(X().XLookupKeysym(&ev.xkey, 0));
        key.state = ev.xkey.state;
        key.typed = TypedKeysym(ev.xkey);
        return Post(g.input->Key(key, &events), events);
    }
    case ButtonPress:
    case ButtonRelease:
        return Post(g.input->Button(ev.xbutton.button, ev.type == ButtonPress, ev.xbutton.x, ev.xbutton.y, &events),
                    events);
    case MotionNotify: return Post(g.input->Motion(ev.xmotion.x, ev.xmotion.y, &events), events);
    case Expose: {
        const WindowRect r{ev.xexpose.x, ev.xexpose.y, ev.xexpose.width, ev.xexpose.height};
        if (g.exposed.cx <= 0 || g.exposed.cy <= 0) {
            g.exposed = r;
        } else {
            const int x1 = std::max(g.exposed.x + g.exposed.cx, r.x + r.cx);
            const int y1 = std::max(g.exposed.y + g.exposed.cy, r.y + r.cy);
            g.exposed.x = std::min(g.exposed.x, r.x), g.exposed.y = std::min(g.exposed.y, r.y);
            g.exposed.cx = x1 - g.exposed.x, g.exposed.cy = y1 - g.exposed.y;
        }
        return false;
    }
    case ConfigureNotify:
        if (ev.xconfigure.window == g.window) g.windowCx = ev.xconfigure.width, g.windowCy = ev.xconfigure.height;
        return false;
    case ClientMessage:
        if (ev.xclient.message_type != g.protocols || Atom(ev.xclient.data.l[0]) != g.deleteWindow) return false;
        // The window's close button: the program's Close.
        CurrentSink().CloseRequested();
        return true;
    case FocusOut: g.input->ReleaseAll(); return false;
    case MappingNotify: X().XRefreshKeyboardMapping(&ev.xmapping); return false;
    default: return false;
    }
}

// --- the pointer ------------------------------------------------------------

void ShowHost(LONG iptr) {
    g.shape = iptr;
    if (ConnectionLost()) return;
    Cursor cursor = 0;
    if (iptr == 0) {
        // No pointer: a cursor of one transparent pixel.
        if (!g.blank) {
            const Pixmap empty = X().XCreatePixmap(g.dpy, g.window, 1, 1, 1);
            XColor black{};
            g.blank = X().XCreatePixmapCursor(g.dpy, empty, empty, &black, &black, 0, 0);
            X().XFreePixmap(g.dpy, empty);
        }
        cursor = g.blank;
    } else {
        const PointerKind kind = iptr == SPTR_TEXT ? kText : iptr == SPTR_WAIT ? kWait : kArrow;
        static const unsigned kShapes[kPointerKinds] = {XC_left_ptr, XC_xterm, XC_watch};
        if (!g.cursors[kind]) g.cursors[kind] = X().XCreateFontCursor(g.dpy, kShapes[kind]);
        cursor = g.cursors[kind];
    }
    X().XDefineCursor(g.dpy, g.window, cursor);
    X().XFlush(g.dpy);
}

// Shows the wait pointer when it is due; the milliseconds until it is, or -1.
int64_t ShowDuePointer() {
    const auto now = Clock::now();
    if (const auto due = g.pointer.Due(now)) ShowHost(*due);
    return g.pointer.MsUntilDue(now);
}

// --- waiting ----------------------------------------------------------------

// Takes every event the X server has sent; true if PM got something. The
// server gone, the program is asked to end, once, as by the close button.
bool TakeEvents() {
    bool got = false;
    XEvent ev;
    while (!ConnectionLost() && X().XPending(g.dpy) > 0) {
        X().XNextEvent(g.dpy, &ev);
        got |= Handle(ev);
    }
    if (ConnectionLost() && !g.lostSaid) {
        g.lostSaid = true;
        CurrentSink().CloseRequested();
        got = true;
    }
    return got;
}

// Waits up to timeoutMs for the X server or a wake-up; once the connection
// is lost, for a wake-up alone (nothing to read, and nothing to spin on).
void Wait(int timeoutMs) {
    const bool lost = ConnectionLost();
    if (!lost) {
        X().XFlush(g.dpy);
        if (X().XPending(g.dpy) > 0) return;
    }
    pollfd fds[2] = {{g.wakeFd, POLLIN, 0}, {lost ? -1 : ConnectionNumber(g.dpy), POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) > 0 && (fds[0].revents & POLLIN)) {
        uint64_t count;
        [[maybe_unused]] ssize_t got = read(g.wakeFd, &count, sizeof count);
    }
}

class WindowSource : public WindowIdleSource {
public:
    bool OnIdle(int64_t msUntilTimer) override {
        // Other threads' loops only reach the source that was there before.
        if (std::this_thread::get_id() != g.thread || !g.window) return PreviousOnIdle(msUntilTimer);
        const bool got = TakeEvents();
        // The program has handled all it had: the screen is as it will stay.
        Present();
        if (got || PreviousOnIdle(msUntilTimer)) return Looked();
        // Later wake-ups write to the eventfd, which ends the wait.
        if (!MayWait()) return Looked();
        // A wait pointer still to come ends the wait when it is due.
        const int64_t pointerDue = ShowDuePointer();
        if (pointerDue >= 0 && (msUntilTimer < 0 || pointerDue < msUntilTimer)) msUntilTimer = pointerDue;
        Wait(msUntilTimer < 0 ? kMaxWaitMs : int(std::min<int64_t>(msUntilTimer, kMaxWaitMs)));
        WaitOver();
        // Either way the loop looks again: at the events, the timer, or what
        // another thread posted meanwhile.
        return Looked();
    }

private:
    void EndWait() override {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t put = write(g.wakeFd, &one, sizeof one);
    }
};

WindowSource g_source;

Bool IsRedraw(Display*, XEvent* ev, XPointer) {
    return ev->type == Expose || (ev->type == ConfigureNotify && ev->xconfigure.window == g.window);
}

// A long job on the program's only thread (a program run synchronously, a
// large folder listed) leaves no time for the message loop, so the X
// server's events wait. Input may wait: it reaches the program, in order,
// when the job is over, as type-ahead does on PM. But a window that is
// uncovered or resized must be drawn again at once, or it shows whatever was
// over it: the hook takes only those events out of the queue and shows the
// screen as it was last painted. Nothing of the program runs meanwhile.
void ServeWhileBusy() {
    if (g_previousHook) g_previousHook();
    if (!g.window || ConnectionLost() || std::this_thread::get_id() != g.thread) return;
    const auto now = Clock::now();
    if (now - g_lastBusyLook < kBusyInterval) return;
    g_lastBusyLook = now;
    ShowDuePointer();
    XEvent ev;
    while (X().XCheckIfEvent(g.dpy, &ev, IsRedraw, nullptr)) Handle(ev);
    Present();
}

}  // namespace

bool HostScreenSize(int* cx, int* cy, std::string* error) {
    if (!Connect(error)) return false;
    const Area monitor = HostMonitor();
    const float scale = HostScale();
    // The window opens at the whole part of the scale (1.5 shows 1:1).
    g.hostScale = std::max(1, int(scale));
    *cx = std::max(1, int(float(monitor.cx) / scale));
    *cy = std::max(1, int(float(monitor.cy) / scale));
    return true;
}

bool Open(const gpi::Surface& screen, std::string* error) {
    if (g.window) return true;
    if (!Connect(error) || !ChooseVisual(error)) {
        Close();
        return false;
    }
    g.screenCx = screen.width;
    g.screenCy = screen.height;
    // A screen sized from the monitor opens at the desktop's scale, so that
    // it fills what it was measured from; centred on that monitor.
    g.windowCx = g.screenCx * g.hostScale;
    g.windowCy = g.screenCy * g.hostScale;
    const int xscreen = DefaultScreen(g.dpy);
    const Area monitor = HostMonitor();
    const int x = monitor.x + std::max(0, (monitor.cx - g.windowCx) / 2);
    const int y = monitor.y + std::max(0, (monitor.cy - g.windowCy) / 2);
    XSetWindowAttributes attrs{};
    attrs.background_pixmap = None;  // the image is the picture: no flash of a background first
    attrs.border_pixel = 0;
    attrs.colormap = g.colormap ? g.colormap : DefaultColormap(g.dpy, xscreen);
    attrs.event_mask = kEventMask;
    g.window =
        X().XCreateWindow(g.dpy, RootWindow(g.dpy, xscreen), x, y, unsigned(g.windowCx), unsigned(g.windowCy), 0, 24,
                          InputOutput, g.visual, CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attrs);
    if (!g.window) {
        *error = "cannot open the window";
        Close();
        return false;
    }
    const char* title =
        program_invocation_short_name && *program_invocation_short_name ? program_invocation_short_name : "PM screen";
    Describe(title);
    XSizeHints hints{};
    hints.flags = PPosition | PSize;
    hints.x = x, hints.y = y, hints.width = g.windowCx, hints.height = g.windowCy;
    X().XSetWMNormalHints(g.dpy, g.window, &hints);
    // The window takes the keyboard when the window manager gives it, and
    // opens as a normal window, not iconified.
    XWMHints wm{};
    wm.flags = InputHint | StateHint;
    wm.input = True;
    wm.initial_state = NormalState;
    X().XSetWMHints(g.dpy, g.window, &wm);
    g.gc = X().XCreateGC(g.dpy, g.window, 0, nullptr);
    // A held key repeats as presses alone, without a release between them.
    X().XkbSetDetectableAutoRepeat(g.dpy, True, nullptr);
    X().XMapWindow(g.dpy, g.window);
    WaitForMap();
    g.wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    g.thread = std::this_thread::get_id();
    g.input = std::make_unique<X11Input>(g.screenCx, g.screenCy);
    g.redraw = true;
    return true;
}

void Install() {
    if (!g.window) return;
    g_source.Install();
    g_previousHook = dos::SetBusyHook(ServeWhileBusy);
}

void Close() {
    if (g.window) {
        g_source.Uninstall();
        dos::SetBusyHook(g_previousHook);
        g_previousHook = nullptr;
    }
    if (!g.dpy) return;
    // A lost connection takes the server's side of everything with it.
    if (!ConnectionLost()) {
        for (Cursor c : g.cursors)
            if (c) X().XFreeCursor(g.dpy, c);
        if (g.blank) X().XFreeCursor(g.dpy, g.blank);
        if (g.gc) X().XFreeGC(g.dpy, g.gc);
        if (g.window) X().XDestroyWindow(g.dpy, g.window);
        if (g.colormap) X().XFreeColormap(g.dpy, g.colormap);
    }
    g.image.Destroy();  // the program's side of it, whatever became of the server
    X().XCloseDisplay(g.dpy);
    if (g.wakeFd >= 0) close(g.wakeFd);
    const PresentCounts counts = g.counts;
    g.~State();
    new (&g) State();
    g.counts = counts;
}

bool IsOpen() { return g.window != 0; }

void RedrawAll() { g.redraw = true; }

void Present() {
    if (!g.window || ConnectionLost() || std::this_thread::get_id() != g.thread) return;
    const int cx = std::max(g.windowCx, 1), cy = std::max(g.windowCy, 1);
    if (!g.image.Valid() || g.image.Pixels().cx != cx || g.image.Pixels().cy != cy) {
        // A new or resized window: a new image, the screen placed in it anew.
        std::string error;
        if (!g.image.Create(g.dpy, g.visual, cx, cy, &error)) {
            dos::ReportOnce("pm: the X11 window shows nothing: " + error);
            return;
        }
        if (!g.image.Shared()) dos::ReportOnce("pm: the X server shares no memory with the program; pixels are sent");
        g.place = PlaceScreen(g.screenCx, g.screenCy, cx, cy);
        g.input->SetPlacement(g.place);
        g.redraw = true;
    }
    TakeDamageRects(&g.damage);
    // An exposure beyond the image (the window grew since) is drawn anew.
    const bool exposed = g.exposed.cx > 0 && g.exposed.cy > 0;
    if (exposed && (g.exposed.x + g.exposed.cx > cx || g.exposed.y + g.exposed.cy > cy)) g.redraw = true;
    if (g.damage.empty() && !g.redraw && !exposed) return;
    const gpi::Surface& screen = Screen();
    const WindowPixels pixels = g.image.Pixels();
    g.sent.clear();
    if (g.redraw) {
        FillMargins(g.place, pixels, MarginColour());
        DrawScreenRect(screen, g.place, pixels, RECTL{0, 0, g.screenCx, g.screenCy});
    } else {
        g.changed.clear();
        for (const RECTL& r : g.damage) NarrowDamage(screen, g.place, pixels, r, &g.changed);
        for (const RECTL& r : g.changed)
            if (const WindowRect at = DrawScreenRect(screen, g.place, pixels, r); at.cx > 0 && at.cy > 0)
                g.sent.push_back(at);
    }
    if (g.redraw)
        g.sent.assign(1, WindowRect{0, 0, cx, cy});
    else if (exposed)
        g.sent.push_back(g.exposed);  // it may overlap what changed; the server takes both
    g.redraw = false;
    g.exposed = WindowRect{};
    if (g.sent.empty()) return;
    g.image.Put(g.window, g.gc, g.sent);
    ++g.counts.updates;
    g.counts.rects += g.sent.size();
    for (const WindowRect& r : g.sent) g.counts.pixels += uint64_t(r.cx) * uint64_t(r.cy);
}

void ShowPointer(LONG iptr) {
    if (!g.window || std::this_thread::get_id() != g.thread) return;
    if (iptr < 0) {
        dos::ReportOnce("pm: the host window shows only system pointers; a loaded pointer shows as the arrow");
        iptr = SPTR_ARROW;
    }
    if (const auto show = g.pointer.Set(iptr, Clock::now())) ShowHost(*show);
}

LONG QueryPointerShape() { return g.shape; }

PresentCounts QueryPresentCounts() { return g.counts; }

Placement QueryPlacement() { return g.place; }

bool SharesMemory() { return g.image.Shared(); }

}  // namespace pm::display::x11

namespace pm::display {
namespace {

class X11Window final : public Backend {
public:
    bool HostScreenSize(int* cx, int* cy, std::string* error) override { return x11::HostScreenSize(cx, cy, error); }
    bool Open(const gpi::Surface& screen, std::string* error) override { return x11::Open(screen, error); }
    void StartInput() override { x11::Install(); }
    void Close() override { x11::Close(); }
    void ShowPointer(LONG iptr) override { x11::ShowPointer(iptr); }
};

}  // namespace

Backend& X11Backend() {
    static X11Window backend;
    return backend;
}

}  // namespace pm::display
