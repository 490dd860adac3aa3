// The sample pictures, drawn by code: a tamarind pod on a warm ground, a
// dusk sky over hills, diagonal stripes and ripples. Each is computed pel by
// pel into palette indices. The platform's build runs this once (the
// drawsamples tool) and keeps the files as data, so a first start only
// writes them, and they are the same on every machine.
#include "SampleDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "LittleEndian.h"

namespace pm::wp {

namespace {

constexpr int kCx = 320;
constexpr int kCy = 240;
constexpr double kPi = 3.14159265358979323846;

uint32_t Mix(uint32_t a, uint32_t b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        double ca = double((a >> shift) & 0xFF), cb = double((b >> shift) & 0xFF);
        out |= uint32_t(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// count entries from a to b, written at palette[first...].
void Ramp(std::vector<uint32_t>& palette, size_t first, size_t count, uint32_t a, uint32_t b) {
    for (size_t i = 0; i < count; ++i) palette[first + i] = Mix(a, b, count > 1 ? double(i) / double(count - 1) : 0.0);
}

// A small, fixed pseudo-random value in [0, 1) for a pel: grain without a
// random generator, so the picture never changes.
double Grain(int x, int y) {
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return double(h & 0xFFFF) / 65536.0;
}

uint8_t Level(double v, int first, int count) {
    return uint8_t(first + std::clamp(int(v * double(count)), 0, count - 1));
}

std::vector<uint8_t> Encode8(const std::vector<uint32_t>& palette, const std::vector<uint8_t>& pels) {
    return EncodeOs2Bitmap(kCx, kCy, 8, palette, pels);
}

// Sixteen colours round the colour circle, soft enough to work behind icons.
std::vector<uint32_t> Palette16(uint32_t a, uint32_t b, uint32_t c) {
    std::vector<uint32_t> palette(16);
    Ramp(palette, 0, 6, a, b);
    Ramp(palette, 6, 5, b, c);
    Ramp(palette, 11, 5, c, Mix(a, c, 0.2));
    return palette;
}

// sin(distance / wavelength) of every pel from a centre on a whole pel, by
// the pel's distances from it along x and y.
class RingTerm {
public:
    RingTerm(double cx, double cy, double wavelength)
        : cx_(int(cx)),
          cy_(int(cy)),
          across_(std::max(cx_, kCx - 1 - cx_) + 1),
          values_(size_t(across_) * size_t(std::max(cy_, kCy - 1 - cy_) + 1)) {
        for (size_t i = 0; i < values_.size(); ++i)
            values_[i] = std::sin(std::hypot(double(i % size_t(across_)), double(i / size_t(across_))) / wavelength);
    }
    double At(int x, int y) const {
        return values_[size_t(std::abs(y - cy_)) * size_t(across_) + size_t(std::abs(x - cx_))];
    }

private:
    int cx_, cy_, across_;
    std::vector<double> values_;
};

}  // namespace

// Palette: 0-127 the ground, 128-223 the pod from shadow to light, 224-255
// the stalk.
std::vector<uint8_t> DrawPod() {
    std::vector<uint32_t> palette(256);
    Ramp(palette, 0, 128, 0xB9C99A, 0xF6EBC8);  // sage below to cream above
    Ramp(palette, 128, 48, 0x2E1A0E, 0x7A4A2A);
    Ramp(palette, 176, 48, 0x7A4A2A, 0xD09A68);
    Ramp(palette, 224, 32, 0x3A2A1C, 0x8C7458);
    std::vector<uint8_t> pels(size_t(kCx) * kCy);
    const double x0 = 40, x1 = 280, arcMid = 108, arcRise = 46, radius = 30;
    // The pod's centre line and half width depend on the column alone.
    std::vector<double> centres(kCx), radii(kCx);
    for (int x = 0; x < kCx; ++x) {
        const double t = (double(x) - x0) / (x1 - x0);
        if (t <= 0 || t >= 1) continue;
        // The pod bends along an arc, swells over four seeds and narrows at
        // both ends.
        centres[size_t(x)] = arcMid + arcRise * std::sin(kPi * t);
        radii[size_t(x)] =
            radius * std::pow(std::sin(kPi * t), 0.35) * (0.78 + 0.22 * std::fabs(std::sin(4 * kPi * t)));
    }
    for (int y = 0; y < kCy; ++y) {
        for (int x = 0; x < kCx; ++x) {
            double ground = double(y) / kCy + (Grain(x, y) - 0.5) * 0.03;
            uint8_t index = Level(ground, 0, 128);
            const double t = (double(x) - x0) / (x1 - x0);
            if (t > 0 && t < 1) {
                const double d = (double(y) - centres[size_t(x)]) / radii[size_t(x)];
                if (std::fabs(d) < 1) {
                    const double z = std::sqrt(1 - d * d);
                    double light = 0.25 + 0.55 * z + 0.3 * d + (Grain(x, y) - 0.5) * 0.12;
                    index = Level(light, 128, 96);
                }
                // Its shadow on the ground, just below it.
                else if (d < -1 && d > -1.5)
                    index = Level(ground * 0.8, 0, 128);
            }
            // The stalk: a short dark curve from the pod's left end.
            const double sx = double(x) - x0 + 6, sy = double(y) - arcMid;
            if (sx > -22 && sx < 2 && std::fabs(sy - 0.02 * sx * sx) < 2.5)
                index = Level(0.4 + 0.4 * Grain(x, y), 224, 32);
            pels[size_t(y) * kCx + size_t(x)] = index;
        }
    }
    return Encode8(palette, pels);
}

// Palette: 0-191 the sky from indigo to orange at the horizon, 192-223 the
// sun, 224-255 the hills.
std::vector<uint8_t> DrawDusk() {
    std::vector<uint32_t> palette(256);
    Ramp(palette, 0, 96, 0xF29A4A, 0xA8466E);
    Ramp(palette, 96, 96, 0xA8466E, 0x1A1446);
    Ramp(palette, 192, 32, 0xF7B45A, 0xFFF4CC);
    Ramp(palette, 224, 32, 0x140C1E, 0x3C2440);
    std::vector<uint8_t> pels(size_t(kCx) * kCy);
    const double horizon = kCy * 0.3, sunX = kCx * 0.62, sunY = horizon + kCy * 0.1, sunR = kCy * 0.11;
    // The hills' ridge depends on the column alone.
    std::vector<double> ridges(kCx);
    for (int x = 0; x < kCx; ++x) {
        const double fx = x;
        ridges[size_t(x)] =
            horizon + 10 * std::sin(fx / 37.0) + 7 * std::sin(fx / 13.0 + 1.3) + 12 * std::sin(fx / 91.0 + 0.4);
    }
    for (int y = 0; y < kCy; ++y) {
        for (int x = 0; x < kCx; ++x) {
            const double fx = x, fy = y, ridge = ridges[size_t(x)];
            uint8_t index;
            if (fy < ridge) {
                index = Level(fy / ridge, 224, 32);
            } else {
                double sky = (fy - horizon) / (kCy - horizon);
                index = Level(sky, 0, 192);
                // A pel as far as the radius from the sun's centre along
                // either axis is outside it, whatever the other distance.
                if (std::fabs(fx - sunX) < sunR && std::fabs(fy - sunY) < sunR) {
                    const double sun = std::hypot(fx - sunX, fy - sunY) / sunR;
                    if (sun < 1) index = Level(1 - sun * sun * 0.8, 192, 32);
                }
            }
            pels[size_t(y) * kCx + size_t(x)] = index;
        }
    }
    return Encode8(palette, pels);
}

std::vector<uint8_t> DrawStripes() {
    const std::vector<uint32_t> palette = Palette16(0xE8C07A, 0xC0607A, 0x5A7AB0);
    std::vector<uint8_t> pels(size_t(kCx) * kCy);
    for (int y = 0; y < kCy; ++y)
        for (int x = 0; x < kCx; ++x) pels[size_t(y) * kCx + size_t(x)] = uint8_t(((x + 2 * y) / 18) % 16);
    return EncodeOs2Bitmap(kCx, kCy, 4, palette, pels);
}

std::vector<uint8_t> DrawRipples() {
    const std::vector<uint32_t> palette = Palette16(0x0E2A47, 0x2E8C9A, 0xCFEDE4);
    // Both rings' centres lie on whole pels, so each ring's term depends on
    // the distances along x and y alone, without their signs: one table for
    // each ring, computed once per pair of distances instead of once per pel.
    const RingTerm near(kCx * 0.3, kCy * 0.6, 7.0), far(kCx * 0.75, kCy * 0.3, 10.0);
    std::vector<uint8_t> pels(size_t(kCx) * kCy);
    for (int y = 0; y < kCy; ++y) {
        for (int x = 0; x < kCx; ++x) {
            const double v = (near.At(x, y) + far.At(x, y) + 2) / 4;
            pels[size_t(y) * kCx + size_t(x)] = Level(v, 0, 16);
        }
    }
    return EncodeOs2Bitmap(kCx, kCy, 4, palette, pels);
}

std::vector<uint8_t> EncodeOs2Bitmap(int cx, int cy, int bitCount, std::span<const uint32_t> palette,
                                     std::span<const uint8_t> indices) {
    constexpr size_t kFileHeader = 14, kInfoHeader = 64;
    if ((bitCount != 4 && bitCount != 8) || cx <= 0 || cy <= 0 || palette.empty() ||
        palette.size() > (size_t(1) << bitCount) || indices.size() != size_t(cx) * size_t(cy))
        return {};
    for (uint8_t i : indices)
        if (i >= palette.size()) return {};
    const size_t cbRow = (size_t(cx) * size_t(bitCount) + 31) / 32 * 4;
    const size_t offBits = kFileHeader + kInfoHeader + 4 * palette.size();
    std::vector<uint8_t> out(offBits + cbRow * size_t(cy), 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, uint32_t(out.size()));
    Put32(out, 10, uint32_t(offBits));
    const size_t h = kFileHeader;
    Put32(out, h, uint32_t(kInfoHeader));
    Put32(out, h + 4, uint32_t(cx));
    Put32(out, h + 8, uint32_t(cy));
    Put16(out, h + 12, 1);  // planes
    Put16(out, h + 14, uint32_t(bitCount));
    Put32(out, h + 20, uint32_t(cbRow * size_t(cy)));  // image size; compression (h + 16) stays 0
    Put32(out, h + 32, uint32_t(palette.size()));      // colours used
    for (size_t i = 0; i < palette.size(); ++i) {
        const size_t at = kFileHeader + kInfoHeader + 4 * i;
        out[at] = uint8_t(palette[i]);  // blue, green, red, zero
        out[at + 1] = uint8_t(palette[i] >> 8);
        out[at + 2] = uint8_t(palette[i] >> 16);
    }
    for (int y = 0; y < cy; ++y) {
        uint8_t* row = out.data() + offBits + cbRow * size_t(y);
        const uint8_t* from = indices.data() + size_t(y) * size_t(cx);
        for (int x = 0; x < cx; ++x) {
            if (bitCount == 8)
                row[x] = from[x];
            else
                row[x / 2] |= uint8_t(x % 2 ? from[x] : from[x] << 4);
        }
    }
    return out;
}

}  // namespace pm::wp
