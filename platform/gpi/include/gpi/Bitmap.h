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

// Where the rows of a resampled part go as they are made: into(y, scratch)
// gives where row y of the part is written (its own storage, or scratch,
// which holds a row of the part), and done(y, row) follows once it is
// written. Both are called from any of the resampler's threads, each row
// once; y counts from the part's bottom row.
struct RowSink {
    std::function<Pixel*(int y, Pixel* scratch)> into;
    std::function<void(int y, Pixel* row)> done;
};

// The pels of part (exclusive right/top, within cx x cy) of what Resample
// of the whole surface, or ResampleRows, gives at cx x cy, without making
// the rest: source rows that only the rest needs are never read, and no
// picture of cx x cy is held.
void ResamplePart(const Surface& from, int cx, int cy, const RECTL& part, const RowSink& sink);
void ResampleRowsPart(int width, int height, const std::function<void(int y, Pixel* dst)>& row, int cx, int cy,
                      const RECTL& part, const RowSink& sink);

// Draws a surface (with its alpha) into a space's rectangle, scaled to fit.
bool DrawSurface(HPS hps, const Surface& surface, const RECTL* src, const RECTL& dst);

}  // namespace pm::gpi
