/*
 * Fits the PM screen into a host window and converts between window pixels and screen lines.
 * PlaceScreen fixes the corner and the shown size; the Placement methods then hand one axis of
 * that to ToScreen or ToWindow, so columns and rows round alike. Products are formed in 64 bits
 * before the division.
 */
#include "Placement.h"

#include <algorithm>
#include <cstdint>

namespace pm::display {
namespace {

// The screen line shown at window pixel p, along one axis.
int ToScreen(int p, int origin, int shown, int screen) {
    if (shown <= 0 || screen <= 0) return 0;
    const int64_t at = int64_t(p - origin) * screen;
    // With origin 10, 200 pixels shown and 100 lines, pixel 15 gives 5 * 100 / 200 = 2; pixel 300
    // gives 145, clamped to 99.
    const int64_t line = at < 0 ? -1 : at / shown;
    return int(std::clamp<int64_t>(line, 0, screen - 1));
}

// The window pixels that show screen lines [a, b), along one axis.
void ToWindow(int a, int b, int origin, int shown, int screen, int* from, int* to) {
    // The start rounds down and the end up, so partly covered pixels count: 100 lines shown on 50
    // pixels put [3, 4) at [1, 2).
    if (screen <= 0) {
        *from = *to = origin;
        return;
    }
    *from = origin + int(int64_t(a) * shown / screen);
    *to = origin + int((int64_t(b) * shown + screen - 1) / screen);
}

}  // namespace

int Placement::Scale() const {
    if (screenCx <= 0 || cx < screenCx || cx % screenCx != 0) return 0;
    return cx / screenCx;
}

int Placement::ScreenColumn(int windowX) const { return ToScreen(windowX, x, cx, screenCx); }

int Placement::ScreenRow(int windowY) const { return ToScreen(windowY, y, cy, screenCy); }

void Placement::WindowColumns(int x0, int x1, int* from, int* to) const { ToWindow(x0, x1, x, cx, screenCx, from, to); }

void Placement::WindowRows(int y0, int y1, int* from, int* to) const { ToWindow(y0, y1, y, cy, screenCy, from, to); }

Placement PlaceScreen(int screenCx, int screenCy, int windowCx, int windowCy) {
    Placement p;
    p.screenCx = screenCx;
    p.screenCy = screenCy;
    if (screenCx <= 0 || screenCy <= 0 || windowCx <= 0 || windowCy <= 0) return p;
    // A 1024x768 screen in an 800x700 window gets scale 0; the width decides, giving 800x600 with
    // y = 50.
    const int scale = std::min(windowCx / screenCx, windowCy / screenCy);
    if (scale >= 1) {
        p.cx = screenCx * scale;
        p.cy = screenCy * scale;
    } else if (int64_t(windowCx) * screenCy <= int64_t(windowCy) * screenCx) {
        // Narrower than the screen's proportions: the width decides.
        p.cx = windowCx;
        p.cy = std::max(1, int(int64_t(screenCy) * windowCx / screenCx));
    } else {
        p.cy = windowCy;
        p.cx = std::max(1, int(int64_t(screenCx) * windowCy / screenCy));
    }
    p.x = (windowCx - p.cx) / 2;
    p.y = (windowCy - p.cy) / 2;
    return p;
}

}  // namespace pm::display
