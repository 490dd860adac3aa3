// The parts of libX11 and libXext (MIT-SHM) that the X11 window calls,
// looked up when the display opens (libX11.so.6, libXext.so.6), so that only
// those who show the screen on X need the libraries installed. The calls go
// through the pointers of X(), named as the libraries name them.
#pragma once

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>

#include <string>

namespace pm::display::x11 {

#define PM_X11_FUNCTIONS(X)                                                                                \
    X(XOpenDisplay, Display*, (const char*))                                                               \
    X(XCloseDisplay, int, (Display*))                                                                      \
    X(XSetErrorHandler, XErrorHandler, (XErrorHandler))                                                    \
    X(XSetIOErrorHandler, XIOErrorHandler, (XIOErrorHandler))                                              \
    X(XResourceManagerString, char*, (Display*))                                                           \
    X(XMatchVisualInfo, Status, (Display*, int, int, int, XVisualInfo*))                                   \
    X(XCreateColormap, Colormap, (Display*, Window, Visual*, int))                                         \
    X(XFreeColormap, int, (Display*, Colormap))                                                            \
    X(XCreateWindow, Window,                                                                               \
      (Display*, Window, int, int, unsigned, unsigned, unsigned, int, unsigned, Visual*, unsigned long,    \
       XSetWindowAttributes*))                                                                             \
    X(XDestroyWindow, int, (Display*, Window))                                                             \
    X(XMapWindow, int, (Display*, Window))                                                                 \
    X(XStoreName, int, (Display*, Window, const char*))                                                    \
    X(XSetClassHint, int, (Display*, Window, XClassHint*))                                                 \
    X(XSetWMNormalHints, void, (Display*, Window, XSizeHints*))                                            \
    X(XSetWMHints, int, (Display*, Window, XWMHints*))                                                     \
    X(XSetWMProtocols, Status, (Display*, Window, Atom*, int))                                             \
    X(XInternAtom, Atom, (Display*, const char*, Bool))                                                    \
    X(XChangeProperty, int, (Display*, Window, Atom, Atom, int, int, const unsigned char*, int))           \
    X(XCreateGC, GC, (Display*, Drawable, unsigned long, XGCValues*))                                      \
    X(XFreeGC, int, (Display*, GC))                                                                        \
    X(XPending, int, (Display*))                                                                           \
    X(XNextEvent, int, (Display*, XEvent*))                                                                \
    X(XCheckIfEvent, Bool, (Display*, XEvent*, Bool(*)(Display*, XEvent*, XPointer), XPointer))            \
    X(XFlush, int, (Display*))                                                                             \
    X(XSync, int, (Display*, Bool))                                                                        \
    X(XCreateImage, XImage*, (Display*, Visual*, unsigned, int, int, char*, unsigned, unsigned, int, int)) \
    X(XPutImage, int, (Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned))           \
    X(XCreateFontCursor, Cursor, (Display*, unsigned))                                                     \
    X(XCreatePixmapCursor, Cursor, (Display*, Pixmap, Pixmap, XColor*, XColor*, unsigned, unsigned))       \
    X(XCreatePixmap, Pixmap, (Display*, Drawable, unsigned, unsigned, unsigned))                           \
    X(XFreePixmap, int, (Display*, Pixmap))                                                                \
    X(XDefineCursor, int, (Display*, Window, Cursor))                                                      \
    X(XFreeCursor, int, (Display*, Cursor))                                                                \
    X(XLookupKeysym, KeySym, (XKeyEvent*, int))                                                            \
    X(XRefreshKeyboardMapping, int, (XMappingEvent*))                                                      \
    X(XkbLookupKeySym, Bool, (Display*, KeyCode, unsigned, unsigned*, KeySym*))                            \
    X(XkbSetDetectableAutoRepeat, Bool, (Display*, Bool, Bool*))

#define PM_XEXT_FUNCTIONS(X)                                                                                     \
    X(XShmQueryExtension, Bool, (Display*))                                                                      \
    X(XShmCreateImage, XImage*, (Display*, Visual*, unsigned, int, char*, XShmSegmentInfo*, unsigned, unsigned)) \
    X(XShmAttach, Bool, (Display*, XShmSegmentInfo*))                                                            \
    X(XShmDetach, Bool, (Display*, XShmSegmentInfo*))                                                            \
    X(XShmPutImage, Bool, (Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool))

struct Api {
#define PM_X11_POINTER(name, ret, args) ret(*name) args = nullptr;
    PM_X11_FUNCTIONS(PM_X11_POINTER)
    PM_XEXT_FUNCTIONS(PM_X11_POINTER)
#undef PM_X11_POINTER
};

// Loads both libraries (once); false with a message naming what is missing.
bool LoadX11(std::string* error);
// The entry points; valid once LoadX11 succeeded.
const Api& X();

// The monitors of XRandR 1.5 (libXrandr.so.2, loaded when first asked for),
// or null without the library.
struct MonitorApi {
    XRRMonitorInfo* (*XRRGetMonitors)(Display*, Window, Bool, int*) = nullptr;
    void (*XRRFreeMonitors)(XRRMonitorInfo*) = nullptr;
};
const MonitorApi* Monitors();

// Errors of the X server. Xlib's own handler ends the program at the first
// one; the window's handler says the first one on stderr and goes on.
// Between StartTrap and EndTrap errors are kept instead: EndTrap waits for
// the server's answers and gives the first error's code, 0 for none.
// A connection that breaks (the server ended) ends the program too, unless
// libX11 lets a program go on without it (1.7 and later): then it is only
// marked lost, and Xlib sends nothing more on it.
void HandleErrors(Display* dpy);
bool ConnectionLost();
void StartTrap();
int EndTrap(Display* dpy);

}  // namespace pm::display::x11
