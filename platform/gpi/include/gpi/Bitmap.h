// Bitmaps and pointers as objects of the graphics engine, for the other
// modules (static controls, frames, the desktop) that show pictures.
#pragma once

#include <functional>

#include "gpi/BitmapDecode.h"
#include "gpi/Surface.h"
#include "os2def.h"

namespace pm::gpi {

// A bitmap handle for a surface (taken over); 0 when the table is full.
HBITMAP CreateBitmap(Surface surface, const BitmapFacts& facts);
const Surface* BitmapSurface(HBITMAP hbm);

HPOINTER CreatePointer(PointerImage image);
const PointerImage* PointerOf(HPOINTER hptr);

// Resamples part of a surface (src, exclusive right/top) to cx x cy pels:
// an area average when shrinking, linear when growing.
Surface Resample(const Surface& from, const RECTL& src, int cx, int cy);

// Resample of a picture given row by row (row(y, dst) writes row y, 0 at
// the bottom, from any thread), to cx x cy pels over the whole picture. A
// reduction by two or more halves the rows as they come, so the picture is
// never held at its full size; the result equals Resample of the whole.
Surface ResampleRows(int width, int height, const std::function<void(int y, Pixel* dst)>& row, int cx, int cy);

// Draws a surface (with its alpha) into a space's rectangle, scaled to fit.
bool DrawSurface(HPS hps, const Surface& surface, const RECTL* src, const RECTL& dst);

}  // namespace pm::gpi
