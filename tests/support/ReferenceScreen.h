// A real screen among the fixtures (../shared/fixtures/os2), decoded, and
// areas of it or of Tamrind's own screen read as rows of letters, so that a
// look test compares the two pel for pel. Rows are counted from the top, as
// on a screenshot.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gpi/BitmapDecode.h"
#include "gpi/Surface.h"

namespace pm::test {

// The reference screen `name`, or an empty surface when the fixtures are
// not there (the test then skips).
inline gpi::Surface ReferenceScreen(const char* name) {
    std::ifstream in(std::string(TAMRIND_FIXTURES) + "/os2/" + name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    gpi::Surface s;
    std::string error;
    if (bytes.empty() || !gpi::DecodeBitmap(bytes, &s, &error)) return gpi::Surface();
    return s;
}

// The pel at x and at y rows from the top.
inline gpi::Pixel PelFromTop(const gpi::Surface& s, int x, int y) { return s.At(x, s.height - 1 - y) & 0xFFFFFFu; }

// The letters of a run of pels from (x, y), y from the top, dx and dy a step
// each; legend names each pel with a letter.
template <class Legend>
std::string PelRun(const gpi::Surface& s, int x, int y, int dx, int dy, int n, Legend legend) {
    std::string out;
    for (int i = 0; i < n; ++i) out += legend(PelFromTop(s, x + i * dx, y + i * dy));
    return out;
}

// The letters of a w x h area whose top left is (x, y), one string a row.
template <class Legend>
std::vector<std::string> Area(const gpi::Surface& s, int x, int y, int w, int h, Legend legend) {
    std::vector<std::string> rows;
    for (int r = 0; r < h; ++r) rows.push_back(PelRun(s, x, y + r, 1, 0, w, legend));
    return rows;
}

}  // namespace pm::test
