// Sample pictures of our own, drawn by code, that the first start of a
// prefix puts in \OS2\BITMAP\ of the boot drive.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "SampleDrawing.h"

namespace pm::wp {

struct SamplePicture {
    const char* name;  // file name in \OS2\BITMAP\ (8.3, upper case)
    int bitCount;
    std::span<const uint8_t> file;   // the file, as the build drew it
    std::vector<uint8_t> (*draw)();  // draws it anew
};

// The samples, in the order they are written. The first, named by the build
// (dos::FirstSampleName), is also the initial target of a program that
// copies pictures onto it.
std::span<const SamplePicture> SamplePictures();

}  // namespace pm::wp
