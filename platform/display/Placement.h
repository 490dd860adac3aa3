// Where the PM screen lies in the host window. A window at least as large
// as the screen shows it at the largest whole scale that fits (each pel a
// square block of host pixels, so a small screen on a large monitor stays
// sharp), centred, with margins around it; a window smaller than the screen
// shows it shrunk to fit, proportions kept. Pure arithmetic, no host library.
#pragma once

namespace pm::display {

struct Placement {
    int screenCx = 0, screenCy = 0;  // the PM screen, in pels
    int x = 0, y = 0;                // its top-left corner in the window, host pixels
    int cx = 0, cy = 0;              // its size in the window, host pixels

    // The whole number of host pixels a pel is wide, 0 when the screen is
    // shrunk (or not placed).
    int Scale() const;
    // The screen column (row, counted from the top) shown at a window pixel;
    // points in the margins count as the nearest edge.
    int ScreenColumn(int windowX) const;
    int ScreenRow(int windowY) const;
    // The window pixels that show screen columns [x0, x1) (rows [y0, y1)
    // counted from the top): *from inclusive, *to exclusive.
    void WindowColumns(int x0, int x1, int* from, int* to) const;
    void WindowRows(int y0, int y1, int* from, int* to) const;
};

Placement PlaceScreen(int screenCx, int screenCy, int windowCx, int windowCy);

}  // namespace pm::display
