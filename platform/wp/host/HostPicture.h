// A picture on its way to the host desktop: its file opened once, decoded
// by the graphics engine (a plain bitmap row by row from the file, never
// held whole; any other picture from its bytes), and laid out on an area of
// the host's screen as host_fit says.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gpi/Bitmap.h"
#include "gpi/BitmapDecode.h"
#include "gpi/Surface.h"

namespace pm::wp::host {

// How the host shows a picture whose shape is not its screen's.
enum class HostFit {
    Fill,     // covers the area, keeps its proportions, the overhang cropped evenly
    Fit,      // whole inside the area, keeps its proportions, bars beside it
    Stretch,  // to the area's size, proportions lost
    Center,   // at its own size in the middle, cropped when larger
    Tile,     // at its own size, repeated from the area's top-left corner
};

// The setting's name ("fill", ...).
const char* HostFitName(HostFit fit);
// From host_fit: Fill when unset; nothing, with the reason in *why, for a
// value that names no fit.
std::optional<HostFit> ChosenHostFit(std::string* why);

class HostPicture {
public:
    HostPicture() = default;
    HostPicture(const HostPicture&) = delete;
    HostPicture& operator=(const HostPicture&) = delete;
    ~HostPicture();

    // Opens the file and reads what it needs: a plain bitmap's headers, any
    // other picture's bytes (up to the size a picture may have). False, with
    // the reason, for a file that is missing, too large or not readable.
    bool Open(const std::filesystem::path& file, std::string* error);
    // The same for a file open for reading (a copy of the descriptor is
    // kept); file names it in messages.
    bool Open(int fd, const std::filesystem::path& file, std::string* error);
    // Decodes the picture (its headers for a plain bitmap); false, with the
    // reason, when the graphics engine refuses it. A JPEG may be decoded
    // reduced, to no less than cxAtLeast x cyAtLeast.
    bool Decode(std::string* error, int cxAtLeast = 0, int cyAtLeast = 0);
    // Before Decode: the picture's own size when it can be decoded reduced.
    bool ReducibleSize(int* cx, int* cy) const;

    // The file's bytes; empty for a plain bitmap, which is read by rows.
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    bool ByRows() const { return rows_.row != nullptr; }
    int Width() const;
    int Height() const;
    // The whole picture scaled to cx x cy (its own size gives it as it is);
    // false when the file was cut short while it was read.
    bool Scaled(int cx, int cy, gpi::Surface* out, std::string* error) const;
    // Part of the picture scaled to cx x cy (gpi::ResamplePart), row by row
    // into the sink; false as Scaled is.
    bool ScaledPart(int cx, int cy, const RECTL& part, const gpi::RowSink& sink, std::string* error) const;

private:
    int fd_ = -1;
    std::filesystem::path file_;
    std::vector<uint8_t> bytes_;
    gpi::RowSource rows_;
    std::shared_ptr<const gpi::Surface> whole_;  // shared with the desktop's decode of the file
};

// The size a picture of w x h is scaled to for an area of cx x cy under fit.
void ScaledSize(HostFit fit, int w, int h, int cx, int cy, int* sw, int* sh);

// Where an area's pels go as they are laid out: n opaque pels at x of row
// y (0 the area's bottom row), from any of the scaler's threads; every pel
// of the area is given once.
using AreaPels = std::function<void(int y, int x, const gpi::Pixel* pels, int n)>;

// The picture as an area of cx x cy shows it under fit, on the colour
// background where it leaves the area uncovered; alpha is laid over the
// background, so every pel is opaque. Only what the area shows is scaled:
// the overhang that fill crops is never made.
bool LayOutInto(const HostPicture& picture, HostFit fit, int cx, int cy, gpi::Pixel background, const AreaPels& to,
                std::string* error);
// The same into a surface of cx x cy.
bool LayOut(const HostPicture& picture, HostFit fit, int cx, int cy, gpi::Pixel background, gpi::Surface* out,
            std::string* error);

}  // namespace pm::wp::host
